// A cursor that reads its rows with some fields only (CursorOptions::fields),
// as the trees open their tables: what it reads, what its stores write, and
// what its lost-update check compares.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

namespace {

// The order counts: the cursor puts these fields first in this sequence, so `id` is field 0 and
// `image` field 3. `id` has to be among them because treeCursor orders by it, and an order on a
// field not read is refused.
const std::vector<std::string> kTreeFields{"id", "parentid", "name", "image"};

// Ingredients 1 and 2 with names, values and declarations, and 3 marked deleted.
class ProjectionTest : public ::testing::Test {
  protected:
    // The rows go in as plain SQL and not through a cursor, so what the tests expect does not rest
    // on the cursor code they check.
    void SetUp() override {
        auto db = dir.create(std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
        // Only the third statement sets `_deleted`; its row is the one recycle() finds to reuse.
        for (const char* sql :
             {"INSERT INTO nutridat (id, parentid, name, image, prot, fat, fulldec) VALUES "
              "(1, 10, 'Flour', 3, '10.5', '1.2', 'Wheat ^flour^')",
              "INSERT INTO nutridat (id, parentid, name, image, prot, fat, fulldec) VALUES "
              "(2, 10, 'Sugar', 1, '0', '0', 'Sugar')",
              "INSERT INTO nutridat (_deleted, id, parentid, name, image, prot, fat, fulldec) "
              "VALUES (1, 3, 10, 'Old', 3, '7', '8', 'Gone')"}) {
            run(sql);
        }
    }

    // Each call opens a workspace of its own on the same directory. A failed open is recorded as a
    // test failure and gives null.
    std::unique_ptr<Workspace> open() {
        auto ws = Workspace::open(dir.path(), std::nullopt);
        EXPECT_TRUE(ws) << (ws ? "" : ws.error().describe());
        return ws ? std::move(*ws) : nullptr;
    }

    // A tree's cursor: buffered, in `id` order, read with the node fields.
    Cursor* treeCursor(Workspace& ws) {
        auto c = ws.use("nutridat", "tree",
                        CursorOptions{false, Buffering::OptimisticTable, "id", kTreeFields});
        EXPECT_TRUE(c) << (c ? "" : c.error().describe());
        return c ? *c : nullptr;
    }

    // Runs the statement over a connection of its own and stores it at once, as another user
    // would: a cursor already open keeps the values it read before.
    void run(const std::string& sql) {
        auto db = Database::open(dir.path(), std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
        auto stmt = (*db)->connection().prepare(sql);
        ASSERT_TRUE(stmt) << stmt.error().describe();
        ASSERT_TRUE(stmt->run());
    }

    // A field of the stored row with the id, as text; a number as the embedded
    // engine prints a real (with its point), whichever engine holds it.
    std::string stored(std::int64_t id, const std::string& field) {
        // A fresh connection sees what is stored, not what a cursor still holds in its buffer.
        auto db = Database::open(dir.path(), std::nullopt);
        // A field the schema does not know gives a null definition and is read as text, as is each
        // one that is not Numeric. So `_deleted` comes out as "1" and not as "1.0".
        const FieldDef* def = currentSchema().table("nutridat")->field(field);
        const bool numeric = def != nullptr && def->type == FieldType::Numeric;
        // A column name cannot be bound as a parameter, so it is joined into the text; the id is
        // bound. A numeric column is selected without the cast because it is read as a double
        // below.
        auto stmt = (*db)->connection().prepare("SELECT " +
                                                (numeric ? field : "CAST(" + field + " AS TEXT)") +
                                                " FROM nutridat WHERE id = ?");
        EXPECT_TRUE(stmt->bind(1, id));
        auto row = stmt->step();
        if (!row || !*row) {
            return "<none>";
        }
        if (!numeric) {
            return stmt->columnText(0);
        }
        // to_chars writes the shortest text that reads back as the same double, which fits in 32
        // bytes. For 20 that is "20", without point or exponent, so ".0" is added; 10.5 stays
        // "10.5".
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, stmt->columnDouble(0)).ptr;
        std::string printed(text, end);
        return printed.find_first_of(".e") == std::string::npos ? printed + ".0" : printed;
    }

    // googletest builds a new fixture for each test, so each one starts from its own directory
    // with just the three rows of SetUp.
    EngineDir dir;
};

TEST_F(ProjectionTest, ReadsTheListedFieldsFirstAndTheRestWhenAsked) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isProjected());
    // The projection narrows what is read, not what the cursor declares: all the table's fields
    // are there, so fieldIndex("prot") finds a field that isRead() denies.
    ASSERT_EQ(c->fields().size(), currentSchema().table("nutridat")->fields.size());
    for (std::size_t i = 0; i < kTreeFields.size(); ++i) {
        EXPECT_EQ(c->fields()[i].name, kTreeFields[i]);
        EXPECT_TRUE(c->isRead(static_cast<int>(i)));
    }
    EXPECT_FALSE(c->isRead(c->fieldIndex("prot")));

    ASSERT_TRUE(c->seek(Value(std::int64_t{1})));
    const std::int64_t flour = c->recno();
    EXPECT_EQ(c->text("name"), "Flour");
    EXPECT_FALSE(c->isWhole(flour));
    EXPECT_EQ(c->text("prot"), "");  // not read: blank
    EXPECT_EQ(c->row(flour)->text("fulldec"), "");

    // This fills in the one row named by its record number; ingredient 2, checked at the end,
    // still has its node fields only.
    ASSERT_TRUE(c->readWhole(flour));
    EXPECT_TRUE(c->isWhole(flour));
    EXPECT_EQ(c->text("prot"), "10.5");
    EXPECT_EQ(c->row(flour)->text("fulldec"), "Wheat ^flour^");
    EXPECT_EQ(c->recno(), flour);  // the pointer stays
    EXPECT_EQ(c->rowState(), RowState::Unchanged);
    ASSERT_TRUE(c->seek(Value(std::int64_t{2})));
    EXPECT_FALSE(c->isWhole(c->recno()));
}

TEST_F(ProjectionTest, RefusesWhatItCannotRead) {
    auto ws = open();
    struct Case {
        const char* what;
        const char* source;
        CursorOptions options;
    };
    // Each case asks for one thing a projection cannot give; the fields and orders are otherwise
    // valid.
    const Case cases[] = {
        {"an unknown field", "nutridat", {false, Buffering::None, "", {"id", "nosuchfield"}}},
        {"a view", "ndecview", {false, Buffering::None, "", {"id"}}},
        {"an order on a field not read", "nutridat", {false, Buffering::None, "parentid", {"id"}}},
    };
    // A refused open must leave no cursor behind under its alias, which is also why the cases can
    // share one alias.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_FALSE(ws->use(each.source, "refused", each.options));
        EXPECT_EQ(ws->cursor("refused"), nullptr);
    }
    // An order set after the opening is held to the same rule: `name` was not read here, `id` was.
    auto c = ws->use("nutridat", "few", {false, Buffering::None, "", {"id"}});
    ASSERT_TRUE(c);
    EXPECT_FALSE((*c)->setOrder("name"));
    EXPECT_TRUE((*c)->setOrder("id"));
}

TEST_F(ProjectionTest, StoresWriteOnlyWhatChangedAndLeaveTheRest) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    ASSERT_TRUE(c->seek(Value(std::int64_t{1})));
    ASSERT_TRUE(c->replace("name", Value(std::string("Wheat flour"))));
    ASSERT_TRUE(c->replace("parentid", Value(20.0)));
    ASSERT_TRUE(c->tableUpdate(true));
    EXPECT_EQ(stored(1, "name"), "Wheat flour");
    EXPECT_EQ(stored(1, "parentid"), "20.0");
    // The cursor never read these two fields and shows them blank. A store that wrote the whole
    // row would wipe them, so their old values prove that only the changed fields are written.
    EXPECT_EQ(stored(1, "prot"), "10.5");
    EXPECT_EQ(stored(1, "fulldec"), "Wheat ^flour^");
    EXPECT_FALSE(c->hasPendingChanges());

    // A deletion is stored the same way: the mark is set and the unread `fat` keeps its value.
    ASSERT_TRUE(c->deleteRow());
    ASSERT_TRUE(c->tableUpdate(true));
    EXPECT_EQ(stored(1, "_deleted"), "1");
    EXPECT_EQ(stored(1, "fat"), "1.2");
}

TEST_F(ProjectionTest, ConflictCheckComparesTheFieldsTheRowWasReadWith) {
    struct Case {
        const char* what;
        bool readWhole;     // the row read whole before the other user's change
        const char* other;  // what the other user changes meanwhile
        const char* mine;   // the field this store changes beside the image
        bool refused;
    };
    // A conflict needs the same field changed on both sides since it was read. In the first case
    // the other user changes `prot` and this store only `image`, so both changes stand; in the
    // other two both sides change `name` or `prot`.
    const Case cases[] = {
        {"a value not read", false, "UPDATE nutridat SET prot = '99' WHERE id = 1", nullptr, false},
        {"the name", false, "UPDATE nutridat SET name = 'Rye' WHERE id = 1", "name", true},
        {"a value of a row read whole", true, "UPDATE nutridat SET prot = '99' WHERE id = 1",
         "prot", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The cases share ingredient 1, so the fields they change are put back first, before the
        // cursor reads the row.
        run("UPDATE nutridat SET name = 'Flour', prot = '10.5', image = 3 WHERE id = 1");
        auto ws = open();
        Cursor* c = treeCursor(*ws);
        ASSERT_TRUE(c->seek(Value(std::int64_t{1})));
        // This has to come before the other user's change: the row then holds '10.5' as the value
        // read, which no longer matches the stored '99'. Read afterwards, it would hold '99' and
        // there would be no conflict.
        if (each.readWhole) {
            ASSERT_TRUE(c->readWhole(c->recno()));
        }
        run(each.other);
        // `image` changes in every case and never conflicts itself, so finding it still at 3.0
        // after a refusal shows that nothing of the row was written.
        ASSERT_TRUE(c->replace("image", Value(2.0)));
        if (each.mine != nullptr) {
            ASSERT_TRUE(c->replace(each.mine, Value(std::string("7"))));
        }
        auto status = c->tableUpdate(true);
        EXPECT_EQ(!status, each.refused);
        if (!status) {
            EXPECT_EQ(status.error().code, ErrorCode::Conflict);
            EXPECT_TRUE(c->hasPendingChanges());
            EXPECT_EQ(stored(1, "image"), "3.0");
        } else {
            EXPECT_EQ(stored(1, "image"), "2.0");
            EXPECT_EQ(stored(1, "prot"), "99");  // the other user's value stays
        }
    }
}

TEST_F(ProjectionTest, WritingAFieldNotReadReadsTheRowWholeFirst) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    ASSERT_TRUE(c->seek(Value(std::int64_t{2})));
    ASSERT_TRUE(c->replace("name", Value(std::string("Cane sugar"))));
    // `prot` was not read, so its old value is unknown. The row is read whole before the change
    // goes in; otherwise oldValue() would give a blank instead of "0".
    ASSERT_TRUE(c->replace("prot", Value(std::string("0.1"))));
    EXPECT_TRUE(c->isWhole(c->recno()));
    EXPECT_EQ(c->fieldState("prot"), FieldState::Changed);
    // Being read along with the row does not count as a change, so `fat` will not be written by
    // the store.
    EXPECT_EQ(c->fieldState("fat"), FieldState::Unchanged);
    EXPECT_EQ(c->oldValue("prot"), Value(std::string("0")));
    EXPECT_EQ(c->text("fulldec"), "Sugar");

    // A revert puts back what was read, the name too.
    c->revert();
    EXPECT_EQ(c->text("name"), "Sugar");
    EXPECT_EQ(c->text("prot"), "0");
    EXPECT_FALSE(c->hasPendingChanges());

    // After the revert only this change is buffered, so the store must leave `name` at "Sugar" and
    // not write the dropped "Cane sugar".
    ASSERT_TRUE(c->replace("prot", Value(std::string("0.2"))));
    ASSERT_TRUE(c->tableUpdate(true));
    EXPECT_EQ(stored(2, "prot"), "0.2");
    EXPECT_EQ(stored(2, "name"), "Sugar");
    EXPECT_EQ(stored(2, "fulldec"), "Sugar");
}

TEST_F(ProjectionTest, NewAndReusedRowsHaveEveryOtherFieldBlank) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    // Deleted rows are hidden here, and recycle() still has to find one. Its result tells two
    // things: whether the call worked, and whether a deleted row was reused.
    c->setShowDeleted(false);
    auto reused = c->recycle();
    ASSERT_TRUE(reused);
    EXPECT_TRUE(*reused);  // ingredient 3's deleted row
    const std::int64_t reusedId = c->integer("id");
    // The row counts as whole at once, since its other fields are blank and not merely unread. The
    // store has to write those blanks, or the reused row would keep '7', '8' and 'Gone'.
    EXPECT_TRUE(c->isWhole(c->recno()));
    ASSERT_TRUE(c->replace("name", Value(std::string("Salt"))));
    ASSERT_TRUE(c->append());
    const std::int64_t newId = c->integer("id");
    EXPECT_TRUE(c->isWhole(c->recno()));
    ASSERT_TRUE(c->replace("name", Value(std::string("Pepper"))));
    // This one call leaves neither the reused nor the appended row pending.
    ASSERT_TRUE(c->tableUpdate(true));

    for (std::int64_t id : {reusedId, newId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(stored(id, "_deleted"), "0");
        EXPECT_EQ(stored(id, "prot"), "");
        EXPECT_EQ(stored(id, "fat"), "");
        EXPECT_EQ(stored(id, "fulldec"), "");
        // A blank numeric field is stored as 0, a blank text field as an empty string.
        EXPECT_EQ(stored(id, "parentid"), "0.0");
    }
    EXPECT_EQ(stored(reusedId, "name"), "Salt");
    EXPECT_EQ(stored(newId, "name"), "Pepper");
    EXPECT_FALSE(c->hasPendingChanges());
}

TEST_F(ProjectionTest, ARowReadWholeInATransactionSettlesWithWhatWasRead) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    ASSERT_TRUE(c->seek(Value(std::int64_t{1})));
    const std::int64_t flour = c->recno();
    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE(c->replace("name", Value(std::string("Spelt"))));
    // The order is the point: the row is stored, then read whole while the transaction is still
    // open, then settled by its end. Neither the new name nor the values read in between may be
    // lost.
    ASSERT_TRUE(c->tableUpdate(false));
    ASSERT_TRUE(c->readWhole(flour));
    ASSERT_TRUE(ws->endTransaction());
    EXPECT_EQ(stored(1, "name"), "Spelt");
    EXPECT_FALSE(c->hasPendingChanges());
    EXPECT_EQ(c->text("prot"), "10.5");

    // The values read whole are what a later store is checked against.
    run("UPDATE nutridat SET fat = '5' WHERE id = 1");
    ASSERT_TRUE(c->replace("image", Value(2.0)));
    // `fat` was read as '1.2', is '5' in the store by now and becomes '6' here, so the store is
    // refused because of it; `image` alone would have passed.
    ASSERT_TRUE(c->replace("fat", Value(std::string("6"))));
    auto status = c->tableUpdate(true);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ErrorCode::Conflict);
}

TEST_F(ProjectionTest, RequeryKeepsRowsReadWholeWhole) {
    auto ws = open();
    Cursor* c = treeCursor(*ws);
    ASSERT_TRUE(c->seek(Value(std::int64_t{1})));
    const std::int64_t flour = c->recno();
    ASSERT_TRUE(c->readWhole(flour));
    // One of these fields is read for each row, the other only for a row read whole.
    run("UPDATE nutridat SET prot = '11', name = 'Flour T55' WHERE id = 1");
    // The requery has to read all fields of this row again. With the node fields alone, `prot`
    // would not show '11' though the row is still called whole. The record number stays valid
    // across it.
    ASSERT_TRUE(c->requery());
    EXPECT_TRUE(c->isWhole(flour));
    EXPECT_EQ(c->row(flour)->text("prot"), "11");
    EXPECT_EQ(c->row(flour)->text("name"), "Flour T55");
    ASSERT_TRUE(c->seek(Value(std::int64_t{2})));
    EXPECT_FALSE(c->isWhole(c->recno()));
}

}  // namespace
