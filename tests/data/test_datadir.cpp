/*
 * Checks that making a data directory is all or nothing: a run ends with one complete database and
 * the files asked for, or leaves no partial one behind. The tests call initDirectory or
 * initServerDirectory on a TempDir, compare the folder's whole listing, and reopen the result
 * through Workspace to check tables and rows. Awkward moments are reached through the onStep
 * callback, which runs inside the creation at named steps, so a test can start a rival run, kill
 * the process or lower a limit at an exact point. Kills and limits happen in a forked child, which
 * keeps them out of the test process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "../testkit/server_gtest.h"
#include "../testkit/serverdatabase.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/nutrients.h"
#include "data/reference_lists.h"
#include "data/schema.h"
#include "data/server_config.h"
#include "data/store_reads.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::folderEntries;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Pass phrase and iteration count both go into the key, so a database created with these settings
// opens only with the same ones; creation and check both take them from here.
CipherSettings testCipher() {
    CipherSettings cipher;
    cipher.passPhrase = "datadir test phrase";
    cipher.kdfIterations = 2;  // fast keys for tests
    return cipher;
}

// Returns 0 after a recorded failure when the table does not open. EXPECT is used since the ASSERT
// macros need a function returning void.
std::size_t rows(Workspace& ws, const char* table) {
    auto cursor = ws.use(table);
    EXPECT_TRUE(cursor) << table;
    if (!cursor) {
        return 0;
    }
    std::size_t n = (*cursor)->visibleCount();
    ws.close(table);
    return n;
}

// Whether `directory` holds a complete new database: every table, every
// reference row.
::testing::AssertionResult holdsCompleteDatabase(const fs::path& directory,
                                                 const std::optional<CipherSettings>& cipher) {
    // Reopening from disk tests what was really stored. The cipher must be the one used at
    // creation; a failed open becomes the assertion's message instead of ending the test here.
    auto ws = Workspace::open(directory, cipher);
    if (!ws) {
        return ::testing::AssertionFailure() << ws.error().describe();
    }
    // The list comes from the schema itself, so a table added there is checked here without a
    // change to this loop.
    for (const auto& table : currentSchema().tables) {
        if (!(*ws)->database().hasTable(table.name)) {
            return ::testing::AssertionFailure() << "no table " << table.name;
        }
    }
    // Only row counts are compared, against the lists the reference rows are expected to match;
    // the first mismatch ends the chain.
    if (rows(**ws, "allergens") != mandatedAllergens().size() ||
        rows(**ws, "allergenlookup") != allergenWords().size() ||
        rows(**ws, "nlookup") != static_cast<std::size_t>(kNutridatFieldCount) ||
        rows(**ws, "repparams") != 1 || rows(**ws, "pfields") != 1) {
        return ::testing::AssertionFailure() << "reference rows missing";
    }
    // The shipped allergens carry their US names from the start.
    auto names = allergenUsNames((*ws)->database());
    if (!names) {
        return ::testing::AssertionFailure() << names.error().describe();
    }
    // Keyed by name so that the order in which the entries come back does not matter to the
    // comparison.
    std::map<std::string, std::string> usNames;
    for (const auto& entry : *names) {
        usNames[entry.name] = entry.usName;
    }
    // The whole map must be equal, so a missing, extra or renamed allergen fails just as a wrong
    // US name does.
    const std::map<std::string, std::string> expected = {{"Celery", ""},
                                                         {"Cereals containing gluten", ""},
                                                         {"Crustaceans", "crustacean shellfish"},
                                                         {"Eggs", "egg"},
                                                         {"Fish", "fish"},
                                                         {"Lupin", ""},
                                                         {"Milk", "milk"},
                                                         {"Molluscs", ""},
                                                         {"Mustard", ""},
                                                         {"Peanuts", "peanuts"},
                                                         {"Sesame", "sesame"},
                                                         {"Soya", "soy"},
                                                         {"Sulphur dioxide and sulphites", ""},
                                                         {"Tree nuts", "tree nuts"}};
    if (usNames != expected) {
        return ::testing::AssertionFailure() << "US names of the allergens not as shipped";
    }
    return ::testing::AssertionSuccess();
}

// The one byte matters: a "nutri.dbc" written here counts as a database, while a zero-length one
// is cleared away. The temporary stream closes at the end of the statement, so the file is
// complete on return.
void touch(const fs::path& file) {
    std::ofstream(file) << "x";
}

}  // namespace

TEST(InitDirectory, MakesTheFolderWithACompleteDatabaseAndNothingElse) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    TempDir dir;
    // Neither level exists yet, so the creation has to make the parent folder too.
    const fs::path target = dir.path() / "new" / "data";
    InitOptions options;
    options.cipher = testCipher();
    std::vector<std::string> steps;
    // Each step is copied into a string because a string_view does not own its text.
    options.onStep = [&](std::string_view step) { steps.emplace_back(step); };
    ASSERT_TRUE(initDirectory(target, options));
    EXPECT_EQ(folderEntries(target), std::vector<std::string>{"nutri.dbc"});
    EXPECT_FALSE(isPlainDatabaseFile(target / kDatabaseFileName));
    EXPECT_TRUE(holdsCompleteDatabase(target, testCipher()));
    EXPECT_EQ(steps.back(), "done");
}

TEST(InitDirectory, AddsTheCallersRowsAndFilesInTheSameStep) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    TempDir dir;
    InitOptions options;
    // Runs inside the creation, on the workspace being built; the Status it returns decides
    // whether the creation goes on.
    options.addRows = [](Workspace& ws) -> Status {
        // Opened without buffering: append and replace are enough, and the row is there when the
        // folder is reopened below.
        auto groups = ws.use("foodgroups", "", CursorOptions{false, Buffering::None, ""});
        if (!groups) {
            return groups.error();
        }
        ALMANOR_TRY((*groups)->append());
        return (*groups)->replace("name", Value(std::string("Fruit")));
    };
    options.files = {{std::string(kSampleMarkerFileName), "sample\n"}};
    ASSERT_TRUE(initDirectory(dir.path(), options));
    // Uppercase sorts before lowercase in a byte comparison, so the marker comes first.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"SampleMap.dbf", "nutri.dbc"}));
    auto ws = Workspace::open(dir.path(), std::nullopt);
    ASSERT_TRUE(ws);
    EXPECT_EQ(rows(**ws, "foodgroups"), 1U);

    // A failing addition leaves nothing behind.
    TempDir other;
    // The options still carry the marker file from above, so the empty folder shows that neither
    // database nor marker was left.
    options.addRows = [](Workspace&) -> Status {
        return makeError(ErrorCode::Constraint, "refused");
    };
    auto failed = initDirectory(other.path(), options);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "refused");
    EXPECT_TRUE(folderEntries(other.path()).empty());
}

// The folder rule: an empty folder (or a new one); a folder that holds a
// database or anything else is refused with a message that says so.
TEST(InitDirectory, TakesOnlyAnEmptyFolder) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* expected;  // "" = succeeds
    };
    // `expected` is searched for inside the message, so it may stop mid-sentence. For "notes.txt"
    // the run must fail with AlreadyExists, and the message must hold that fragment and the
    // folder's path.
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"database", {"nutri.dbc"}, "already holds a database; choose an empty folder"},
        {"other file", {"notes.txt"}, "is not empty (it holds \"notes.txt\"); choose an empty"},
        {"database and lock", {"nutri.dbc", "nutri.lck"}, "already holds a database"},
        // What an interrupted creation leaves does not count and goes.
        {"lock and marker", {"nutri.lck", "SampleMap.dbf"}, ""},
        {"server connection", {"server.conf"}, "already names a server database (it holds"},
        {"unplaced server connection", {".server.conf-42"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* file : c.files) {
            touch(dir.path() / file);
        }
        // Default options ask for no extra files, so a leftover "SampleMap.dbf" has to be gone
        // after success, not written again.
        auto status = initDirectory(dir.path(), {});
        if (std::string(c.expected).empty()) {
            ASSERT_TRUE(status) << status.error().describe();
            EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"nutri.dbc"});
        } else {
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().code, ErrorCode::AlreadyExists);
            EXPECT_NE(status.error().message.find(c.expected), std::string::npos)
                << status.error().message;
            EXPECT_NE(status.error().message.find(dir.path().string()), std::string::npos);
        }
    }
    {
        // An empty database file and its journal, as an earlier build left
        // them when it was cut short, hold nothing and go.
        TempDir cut;
        // Opened and closed without a write, which gives a file of zero bytes, unlike those
        // touch() makes.
        std::ofstream(cut.path() / kDatabaseFileName).close();
        touch(cut.path() / "nutri.dbc-journal");
        ASSERT_TRUE(initDirectory(cut.path(), {}));
        EXPECT_EQ(folderEntries(cut.path()), std::vector<std::string>{"nutri.dbc"});
        EXPECT_TRUE(holdsCompleteDatabase(cut.path(), std::nullopt));
    }
    TempDir dir;
    touch(dir.path() / "file");
    auto onFile = initDirectory(dir.path() / "file", {});
    ASSERT_FALSE(onFile);
    EXPECT_NE(onFile.error().message.find("is a file, not a folder"), std::string::npos);
}

// Two runs on one folder: the one that comes second says the folder was
// taken, whichever point the first had reached.
TEST(InitDirectory, TheLoserOfTwoRunsSaysTheFolderWasTaken) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    TempDir dir;
    Status second;
    InitOptions first;
    // Starting the second run from the first one's callback makes them overlap at a fixed point,
    // with no threads or timing involved.
    first.onStep = [&](std::string_view step) {
        if (step == "rows") {
            second = initDirectory(dir.path(), {});
        }
    };
    // The first run must still finish: the refused one may not clear away its work.
    ASSERT_TRUE(initDirectory(dir.path(), first));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, ErrorCode::AlreadyExists);
    EXPECT_NE(second.error().message.find("another run is making the folder"), std::string::npos)
        << second.error().message;

    // The other run placed its database while this one was building.
    TempDir raced;
    InitOptions late;
    late.onStep = [&](std::string_view step) {
        // At "closed" the late run has built its database but not yet placed it. Database::create
        // puts a rival file there directly, without going through initDirectory.
        if (step == "closed") {
            ASSERT_TRUE(Database::create(raced.path(), std::nullopt));
        }
    };
    auto lost = initDirectory(raced.path(), late);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().code, ErrorCode::AlreadyExists);
    EXPECT_NE(lost.error().message.find("was just made a data directory by another run"),
              std::string::npos)
        << lost.error().message;
    // The loser removes its own work and leaves the winner's file in place.
    EXPECT_EQ(folderEntries(raced.path()), std::vector<std::string>{"nutri.dbc"});
}

// A creating process killed at any step leaves a folder with no database or a
// complete one; the next run cleans up and completes, or refuses the folder
// because it holds a complete database.
TEST(InitDirectory, KilledAtAnyStepLeavesNoDatabaseOrACompleteOne) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    // Each name must be a step that is really reported: otherwise the child is not killed, exits
    // with 0, and the WIFSIGNALED check below fails.
    const std::vector<std::string> steps = {"folder",    "work",   "schema", "rows",
                                            "committed", "closed", "placed", "files"};
    for (const auto& killAt : steps) {
        SCOPED_TRACE(killAt);
        TempDir dir;
        const fs::path target = dir.path() / "data";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InitOptions options;
            options.cipher = testCipher();
            options.files = {{std::string(kSampleMarkerFileName), "sample\n"}};
            options.onStep = [&](std::string_view step) {
                if (step == killAt) {
                    // SIGKILL cannot be caught, so no destructor or cleanup code runs in the
                    // child, as in a real crash.
                    std::raise(SIGKILL);
                }
            };
            (void)initDirectory(target, options);
            // _exit skips exit handlers and destructors, so the child cannot delete the TempDir
            // that the parent still uses.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // Read from the disk, not worked out from killAt, so the test does not fix the step at
        // which the database appears.
        const bool placed = fs::exists(target / kDatabaseFileName);
        if (placed) {
            EXPECT_TRUE(holdsCompleteDatabase(target, testCipher()));
            // Never a database without its marker.
            EXPECT_TRUE(fs::exists(target / kSampleMarkerFileName));
        }
        InitOptions again;
        again.cipher = testCipher();
        auto second = initDirectory(target, again);
        if (placed) {
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().code, ErrorCode::AlreadyExists);
        } else {
            ASSERT_TRUE(second) << second.error().describe();
        }
        // Holds on both paths: a refused second run must leave the existing database as it was.
        EXPECT_TRUE(holdsCompleteDatabase(target, testCipher()));
        // Work entries of the killed run must be gone even when the second run was refused.
        for (const auto& name : folderEntries(target)) {
            EXPECT_EQ(name.find(kInitWorkPrefix), std::string::npos) << name;
        }
    }
}

// A full disk when the marker is written leaves nothing: no database without
// its marker, which the next creation would refuse as "already exists".
TEST(InitDirectory, FullDiskOnTheMarkerLeavesNothing) {
    ALMANOR_SKIP_ON_SERVER("nutri.dbc made in a work folder and moved into place");
    TempDir dir;
    const fs::path target = dir.path() / "data";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the child hangs, SIGALRM ends it after 60 seconds; the parent's waitpid then returns
        // and WIFEXITED fails.
        alarm(60);
        // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored,
        // the write fails with an error instead, which initDirectory can handle like a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        InitOptions options;
        options.cipher = testCipher();
        // 64 * 1024 = 65536 bytes, sixteen times the 4096 allowed below, so the marker cannot be
        // written whole.
        options.files = {{std::string(kSampleMarkerFileName), std::string(64 * 1024, 'm')}};
        options.onStep = [](std::string_view step) {
            if (step == "closed") {  // the database is whole: only the marker meets the limit
                rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        };
        // The result is turned round: exit code 0 means the creation failed, as this test wants.
        _exit(initDirectory(target, options) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folderEntries(target), std::vector<std::string>{});
    InitOptions again;
    again.cipher = testCipher();
    // Runs in the parent, where the child's limit does not apply.
    ASSERT_TRUE(initDirectory(target, again));
}

// On a server the tables and every row go in one transaction: a failure
// leaves the database empty and the folder without "server.conf", so the same
// database is taken again.
TEST(InitServerDirectory, WritesTablesAndRowsInOneTransaction) {
    ALMANOR_REQUIRE_TEST_SERVER();
    almanor::testing::ServerDatabase server;
    TempDir dir;
    InitOptions failing;
    failing.addRows = [](Workspace&) -> Status {
        return makeError(ErrorCode::Constraint, "refused");
    };
    auto failed = initServerDirectory(dir.path(), server.connection(), failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "refused");
    EXPECT_TRUE(folderEntries(dir.path()).empty());

    // Same folder and same server database, with no reset in between, so success depends on the
    // failed run having left nothing in the way.
    ASSERT_TRUE(initServerDirectory(dir.path(), server.connection(), {}));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"server.conf"});
    // Only the folder is passed, so the workspace has to find the server through "server.conf".
    EXPECT_TRUE(holdsCompleteDatabase(dir.path(), std::nullopt));
    auto config = readServerConfig(dir.path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->connection, server.connection());
}
