/*
 * Checks that copying a store keeps its rows, structure and catalogue, and that a refused or
 * failed copy leaves the destination as it was. The fixture makes an encrypted source folder for
 * each test and plants rows that a careless copy would change. The folder tests then call the copy
 * by path, reopen both sides and compare complete dumps, so they judge what was written to disk.
 * The last test copies between two open stores instead and breaks the copy from inside its own
 * progress callback.
 */
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/datadir.h"
#include "data/store_copy.h"
#include "data/upgrade.h"
#include "store_setup.h"
#include "storedump.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::dumpStore;
using almanor::testing::readText;
using almanor::testing::runSql;
using almanor::testing::TempDir;
using almanor::testing::writeText;

namespace fs = std::filesystem;

namespace {

CipherSettings testCipher() {
    return almanor::testing::quickCipher("copy pass phrase");
}

// Rows that show what a copy could lose: gaps in the record numbers, rows
// marked deleted, numbers that text would round, quotes, line breaks and
// bytes outside ASCII, a field comment in the catalogue.
void addTellingRows(Database& db) {
    Connection& c = db.connection();
    // 0.30000000000000004 needs 17 significant digits, so a copy that went through 15-digit text
    // would turn it into 0.3. The jump from record number 41 to 90 shows whether rows are
    // renumbered.
    runSql(c,
           "INSERT INTO nutridat (_recno, _deleted, id, parentid, name, shortdec) VALUES"
           " (40, 0, 7, 0.30000000000000004, 'Käse \"alt\" ''x''', 'two\nlines'),"
           " (41, 1, 8, 1, 'deleted one', ''),"
           " (90, 0, 9, 123456789.125, 'after a gap', '')");
    // The one row planted here is a deleted one, so a copy that skips deleted rows loses it. The
    // failed copy test adds a second row with the same id 3.
    runSql(c,
           "INSERT INTO recipegroup (_recno, _deleted, id, parentid, name, image) VALUES"
           " (5, 1, 3, 0, 'Gone', 2)");
    ASSERT_TRUE(db.setFieldComment("nutridat.name", "UNIT=g; kept"));
}

// Returns null after recording the failure, because a function with a result cannot use ASSERT.
// Callers must check the pointer before they use it.
std::unique_ptr<Database> openDirectory(const fs::path& dir) {
    auto db = Database::open(dir, testCipher());
    EXPECT_TRUE(db) << db.error().describe();
    return db ? std::move(*db) : nullptr;
}

class StoreCopy : public ::testing::Test {
  protected:
    // The source is closed again when db goes out of scope here, so each test's copy or open
    // starts from the folder on disk.
    void SetUp() override {
        InitOptions init;
        init.cipher = testCipher();
        ASSERT_TRUE(initDirectory(source(), init));
        auto db = openDirectory(source());
        ASSERT_TRUE(db);
        addTellingRows(*db);
    }

    fs::path source() const { return root_.path() / "source"; }
    // Not created by the fixture: the copy has to make the folder itself, and tests that want it
    // to exist beforehand create it.
    fs::path target() const { return root_.path() / "target"; }

    CopyOptions options() const {
        CopyOptions o;
        o.sourceCipher = testCipher();
        o.destinationCipher = testCipher();
        return o;
    }

    // Holds source and target. The test framework builds a new fixture object for each test, so no
    // test sees the folders of another.
    TempDir root_;
};

}  // namespace

TEST_F(StoreCopy, FolderToFolderKeepsEveryTableCatalogueRowIdAndDeletionMark) {
    std::vector<std::string> told;
    CopyOptions o = options();
    // Records the table names in the order they are reported. The comparison with tableNames()
    // below therefore also fails on a table told twice or out of order.
    o.observer.onTable = [&](std::string_view table, std::int64_t) { told.emplace_back(table); };
    auto copied = copyDirectoryData(source(), target(), o);
    ASSERT_TRUE(copied) << copied.error().describe();

    auto from = openDirectory(source());
    auto to = openDirectory(target());
    ASSERT_TRUE(from && to);
    EXPECT_FALSE(isPlainDatabaseFile(target() / kDatabaseFileName));
    EXPECT_EQ(to->tableNames(), from->tableNames());
    EXPECT_EQ(told, from->tableNames());
    const auto expected = dumpStore(*from);
    const auto got = dumpStore(*to);
    // The sizes must agree before the loop, as at() throws for a missing table. With equal sizes
    // and each expected name found, the copy has no extra table either.
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [table, rows] : expected) {
        EXPECT_EQ(got.at(table), rows) << table;
    }
    EXPECT_EQ(*to->fieldComment("nutridat.name"), "UNIT=g; kept");

    // New rows continue after the highest record number copied.
    auto insert = to->connection().prepare("INSERT INTO nutridat (id, name) VALUES (10, 'new')");
    ASSERT_TRUE(insert);
    // The highest number planted is 90, so the next is 91. Had the three rows been renumbered from
    // 1, this would give 4.
    auto recno = insert->insertReturningId();
    ASSERT_TRUE(recno) << recno.error().describe();
    EXPECT_EQ(*recno, 91);

    // Only the database is in the folder: no work folder is left.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(target())) {
        entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{std::string(kDatabaseFileName)});
}

TEST_F(StoreCopy, AnOlderStructureCopiesAsItIs) {
    struct Case {
        int tenths;
        bool viewsCatalogue;  // made before the views were recorded: none
    };
    // Version 1.0 has no allergens table yet, 0 stands for a store without a version mark, and 4.1
    // has allergens but still the narrow quantity.
    for (const Case& c : {Case{10, true}, Case{0, false}, Case{41, true}}) {
        SCOPED_TRACE(c.tenths);
        TempDir dir;
        const fs::path old = dir.path() / "old";
        const fs::path copy = dir.path() / "copy";
        fs::create_directories(old);
        {
            // The inner block closes the old store before the copy opens its folder.
            auto db = Database::create(old, testCipher(), structureAtVersion(c.tenths));
            ASSERT_TRUE(db);
            runSql(
                (*db)->connection(),
                "INSERT INTO recipelist (_recno, id, recipeid, quan) VALUES (3, 1, 1, 12345.67)");
            if (!c.viewsCatalogue) {
                runSql((*db)->connection(), "DROP TABLE _catalog_views");
            }
        }
        ASSERT_TRUE(copyDirectoryData(old, copy, options()));
        auto from = openDirectory(old);
        auto to = openDirectory(copy);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(*to->comment(), *from->comment());
        EXPECT_EQ(to->hasTable("allergens"), c.tenths >= 20);
        // The three cases lie below 42, so the width expected is 7. A width of 8 would mean that
        // the copy had upgraded the structure on its way.
        EXPECT_EQ(to->table("recipelist")->field("quan")->width, c.tenths >= 42 ? 8 : 7);
        EXPECT_EQ(*to->connection().tableExists("_catalog_views"), c.viewsCatalogue);
        EXPECT_EQ(to->hasRecordedView("recipeedit"), from->hasRecordedView("recipeedit"));
        EXPECT_EQ(dumpStore(*to), dumpStore(*from));
    }
}

TEST_F(StoreCopy, ADestinationThatHoldsDataIsRefusedAndLeftAlone) {
    // A folder with another file, and a data directory.
    fs::create_directories(target());
    writeText(target() / "notes.txt", "mine");
    auto refused = copyDirectoryData(source(), target(), options());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::AlreadyExists);
    EXPECT_NE(refused.error().message.find("not empty"), std::string::npos)
        << refused.error().message;
    EXPECT_EQ(readText(target() / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(target() / kDatabaseFileName));
    // One entry means that the refusal came without leaving a work folder or a partial database
    // beside the notes.
    EXPECT_EQ(std::distance(fs::directory_iterator(target()), fs::directory_iterator()), 1);

    TempDir other;
    InitOptions init;
    init.cipher = testCipher();
    ASSERT_TRUE(initDirectory(other.path() / "data", init));
    const std::string before = readText(other.path() / "data" / kDatabaseFileName);
    refused = copyDirectoryData(source(), other.path() / "data", options());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::AlreadyExists);
    EXPECT_EQ(readText(other.path() / "data" / kDatabaseFileName), before);

    writeText(root_.path() / "file", "x");
    EXPECT_FALSE(copyDirectoryData(source(), root_.path() / "file", options()));
    EXPECT_EQ(copyDirectoryData(root_.path() / "missing", target() / "x", options()).error().code,
              ErrorCode::NotFound);
}

TEST_F(StoreCopy, AFailedCopyLeavesTheDestinationAsItWas) {
    // Into an open store: the copy's one transaction is rolled back whole.
    TempDir dir;
    // This destination is unencrypted and at version 1.0, while the source is encrypted and newer,
    // so the later successful copy has to replace structure as well as rows.
    auto to = Database::create(dir.path(), std::nullopt, structureAtVersion(10));
    ASSERT_TRUE(to);
    runSql((*to)->connection(), "INSERT INTO nutridat (_recno, id, name) VALUES (1, 1, 'kept')");
    const auto before = dumpStore(**to);
    auto from = openDirectory(source());
    ASSERT_TRUE(from);
    CopyObserver failing;
    // The callback uses the destination's own connection while the copy's transaction is open, so
    // the index becomes part of that transaction and disappears with it.
    failing.onTable = [&](std::string_view table, std::int64_t) {
        if (table == "nutridat") {
            // Half way, a rule the next table's rows break: two recipes share an id.
            runSql((*to)->connection(), "CREATE UNIQUE INDEX clash ON recipegroup (id)");
        }
    };
    // Together with the deleted row 5 this makes two rows of id 3. A unique index counts the
    // deleted row too, since the mark is an ordinary column to the engine.
    runSql(from->connection(),
           "INSERT INTO recipegroup (_recno, id, name) VALUES (6, 3, 'same id')");
    auto copied = copyStore(*from, **to, failing);
    ASSERT_FALSE(copied);
    EXPECT_EQ(dumpStore(**to), before);
    EXPECT_EQ(*(*to)->comment(), "1.0");
    EXPECT_FALSE((*to)->hasTable("allergens"));

    // The rule went with the rolled back transaction: the copy now replaces it whole.
    auto again = copyStore(*from, **to);
    ASSERT_TRUE(again) << again.error().describe();
    EXPECT_EQ(dumpStore(**to), dumpStore(*from));
}
