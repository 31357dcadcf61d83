// Where the shipped files are found: beside the program (the build tree),
// else in ../share/almanor from its folder (an installation).
#include <gtest/gtest.h>

#include "data/program_folder.h"
#include "testdir.h"

namespace almanor::data {
namespace {

struct ShippedCase {
    const char* name;
    bool beside;
    bool installed;
    bool expectInstalled;
};

class ShippedPathTest : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedPathTest, FindsTheFileBesideTheProgramElseInTheInstalledShare) {
    const ShippedCase& c = GetParam();
    testing::TempDir root;
    const auto bin = root.path() / "prefix" / "bin";
    const auto share = root.path() / "prefix" / "share" / "almanor";
    std::filesystem::create_directories(bin);
    if (c.beside) {
        std::filesystem::create_directories(bin / "help");
        testing::writeText(bin / "help" / "index.html", "beside");
    }
    if (c.installed) {
        std::filesystem::create_directories(share / "help");
        testing::writeText(share / "help" / "index.html", "installed");
    }
    const auto expected =
        c.expectInstalled ? share / "help" / "index.html" : bin / "help" / "index.html";
    const auto found = shippedPath(std::filesystem::path("help") / "index.html", bin);
    EXPECT_EQ(found.lexically_normal(), expected.lexically_normal());
    // A folder is found by the same rule.
    if (c.beside || c.installed) {
        EXPECT_EQ(shippedPath("help", bin).lexically_normal(),
                  expected.parent_path().lexically_normal());
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ShippedPathTest,
                         ::testing::Values(ShippedCase{"BesideOnly", true, false, false},
                                           ShippedCase{"InstalledOnly", false, true, true},
                                           ShippedCase{"BothBesideWins", true, true, false},
                                           ShippedCase{"NeitherNamesBeside", false, false, false}),
                         [](const ::testing::TestParamInfo<ShippedCase>& param) {
                             return std::string(param.param.name);
                         });

// A program whose folder is not known finds nothing: never the current
// folder, where anyone may have put a "reports" folder.
TEST(ShippedPlaces, AnUnknownProgramFolderIsNeverTheCurrentOne) {
    testing::TempDir root;
    std::filesystem::create_directories(root.path() / "reports");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    EXPECT_TRUE(shippedPlaces({}, "reports").empty());
    EXPECT_TRUE(shippedPlaces("bin", "reports").empty());
    EXPECT_EQ(shippedPath("reports", {}), std::filesystem::path());
    std::filesystem::current_path(before);
    EXPECT_TRUE(runningProgramFolder().is_absolute()) << runningProgramFolder();
}

}  // namespace
}  // namespace almanor::data
