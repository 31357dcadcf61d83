// almanor-cli server init, and the commands on a directory that names a server:
// the same rows and answers as a directory holding its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/server_gtest.h"
#include "../testkit/serverdatabase.h"
#include "clirun.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/server_config.h"
#include "data/sql.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::folderEntries;
using almanor::testing::runCli;
using almanor::testing::ServerDatabase;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// What "info" says from its table list on.
std::string tableLines(const std::string& info) {
    // Cuts off the lines above the table list, which differ between a server and a file. Without a
    // list the result is empty, so callers must rule that out before comparing two results.
    const auto at = info.find("Tables:");
    return at == std::string::npos ? std::string() : info.substr(at);
}

}  // namespace

// Refusals that come before any server is reached: the connection, the folder.
TEST(CliServerInit, RefusesBeforeReachingAServer) {
    struct Case {
        const char* name;
        const char* connection;
        bool folderHoldsAFile;
        int code;
        const char* said;
    };
    // The first three are refused for their connection text alone. The last has a readable
    // connection, so it is the folder that stops it, with a different exit code. The hosts are not
    // meant to be reached, so no server is needed.
    const Case cases[] = {
        {"password", "host=/nowhere password=s3cret", false, cli::kExitFailed, ".pgpass"},
        {"unreadable", "colour=blue", false, cli::kExitFailed, "cannot be read"},
        {"empty", " ", false, cli::kExitFailed, "empty"},
        {"folder not empty", "host=/nowhere dbname=food", true, cli::kExitExists,
         "is not empty (it holds \"notes.txt\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.path() / "data";
        if (c.folderHoldsAFile) {
            fs::create_directory(target);
            std::ofstream(target / "notes.txt") << "mine";
        }
        CliRun run = runCli({"server", "init", target.string(), c.connection});
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Checked in every case, but it matters for the first: the message must point to the
        // password file without repeating the password.
        EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(data::namesServer(target));
        // The folder exists afterwards only if the test made it, so a refused call must not create
        // it.
        EXPECT_EQ(fs::exists(target), c.folderHoldsAFile);
    }
}

// A TLS mode weaker than verify-full for a remote host is said on standard
// error, by "server init" and by every command on such a directory.
TEST(CliServerInit, SaysTheConnectionsWarningsOnStandardError) {
    TempDir dir;
    // The file makes the command stop at the folder check, before any connection is tried. The
    // warning must be out by then, which lets the test run without a server.
    std::ofstream(dir.path() / "notes.txt") << "mine";
    CliRun init = runCli(
        {"server", "init", dir.path().string(), "host=db.example.com dbname=food sslmode=require"});
    EXPECT_EQ(init.code, cli::kExitExists);
    const std::string warning =
        "almanor-cli: warning: the connection to db.example.com uses sslmode=require: without "
        "sslmode=verify-full";
    EXPECT_NE(init.err.find(warning), std::string::npos) << init.err;

    // A command that stops before it opens the directory still says it.
    TempDir named;
    // The file is written by hand, so this part does not depend on "server init" having worked.
    std::ofstream(named.path() / data::kServerConfigFileName)
        << "host=db.example.com dbname=food sslmode=require\n";
    // "none" is not a recipe id, so the command ends before the named server is contacted.
    // Standard error must carry both the warning and the reason for stopping.
    CliRun calc = runCli({"calc", named.path().string(), "none"});
    EXPECT_EQ(calc.code, cli::kExitNotFound);
    EXPECT_NE(calc.err.find(warning), std::string::npos) << calc.err;
    EXPECT_NE(calc.err.find("the recipe id must be"), std::string::npos) << calc.err;
}

// The server directory holds only "server.conf" (and the sample marker); its
// database holds exactly the rows of a new file directory, and the commands
// answer on it as on the file.
TEST(CliServerInit, MakesTheRowsOfAFileDirectoryOnTheServer) {
    ALMANOR_REQUIRE_TEST_SERVER();
    // Two rounds, one with an empty directory and one with sample data, each comparing the server
    // against a file made with the same option.
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample" : "empty");
        // Each round needs a database of its own, because "server init" accepts only an empty one.
        ServerDatabase server;
        TempDir dir;
        const fs::path onServer = dir.path() / "server";
        const fs::path inFile = dir.path() / "file";
        std::vector<std::string> serverInit = {"server", "init", onServer.string(),
                                               server.connection()};
        std::vector<std::string> fileInit = {"init", inFile.string(), "--no-encrypt"};
        if (sample) {
            serverInit.emplace_back("--sample");
            fileInit.emplace_back("--sample");
        }
        CliRun made = runCli(serverInit);
        ASSERT_EQ(made.code, cli::kExitOk) << made.err;
        EXPECT_EQ(made.out, "Created data directory " + onServer.string() + " on the server \"" +
                                server.connection() + "\"" + (sample ? " with sample data" : "") +
                                "\n");
        EXPECT_TRUE(made.err.empty()) << made.err;
        ASSERT_EQ(runCli(fileInit).code, cli::kExitOk);
        // The lists are compared in order, with the marker expected before "server.conf". Any
        // further file, such as a local database, fails the check.
        EXPECT_EQ(folderEntries(onServer),
                  sample ? (std::vector<std::string>{std::string(data::kSampleMarkerFileName),
                                                     "server.conf"})
                         : std::vector<std::string>{"server.conf"});

        CliRun serverInfo = runCli({"info", onServer.string()});
        CliRun fileInfo = runCli({"info", inFile.string()});
        ASSERT_EQ(serverInfo.code, cli::kExitOk) << serverInfo.err;
        EXPECT_NE(serverInfo.out.find("Server: " + server.connection() + "\n"), std::string::npos)
            << serverInfo.out;
        EXPECT_EQ(serverInfo.out.find("Encryption:"), std::string::npos) << serverInfo.out;
        // Two empty lists would be equal, so this makes sure that there is something to compare
        // below.
        EXPECT_FALSE(tableLines(serverInfo.out).empty()) << serverInfo.out;
        // The text from "Tables:" on must be the same in both, so a table that differs in the
        // listing shows up here.
        EXPECT_EQ(tableLines(serverInfo.out), tableLines(fileInfo.out));

        // A directory just made must already be at the current layout, so the upgrade finds
        // nothing to do.
        CliRun upgrade = runCli({"upgrade", onServer.string()});
        EXPECT_EQ(upgrade.code, cli::kExitOk) << upgrade.err;
        EXPECT_NE(upgrade.out.find("is up to date"), std::string::npos) << upgrade.out;
        if (sample) {
            for (const std::vector<std::string>& command :
                 {std::vector<std::string>{"calc", "", "211", "--expand"},
                  std::vector<std::string>{"declaration", "", "milk, eggs and peanuts"}}) {
                // Each run gets its own copy, since only the directory may differ between the two.
                auto onServerCommand = command;
                auto inFileCommand = command;
                onServerCommand[1] = onServer.string();
                inFileCommand[1] = inFile.string();
                CliRun a = runCli(onServerCommand);
                CliRun b = runCli(inFileCommand);
                EXPECT_EQ(a.code, cli::kExitOk) << command[0] << ": " << a.err;
                EXPECT_EQ(a.out, b.out) << command[0];
            }
        }
    }
}

// Only an empty database is taken; the folder is left without "server.conf".
TEST(CliServerInit, TakesOnlyAnEmptyDatabase) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDatabase server;
    TempDir dir;
    ASSERT_EQ(runCli({"server", "init", (dir.path() / "first").string(), server.connection()}).code,
              cli::kExitOk);
    // Another folder but the same database, so the refusal can only come from the tables that the
    // first call made.
    CliRun again =
        runCli({"server", "init", (dir.path() / "second").string(), server.connection()});
    EXPECT_EQ(again.code, cli::kExitExists);
    EXPECT_NE(again.err.find("already holds tables"), std::string::npos) << again.err;
    // A "server.conf" left here would make the folder name a server on which the command had set
    // up nothing.
    EXPECT_TRUE(folderEntries(dir.path() / "second").empty());

    // A second database, filled with a table that is not the program's own, shows that any table
    // counts and not only those of an earlier init.
    ServerDatabase foreign;
    {
        data::OpenOptions options;
        // With this engine the connection text decides what is opened, and the folder passed below
        // is not where the table goes.
        options.engine = data::EngineKind::Postgres;
        options.server = foreign.connection();
        auto other = data::Connection::open(dir.path(), options);
        ASSERT_TRUE(other) << other.error().message;
        // The connection belongs to the inner block, so it is closed before the command below
        // looks at the database.
        ASSERT_TRUE(other->exec("CREATE TABLE invoices (id integer)"));
    }
    CliRun taken =
        runCli({"server", "init", (dir.path() / "third").string(), foreign.connection()});
    EXPECT_EQ(taken.code, cli::kExitExists);
    EXPECT_TRUE(folderEntries(dir.path() / "third").empty());
}
