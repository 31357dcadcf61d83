// Copy, backup, restore, upgrade and cleanup of data directories that name a
// server, each on a database of its own on the run's cluster
// (ALMANOR_TEST_SERVER); skipped without one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../testkit/server_gtest.h"
#include "../testkit/serverdatabase.h"
#include "data/archive.h"
#include "data/cleanup.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/server_config.h"
#include "data/store_copy.h"
#include "data/upgrade.h"
#include "store_setup.h"
#include "storedump.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::dumpStore;
using almanor::testing::runSql;
using almanor::testing::ServerDatabase;
using almanor::testing::StoreDump;
using almanor::testing::TempDir;
using almanor::testing::testServer;

namespace fs = std::filesystem;

namespace {

// One cipher for the whole suite: folders are made, opened, backed up and restored with it, so a
// file written by one helper can be read by another.
CipherSettings testCipher() {
    return almanor::testing::quickCipher("server pass phrase");
}

// Returns null when the database cannot be opened, after recording a test failure. Callers that go
// on to use the handle check it first with ASSERT_TRUE, since EXPECT_TRUE does not stop the test.
std::unique_ptr<Database> open(const fs::path& dir) {
    auto db = Database::open(dir, testCipher());
    EXPECT_TRUE(db) << dir << ": " << db.error().describe();
    return db ? std::move(*db) : nullptr;
}

// Opens a handle of its own and closes it before returning, so the dump shows what is stored
// rather than what some other handle has in memory. A failed open gives an empty dump. Two empty
// dumps would compare equal, but open() has already failed the test by then.
StoreDump dumpOf(const fs::path& dir) {
    auto db = open(dir);
    return db ? dumpStore(*db) : StoreDump{};
}

// Gives each test a temporary root folder and as many server databases as it asks for. Tests build
// a store with folderWithData or serverWithData, run one maintenance operation on it and compare
// dumps taken before and after.
class ServerMaintenance : public ::testing::Test {
  protected:
    void SetUp() override { ALMANOR_REQUIRE_TEST_SERVER(); }

    // A directory naming a new, empty database of its own.
    fs::path serverDirectory(const std::string& name) {
        // The fixture owns the database until the test ends, because the directory written below
        // only names it. Each call adds a new one, so a test can have a source and an empty target
        // side by side.
        servers_.push_back(std::make_unique<ServerDatabase>());
        const fs::path dir = root_.path() / name;
        fs::create_directories(dir);
        auto written = writeServerConfig(dir, servers_.back()->connection());
        EXPECT_TRUE(written) << written.error().describe();
        return dir;
    }

    // A folder's data directory with rows that a copy could lose: gaps in the
    // record numbers, deletion marks, numbers text would round, quotes and
    // line breaks.
    fs::path folderWithData(const std::string& name, const std::string& marker) {
        // The three rows have record numbers 40, 41 and 90, with 41 marked deleted. A copy that
        // renumbered rows, skipped marked ones or shortened 0.30000000000000004 to 0.3 would give
        // a different dump.
        const fs::path dir = root_.path() / name;
        InitOptions init;
        init.cipher = testCipher();
        EXPECT_TRUE(initDirectory(dir, init));
        auto db = open(dir);
        if (db) {
            runSql(db->connection(),
                   "INSERT INTO nutridat (_recno, _deleted, id, parentid, name, shortdec) VALUES"
                   " (40, 0, 7, 0.30000000000000004, 'Käse \"" +
                       marker +
                       "\" ''x''', 'two\nlines'), (41, 1, 8, 1, 'deleted one', ''),"
                       " (90, 0, 9, 123456789.125, 'after a gap', '')");
        }
        return dir;
    }

    // What copies out of a folder made by folderWithData need.
    static CopyOptions fromFolder() {
        // Only the source cipher is set; destinationCipher keeps its default. The round trip test
        // fills in both, because its second copy writes a folder.
        CopyOptions o;
        o.sourceCipher = testCipher();
        return o;
    }

    // A directory naming a new database of its own that holds a copy of
    // folderWithData(folder, marker); empty when the copy failed.
    fs::path serverWithData(const std::string& folder, const std::string& marker) {
        const fs::path server = serverDirectory("server");
        auto copied = copyDirectoryData(folderWithData(folder, marker), server, fromFolder());
        // The copy's error is reported here, and the empty path returned below tells the caller to
        // stop. Tests therefore check server.empty() before using the result.
        EXPECT_TRUE(copied) << copied.error().describe();
        return copied ? server : fs::path();
    }

    BackupOptions backupOptions() const {
        BackupOptions o;
        o.passPhrase = testCipher().passPhrase;
        o.cipher = testCipher();
        return o;
    }
    RestoreOptions restoreOptions() const {
        RestoreOptions o;
        o.cipher = testCipher();
        // The tests expect restore to report this function's answer as structureValid. A
        // verification that could not run at all counts as not valid, just like one that ran and
        // found a fault.
        o.verify = [](const fs::path& dir) {
            auto report = verifyStructures(dir, testCipher());
            return report && report->ok;
        };
        return o;
    }

    // Members are destroyed in reverse order, so the server databases go before the folders that
    // name them.
    TempDir root_;
    std::vector<std::unique_ptr<ServerDatabase>> servers_;
};

// Runs `body` in a child that kills itself at `point`; true when it was killed.
template <typename Body>
bool killedAt(std::string_view point, Body body) {
    // The name is copied into a string that the hook captures by value, so the hook does not
    // depend on the caller's view staying alive.
    const std::string wanted(point);
    pid_t pid = fork();
    if (pid == 0) {
        // The body gets a hook to pass on to the operation under test, which calls it with the
        // name of each point it reaches. SIGKILL cannot be caught, so no destructor or rollback
        // runs in the child, as in a real crash.
        body([wanted](std::string_view at) {
            if (at == wanted) {
                raise(SIGKILL);
            }
        });
        // Reached when the wanted point never came up. _exit skips destructors and exit handlers,
        // so the child does not clean up the folders and databases that the parent still uses.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Only death by SIGKILL counts. A child that finished normally, or crashed in another way,
    // gives false and so fails the caller's expectation.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST_F(ServerMaintenance, FolderToServerToFolderGivesTheSameStore) {
    const fs::path folder = folderWithData("folder", "a");
    const fs::path server = serverDirectory("server");
    CopyOptions options;
    options.sourceCipher = testCipher();
    // The server copy is read back into a new folder below, and dumpOf opens that folder with the
    // test cipher.
    options.destinationCipher = testCipher();
    auto copied = copyDirectoryData(folder, server, options);
    ASSERT_TRUE(copied) << copied.error().describe();
    const fs::path back = root_.path() / "back";
    copied = copyDirectoryData(server, back, options);
    ASSERT_TRUE(copied) << copied.error().describe();

    const StoreDump expected = dumpOf(folder);
    EXPECT_EQ(dumpOf(server), expected);
    EXPECT_EQ(dumpOf(back), expected);

    // New rows on the server continue after the highest record number copied.
    auto db = open(server);
    ASSERT_TRUE(db);
    auto insert = db->connection().prepare("INSERT INTO nutridat (id, name) VALUES (10, 'new')");
    ASSERT_TRUE(insert);
    auto recno = insert->insertReturningId();
    ASSERT_TRUE(recno) << recno.error().describe();
    // The highest record number copied is 90, so the next is 91. The rows were copied with
    // explicit record numbers, so the copy must also move the server's numbering on; otherwise a
    // new row could take a number already in use.
    EXPECT_EQ(*recno, 91);
    db.reset();

    // A server database that holds data is refused and kept.
    const StoreDump before = dumpOf(server);
    auto refused = copyDirectoryData(folder, server, options);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::AlreadyExists) << refused.error().describe();
    EXPECT_EQ(dumpOf(server), before);
}

TEST_F(ServerMaintenance, ABackupOfAServerRestoresIntoAFolderAndIntoAnEmptyServer) {
    const fs::path server = serverWithData("folder", "b");
    ASSERT_FALSE(server.empty());
    const StoreDump expected = dumpOf(server);

    const fs::path archive = root_.path() / "backups" / "server.zip";
    auto report = backup(server, archive, backupOptions());
    ASSERT_TRUE(report.complete()) << report.code() << " " << report.message;
    // The archive holds a database file even though the source keeps its rows on a server, which
    // is what lets it be restored into a plain folder below.
    EXPECT_NE(std::find(report.files.begin(), report.files.end(), "nutri.dbc"), report.files.end());
    EXPECT_NE(std::find(report.files.begin(), report.files.end(), "server.conf"),
              report.files.end());
    // No snapshot is left beside the archive.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(archive.parent_path()), fs::directory_iterator()), 1);

    const fs::path folder = root_.path() / "restored";
    auto restored = restore(archive, folder, restoreOptions());
    ASSERT_TRUE(restored.complete()) << restored.message;
    EXPECT_EQ(restored.structureValid, std::optional<bool>(true));
    // The archive contains server.conf, but a folder restored from it must not name the old
    // server, or opening it would reach that server's data instead of the restored file.
    EXPECT_FALSE(fs::exists(folder / kServerConfigFileName));
    EXPECT_FALSE(isPlainDatabaseFile(folder / kDatabaseFileName));
    EXPECT_EQ(dumpOf(folder), expected);

    const fs::path empty = serverDirectory("empty");
    // Read before the restore, to show afterwards that the target still names its own database and
    // not the one the backup came from.
    const std::string config = almanor::testing::readText(empty / kServerConfigFileName);
    restored = restore(archive, empty, restoreOptions());
    ASSERT_TRUE(restored.complete()) << restored.message;
    EXPECT_EQ(restored.structureValid, std::optional<bool>(true));
    EXPECT_EQ(almanor::testing::readText(empty / kServerConfigFileName), config);
    // The rows must go into the server's database, with neither a database file nor the staging
    // folder left in the directory.
    EXPECT_FALSE(fs::exists(empty / kDatabaseFileName));
    EXPECT_FALSE(fs::exists(empty / kRestoreStagingFolder));
    EXPECT_EQ(dumpOf(empty), expected);
}

TEST_F(ServerMaintenance, ARestoreReplacesTheServerDataWholeOrNotAtAll) {
    const fs::path server = serverWithData("old", "old");
    ASSERT_FALSE(server.empty());
    {
        // A table the archive lacks goes with the rest.
        auto db = open(server);
        ASSERT_TRUE(db);
        ASSERT_TRUE(createStoredTable(db->connection(), TableDef{"extra", {}, {}, false}));
    }
    const StoreDump old = dumpOf(server);
    const fs::path newer = folderWithData("new", "new");
    const fs::path archive = root_.path() / "new.zip";
    ASSERT_TRUE(backup(newer, archive, backupOptions()).complete());

    // Killed with every row written and nothing committed: the old data stays.
    EXPECT_TRUE(killedAt("copy:rows", [&](auto hook) {
        RestoreOptions o = restoreOptions();
        o.testHook = hook;
        (void)restore(archive, server, o);
    }));
    EXPECT_EQ(dumpOf(server), old);

    // The same restore now runs to its end, so the killed attempt left nothing behind that blocks
    // another.
    auto restored = restore(archive, server, restoreOptions());
    ASSERT_TRUE(restored.complete()) << restored.message;
    EXPECT_EQ(dumpOf(server), dumpOf(newer));
    auto db = open(server);
    ASSERT_TRUE(db);
    EXPECT_FALSE(*db->connection().tableExists("extra"));
}

TEST_F(ServerMaintenance, AnOlderStructureOnAServerIsUpgradedStepByStep) {
    const fs::path server = serverDirectory("server");
    auto config = readServerConfig(server);
    ASSERT_TRUE(config);
    {
        // The handle lives only in this block, so it is closed before the upgrade starts.
        auto db = Database::createOnServer(server, *config, structureAtVersion(10));
        ASSERT_TRUE(db) << db.error().describe();
        runSql((*db)->connection(),
               "INSERT INTO recipelist (_recno, id, recipeid, quan) VALUES (3, 1, 1, 12345.67)");
    }
    std::vector<int> steps;
    UpgradeOptions options;
    options.progress = [&](const UpgradeEvent& e) {
        if (e.kind == UpgradeEvent::Kind::Step) {
            EXPECT_TRUE(e.ok) << e.description << ": " << (e.error ? e.error->describe() : "");
            steps.push_back(e.version);
        }
    };
    auto report = verifyStructures(server, std::nullopt, options);
    ASSERT_TRUE(report) << report.error().describe();
    EXPECT_TRUE(report->ok) << (report->failure ? report->failure->describe() : "");
    EXPECT_EQ(report->versionAfter, 44);
    // Starting from version 10, each later version is reported once and in rising order. Adding a
    // structure version means extending this list and versionAfter.
    EXPECT_EQ(steps, (std::vector<int>{20, 30, 40, 41, 42, 43, 44}));

    auto db = open(server);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->hasTable("allergens"));
    EXPECT_NE(db->table("recipelist")->field("expandthis"), nullptr);
    EXPECT_EQ(db->table("recipelist")->field("quan")->width, 8);
    EXPECT_TRUE(db->hasRecordedView("recipeedit"));
    EXPECT_NE(db->table("nutridat")->field("transfat"), nullptr);
    EXPECT_NE(db->table("nutridat")->field("addsug"), nullptr);
    EXPECT_NE(db->table("allergens")->field("usname"), nullptr);
    auto s = db->connection().prepare(
        "SELECT count(*) FROM pfields WHERE trim(code) = 'NUTRIINGR' AND _deleted = 0");
    ASSERT_TRUE(s && *s->step());
    EXPECT_EQ(s->columnInt64(0), 1);
    auto quan = db->connection().prepare("SELECT quan, expandthis FROM recipelist");
    ASSERT_TRUE(quan && *quan->step());
    // The row was stored before the upgrade, and its quantity must come through every step
    // unchanged.
    EXPECT_EQ(quan->columnDouble(0), 12345.67);
}

TEST_F(ServerMaintenance, TheCleanupRemovesDeletedRowsAndRepairsOrphansOnAServer) {
    const fs::path server = serverWithData("folder", "c");
    ASSERT_FALSE(server.empty());
    {
        auto db = open(server);
        ASSERT_TRUE(db);
        // A recipe line of a missing recipe, and a deleted food group.
        runSql(db->connection(),
               "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe) VALUES (1, 99, 7, 0)");
        runSql(db->connection(),
               "INSERT INTO foodgroups (_deleted, id, parentid, name) VALUES (1, 5, 0, 'gone')");
    }
    auto cleanup = Cleanup::open(server, std::nullopt);
    ASSERT_TRUE(cleanup) << cleanup.error().describe();
    auto found = (*cleanup)->findOrphans();
    ASSERT_TRUE(found) << found.error().describe();
    // The line names recipe 99, which does not exist, while its item 7 is the first ingredient of
    // folderWithData. So just the recipe is missing.
    EXPECT_EQ(found->missingRecipes, 1);
    auto result = (*cleanup)->run();
    ASSERT_TRUE(result) << result.error().describe();
    // The orphaned recipe line is not part of this count, though it is gone too, as the last check
    // shows.
    EXPECT_EQ(result->removedRows, 2);  // the deleted ingredient and food group
    EXPECT_TRUE(result->compacted);
    cleanup->reset();

    auto db = open(server);
    ASSERT_TRUE(db);
    for (const char* table : {"nutridat", "foodgroups", "recipelist"}) {
        auto s = db->connection().prepare(std::string("SELECT count(*) FROM ") + table +
                                          " WHERE _deleted <> 0");
        ASSERT_TRUE(s && *s->step());
        EXPECT_EQ(s->columnInt64(0), 0) << table;
    }
    auto lines = db->connection().prepare("SELECT count(*) FROM recipelist");
    ASSERT_TRUE(lines && *lines->step());
    // The count does not filter on _deleted, so the orphaned line must be really removed, not just
    // marked.
    EXPECT_EQ(lines->columnInt64(0), 0);
}

TEST_F(ServerMaintenance, ACopyFromAServerReadsOneMomentOfItsData) {
    const fs::path server = serverWithData("folder", "d");
    ASSERT_FALSE(server.empty());
    CopyOptions options = fromFolder();
    const StoreDump before = dumpOf(server);

    // Another user saves a row while the first tables are copied.
    bool saved = false;
    options.observer.onTable = [&](std::string_view, std::int64_t) {
        // exchange returns the old value, so the row is inserted on the first call and later
        // tables pass straight through. Setting the flag before the insert also keeps a failed
        // attempt from being repeated.
        if (std::exchange(saved, true)) {
            return;
        }
        auto other = open(server);
        ASSERT_TRUE(other);
        runSql(other->connection(), "INSERT INTO recipelist (id, recipeid) VALUES (77, 1)");
    };
    const fs::path copy = root_.path() / "copy";
    auto copied = copyDirectoryData(server, copy, options);
    ASSERT_TRUE(copied) << copied.error().describe();
    // Without this check the test would also pass if the observer were never called, since nothing
    // would have changed during the copy.
    EXPECT_TRUE(saved);
    EXPECT_EQ(dumpOf(copy), before);
    // Shows that the other user's row really was committed, so its absence from the copy comes
    // from the copy's fixed view of the data.
    EXPECT_NE(dumpOf(server), before);
}
