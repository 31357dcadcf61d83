/*
 * Runs the maintenance commands on a temporary sample directory and checks exit codes, messages
 * and the files left behind. The fixture gives each test its own store and points
 * ALMANOR_TOP_FOLDER into the same temporary folder, so proposed backups land there. The tests
 * then change data by SQL, hold use locks in their own process, or kill a forked restore at a
 * named point, and run commands to see how they treat that state. Expected values are often output
 * or file bytes captured earlier in the same test, so each capture must stay ahead of the change
 * it is compared with.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/maintenancecommands.h"
#include "clirun.h"
#include "data/archive.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/memoheader.h"
#include "data/uselock.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Restores `archive` into `directory` in a forked child that is killed
// (SIGKILL) when the restore reaches `point`; true when it was.
bool restoreKilledAt(const fs::path& archive, const fs::path& directory, std::string_view point) {
    pid_t pid = fork();
    if (pid == 0) {
        // SIGALRM ends a child that hangs for 60 seconds, so the parent's waitpid returns. That is
        // a death by another signal than SIGKILL, so the function then gives false.
        alarm(60);
        data::RestoreOptions options;
        options.cipher = cli::cipherSettings();
        options.testHook = [point](std::string_view reached) {
            if (reached == point) {
                // SIGKILL cannot be caught, so no destructor or cleanup code runs and the
                // directory stays exactly as the restore had it at this step.
                raise(SIGKILL);
            }
        };
        (void)data::restore(archive, directory, options);
        // Reached only when the hook never saw `point`; the normal exit then makes the result
        // false. _exit skips the exit handlers and static destructors the child inherited from the
        // test process.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WTERMSIG has a meaning only after WIFSIGNALED holds, hence the order of the two tests.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class Maintenance : public ::testing::Test {
  protected:
    void SetUp() override {
        data = dir.path() / "data";
        top = dir.path() / "top";
        // The final 1 replaces a value already set in the environment, so a tester's own backup
        // folder is not used.
        setenv("ALMANOR_TOP_FOLDER", top.c_str(), 1);
        store = std::make_unique<EngineDir>(data);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can take the
        // sample data for granted.
        ASSERT_TRUE(store->initSample(cli::cipherSettings()));
    }
    // The environment belongs to the whole process, so the setting would otherwise carry over into
    // later tests. gtest calls this even when the body stopped at a failed ASSERT.
    void TearDown() override { unsetenv("ALMANOR_TOP_FOLDER"); }

    // Opens a connection for this one statement and drops it on return, so the command run next
    // does not meet it. A failed ASSERT here leaves only this helper; the calling test goes on
    // with the failure recorded.
    void exec(const std::string& sql) {
        auto db = data::Database::open(data, cli::cipherSettings());
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->connection().exec(sql)) << sql;
    }

    // Declared first and so destroyed last: the store goes before the temporary folder it lives
    // in.
    TempDir dir;
    fs::path data;
    fs::path top;
    std::unique_ptr<EngineDir> store;
};

}  // namespace

TEST_F(Maintenance, BackupProposesTheArchiveAndRestoreAsksAboutAnotherFolder) {
    ALMANOR_SKIP_ON_SERVER(
        "the archive's nutri.dbc restored into a folder, compared byte for byte");
    CliRun first = runCli({"backup", data.string()});
    ASSERT_EQ(first.code, cli::kExitOk) << first.err;
    const fs::path folder = top / "Backups" / "User" / "DataA";
    // Asked after the first backup has taken the plain name of the day, so this is the name the
    // second backup should choose, not that of the first.
    const fs::path archive = data::proposedArchiveName(folder, data::today());
    EXPECT_TRUE(fs::exists(folder / ("AM" + data::archiveDateText(data::today()) + ".ZIP")));
    EXPECT_NE(first.out.find("Copying: nutri.dbc"), std::string::npos);
    EXPECT_NE(first.out.find("100%"), std::string::npos);
    EXPECT_NE(first.out.find("Backup complete"), std::string::npos);

    // The next backup goes beside the last one, with the next letter.
    CliRun second = runCli({"backup", data.string()});
    ASSERT_EQ(second.code, cli::kExitOk) << second.err;
    EXPECT_EQ(data::lastBackupFile(data, cli::cipherSettings().passPhrase), archive);
    // "AM" and the date text fill the first ten characters, so what follows is the added letter
    // and the extension.
    EXPECT_EQ(archive.filename().string().substr(10), "a.ZIP");

    const fs::path other = dir.path() / "other";
    // Without --yes the command stops with its own exit code, and the target must not even have
    // been created by then.
    CliRun asked = runCli({"restore", archive.string(), other.string()});
    EXPECT_EQ(asked.code, cli::kExitUnconfirmed);
    EXPECT_NE(asked.err.find("another folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(other));

    CliRun restored = runCli({"restore", archive.string(), other.string(), "--yes"});
    ASSERT_EQ(restored.code, cli::kExitOk) << restored.err;
    // This compares with the live source file, so it has to come before the archive is restored
    // over that source below.
    EXPECT_EQ(readFile(other / "nutri.dbc"), readFile(data / "nutri.dbc"));
    EXPECT_NE(restored.out.find("passed the structure verification"), std::string::npos);

    // Into its own folder no question is asked.
    CliRun home = runCli({"restore", archive.string(), data.string()});
    EXPECT_EQ(home.code, cli::kExitOk) << home.err;
}

TEST_F(Maintenance, RefusalsLeaveTheDirectoryAlone) {
    const fs::path archive = dir.path() / "a.zip";
    ASSERT_EQ(runCli({"backup", data.string(), archive.string()}).code, cli::kExitOk);
    // Taken after the backup, so that only changes made by the refused and failed commands below
    // would show.
    const std::string before = readFile(data / "nutri.dbc");
    {
        // One shared lock on a single table is enough to stop all four commands. It lasts to the
        // end of this block; the junk archive is tried after that, so its failure comes from the
        // archive and not from the lock.
        auto held = data::UseLock::acquire(data, "recipegroup", data::UseMode::Shared);
        ASSERT_TRUE(held);
        for (auto args :
             std::vector<std::vector<std::string>>{{"backup", data.string(), archive.string()},
                                                   {"restore", archive.string(), data.string()},
                                                   {"cleanup", data.string()},
                                                   {"fix-memo-headers", data.string()}}) {
            CliRun refused = runCli(args);
            EXPECT_EQ(refused.code, cli::kExitInUse) << args[0];
            EXPECT_NE(refused.err.find("in use"), std::string::npos) << args[0];
        }
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // restore reads it.
    std::ofstream(dir.path() / "junk.zip") << "not an archive";
    CliRun bad = runCli({"restore", (dir.path() / "junk.zip").string(), data.string(), "--yes"});
    EXPECT_EQ(bad.code, cli::kExitBadArchive);
    EXPECT_NE(bad.out.find("Restore incomplete (503)"), std::string::npos);
    // One comparison covers the four refusals and the bad archive together.
    EXPECT_EQ(readFile(data / "nutri.dbc"), before);
}

TEST_F(Maintenance, CleanupReportsAndRepairsOrphans) {
    // No ingredient 88888 exists, which makes Stray an ingredient without a parent.
    exec("INSERT INTO nutridat (id, parentid, name) VALUES (90001, 88888, 'Stray')");
    // The item 90001 exists but the recipe 77777 does not, so this row is counted once, under the
    // recipes.
    exec(
        "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe) VALUES (90002, 77777, 90001, "
        "0)");
    const std::string report =
        "The following Ingredients have no parent:\n"
        "\tStray\n"
        "Checking Recipe Items\n"
        "\t1 non-existent Recipes\n";
    // The dry run goes first. The real run must then print the same report again, which shows that
    // the dry run repaired nothing.
    CliRun dry = runCli({"cleanup", data.string(), "--dry-run"});
    ASSERT_EQ(dry.code, cli::kExitOk) << dry.err;
    EXPECT_EQ(dry.out, report);

    CliRun cleaned = runCli({"cleanup", data.string()});
    ASSERT_EQ(cleaned.code, cli::kExitOk) << cleaned.err;
    EXPECT_EQ(cleaned.out, report + "Cleanup completed successfully\n");
    CliRun after = runCli({"cleanup", data.string(), "--dry-run"});
    // The heading for recipe items is printed even with nothing to report, while the one for
    // ingredients appears only when there are some to list.
    EXPECT_EQ(after.out, "Checking Recipe Items\nNo problems detected\n");
}

TEST_F(Maintenance, FixMemoHeadersRepairsAndReportsEachFile) {
    ALMANOR_SKIP_ON_SERVER("memo files");
    // A header of zeros says the next free block is 0. Bytes 6 and 7 then get the block size 64,
    // high byte first. The 1000 bytes fill 15.6 blocks of 64, rounded up to 16, which is the
    // corrected number expected below.
    std::string memo(1000, '\0');
    memo.replace(6, 2, data::bigEndianBytes(64, 2));
    std::ofstream(data / "old.fpt", std::ios::binary) << memo;
    // With a block size of 0 no block number can be worked out, so the file is reported and
    // skipped. The upper-case extension checks that such names are found too.
    std::ofstream(data / "zero.FPT", std::ios::binary) << std::string(100, '\0');
    CliRun fixed = runCli({"fix-memo-headers", data.string()});
    ASSERT_EQ(fixed.code, cli::kExitOk) << fixed.err;
    EXPECT_NE(fixed.out.find("old.fpt: next free block 0 corrected to 16"), std::string::npos)
        << fixed.out;
    EXPECT_NE(fixed.out.find("zero.FPT: skipped, the header's block size is 0"), std::string::npos);
    // The next free block is the big-endian number in the first four bytes; this shows the file
    // itself was changed, not just reported.
    EXPECT_EQ(data::bigEndianNumber(readFile(data / "old.fpt").substr(0, 4)), 16);
}

TEST_F(Maintenance, CommandsOpenAKilledRestoreCompletedOrUndone) {
    ALMANOR_SKIP_ON_SERVER("a restore's work folders and nutri.dbc in the folder");
    const fs::path archive = dir.path() / "a.zip";
    ASSERT_EQ(runCli({"backup", data.string(), archive.string()}).code, cli::kExitOk);
    const CliRun archived = runCli({"info", data.string()});
    ASSERT_EQ(archived.code, cli::kExitOk) << archived.err;
    const CliRun archivedCalc = runCli({"calc", data.string(), "213"});
    ASSERT_EQ(archivedCalc.code, cli::kExitOk) << archivedCalc.err;
    // Makes the present data differ from the archive, so that the info output tells a completed
    // restore from an undone one. The ASSERT_NE below makes sure that it does.
    exec("DELETE FROM recipelist");
    exec("DELETE FROM nutridat WHERE id > 3");
    const CliRun changed = runCli({"info", data.string()});
    ASSERT_NE(changed.out, archived.out);

    struct Case {
        const char* point;
        const char* command;  // the first command to open the directory afterwards
        bool committed;
    };
    // A kill at one of the first three points must end with the archived data, at one of the last
    // two with the changed data. Every case starts from the changed data.
    for (Case c :
         {Case{"restore:moved", "info", true}, Case{"restore:journals-removed", "calc", true},
          Case{"restore:committed", "info", true}, Case{"restore:checked", "info", false},
          Case{"restore:extracted", "calc", false}}) {
        SCOPED_TRACE(c.point);
        ASSERT_TRUE(restoreKilledAt(archive, data, c.point));
        // Without work left behind, the commands below would have nothing to settle and the case
        // would prove nothing.
        ASSERT_TRUE(data::restoreLeftWork(data));
        if (std::string_view(c.command) == "calc") {
            CliRun calc = runCli({"calc", data.string(), "213"});
            EXPECT_FALSE(data::restoreLeftWork(data));
            // An undone restore gets no check of calc's result, since no calc output was recorded
            // for the changed data.
            if (c.committed) {
                EXPECT_EQ(calc.code, cli::kExitOk) << calc.err;
                EXPECT_EQ(calc.out, archivedCalc.out);
            }
        }
        // The second command in the calc cases, the first in the others. Either way the directory
        // must be settled and show one whole state, never a mixture.
        CliRun info = runCli({"info", data.string()});
        EXPECT_FALSE(data::restoreLeftWork(data));
        ASSERT_EQ(info.code, cli::kExitOk) << info.err;
        EXPECT_EQ(info.out, c.committed ? archived.out : changed.out);
        {
            auto db = data::Database::open(data, cli::cipherSettings());
            ASSERT_TRUE(db) << db.error().describe();
            auto check = (*db)->connection().prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check);
            auto row = check->step();
            ASSERT_TRUE(row && *row);
            EXPECT_EQ(check->columnText(0), "ok");
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            EXPECT_EQ(entry.path().filename().string().find(".almanor"), std::string::npos)
                << entry.path();
        }
        // An undone case has left the changed data in place, so only a completed one needs the
        // deletions repeated.
        if (c.committed) {  // back to the changed data for the next case
            exec("DELETE FROM recipelist");
            exec("DELETE FROM nutridat WHERE id > 3");
            ASSERT_EQ(runCli({"info", data.string()}).out, changed.out);
        }
    }
}

TEST_F(Maintenance, CommandsRefuseWhileARestoreHoldsTheDirectory) {
    ALMANOR_SKIP_ON_SERVER("a restore's staging folder beside nutri.dbc");
    const fs::path staging = data / data::kRestoreStagingFolder;
    fs::create_directory(staging);
    std::ofstream(staging / "nutri.dbc") << "half written";
    // Stands for a restore still at work: an exclusive lock with no table named, and a staging
    // folder holding a partly written database.
    auto held = data::UseLock::acquire(data, "", data::UseMode::Exclusive);
    ASSERT_TRUE(held);
    for (auto args : std::vector<std::vector<std::string>>{{"info", data.string()},
                                                           {"calc", data.string(), "213"},
                                                           {"upgrade", data.string()},
                                                           {"cleanup", data.string()}}) {
        SCOPED_TRACE(args[0]);
        CliRun refused = runCli(args);
        EXPECT_EQ(refused.code, cli::kExitInUse) << refused.err;
        EXPECT_NE(refused.err.find(data.string()), std::string::npos) << refused.err;
        // A refused command must not clear the staging folder, as it belongs to a restore that
        // still holds the directory.
        EXPECT_EQ(readFile(staging / "nutri.dbc"), "half written");
    }
    // `held` lives to the end of the test, so the lock has to be given up here by hand before info
    // can open the directory.
    held->release();
    // Left by a restore that no longer runs: removed when the directory is opened.
    CliRun info = runCli({"info", data.string()});
    EXPECT_EQ(info.code, cli::kExitOk) << info.err;
    EXPECT_FALSE(fs::exists(staging));
}
