// almanor-cli backup: the archive never goes over the folder's own files or a
// file that is no plain file, and an archive that lacks files never replaces
// a complete one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "cli/maintenancecommands.h"
#include "clirun.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::runCli;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string and no error.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a freshly initialised data folder inside its own temporary folder, which leaves
// room beside the data for archives and other targets.
class BackupTarget : public ::testing::Test {
  protected:
    void SetUp() override {
        data = dir.path() / "data";
        ASSERT_EQ(runCli({"init", data.string()}).code, cli::kExitOk);
    }
    TempDir dir;
    fs::path data;
};

TEST_F(BackupTarget, TheFoldersOwnFilesAndSpecialFilesAreRefused) {
    const std::string database = slurp(data / "nutri.dbc");
    const fs::path fifo = dir.path() / "pipe.zip";
    // Opening a pipe for writing waits until something reads it. A backup that opened this target
    // before refusing it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link lies outside the data folder but leads to the database inside it, so judging the
    // target by its own path alone would not be enough.
    fs::create_symlink(data / "nutri.dbc", dir.path() / "link.zip");
    fs::create_directory(dir.path() / "folder.zip");
    std::ofstream(data / "notes.txt") << "notes";
    for (const fs::path& target : {data / "nutri.dbc", data / "notes.txt", fifo,
                                   dir.path() / "link.zip", dir.path() / "folder.zip"}) {
        const CliRun run = runCli({"backup", data.string(), target.string()});
        EXPECT_NE(run.code, cli::kExitOk) << target;
        EXPECT_EQ(run.out.find("Backup complete"), std::string::npos) << target;
        EXPECT_NE(run.err.find(target.filename().string()), std::string::npos) << target << "\n"
                                                                               << run.err;
    }
    // Compared after all the attempts, because a refusal that came only after the target had been
    // cut short would still report an error.
    EXPECT_EQ(slurp(data / "nutri.dbc"), database);
    EXPECT_EQ(slurp(data / "notes.txt"), "notes");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// The database cannot be read by the user the backup runs as: as root, the
// backup runs as "nobody" (setpriv), since root reads every file.
TEST_F(BackupTarget, AnIncompleteBackupLeavesTheGoodArchive) {
    const fs::path good = dir.path() / "good.zip";
    ASSERT_EQ(runCli({"backup", data.string(), good.string()}).code, cli::kExitOk);
    const std::string complete = slurp(good);
    std::string runAs;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv > /dev/null") != 0) {
            GTEST_SKIP() << "setpriv is needed to run the backup as another user";
        }
        runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        // The other user must be able to enter these folders and create files in them, or the
        // backup would fail for a different reason than the unreadable database.
        fs::permissions(dir.path(), fs::perms::all);
        fs::permissions(data, fs::perms::all);
        for (const auto& entry : fs::directory_iterator(data)) {
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_all | fs::perms::others_all);
        }
        // With the good archive writable too, its survival cannot be put down to missing
        // permissions.
        fs::permissions(good, fs::perms::all);
    }
    // Has to follow the loop above, which would otherwise make the database readable again.
    fs::permissions(data / "nutri.dbc", fs::perms::none);
    // Started as a separate process, since setpriv changes the user of the program it launches and
    // runCli would stay in this one.
    const std::string line = runAs + "'" + ALMANOR_CLI_PROGRAM + "' backup '" + data.string() +
                             "' '" + good.string() + "' > '" + (dir.path() / "out.txt").string() +
                             "' 2> '" + (dir.path() / "err.txt").string() + "'";
    const int status = std::system(line.c_str());
    // Restored before the first ASSERT, which could otherwise leave the test with the file still
    // locked.
    fs::permissions(data / "nutri.dbc", fs::perms::owner_read | fs::perms::owner_write);
    // std::system returns a wait status; the exit code can be taken from it only if the process
    // ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    const std::string out = slurp(dir.path() / "out.txt");
    const std::string err = slurp(dir.path() / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), cli::kExitIncomplete) << out << err;
    EXPECT_NE(out.find("Backup incomplete (1)"), std::string::npos) << out;
    EXPECT_EQ(slurp(good), complete) << "the complete archive was replaced";
    // The partial archive is kept beside the good one under a name derived from it, and the error
    // output has to give its path.
    const fs::path kept = dir.path() / "good-incomplete.zip";
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_NE(err.find(kept.string()), std::string::npos) << err;
}

}  // namespace
