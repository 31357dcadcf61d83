// Commands that change nothing say so and exit with an error; reading
// commands open folders they may only read; a restore never lands in the
// program's own folder and names where the old folder's other files went.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/readonly_child.h"
#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/maintenancecommands.h"
#include "clirun.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/program_folder.h"
#include "data/sql.h"
#include "data/upgrade.h"
#include "data/uselock.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A writer killed (SIGKILL) in the middle of a transaction on the folder's
// database leaves its journal beside it.
bool killWriterMidTransaction(const fs::path& dir) {
    pid_t pid = fork();
    if (pid == 0) {
        // Bounds the child's life, so the parent's waitpid cannot wait forever.
        alarm(60);
        data::OpenOptions open;
        open.cipher = cli::cipherSettings();
        auto c = data::Connection::open(dir / data::kDatabaseFileName, open);
        // BEGIN IMMEDIATE takes the write lock at once, and the DELETE makes SQLite save the old
        // pages in the rollback journal. The kill then comes before a commit or rollback could
        // remove it. If a step fails, the child exits with 1 and the function gives false.
        if (c && c->exec("BEGIN IMMEDIATE") && c->exec("DELETE FROM foodgroups")) {
            raise(SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The journal must really be there; a child killed too early would leave nothing to settle.
    return WIFSIGNALED(status) && fs::exists(dir / "nutri.dbc-journal");
}

}  // namespace

TEST(SafeCommands, EveryCommandThatOpensAFolderSettlesAKilledWritersJournal) {
    ALMANOR_SKIP_ON_SERVER("the journal beside nutri.dbc");
    for (auto command : std::vector<std::vector<std::string>>{
             {"info"}, {"calc", "213"}, {"upgrade"}, {"cleanup", "--dry-run"}}) {
        SCOPED_TRACE(command[0]);
        // A fresh folder for each command, because the first one to open a folder settles the
        // journal and would leave the next with nothing to do.
        TempDir dir;
        EngineDir store(dir.path() / "data");
        ASSERT_TRUE(store.initSample(cli::cipherSettings()));
        ASSERT_TRUE(killWriterMidTransaction(store.path()));
        // The folder goes right behind the command word, so {"calc", "213"} becomes "calc", the
        // folder, "213". `command` is a copy, so the list being looped over is not changed.
        command.insert(command.begin() + 1, store.path().string());
        CliRun run = runCli(command);
        EXPECT_EQ(run.code, cli::kExitOk) << run.err;
        // SQLite removes the journal once it has rolled the broken transaction back, so its
        // absence shows that the command did more than read past it.
        EXPECT_FALSE(fs::exists(store.path() / "nutri.dbc-journal"));
    }
}

TEST(SafeCommands, AReadOnlyFolderIsReadWithoutALockFileAndNeverUpgradedInSilence) {
    ALMANOR_SKIP_ON_SERVER("a folder's permissions");
    TempDir dir;
    const fs::path data = dir.path() / "data";
    EngineDir store(data);
    ASSERT_TRUE(store.initSample(cli::cipherSettings()));
    // Removed beforehand, so that a lock file found at the end can only come from one of the
    // commands.
    fs::remove(data / data::kLockFileName);
    // The checks inside print to stderr and hand back a bool in place of gtest assertions; the
    // EXPECT_TRUE around the call turns that into the test's result.
    EXPECT_TRUE(almanor::testing::whileOnlyReading(data, [&] {
        bool good = true;
        for (auto args : std::vector<std::vector<std::string>>{{"info", data.string()},
                                                               {"calc", data.string(), "213"}}) {
            CliRun read = runCli(args);
            if (read.code != cli::kExitOk) {
                std::fprintf(stderr, "%s: %d %s\n", args[0].c_str(), read.code, read.err.c_str());
                good = false;
            }
        }
        CliRun upgrade = runCli({"upgrade", data.string()});
        // An exit code alone is not enough: the upgrade must not say "up to date", and must state
        // that nothing was changed and name the folder.
        const bool refused = upgrade.code != cli::kExitOk && !contains(upgrade.out, "up to date") &&
                             contains(upgrade.err, "nothing was changed") &&
                             contains(upgrade.err, data.string());
        if (!refused) {
            std::fprintf(stderr, "upgrade: %d %s%s\n", upgrade.code, upgrade.out.c_str(),
                         upgrade.err.c_str());
        }
        // Both readers and the upgrade are run before this point, so one run prints each problem
        // found.
        return good && refused;
    }));
    EXPECT_FALSE(fs::exists(data / data::kLockFileName));
}

TEST(SafeCommands, AnUpgradeThatFindsTheFolderHeldSaysSo) {
    EngineDir dir;
    // The store is created at structure version 30 and has no sample data, since only the refusal
    // matters here.
    ASSERT_TRUE(dir.create(cli::cipherSettings(), data::structureAtVersion(30)));
    // Another run of the upgrade (or a program) has the folder open.
    auto other = data::UseLock::acquire(dir.path(), "", data::UseMode::Shared);
    ASSERT_TRUE(other);
    // Even a shared lock keeps the upgrade out. It is held in this process for the whole test.
    CliRun loser = runCli({"upgrade", dir.path().string()});
    EXPECT_EQ(loser.code, cli::kExitInUse) << loser.err;
    EXPECT_TRUE(contains(loser.err, "another run or program holds the folder")) << loser.err;
    EXPECT_TRUE(contains(loser.err, dir.path().string())) << loser.err;
    // The user should read that the folder is held, not at which step of the upgrade the attempt
    // ended.
    EXPECT_FALSE(contains(loser.err, "step")) << loser.err;
}

TEST(SafeCommands, RestoreRefusesTheProgramsOwnFolder) {
    const fs::path program = data::runningProgramFolder();
    // An empty path would make the restore and both listings below refer to something other than
    // the program's folder.
    ASSERT_FALSE(program.empty());
    TempDir dir;
    const fs::path archive = dir.path() / "not-ours.zip";
    // The archive is invalid on purpose. The usage exit code then shows that the target is refused
    // before the archive is judged, and should that refusal ever break, there is nothing to unpack
    // over the running program.
    std::ofstream(archive) << "no archive at all";
    const auto before = almanor::testing::folderEntries(program);
    // Passing --yes shows that confirming does not lift this refusal.
    CliRun refused = runCli({"restore", archive.string(), program.string(), "--yes"});
    EXPECT_EQ(refused.code, cli::kExitUsage) << refused.err;
    EXPECT_TRUE(contains(refused.err, "program's own folder")) << refused.err;
    // Compares the entries from before and after, so a stray lock file or work folder would show
    // as well.
    EXPECT_EQ(almanor::testing::folderEntries(program), before);
}

TEST(SafeCommands, RestoreOverASampleFolderNamesWhereItsOtherFilesWent) {
    ALMANOR_SKIP_ON_SERVER("the files of a folder and their archive");
    TempDir dir;
    const fs::path top = dir.path() / "top";
    // This test has no fixture, so it sets the variable itself and has to take it back below.
    setenv("ALMANOR_TOP_FOLDER", top.c_str(), 1);
    const fs::path production = dir.path() / "production";
    ASSERT_EQ(runCli({"init", production.string()}).code, cli::kExitOk);
    const fs::path archive = dir.path() / "production.zip";
    CliRun backedUp = runCli({"backup", production.string(), archive.string()});
    ASSERT_EQ(backedUp.code, cli::kExitOk) << backedUp.err;
    const fs::path sample = dir.path() / "sample";
    ASSERT_EQ(runCli({"init", sample.string(), "--sample"}).code, cli::kExitOk);
    // The marker is what tells the sample folder from the production one. If it were missing
    // already, its absence after the restore would prove nothing.
    ASSERT_TRUE(fs::exists(sample / data::kSampleMarkerFileName));

    CliRun restored = runCli({"restore", archive.string(), sample.string(), "--yes"});
    // Comes before the result is checked, since a failed ASSERT returns at once and would leave
    // the variable set for later tests.
    unsetenv("ALMANOR_TOP_FOLDER");
    ASSERT_EQ(restored.code, cli::kExitOk) << restored.err;
    // The marker must not stay, or the restored production data would still be marked as a sample.
    EXPECT_FALSE(fs::exists(sample / data::kSampleMarkerFileName));
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(sample)) {
        // The name of the folder for the old files is not fixed here, so it is found as the
        // subfolder present after the restore.
        if (entry.is_directory()) {
            aside = entry.path();
        }
    }
    ASSERT_FALSE(aside.empty());
    // The old file was moved and not deleted, and the message has to give the full path where the
    // user can find it.
    EXPECT_TRUE(fs::exists(aside / data::kSampleMarkerFileName));
    EXPECT_TRUE(contains(restored.out, "moved to " + aside.string())) << restored.out;
}
