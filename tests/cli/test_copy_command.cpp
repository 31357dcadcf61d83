/*
 * Checks through the command line that copy reproduces a sample directory and that a refused copy
 * changes nothing, using the output of info as the measure of what a directory holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "clirun.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::runCli;
using almanor::testing::TempDir;

TEST(CliCopy, CopiesADataDirectoryWholeAndRefusesOneThatHoldsData) {
    TempDir dir;
    const std::string source = (dir.path() / "source").string();
    const std::string copy = (dir.path() / "copy").string();
    // No --no-encrypt here, so the source is encrypted and the copy has to be too.
    ASSERT_EQ(runCli({"init", source, "--sample"}).code, cli::kExitOk);

    CliRun copied = runCli({"copy", source, copy});
    ASSERT_EQ(copied.code, cli::kExitOk) << copied.err;
    EXPECT_NE(copied.out.find("nutridat"), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find("Copy complete"), std::string::npos) << copied.out;
    // The same tables, rows and deletion marks, encrypted as the source.
    CliRun before = runCli({"info", source});
    CliRun after = runCli({"info", copy});
    ASSERT_EQ(after.code, cli::kExitOk) << after.err;
    // The two folders differ in path, so this comparison also relies on info not printing the
    // path.
    EXPECT_EQ(after.out, before.out);
    EXPECT_NE(after.out.find("Encryption: encrypted"), std::string::npos);

    CliRun again = runCli({"copy", source, copy});
    EXPECT_EQ(again.code, cli::kExitExists);
    EXPECT_NE(again.err.find("not empty"), std::string::npos) << again.err;
    // The refused second run must leave the first copy as it was.
    EXPECT_EQ(runCli({"info", copy}).out, before.out);

    CliRun missing = runCli({"copy", (dir.path() / "nowhere").string(), copy + "2"});
    EXPECT_EQ(missing.code, cli::kExitNotFound);
    // A missing source has to be noticed before the target folder is created.
    EXPECT_FALSE(std::filesystem::exists(copy + "2"));
}
