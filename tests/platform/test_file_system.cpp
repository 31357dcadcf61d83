/*
 * Tests a move that must not overwrite, with the target occupied, the target free and the source
 * missing. The bool tells whether the file moved and `ec` whether something failed, so a false
 * result needs `ec` to tell an occupied target from an error.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../data/testdir.h"

namespace almanor::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;

TEST(PlaceWithoutReplacing, RefusesAnExistingTargetAndLeavesBothFiles) {
    testing::TempDir dir;
    const fs::path from = dir.path() / "work";
    const fs::path to = dir.path() / "nutri.dbc";
    writeText(from, "new");
    writeText(to, "old");
    std::error_code ec;
    EXPECT_FALSE(placeWithoutReplacing(from, to, ec));
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(readText(from), "new");
    EXPECT_EQ(readText(to), "old");
}

TEST(PlaceWithoutReplacing, MovesWhenTheTargetIsFree) {
    testing::TempDir dir;
    const fs::path from = dir.path() / "work";
    const fs::path to = dir.path() / "nutri.dbc";
    writeText(from, "new");
    std::error_code ec;
    EXPECT_TRUE(placeWithoutReplacing(from, to, ec));
    EXPECT_FALSE(ec) << ec.message();
    // Nothing is returned to check here. The checks after it show that the moved file is still in
    // place once the folder is synced.
    syncFolder(dir.path());
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(readText(to), "new");
}

TEST(PlaceWithoutReplacing, SaysWhyWhenNothingCanBeMoved) {
    testing::TempDir dir;
    std::error_code ec;
    EXPECT_FALSE(placeWithoutReplacing(dir.path() / "gone", dir.path() / "target", ec));
    EXPECT_TRUE(isMissing(ec)) << ec.message();
    EXPECT_FALSE(fs::exists(dir.path() / "target"));
}

}  // namespace
}  // namespace almanor::platform
