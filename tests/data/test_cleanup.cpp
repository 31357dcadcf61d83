/*
 * These tests drive a database cleanup and a memo header repair against files made in temporary
 * directories. The cleanup tests build a database with known broken links, open a Cleanup on it,
 * let findOrphans report and run repair, then read the tables back with plain SQL. Two of them
 * also record the statements SQLite runs, to check how the searches use indexes and when they are
 * repeated. The memo tests write small files with a chosen header, run the repair and read the
 * first four bytes again. Handles and locks are kept in inner blocks wherever the next step needs
 * them released.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/cleanup.h"
#include "data/database.h"
#include "data/memoheader.h"
#include "data/sqlite_engine.h"
#include "data/uselock.h"
#include "store_setup.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// The same settings go to dir.create and to each later open, because a database written under one
// key cannot be read under another.
CipherSettings testCipher() {
    return almanor::testing::quickCipher("cleanup pass");
}

void exec(Database& db, const std::string& sql) {
    almanor::testing::runSql(db.connection(), sql);
}

// Reads the first column of the first row as a whole number. It goes through a double, which is
// exact up to 2^53, far above the ids and counts used here. A statement that does not prepare
// fails the test and gives -1, so the caller carries on with a value that matches no id.
std::int64_t number(Database& db, const std::string& sql) {
    auto stmt = db.connection().prepare(sql);
    EXPECT_TRUE(stmt) << sql;
    // EXPECT_TRUE records the failure but does not leave the function, so this check keeps the
    // empty result from being dereferenced below.
    if (!stmt) {
        return -1;
    }
    auto row = stmt->step();
    EXPECT_TRUE(row && *row) << sql;
    return static_cast<std::int64_t>(stmt->columnDouble(0));
}

// Food groups 1 "Dairy" (top), 2 "Cheese" (under 1), 3 "Lost group" (under
// the missing 50); ingredients under 2, under the missing 60, at the top
// level and under the deleted group 4; recipe headings and recipes with lines
// naming missing recipes and items.
void makeOrphans(EngineDir& dir) {
    // ASSERT_TRUE in a helper returns from the helper only; the calling test goes on. The created
    // database belongs to this local, so its handle is gone before the caller opens a Cleanup on
    // the same directory.
    auto created = dir.create(testCipher());
    ASSERT_TRUE(created) << created.error().describe();
    Database& db = **created;
    // The spaces after 'Lost group' and, below, after 'Stray milk' are deliberate: the report is
    // expected to show both names without them.
    exec(db,
         "INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'Dairy', 5), "
         "(2, 1, 'Cheese', 5), (3, 50, 'Lost group   ', 5)");
    exec(db,
         "INSERT INTO foodgroups (id, parentid, name, image, _deleted) VALUES (4, 0, 'Gone', 5, "
         "1)");
    exec(db,
         "INSERT INTO nutridat (id, parentid, name) VALUES (10, 2, 'Cheddar'), (11, 60, 'Stray "
         "milk  '), (12, 0, 'Top level'), (13, 4, 'Under deleted')");
    exec(db,
         "INSERT INTO recipegroup (id, parentid, name, image) VALUES (20, 0, 'Soups', 1), (21, "
         "20, 'Leek soup', 2), (22, 70, 'Lost recipe', 2)");
    exec(db,
         "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan) VALUES "
         "(30, 21, 10, 0, 100), (31, 99, 10, 0, 5), (32, 21, 98, 1, 1), (33, 21, 97, 0, 2), "
         "(34, 21, 96, 0, 3)");
    exec(db, "INSERT INTO allergens (id, name, _deleted) VALUES (40, 'Old allergen', 1)");
    exec(db, "INSERT INTO alookup (id, allergen, itemid, _deleted) VALUES (41, 40, 10, 1)");
}

}  // namespace

TEST(Cleanup, ReportsOrphansWithTheExactTexts) {
    EngineDir dir;
    makeOrphans(dir);
    auto cleanup = Cleanup::open(dir.path(), testCipher());
    ASSERT_TRUE(cleanup) << cleanup.error().describe();
    auto report = (*cleanup)->findOrphans();
    ASSERT_TRUE(report);
    // A parent of 0 means different things by table: group 'Dairy' and heading 'Soups' are sound
    // at the top, while ingredient 'Top level' is an orphan because an ingredient must sit in a
    // group. 'Under deleted' is listed because a parent marked as deleted counts as missing.
    EXPECT_EQ(report->text(),
              "The following FoodGroups have no parent:\r\n"
              "\tLost group\r\n"
              "The following Ingredients have no parent:\r\n"
              "\tStray milk\r\n"
              "\tTop level\r\n"
              "\tUnder deleted\r\n"
              "The following Recipes have no parent:\r\n"
              "\tLost recipe\r\n"
              "Checking Recipe Items\r\n"
              "\t1 non-existent Recipes\r\n"
              "\t1 non-existent Constituent Recipes\r\n"
              "\t2 non-existent Constituent Ingredients\r\n");
}

TEST(Cleanup, MovesOrphansRemovesLinesAndDeletedRowsAndShrinksTheFile) {
    ALMANOR_SKIP_ON_SERVER("the size of nutri.dbc after compaction (and SQLite's printf)");
    EngineDir dir;
    makeOrphans(dir);
    {
        // Deleted rows with long texts, so that their removal shrinks the file.
        auto db = Database::open(dir.path(), testCipher());
        ASSERT_TRUE(db);
        // The recursion stops at i = 400, so it adds 400 deleted rows, ids 1001 to 1400, each with
        // a text of 2000 characters. With deleted group 4, allergen 40 and link 41 from
        // makeOrphans that makes the 403 rows expected below. The four broken recipe lines are
        // removed too but are not part of that number.
        exec(**db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
             "INSERT INTO nutridat (id, parentid, name, shortdec, _deleted) SELECT 1000 + i, "
             "1, 'Deleted', printf('%.2000c', 'x'), 1 FROM n");
    }
    // Measured after the block above has released its database, and compared at the end only once
    // the Cleanup is gone as well, so neither size is taken with a handle of this test open.
    const auto sizeBefore = fs::file_size(dir.path() / kDatabaseFileName);
    {
        auto cleanup = Cleanup::open(dir.path(), testCipher());
        ASSERT_TRUE(cleanup);
        auto result = (*cleanup)->run();
        ASSERT_TRUE(result) << result.error().describe();
        EXPECT_TRUE(result->compacted);
        EXPECT_EQ(result->removedRows, 403);  // 401 nutridat, 1 allergen, 1 link

        Database& db = (*cleanup)->database();
        // The heading is found by name, top-level position and image together. Its id must lie
        // above 4, the highest group id in use, which shows that a new row was added and no
        // existing group was renamed.
        const std::int64_t orphans =
            number(db,
                   "SELECT id FROM foodgroups WHERE name = 'Orphans' AND parentid = 0 AND "
                   "image = 4");
        EXPECT_GT(orphans, 4);
        for (int id : {11, 12, 13}) {
            EXPECT_EQ(number(db, "SELECT parentid FROM nutridat WHERE id = " + std::to_string(id)),
                      orphans);
        }
        EXPECT_EQ(number(db, "SELECT parentid FROM foodgroups WHERE id = 3"), orphans);
        EXPECT_EQ(number(db, "SELECT parentid FROM nutridat WHERE id = 10"), 2);
        const std::int64_t recipeOrphans = number(
            db, "SELECT id FROM recipegroup WHERE name = 'Orphans' AND parentid = 0 AND image = 1");
        EXPECT_EQ(number(db, "SELECT parentid FROM recipegroup WHERE id = 22"), recipeOrphans);
        EXPECT_EQ(number(db, "SELECT count(*) FROM recipelist"), 1);  // only line 30 is sound
        EXPECT_EQ(number(db, "SELECT count(*) FROM recipegroup WHERE id = 99"), 0);
        for (auto table : kCleanupTables) {
            EXPECT_EQ(
                number(db, "SELECT count(*) FROM " + std::string(table) + " WHERE _deleted <> 0"),
                0)
                << table;
        }

        // After a repair the recipe heading line still appears, but the sections for groups,
        // ingredients and recipes vanish when they have nothing to list.
        auto again = (*cleanup)->findOrphans();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text(), "Checking Recipe Items\r\nNo problems detected\r\n");
        // A second cleanup reuses the group.
        ASSERT_TRUE((*cleanup)->run());
        EXPECT_EQ(number(db, "SELECT count(*) FROM foodgroups WHERE name = 'Orphans'"), 1);
    }
    EXPECT_LT(fs::file_size(dir.path() / kDatabaseFileName), sizeBefore);
}

TEST(Cleanup, OrphansHeadingMustReachTheTop) {
    EngineDir dir;
    {
        auto created = dir.create(testCipher());
        ASSERT_TRUE(created);
        // 5 "Orphans" is itself an orphan; 6 "Orphans (old)" sits under a
        // top-level group; 8 is a recipe named Orphans, 9 a sound heading.
        exec(**created,
             "INSERT INTO foodgroups (id, parentid, name, image) VALUES (5, 77, 'Orphans', 4), "
             "(6, 7, 'Orphans (old)', 4), (7, 0, 'Archive', 5)");
        exec(**created, "INSERT INTO nutridat (id, parentid, name) VALUES (10, 0, 'Loose')");
        // Row 8 has the right name and place but carries image 2, the mark of a recipe, so the
        // lost recipe must go to row 9, whose image 1 marks a heading.
        exec(**created,
             "INSERT INTO recipegroup (id, parentid, name, image) VALUES (8, 0, 'Orphans', 2), "
             "(9, 0, 'Orphans', 1), (12, 55, 'Lost', 2)");
    }
    auto cleanup = Cleanup::open(dir.path(), testCipher());
    ASSERT_TRUE(cleanup);
    ASSERT_TRUE((*cleanup)->run());
    Database& db = (*cleanup)->database();
    EXPECT_EQ(number(db, "SELECT parentid FROM nutridat WHERE id = 10"), 6);
    EXPECT_EQ(number(db, "SELECT parentid FROM foodgroups WHERE id = 5"), 6);
    EXPECT_EQ(number(db, "SELECT parentid FROM recipegroup WHERE id = 12"), 9);
    // Still the three groups inserted above: with a usable heading present, no new one may be
    // added.
    EXPECT_EQ(number(db, "SELECT count(*) FROM foodgroups"), 3);
}

TEST(Cleanup, RefusesWhileATableIsInUse) {
    EngineDir dir;
    makeOrphans(dir);
    for (const char* table : {"nutridat", "alookup", "foodgroups"}) {
        SCOPED_TRACE(table);
        // A shared lock on a single table is enough to make Cleanup::open fail. The lock ends with
        // each pass of the loop, so each table is tested alone and the open after the loop must
        // succeed.
        auto held = UseLock::acquire(dir.path(), table, UseMode::Shared);
        ASSERT_TRUE(held);
        auto cleanup = Cleanup::open(dir.path(), testCipher());
        ASSERT_FALSE(cleanup);
        EXPECT_EQ(cleanup.error().code, ErrorCode::InUse);
    }
    EXPECT_TRUE(Cleanup::open(dir.path(), testCipher()));
}

namespace {

// The SQL texts of the statements the engine ran on `db` while `body` ran.
std::vector<std::string> statementsRun(Database& db, const std::function<void()>& body) {
    std::vector<std::string> texts;
    sqlite3* handle = sqliteHandle(db.connection().engineConnection());
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            // sqlite3_sql can return null, and a std::string must not be built from a null
            // pointer, so an empty text stands in.
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            static_cast<std::vector<std::string>*>(context)->push_back(text ? text : "");
            return 0;
        },
        &texts);
    body();
    // The callback holds a pointer to the local vector, so it has to be removed before this
    // function returns; a later statement would otherwise write through a dead pointer.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return texts;
}

// The orphan searches among them: those that select the record numbers of
// the rows they find.
std::vector<std::string> orphanSearches(const std::vector<std::string>& texts) {
    // Matches a select that starts with a one-letter alias and its record number, such as "SELECT
    // n._recno, ", and passes over counts, updates and inserts. A change to the way the searches
    // begin makes the tests below count too few.
    static const std::regex search("^SELECT [a-z]\\._recno, ");
    std::vector<std::string> searches;
    for (const auto& text : texts) {
        if (std::regex_search(text, search)) {
            searches.push_back(text);
        }
    }
    return searches;
}

}  // namespace

// A search that probes the parent or item table for each row it searches
// must do so by the id index; probing through the index of the deletion mark
// visits every live row of the probed table each time. A list of the live
// ids taken once is sound.
TEST(Cleanup, OrphanSearchesNeverProbeThroughTheDeletionMark) {
    ALMANOR_SKIP_ON_SERVER("SQLite's statement trace on nutri.dbc");
    EngineDir dir;
    makeOrphans(dir);
    auto cleanup = Cleanup::open(dir.path(), testCipher());
    ASSERT_TRUE(cleanup);
    Database& db = (*cleanup)->database();
    const auto searches =
        orphanSearches(statementsRun(db, [&] { ASSERT_TRUE((*cleanup)->findOrphans()); }));
    // Six searches match the six things the report covers: orphaned groups, ingredients and
    // recipes, and three kinds of broken recipe line. The exact count also keeps the loop from
    // passing on an empty list.
    ASSERT_EQ(searches.size(), 6u);
    for (const auto& sql : searches) {
        SCOPED_TRACE(sql);
        // EXPLAIN QUERY PLAN makes SQLite describe how it would run the search without running it.
        auto plan = db.connection().prepare("EXPLAIN QUERY PLAN " + sql);
        ASSERT_TRUE(plan);
        // Rows of the engine's plan: select id (0 for the search itself,
        // others for its subquery), order, table, what it does.
        std::vector<std::string> subquery;
        bool correlated = false;
        bool once = false;
        ASSERT_TRUE(plan->forEachRow([&](Statement& row) {
            const std::string detail = row.columnText(3);
            correlated = correlated || detail.find("CORRELATED") != std::string::npos;
            once = once || detail.find("LIST SUBQUERY") != std::string::npos;
            // Lines that start with EXECUTE only announce a subquery. They name no table access,
            // so they are left out of the steps checked below.
            if (row.columnInt64(0) != 0 && detail.rfind("EXECUTE", 0) != 0) {
                subquery.push_back(detail);
            }
        }));
        ASSERT_FALSE(subquery.empty());
        EXPECT_TRUE(once || correlated);
        // A correlated subquery runs again for each outer row, so each of its steps must be an
        // index search. A step ending in "(id=?)" passes, while a SCAN or a search on
        // "(_deleted=?)" fails. Comparing rfind(..., 0) with 0 tests for a prefix. A list that is
        // built once may scan, so it is not held to this.
        if (correlated) {
            for (const auto& detail : subquery) {
                EXPECT_EQ(detail.rfind("SEARCH", 0), 0u) << detail;
                EXPECT_NE(detail.find("(id=?)"), std::string::npos) << detail;
                EXPECT_EQ(detail.find("_deleted"), std::string::npos) << detail;
            }
        }
    }
}

// Clean Up repairs what the search before it found, without searching again,
// unless the database changed since.
TEST(Cleanup, CleanUpSearchesAgainOnlyWhenTheDataChanged) {
    ALMANOR_SKIP_ON_SERVER("SQLite's statement trace");
    struct Case {
        const char* name;
        // Run between the search and Clean Up; true when it changed the data.
        std::function<bool(const fs::path&, Database&)> between;
    };
    const char* const kStray =
        "INSERT INTO nutridat (id, parentid, name) VALUES (14, 61, 'New stray')";
    const Case cases[] = {
        {"nothing changed", [](const fs::path&, Database&) { return false; }},
        {"changed through the cleanup's connection",
         [&](const fs::path&, Database& db) {
             exec(db, kStray);
             return true;
         }},
        {"changed by another connection",
         [&](const fs::path& dir, Database&) {
             auto other = Database::open(dir, testCipher());
             EXPECT_TRUE(other);
             exec(**other, kStray);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, since run repairs the orphans and would leave the next
        // case nothing to find.
        EngineDir dir;
        makeOrphans(dir);
        auto cleanup = Cleanup::open(dir.path(), testCipher());
        ASSERT_TRUE(cleanup);
        Database& db = (*cleanup)->database();
        auto report = (*cleanup)->findOrphans();
        ASSERT_TRUE(report);
        const bool changed = c.between(dir.path(), db);
        // Starts as an error so that the assertion after the trace fails if run never assigned its
        // result.
        Result<CleanupResult> result = makeError(ErrorCode::InvalidArgument, "not run");
        const auto searches =
            orphanSearches(statementsRun(db, [&] { result = (*cleanup)->run(); }));
        ASSERT_TRUE(result) << result.error().describe();
        EXPECT_EQ(searches.size(), changed ? 6u : 0u);
        std::vector<std::string> ingredients = report->ingredients;
        if (changed) {
            // The stray has id 14, after the ids 11 to 13 of the earlier orphans, so its name is
            // expected last in the list.
            ingredients.push_back("New stray");
        }
        EXPECT_EQ(result->found.ingredients, ingredients);
        // The repair must cover exactly what was found: three ingredients under the heading when
        // nothing changed, four when the stray was added.
        EXPECT_EQ(number(db,
                         "SELECT count(*) FROM nutridat n JOIN foodgroups g ON g.id = "
                         "n.parentid WHERE g.name = 'Orphans'"),
                  static_cast<std::int64_t>(ingredients.size()));
    }
}

// The heading taken is the first "Orphans…" whose chain reaches the top, past
// headings in a loop and headings that share a chain ending at a missing row.
TEST(Cleanup, OrphansHeadingPastLoopsAndSharedDeadChains) {
    EngineDir dir;
    {
        auto created = dir.create(testCipher());
        ASSERT_TRUE(created);
        // Group 10 leads into the loop 11, 12, 11, so following its parents must stop at a
        // repeated row or never end. Groups 30 and 31 both lead through 32 to missing 99. Only 33
        // reaches the top. Once 32 is moved under 33, groups 30 and 31 reach the top through it.
        exec(**created,
             "INSERT INTO foodgroups (id, parentid, name, image) VALUES "
             "(10, 11, 'Orphans', 4), (11, 12, 'Loop a', 5), (12, 11, 'Loop b', 5), "
             "(30, 32, 'Orphans A', 4), (31, 32, 'Orphans B', 4), (32, 99, 'Lost', 5), "
             "(33, 0, 'Orphans C', 4)");
        exec(**created, "INSERT INTO nutridat (id, parentid, name) VALUES (40, 0, 'Loose')");
    }
    auto cleanup = Cleanup::open(dir.path(), testCipher());
    ASSERT_TRUE(cleanup);
    ASSERT_TRUE((*cleanup)->run());
    Database& db = (*cleanup)->database();
    EXPECT_EQ(number(db, "SELECT parentid FROM nutridat WHERE id = 40"), 33);
    EXPECT_EQ(number(db, "SELECT parentid FROM foodgroups WHERE id = 32"), 33);
    EXPECT_EQ(number(db, "SELECT count(*) FROM foodgroups"), 7);
}

// ---- memo headers ----

namespace {

// Writes a file of zeros with two big-endian fields: the next free block in bytes 0 to 3 and the
// block size in bytes 6 and 7. Below 8 bytes both values are ignored, as the fields would not fit.
// The temporary stream closes at the end of its statement, so size and write time are settled on
// return.
void writeMemo(const fs::path& file, std::size_t size, std::uint32_t next, std::uint16_t block) {
    std::string bytes(size, '\0');
    if (size >= 8) {
        bytes.replace(0, 4, bigEndianBytes(next, 4));
        bytes.replace(6, 2, bigEndianBytes(block, 2));
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string head(const fs::path& file) {
    std::string bytes(4, '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), 4);
    return bytes;
}

}  // namespace

TEST(MemoHeader, ByteStringsAreBigEndianTwosComplement) {
    // The length is given because the literal starts with zero bytes, where a plain C string would
    // end.
    EXPECT_EQ(bigEndianBytes(16), std::string("\0\0\0\x10", 4));
    EXPECT_EQ(bigEndianBytes(0x01020304), "\x01\x02\x03\x04");
    EXPECT_EQ(bigEndianBytes(-1, 2), "\xFF\xFF");
    EXPECT_EQ(bigEndianBytes(300, 2), "\x01\x2C");
    // The values include both ends of the signed 32-bit range, so the four-byte form has to carry
    // the sign: -2147483648 is 80 00 00 00 and must not come back as a positive number.
    for (std::int64_t n : {0LL, 1LL, 255LL, 256LL, 65535LL, -2LL, 2147483647LL, -2147483648LL}) {
        EXPECT_EQ(bigEndianNumber(bigEndianBytes(n, 4)), n) << n;
        EXPECT_EQ(bigEndianNumber(bigEndianBytes(n, 8)), n) << n;
    }
    EXPECT_EQ(bigEndianNumber("\x01\x2C"), 300);
}

TEST(MemoHeader, RepairsThePointerAndSkipsWhatCannotBeRepaired) {
    ALMANOR_SKIP_ON_SERVER("memo files");
    TempDir dir;
    // The field next is what the header says before the repair, and after is what its first four
    // bytes must hold when the repair is done.
    struct Case {
        const char* name;
        std::size_t size;
        std::uint32_t next;
        std::uint16_t block;
        MemoHeaderStatus expected;
        std::uint32_t after;
    };
    // The pointer is the file size divided by the block size, rounded up: 1000 / 64 gives 16, and
    // 1024 / 64 is exactly 16 with no extra block. A block size of 0 allows no division, so the
    // old value 7 has to stay.
    for (const Case& c : {
             Case{"wrong.fpt", 1000, 3, 64, MemoHeaderStatus::Repaired, 16},
             Case{"right.FPT", 1000, 16, 64, MemoHeaderStatus::Correct, 16},
             Case{"exact.fpt", 1024, 99, 64, MemoHeaderStatus::Repaired, 16},
             Case{"zero.fpt", 512, 7, 0, MemoHeaderStatus::ZeroBlockSize, 7},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        writeMemo(file, c.size, c.next, c.block);
        const auto written = fs::last_write_time(file);
        MemoHeaderResult result = repairMemoHeader(file);
        EXPECT_EQ(result.status, c.expected) << result.describe();
        EXPECT_EQ(bigEndianNumber(head(file)), c.after);
        // A file that needs no repair, or cannot have one, must not be written at all, not even
        // with the same bytes; the unchanged write time shows this.
        if (c.expected != MemoHeaderStatus::Repaired) {
            EXPECT_EQ(fs::last_write_time(file), written);
        }
    }
    // Five bytes end before the block size field, so there is nothing to compute from.
    writeMemo(dir.path() / "tiny.fpt", 5, 0, 0);
    EXPECT_EQ(repairMemoHeader(dir.path() / "tiny.fpt").status, MemoHeaderStatus::TooShort);
    MemoHeaderResult missing = repairMemoHeader(dir.path() / "missing.fpt");
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(missing.describe().rfind("cannot open ", 0), 0u);
}

TEST(MemoHeader, DirectoryRunCoversEveryMemoFileUnderExclusiveUse) {
    ALMANOR_SKIP_ON_SERVER("memo files");
    TempDir dir;
    writeMemo(dir.path() / "A.FPT", 1000, 1, 64);
    writeMemo(dir.path() / "b.fpt", 130, 1, 64);
    writeMemo(dir.path() / "c.fpt", 3, 0, 0);
    writeMemo(dir.path() / "table.dbf", 1000, 1, 64);
    {
        // One shared lock on a table refuses the whole run, although no memo file here bears that
        // table's name. The block releases it before the second attempt.
        auto held = UseLock::acquire(dir.path(), "nutridat", UseMode::Shared);
        ASSERT_TRUE(held);
        auto refused = repairMemoHeaders(dir.path());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::InUse);
    }
    auto results = repairMemoHeaders(dir.path());
    ASSERT_TRUE(results);
    // The size is asserted before the elements are indexed. The results are expected in the order
    // A.FPT, b.fpt, c.fpt, with the extension matched in either case.
    ASSERT_EQ(results->size(), 3u);
    EXPECT_EQ((*results)[0].status, MemoHeaderStatus::Repaired);
    EXPECT_EQ((*results)[1].status, MemoHeaderStatus::Repaired);
    // 130 bytes in blocks of 64 fill two blocks and start a third, so the next free block is 3.
    EXPECT_EQ((*results)[1].computed, 3u);
    EXPECT_EQ((*results)[2].status, MemoHeaderStatus::TooShort);
    // The .dbf file was given a wrong pointer on purpose; still reading 1 shows that the run left
    // it alone.
    EXPECT_EQ(bigEndianNumber(head(dir.path() / "table.dbf")), 1);
}
