// almanor-cli on folders that are not what a command expects, and on a
// directory another program holds: each refusal names the folder and its
// cause in the user's words, never a table of the store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/maintenancecommands.h"
#include "clirun.h"
#include "data/database.h"
#include "data/uselock.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// The trailing slash matters, because the file names are appended to this string directly.
const std::string kSample = std::string(ALMANOR_SOURCE_DIR) + "/share/reference/sample/";

// The tables of a data directory, none of which a message should name.
const std::vector<std::string> kTables = {
    "foodgroups",     "nutridat", "recipegroup", "recipelist", "alookup", "allergens",
    "allergenlookup", "nlookup",  "repparams",   "pfields",    "keys"};

// A plain substring search, so a folder name inside the message counts too: a path containing
// "keys" would fail. Paths used in these tests must therefore avoid the table names. EXPECT lets
// one run report each name found.
void expectNoTableNamed(const std::string& text) {
    for (const auto& table : kTables) {
        EXPECT_EQ(text.find(table), std::string::npos) << table << " named in: " << text;
    }
}

class OddInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // The space, the non-ASCII letter and the quotes check that such a path is opened properly
        // and comes back unchanged in the messages.
        data = dir.path() / "data ä 'x'";
        store = std::make_unique<EngineDir>(data);
        ASSERT_TRUE(store->initSample(cli::cipherSettings()));
    }

    // Must stay ahead of `store`, since members are destroyed in reverse order and the store lies
    // inside this folder.
    TempDir dir;
    fs::path data;
    std::unique_ptr<EngineDir> store;
};

}  // namespace

TEST_F(OddInput, TablesHeldByAnotherProgramNameTheDirectory) {
    // Keeps the locks for the whole test. Left in the loop variable, each would end with its own
    // pass and the commands would find the tables free.
    std::vector<data::UseLock> held;
    for (const auto& table : kTables) {
        auto lock = data::UseLock::acquire(data, table, data::UseMode::Exclusive);
        ASSERT_TRUE(lock) << table;
        held.push_back(std::move(*lock));
    }
    // The dry run of cleanup is listed as well: even a command that would only report has to read
    // the tables and is refused.
    for (auto args :
         std::vector<std::vector<std::string>>{{"calc", data.string(), "213"},
                                               {"declaration", data.string(), "milk"},
                                               {"cleanup", data.string()},
                                               {"cleanup", data.string(), "--dry-run"}}) {
        SCOPED_TRACE(args[0]);
        CliRun refused = runCli(args);
        EXPECT_EQ(refused.code, cli::kExitInUse) << refused.err;
        EXPECT_NE(refused.err.find("in use by another user or program"), std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find(data.string()), std::string::npos) << refused.err;
        expectNoTableNamed(refused.err);
        // The output stream is checked too, so that a refusal on one stream does not go with a
        // claim of success on the other.
        EXPECT_EQ(refused.out.find("success"), std::string::npos) << refused.out;
    }
}

TEST_F(OddInput, AReferenceFolderIsRefusedAsSuch) {
    const fs::path reference = dir.path() / "reference ü";
    // The folder is made by the import command itself, so it is a valid reference folder and the
    // refusals below concern its kind, not broken contents.
    CliRun import = runCli({"reference", "import", kSample + "sample-reference-table.csv",
                            reference.string(), "--map", kSample + "sample-reference-map.json"});
    ASSERT_EQ(import.code, cli::kExitOk) << import.err;
    for (auto args : std::vector<std::vector<std::string>>{{"calc", reference.string(), "1"},
                                                           {"declaration", reference.string(), "x"},
                                                           {"cleanup", reference.string()},
                                                           {"upgrade", reference.string()}}) {
        SCOPED_TRACE(args[0]);
        CliRun refused = runCli(args);
        // The exit code is shared with damaged data, so the message has to tell the user that this
        // is reference data.
        EXPECT_EQ(refused.code, cli::kExitDamaged) << refused.err;
        EXPECT_NE(refused.err.find("holds reference data"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(reference.string()), std::string::npos) << refused.err;
        expectNoTableNamed(refused.err);
        EXPECT_EQ(refused.out.find("success"), std::string::npos) << refused.out;
    }
}

TEST_F(OddInput, AMissingFolderOrAFileIsNamedAsSuch) {
    const fs::path missing = dir.path() / "no such folder";
    const fs::path file = dir.path() / "a file";
    // Gives the same commands a path that exists but is no folder, beside one that does not exist
    // at all.
    std::ofstream(file) << "not a folder";
    for (auto command : {"info", "cleanup", "upgrade", "fix-memo-headers"}) {
        SCOPED_TRACE(command);
        CliRun gone = runCli({command, missing.string()});
        EXPECT_EQ(gone.code, cli::kExitNotFound) << gone.err;
        EXPECT_NE(gone.err.find("does not exist"), std::string::npos) << gone.err;
        // The message should speak of the folder, not of a lock file that could not be made in it.
        EXPECT_EQ(gone.err.find("lock file"), std::string::npos) << gone.err;
        // A command that created the folder on its way, for instance to put a lock there, would
        // fail here.
        EXPECT_FALSE(fs::exists(missing));

        CliRun notAFolder = runCli({command, file.string()});
        EXPECT_EQ(notAFolder.code, cli::kExitNotFound) << notAFolder.err;
        // Here it is enough that the path is named; the exact wording for a file is checked once,
        // with calc below.
        EXPECT_NE(notAFolder.err.find(file.string()), std::string::npos) << notAFolder.err;
        EXPECT_EQ(notAFolder.err.find("lock file"), std::string::npos) << notAFolder.err;
    }
    CliRun calc = runCli({"calc", file.string(), "213"});
    EXPECT_EQ(calc.code, cli::kExitNotFound);
    EXPECT_NE(calc.err.find("is a file, not a folder"), std::string::npos) << calc.err;
}

TEST_F(OddInput, ABackupOfAFolderWithoutADatabaseIsRefused) {
    const fs::path other = dir.path() / "documents";
    fs::create_directory(other);
    // One unrelated file makes the folder non-empty, so the refusal is about the absent database.
    std::ofstream(other / "letter.txt") << "Dear customer";
    const fs::path archive = dir.path() / "a.zip";
    CliRun backup = runCli({"backup", other.string(), archive.string()});
    EXPECT_EQ(backup.code, cli::kExitNotFound) << backup.err;
    EXPECT_NE(backup.err.find("does not hold an Almanor database"), std::string::npos)
        << backup.err;
    EXPECT_EQ(backup.out.find("Backup complete"), std::string::npos) << backup.out;
    // The refusal has to come before the archive is created, or an empty or partial one would be
    // left to be taken for a backup.
    EXPECT_FALSE(fs::exists(archive));
    // Nothing was written into the folder either.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(other)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is not defined, but with one expected name no sorting is
    // needed. A lock file or journal would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"letter.txt"});
}

TEST_F(OddInput, ABackupNeverReplacesWhatIsNoFile) {
    const fs::path fifo = dir.path() / "pipe";
    // A named pipe is a path that exists without being a regular file. Opening one for writing
    // normally waits for a reader, so a backup that merely opened its target would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CliRun backup = runCli({"backup", data.string(), fifo.string()});
    // Any failure code will do; what counts is that the path is named and that no success is
    // reported.
    EXPECT_NE(backup.code, cli::kExitOk);
    EXPECT_NE(backup.err.find(fifo.string()), std::string::npos) << backup.err;
    EXPECT_EQ(backup.out.find("Backup complete"), std::string::npos) << backup.out;
    // Also fails if a finished archive had been renamed over the pipe, which would leave a regular
    // file of that name.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Needs no fixture: the command word is rejected first, so the folder argument "data" never has to
// exist.
TEST(CliUsage, AMistypedCommandIsNamed) {
    CliRun typo = runCli({"bakup", "data"});
    EXPECT_EQ(typo.code, cli::kExitUsage);
    EXPECT_NE(typo.err.find("no command \"bakup\""), std::string::npos) << typo.err;
    // No arguments at all is a usage error, whereas asking for help counts as success.
    CliRun none = runCli({});
    EXPECT_EQ(none.code, cli::kExitUsage);
    CliRun help = runCli({"--help"});
    EXPECT_EQ(help.code, cli::kExitOk);
    EXPECT_NE(help.out.find("upgrade"), std::string::npos);
}
