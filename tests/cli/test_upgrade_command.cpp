/*
 * Runs the upgrade command on temporary data directories and judges it by exit code and printed
 * text. A directory of an older structure must be brought up step by step, a current or newer one
 * must exit normally, and a folder without a usable database must give an error. The directories
 * are made through the engine, then handed by path to a fresh command run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/upgrade_command.h"
#include "clirun.h"
#include "data/database.h"
#include "data/upgrade.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;

namespace {

CliRun upgrade(const std::filesystem::path& dir) {
    return runCli({"upgrade", dir.string()});
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CliUpgrade, PrintsEachStepAndEndsAtTheCurrentVersion) {
    EngineDir dir;
    // Structure 30 is the one printed as 3.0, so the steps begin with the version after it, 4.0,
    // and none is printed for 3.0 itself.
    ASSERT_TRUE(dir.create(cli::cipherSettings(), data::structureAtVersion(30)));
    CliRun run = upgrade(dir.path());
    ASSERT_EQ(run.code, cli::kExitOk) << run.err;
    EXPECT_TRUE(contains(run.out, "Step 4.0: ")) << run.out;
    EXPECT_TRUE(contains(run.out, "Step 4.1: ")) << run.out;
    EXPECT_TRUE(contains(run.out, "Step 4.2: ")) << run.out;
    EXPECT_TRUE(contains(run.out, "Step 4.3: ")) << run.out;
    EXPECT_TRUE(contains(run.out, "Step 4.4: ")) << run.out;
    EXPECT_FALSE(contains(run.out, "Step 3.0")) << run.out;
    EXPECT_TRUE(contains(run.out, "Database upgraded from 3.0 to 4.4")) << run.out;

    CliRun again = upgrade(dir.path());
    ASSERT_EQ(again.code, cli::kExitOk);
    EXPECT_FALSE(contains(again.out, "Step ")) << again.out;
    EXPECT_TRUE(contains(again.out, "Utility: ")) << again.out;
    EXPECT_TRUE(contains(again.out, "4.4 is up to date")) << again.out;
}

TEST(CliUpgrade, NewerDatabaseIsLeftAlone) {
    EngineDir dir;
    {
        auto db = dir.create(cli::cipherSettings());
        ASSERT_TRUE(db);
        // The version is read from the database comment, and 12.1 lies above the current 4.4. The
        // block closes the database before the command opens it.
        ASSERT_TRUE((*db)->setComment("12.1"));
    }
    CliRun run = upgrade(dir.path());
    EXPECT_EQ(run.code, cli::kExitOk);
    EXPECT_TRUE(contains(run.out, "12.1 is newer")) << run.out;
}

TEST(CliUpgrade, RefusesWhatIsNoDatabaseOfOurs) {
    TempDir dir;
    CliRun missing = upgrade(dir.path());
    EXPECT_EQ(missing.code, cli::kExitNotFound);
    {
        // The block ends the stream's life, so the text is on disk before the command reads it.
        std::ofstream junk(dir.path() / "nutri.dbc");
        junk << "this is not a database at all, just some text of a file";
    }
    CliRun junk = upgrade(dir.path());
    EXPECT_NE(junk.code, cli::kExitOk);
    EXPECT_TRUE(contains(junk.err, "could not open")) << junk.err;
}
