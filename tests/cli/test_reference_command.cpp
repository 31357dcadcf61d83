/*
 * Drives the reference import from a CSV table and a JSON column map to a new folder, and checks
 * both the report and what is left on disk. One test builds the sample folder and reads it back
 * with info, one feeds input that has to fail, and one stops a forked import by a signal while its
 * work folder exists. The targets start out absent in a temporary folder, so a target found after
 * a failure was left by the import.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "clirun.h"
#include "data/database.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::runCli;
using almanor::testing::TempDir;

namespace {

const std::string kSample = std::string(ALMANOR_SOURCE_DIR) + "/share/reference/sample/";

}  // namespace

TEST(CliReferenceImport, BuildsTheSampleReferenceFolderThatInfoDescribes) {
    TempDir dir;
    auto target = (dir.path() / "sample-reference").string();
    CliRun import = runCli({"reference", "import", kSample + "sample-reference-table.csv", target,
                            "--map", kSample + "sample-reference-map.json"});
    ASSERT_EQ(import.code, cli::kExitOk) << import.err;
    EXPECT_NE(import.out.find("Foods: 34\n"), std::string::npos) << import.out;
    EXPECT_NE(import.out.find("Fields mapped: 15\n"), std::string::npos) << import.out;
    // This field is reported as found by its column heading, not through an entry in the map file.
    EXPECT_NE(import.out.find("  prot <- \"PROCNT\" (g) by its heading\n"), std::string::npos);
    EXPECT_NE(import.out.find("Columns skipped: 0\n"), std::string::npos);
    EXPECT_NE(import.out.find("Cells rejected: 0\n"), std::string::npos);
    EXPECT_NE(import.out.find("Created encrypted reference folder"), std::string::npos);
    // Without --no-encrypt the import encrypts, so the file must not be readable as a plain
    // database. This checks the file itself and not just the message above.
    EXPECT_FALSE(data::isPlainDatabaseFile(std::filesystem::path(target) / "nutri.dbc"));

    CliRun info = runCli({"info", target});
    ASSERT_EQ(info.code, cli::kExitOk) << info.err;
    EXPECT_NE(info.out.find("Encryption: encrypted"), std::string::npos);
    EXPECT_NE(info.out.find("Contents: reference folder"), std::string::npos) << info.out;
    // The same 34 that the import reported as foods, now counted in the stored table.
    EXPECT_NE(info.out.find("  nutridat              34 rows"), std::string::npos) << info.out;
    // The blank after the name keeps a longer table name with the same beginning from matching.
    EXPECT_NE(info.out.find("  ndnotes "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  foodgroups "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  nlookup               71 rows"), std::string::npos) << info.out;

    // The same folder again: refused, nothing changed.
    CliRun again = runCli({"reference", "import", kSample + "sample-reference-table.csv", target,
                           "--map", kSample + "sample-reference-map.json", "--no-encrypt"});
    // The refusal depends on the target not being empty; asking for an unencrypted folder this
    // time makes no difference.
    EXPECT_EQ(again.code, cli::kExitExists);
    EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
}

TEST(CliReferenceImport, ExitsNonZeroWhenNothingCanBeImported) {
    TempDir dir;
    auto table = dir.path() / "t.csv";
    auto map = dir.path() / "m.json";
    std::ofstream(map) << R"({"code": "Code", "name": "Name"})";
    auto target = (dir.path() / "ref").string();

    // The only data row has no food code, so no food remains and the import must fail instead of
    // leaving an empty folder.
    std::ofstream(table) << "Code,Name\n,no code\n";
    CliRun empty = runCli(
        {"reference", "import", table.string(), target, "--map", map.string(), "--no-encrypt"});
    EXPECT_EQ(empty.code, cli::kExitFailed);
    EXPECT_NE(empty.out.find("Foods: 0\n"), std::string::npos) << empty.out;
    EXPECT_NE(empty.err.find("nothing could be imported"), std::string::npos) << empty.err;
    // Also the starting point for the imports below: a target left here would have them refused
    // for not being empty.
    EXPECT_FALSE(std::filesystem::exists(target));

    // Opening the stream again replaces the old content. The heading is row 1, so "A,x" is row 2
    // and the repeated code stands in row 3, column 1, as the message must say.
    std::ofstream(table) << "Code,Name\nA,x\nA,y\n";
    CliRun duplicate =
        runCli({"reference", "import", table.string(), target, "--map", map.string()});
    EXPECT_NE(duplicate.code, cli::kExitOk);
    EXPECT_NE(duplicate.err.find("row 3, column 1 \"Code\": the food code \"A\""),
              std::string::npos)
        << duplicate.err;

    // The map now lacks the name entry. The table still holds the duplicate code, so a message
    // about "name" shows that the map's own error is the one reported.
    std::ofstream(map) << R"({"code": "Code"})";
    CliRun badMap = runCli({"reference", "import", table.string(), target, "--map", map.string()});
    EXPECT_NE(badMap.code, cli::kExitOk);
    EXPECT_NE(badMap.err.find("\"name\""), std::string::npos) << badMap.err;

    CliRun noTable = runCli({"reference", "import", (dir.path() / "none.csv").string(), target,
                             "--map", (dir.path() / "m.json").string()});
    EXPECT_NE(noTable.code, cli::kExitOk);

    // Leaving out --map is a mistake in the call, so it has the usage exit code and not one for
    // failed data.
    CliRun noMap = runCli({"reference", "import", table.string(), target});
    EXPECT_EQ(noMap.code, cli::kExitUsage);
    // Covers all the failed runs since the last such check.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(CliReferenceImport, AStopBySigtermOrSigintRemovesTheWorkFolder) {
    for (int signal : {SIGTERM, SIGINT}) {
        // A new folder for each signal, so that leftovers of the first round cannot be taken for
        // those of the second.
        TempDir dir;
        auto table = dir.path() / "t.csv";
        {
            // The inner block closes the stream, so the whole table is on disk before the child
            // starts to read it.
            std::ofstream out(table, std::ios::binary);
            out << "Code,Name,PROCNT,FAT,CHOCDF,WATER,FIBTG,NA,K,CA\n";
            // Many rows keep the import busy long enough for the parent to see the work folder and
            // send the signal. With a small table the import could be over between two looks.
            for (int f = 1; f <= 60000; ++f) {
                out << f << ",Food " << f << ",1.5,2.5,3.5,4.5,5.5,6,7,8\n";
            }
        }
        auto map = dir.path() / "m.json";
        std::ofstream(map) << R"({"code": "Code", "name": "Name"})";
        const auto target = dir.path() / "ref";
        // A work folder beside the target (with its owner's lock: being built).
        auto working = [&](bool building) {
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                // rfind with position 0 matches only at the start of the name. With `building` set
                // the folder must also hold owner.lck; without it any leftover work folder counts,
                // even one that has lost its lock.
                if (e.path().filename().string().rfind(".almanor-reference-", 0) == 0 &&
                    (!building || std::filesystem::exists(e.path() / "owner.lck"))) {
                    return true;
                }
            }
            return false;
        };
        const pid_t pid = fork();
        if (pid == 0) {
            runCli({"reference", "import", table.string(), target.string(), "--map", map.string()});
            // Reached when the import ends without the signal. It keeps the child from returning
            // into the test loop and running the rest of the tests a second time.
            _exit(0);
        }
        int status = 0;
        bool stopped = false;
        // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That
        // last call also fills in `status`, so no further wait is needed.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            // The signal goes out once, and only when there is a work folder to remove; sent
            // earlier, it would leave the cleanup untested.
            if (!stopped && working(true)) {
                kill(pid, signal);
                stopped = true;
            }
            usleep(2000);
        }
        ASSERT_TRUE(stopped) << "the import ended before its work folder was seen";
        // The child has to die of the signal itself. An exit with an error code would not satisfy
        // this, even if the cleanup had worked.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        // Looks for a work folder with or without its lock, so a cleanup that removed only the
        // lock would fail.
        EXPECT_FALSE(working(false));
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}
