// Helpers shared by the calculation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calc/decimal.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"

namespace almanor::calc::testing {

// A text that does not parse fails the test but still yields zero, so the caller goes on without
// reading an empty optional.
inline Decimal decimal(std::string_view text) {
    const std::optional<Decimal> d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

// Lines store quantities as whole hundredths: 52.5 g becomes 5250.
inline std::int64_t hundredths(double grams) {
    return quantityFromStored(grams);
}

// Leaves itemisrecipe at its default, so itemid is looked up among the ingredients.
inline RecipeLine ingredientLine(std::int64_t id, std::int64_t recipeId, std::int64_t itemId,
                                 double grams) {
    RecipeLine line;
    line.id = id;
    line.recipeid = recipeId;
    line.itemid = itemId;
    line.quan = hundredths(grams);
    return line;
}

// With portion set, quan counts portions instead of grams: 1 portion is stored as 100.
inline RecipeLine subRecipeLine(std::int64_t id, std::int64_t recipeId, std::int64_t itemId,
                                double quan, bool portion = false, bool expand = false) {
    RecipeLine line;
    line.id = id;
    line.recipeid = recipeId;
    line.itemid = itemId;
    line.itemisrecipe = true;
    line.quan = hundredths(quan);
    line.portion = portion;
    line.expandthis = expand;
    return line;
}

// Callers must pass a known field name. An unknown one is reported, but its negative position is
// still converted to an index.
inline std::size_t pos(std::string_view field) {
    const int p = data::nutrientPosition(field);
    EXPECT_GE(p, 0) << field;
    return static_cast<std::size_t>(p);
}

// Checks every one of the texts: the fields named in `expected` have their
// text, every other field has `others`.
inline void expectAllTexts(const std::vector<std::string>& actual,
                           const std::map<std::string, std::string>& expected,
                           const std::string& others, const std::string& what) {
    // Stops here on a wrong size, because the loop below indexes up to kFieldCount.
    ASSERT_EQ(actual.size(), kFieldCount) << what;
    for (const auto& [field, text] : expected) {
        // A misspelt key would never be looked up by the loop below and its expected text would go
        // unchecked.
        EXPECT_GE(data::nutrientPosition(field), 0) << what << ": unknown field " << field;
    }
    for (std::size_t x = 0; x < kFieldCount; ++x) {
        const std::string name(data::kNutrientFields[x].name);
        const auto it = expected.find(name);
        const std::string& want = it == expected.end() ? others : it->second;
        EXPECT_EQ(actual[x], want) << what << ": field " << name;
    }
}

}  // namespace almanor::calc::testing
