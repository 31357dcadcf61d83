/*
 * Checks that fillPlaces puts arguments into the numbered places of a message text, for repeated,
 * unknown and unfinished places too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/message.h"

namespace almanor::data {
namespace {

TEST(FillPlaces, PutsEachArgumentInItsPlaceAndLeavesTheRest) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
        const char* filled;
    };
    // Places count from 1. A doubled % is no escape: in %%1 the first % stays and the %1 after it
    // is filled, which gives %a.
    const std::vector<Case> cases = {
        {"%1: no value for %2.", {"Fat", "A, B"}, "Fat: no value for A, B."},
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"%1%1", {"x"}, "xx"},
        {"100% sure, %%1", {"a"}, "100% sure, %a"},
        {"%0 and %3 stay", {"a", "b"}, "%0 and %3 stay"},
        {"ends with %", {}, "ends with %"},
        {"an argument's %1 is not read again: %1",
         {"%2"},
         "an argument's %2 is not read again: %2"},
        {"", {"unused"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fillPlaces(c.text, c.arguments), c.filled) << c.text;
    }
}

}  // namespace
}  // namespace almanor::data
