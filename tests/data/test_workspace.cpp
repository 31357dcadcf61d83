/*
 * Runs workspaces and cursors against real databases on disk: moving and seeking by tag, buffered
 * and direct changes, conflicts between users, transactions, views that write to a base table,
 * reuse of deleted rows and exclusive use. The usual path is that the fixture creates a plain
 * database, addGroups seeds it, the cursor under test acts on it, and a fresh workspace reads back
 * what really reached the store. Expected ids and record numbers are written out as constants, so
 * they depend on the order of seeding and on starting with an empty table; table-driven tests that
 * need this create a database per case.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

namespace {

// A plain database with a few food groups (ids 1..n, names as given).
class WorkspaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto db = dir.create(std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
    }

    // Each call opens the folder anew, with cursors and pending changes of its own, so two
    // workspaces from here act as two users of the same data.
    std::unique_ptr<Workspace> openWorkspace() { return openWorkspaceIn(dir.path()); }

    // A workspace on a new plain database of the given structure in `own`,
    // for a case that needs a database of its own.
    static std::unique_ptr<Workspace> openNewWorkspace(EngineDir& own,
                                                       const SchemaDef& schema = currentSchema()) {
        if (auto db = own.create(std::nullopt, schema); !db) {
            // The ASSERT macros return without a value and cannot be used in a function that has a
            // result. The failure is recorded instead and null returned, which the caller has to
            // check.
            ADD_FAILURE() << db.error().describe();
            return nullptr;
        }
        return openWorkspaceIn(own.path());
    }

    static std::unique_ptr<Workspace> openWorkspaceIn(const std::filesystem::path& folder) {
        auto ws = Workspace::open(folder, std::nullopt);
        EXPECT_TRUE(ws) << (ws ? "" : ws.error().describe());
        return ws ? std::move(*ws) : nullptr;
    }

    // Works without buffering, so the rows are in the store when this returns. On an empty table
    // ids and record numbers both run from 1 in the order of the names: {"b", "a"} gives b number
    // 1 and a number 2. Closing the cursor leaves no use of the table behind that could get in the
    // way of a test asking for exclusive use.
    void addGroups(Workspace& ws, const std::vector<std::string>& names) {
        auto c = ws.use("foodgroups", "seedgroups", {false, Buffering::None, ""});
        ASSERT_TRUE(c) << c.error().describe();
        for (const auto& name : names) {
            ASSERT_TRUE((*c)->append());
            ASSERT_TRUE((*c)->replace("name", name));
        }
        ws.close("seedgroups");
    }

    // Reads through a fresh workspace and therefore sees the store, not what another cursor has
    // pending. The row is looked up by id, which differs from the record number once rows have
    // been recycled. Rows marked deleted are found too, so a name coming back does not mean that
    // the row is live.
    std::string storedName(std::int64_t id) {
        auto ws = openWorkspace();
        auto c = ws->use("foodgroups");
        EXPECT_TRUE(c);
        (*c)->setShowDeleted(true);
        EXPECT_TRUE((*c)->setOrder("id"));
        if (!(*c)->seek(Value(id))) {
            return "<none>";
        }
        return (*c)->text("name");
    }

    // Stored food group rows, deleted ones included.
    std::size_t storedCount() {
        auto ws = openWorkspace();
        auto c = ws->use("foodgroups");
        EXPECT_TRUE(c);
        (*c)->setShowDeleted(true);
        return (*c)->visibleCount();
    }

    // Another user changes the stored food groups, without buffering.
    void asOtherUser(const std::function<void(Cursor&)>& change) {
        // The workspace ends with this function, so the other user's change is complete and the
        // table is no longer in use when the test goes on.
        auto ws = openWorkspace();
        auto c = ws->use("foodgroups", "other", {false, Buffering::None, ""});
        ASSERT_TRUE(c) << c.error().describe();
        // An ASSERT that fails inside the passed lambda leaves the lambda alone; the test records
        // the failure and runs on from here.
        change(**c);
    }

    // Another program writing the database directly (e.g. removing rows for good).
    void asOtherProgram(std::string_view sql) {
        // Goes past the cursors straight to SQL. A DELETE here removes the row itself, where
        // deleteRow merely marks it, so an open cursor can be left holding a row that has no
        // counterpart in the store.
        auto db = Database::open(dir.path(), std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
        ASSERT_TRUE((*db)->connection().exec(sql));
    }

    EngineDir dir;
};

// The names of the visible rows in the cursor's order (moves the pointer).
std::vector<std::string> walk(Cursor& c) {
    // Leaves the cursor at end of file, and some callers build on that: a skip(-1) after a walk
    // lands on the last visible row.
    std::vector<std::string> names;
    for (bool more = c.goTop(); more; more = c.skip()) {
        names.push_back(c.text("name"));
    }
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST_F(WorkspaceTest, AppendGivesIdsAtOnceAndOrdersByTag) {
    auto ws = openWorkspace();
    addGroups(*ws, {"Vegetables", "cereals", "Fruit"});
    auto c = ws->use("foodgroups", "groups", {false, Buffering::OptimisticTable, "name"});
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    std::vector<std::string> names;
    std::vector<std::int64_t> ids;
    for (bool more = groups.goTop(); more; more = groups.skip()) {
        names.push_back(groups.text("name"));
        ids.push_back(groups.integer("id"));
    }
    // The name tag ignores case, or "cereals" would come after the capitals. The ids show the
    // order of appending instead: Vegetables 1, cereals 2, Fruit 3.
    EXPECT_EQ(names, (std::vector<std::string>{"cereals", "Fruit", "Vegetables"}));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3, 1}));

    ASSERT_TRUE(groups.setOrder("id"));
    EXPECT_TRUE(groups.seek(Value(std::int64_t{3})));
    EXPECT_EQ(groups.text("name"), "Fruit");
    // A seek without a match does not leave the pointer where it was: it goes to end of file, and
    // callers must not go on reading the old row.
    EXPECT_FALSE(groups.seek(Value(std::int64_t{9})));
    EXPECT_TRUE(groups.eof());

    EXPECT_TRUE(groups.goBottom());
    EXPECT_EQ(groups.integer("id"), 3);
    EXPECT_FALSE(groups.skip());
    EXPECT_TRUE(groups.eof());
    // Going to a record number works from end of file as well and does not depend on the current
    // tag.
    EXPECT_TRUE(groups.goRecord(2));
    EXPECT_EQ(groups.recno(), 2);
    // The pointer is on record 2 and the match is record 1, which comes earlier in id order, so
    // the search cannot simply run on from the current row.
    EXPECT_TRUE(groups.locate([](const Cursor& row) { return row.text("name") == "Vegetables"; }));
    EXPECT_EQ(groups.integer("id"), 1);
}

// What a list or tree model reads: rows by record number in the current
// order, while the record pointer, which other screens use, stays put.
TEST_F(WorkspaceTest, RowsAreReadByRecordNumberWithoutMovingThePointer) {
    auto ws = openWorkspace();
    addGroups(*ws, {"Vegetables", "cereals", "Fruit", "Dairy"});
    auto c = ws->use("foodgroups", "groups", {false, Buffering::OptimisticTable, "name"});
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goRecord(3));
    // The cursor is buffered, so the mark on Fruit is pending; it hides the row from this cursor's
    // lists all the same.
    ASSERT_TRUE(groups.deleteRow());
    ASSERT_TRUE(groups.goRecord(1));

    // Collects the names by record number alone. The pointer is left on record 1 beforehand and
    // checked afterwards, as a read that moved it would disturb whoever else uses the cursor.
    auto names = [&] {
        std::vector<std::string> seen;
        for (std::int64_t recno : groups.visibleRecords()) {
            auto row = groups.row(recno);
            EXPECT_TRUE(row.has_value());
            seen.push_back(row ? row->text("name") : "<none>");
        }
        return seen;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"cereals", "Dairy", "Vegetables"}));
    EXPECT_EQ(groups.recno(), 1);
    EXPECT_EQ(groups.text("name"), "Vegetables");

    // A hidden row is still there by its number, with its pending state.
    auto fruit = groups.row(3);
    ASSERT_TRUE(fruit.has_value());
    EXPECT_TRUE(fruit->deleted());
    EXPECT_EQ(fruit->state(), RowState::Changed);
    EXPECT_EQ(fruit->value("id"), Value(std::int64_t{3}));
    EXPECT_FALSE(groups.row(99).has_value());

    // After rows come and go the numbers still find their rows.
    ASSERT_TRUE(groups.append());
    ASSERT_TRUE(groups.replace("name", "Bakery"));
    // A row that is not stored yet has a provisional number. It is kept here because the row must
    // be found by it while pending and no longer once it has been reverted.
    const std::int64_t added = groups.recno();
    EXPECT_EQ(names(), (std::vector<std::string>{"Bakery", "cereals", "Dairy", "Vegetables"}));
    ASSERT_TRUE(groups.row(added));
    EXPECT_EQ(groups.row(added)->state(), RowState::New);
    groups.revert(true);
    EXPECT_FALSE(groups.row(added).has_value());
    // The revert of all rows has also undone the pending deletion, so Fruit is a live row again
    // and would be listed even without this.
    groups.setShowDeleted(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"cereals", "Dairy", "Fruit", "Vegetables"}));
    EXPECT_EQ(groups.row(4)->text("name"), "Dairy");
}

TEST_F(WorkspaceTest, DeletedRowsAreHiddenUnlessShown) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B", "C"});
    auto c = ws->use("foodgroups", "groups", {false, Buffering::None, ""});
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goRecord(2));
    // Deleting marks the row and leaves it in place: record 2 keeps its number and can be reached
    // again once deleted rows are shown.
    ASSERT_TRUE(groups.deleteRow());
    EXPECT_EQ(groups.visibleCount(), 2U);
    ASSERT_TRUE(groups.goTop());
    // From A the skip passes over the marked B and lands on C, so one step covers two record
    // numbers.
    ASSERT_TRUE(groups.skip());
    EXPECT_EQ(groups.text("name"), "C");
    groups.setShowDeleted(true);
    EXPECT_EQ(groups.visibleCount(), 3U);
    ASSERT_TRUE(groups.goRecord(2));
    EXPECT_TRUE(groups.deleted());
    ASSERT_TRUE(groups.recall());
    EXPECT_EQ(storedName(2), "B");
}

TEST_F(WorkspaceTest, BufferedChangesKnowTheirFieldState) {
    auto ws = openWorkspace();
    addGroups(*ws, {"Dairy"});
    auto c = ws->use("foodgroups");
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goTop());
    EXPECT_EQ(groups.rowState(), RowState::Unchanged);
    ASSERT_TRUE(groups.replace("name", std::string("Milk products")));
    EXPECT_EQ(groups.rowState(), RowState::Changed);
    EXPECT_EQ(groups.fieldState("name"), FieldState::Changed);
    EXPECT_EQ(groups.fieldState("image"), FieldState::Unchanged);
    EXPECT_EQ(groups.text("name"), "Milk products");
    EXPECT_EQ(valueText(groups.oldValue("name")), "Dairy");
    EXPECT_EQ(storedName(1), "Dairy");  // nothing written yet

    // Writing the old value back leaves no change behind.
    ASSERT_TRUE(groups.replace("name", std::string("Dairy")));
    EXPECT_EQ(groups.rowState(), RowState::Unchanged);
    EXPECT_FALSE(groups.hasPendingChanges());

    ASSERT_TRUE(groups.append());
    EXPECT_EQ(groups.rowState(), RowState::New);
    // Negative numbers stand for rows that the store does not know yet. They cannot collide with
    // the numbers of stored rows, which start at 1.
    EXPECT_LT(groups.recno(), 0);
    // The id is allotted during append and so counts as a change in the new row, while the name
    // still has its blank value.
    EXPECT_EQ(groups.fieldState("id"), FieldState::NewChanged);
    EXPECT_EQ(groups.fieldState("name"), FieldState::NewUnchanged);
    ASSERT_TRUE(groups.replace("name", std::string("Fish")));
    EXPECT_EQ(groups.fieldState("name"), FieldState::NewChanged);
    EXPECT_EQ(groups.pendingCount(), 1U);

    // The argument asks for all pending rows; without it just the current row is stored.
    ASSERT_TRUE(groups.tableUpdate(true));
    EXPECT_FALSE(groups.hasPendingChanges());
    // Storing replaces the provisional number by the final one, and the pointer stays with the
    // row.
    EXPECT_GT(groups.recno(), 0);
    EXPECT_EQ(storedName(2), "Fish");
}

TEST_F(WorkspaceTest, RevertOneRowOrAll) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B"});
    auto c = ws->use("foodgroups");
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goRecord(1));
    ASSERT_TRUE(groups.replace("name", std::string("A2")));
    ASSERT_TRUE(groups.goRecord(2));
    ASSERT_TRUE(groups.deleteRow());
    ASSERT_TRUE(groups.append());
    // One change of each kind is pending: a new value in row 1, a deletion in row 2 and an
    // appended row.
    EXPECT_EQ(groups.pendingCount(), 3U);

    ASSERT_TRUE(groups.goRecord(1));
    // Without an argument just the current row is put back, so the deletion and the new row
    // remain, which makes two.
    groups.revert();
    EXPECT_EQ(groups.text("name"), "A");
    EXPECT_EQ(groups.pendingCount(), 2U);

    groups.revert(true);
    EXPECT_EQ(groups.pendingCount(), 0U);
    // The appended row is dropped and the deletion undone, which leaves the two seeded rows and
    // both of them visible.
    EXPECT_EQ(groups.visibleCount(), 2U);
    ASSERT_TRUE(groups.goRecord(2));
    EXPECT_FALSE(groups.deleted());
}

TEST_F(WorkspaceTest, ConflictIsRefusedUnlessForced) {
    auto ws = openWorkspace();
    addGroups(*ws, {"Original"});
    auto mine = openWorkspace();
    auto theirs = openWorkspace();
    auto a = mine->use("foodgroups");
    auto b = theirs->use("foodgroups");
    ASSERT_TRUE(a && b);
    // Both cursors read the row here, before either changes it. A later store is judged against
    // these values, so moving one of the reads below the other user's store would remove the
    // conflict.
    ASSERT_TRUE((*a)->goTop() && (*b)->goTop());

    ASSERT_TRUE((*b)->replace("image", 5.0));
    ASSERT_TRUE((*b)->replace("parentid", 2.0));
    // This store goes through since nobody else has written yet. It sets what the other cursor
    // will run into: parentid was read as 0, is now 2 in the store and is about to become 3.
    ASSERT_TRUE((*b)->tableUpdate());
    ASSERT_TRUE((*a)->replace("name", std::string("Mine")));
    ASSERT_TRUE((*a)->replace("parentid", 3.0));  // changed by both

    // The first argument limits the store to the current row, the second says whether to force it.
    // A refusal writes none of the row's fields, so the name stays "Original" although nobody else
    // touched it.
    auto refused = (*a)->tableUpdate(false, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::Conflict);
    EXPECT_EQ((*a)->rowState(), RowState::Changed);  // still pending
    EXPECT_EQ(storedName(1), "Original");

    // Forcing gives up the comparison with the values read, and the user's own change wins where
    // both changed a field.
    ASSERT_TRUE((*a)->tableUpdate(false, true));
    EXPECT_EQ(storedName(1), "Mine");
    // Forcing writes the changed fields only: the other user's image survives.
    auto check = openWorkspace();
    auto c = check->use("foodgroups");
    ASSERT_TRUE(c && (*c)->goTop());
    EXPECT_EQ((*c)->number("image"), 5.0);
}

TEST_F(WorkspaceTest, RollbackKeepsPendingChangesAndWritesNothing) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A"});
    auto groups = ws->use("foodgroups");
    auto lines = ws->use("recipelist");
    ASSERT_TRUE(groups && lines);
    ASSERT_TRUE((*groups)->goTop());
    ASSERT_TRUE((*groups)->replace("name", std::string("A changed")));
    ASSERT_TRUE((*lines)->append());
    ASSERT_TRUE((*lines)->replace("quan", 12.5));

    ASSERT_TRUE(ws->beginTransaction());
    // Inside a transaction a store is put aside and written when the transaction ends, which is
    // why it can succeed here and still leave nothing behind after a rollback.
    ASSERT_TRUE((*groups)->tableUpdate(true));
    ASSERT_TRUE((*lines)->tableUpdate(true));
    ws->rollback();
    // The rollback hands the stores back as pending changes in both cursors. The same two stores
    // can therefore be repeated in a second transaction without entering anything again.
    EXPECT_EQ((*groups)->pendingCount(), 1U);
    EXPECT_EQ((*lines)->pendingCount(), 1U);
    EXPECT_EQ(storedName(1), "A");

    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE((*groups)->tableUpdate(true));
    ASSERT_TRUE((*lines)->tableUpdate(true));
    ASSERT_TRUE(ws->endTransaction());
    EXPECT_EQ((*groups)->pendingCount(), 0U);
    EXPECT_EQ((*lines)->pendingCount(), 0U);
    EXPECT_EQ(storedName(1), "A changed");
}

TEST_F(WorkspaceTest, FailedTransactionWritesNothingAndKeepsChanges) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B"});
    auto other = openWorkspace();
    auto mine = ws->use("foodgroups");
    auto theirs = other->use("foodgroups");
    ASSERT_TRUE(mine && theirs);

    ASSERT_TRUE((*mine)->goRecord(1));
    ASSERT_TRUE((*mine)->replace("name", std::string("A mine")));
    ASSERT_TRUE((*mine)->goRecord(2));
    ASSERT_TRUE((*mine)->replace("name", std::string("B mine")));
    ASSERT_TRUE(ws->beginTransaction());
    // Nothing conflicts yet, so the store is accepted. The clash arises afterwards and has to be
    // found at the end of the transaction, by comparing once more.
    ASSERT_TRUE((*mine)->tableUpdate(true));
    // Another user changes row 2 before the transaction is written.
    ASSERT_TRUE((*theirs)->goRecord(2));
    ASSERT_TRUE((*theirs)->replace("name", std::string("B theirs")));
    ASSERT_TRUE((*theirs)->tableUpdate());
    auto ended = ws->endTransaction();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().code, ErrorCode::Conflict);
    // Row 1 had no conflict of its own but is not written either, as the transaction succeeds or
    // fails as a whole.
    EXPECT_EQ(storedName(1), "A");
    EXPECT_EQ(storedName(2), "B theirs");
    // Both changes are pending again, so the user can settle row 2 and retry without losing row 1.
    EXPECT_EQ((*mine)->pendingCount(), 2U);
}

TEST_F(WorkspaceTest, RecycleReusesADeletedRowBlankWithANewId) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B"});
    auto c = ws->use("foodgroups", "groups", {false, Buffering::None, ""});
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goRecord(1));
    ASSERT_TRUE(groups.replace("image", 4.0));
    ASSERT_TRUE(groups.deleteRow());

    auto recycled = groups.recycle();
    ASSERT_TRUE(recycled);
    // True means that a deleted row was reused. False, as in the second call, means that none was
    // left and a row was appended instead.
    EXPECT_TRUE(*recycled);
    EXPECT_EQ(groups.recno(), 1);
    EXPECT_FALSE(groups.deleted());
    // A and B took the ids 1 and 2, so the reused row gets 3. Handing out id 1 again would make
    // references to the deleted group point at the new one.
    EXPECT_EQ(groups.integer("id"), 3);  // never the deleted row's old id
    EXPECT_TRUE(groups.recordIsBlank());
    // The old content must be wiped on reuse: this row held 4.0 in image before it was deleted.
    EXPECT_EQ(groups.number("image"), 0.0);

    auto appended = groups.recycle();
    ASSERT_TRUE(appended);
    EXPECT_FALSE(*appended);
    EXPECT_EQ(groups.integer("id"), 4);
}

TEST_F(WorkspaceTest, WidthsAreEnforcedThroughTheCursor) {
    auto ws = openWorkspace();
    auto c = ws->use("recipelist");
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->append());
    // A number too wide for its field is refused and the field keeps its value, since cutting off
    // digits would make it a different number.
    auto tooLarge = (*c)->replace("quan", 1000000.0);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, ErrorCode::FieldWidth);
    EXPECT_EQ((*c)->number("quan"), 0.0);
    auto groups = ws->use("foodgroups");
    ASSERT_TRUE(groups && (*groups)->append());
    // Text is treated otherwise than numbers: it is cut to the width of the field without an
    // error, so 60 characters become 40.
    ASSERT_TRUE((*groups)->replace("name", std::string(60, 'x')));
    EXPECT_EQ((*groups)->text("name").size(), 40U);
}

TEST_F(WorkspaceTest, GetAliasAndSetId) {
    auto ws = openWorkspace();
    ASSERT_TRUE(ws->use("recipegroup", "rgroups"));
    ASSERT_TRUE(ws->use("nutridat", "NutriSource"));
    // An open cursor is found from the beginning of its table's name, so "recipeg" leads to
    // recipegroup, which is open as rgroups. A name that fits no open cursor comes back unchanged,
    // as foodgroups does.
    EXPECT_EQ(ws->alias("nutri"), "NutriSource");
    EXPECT_EQ(ws->alias("recipeg"), "rgroups");
    EXPECT_EQ(ws->alias("foodgroups"), "foodgroups");

    Cursor* ingredients = ws->cursor("NutriSource");
    ASSERT_TRUE(ingredients->append());
    std::int64_t first = ingredients->integer("id");
    // Zero stands for a row without an id, and that is the case in which ensureId allots one.
    ASSERT_TRUE(ingredients->replace("id", std::int64_t{0}));
    ASSERT_TRUE(ws->ensureId("NutriSource"));
    // The id given by append was taken away again but is not handed out twice, so the new one must
    // be larger.
    EXPECT_GT(ingredients->integer("id"), first);
    std::int64_t given = ingredients->integer("id");
    ASSERT_TRUE(ws->ensureId("NutriSource"));  // has an id: unchanged
    EXPECT_EQ(ingredients->integer("id"), given);
    // The shortened name with an underscore in front leads to the same table and its counter,
    // which goes on directly after the last id given.
    auto viaAlias = ws->nextId("_nutri");
    ASSERT_TRUE(viaAlias);
    EXPECT_EQ(*viaAlias, given + 1);
}

TEST_F(WorkspaceTest, ParameterisedViewReadsAndWritesItsBaseTable) {
    auto ws = openWorkspace();
    {
        auto recipes = ws->use("recipegroup", "r", {false, Buffering::None, ""});
        auto items = ws->use("nutridat", "n", {false, Buffering::None, ""});
        auto lines = ws->use("recipelist", "l", {false, Buffering::None, ""});
        ASSERT_TRUE(recipes && items && lines);
        ASSERT_TRUE((*recipes)->append());  // recipe 1
        ASSERT_TRUE((*recipes)->replace("name", std::string("Pastry")));
        ASSERT_TRUE((*recipes)->append());  // recipe 2, used as a sub-recipe
        ASSERT_TRUE((*recipes)->replace("name", std::string("Cream")));
        ASSERT_TRUE((*items)->append());  // ingredient 1
        ASSERT_TRUE((*items)->replace("name", std::string("Flour")));
        struct L {
            std::int64_t recipe, item;
            bool isRecipe;
            double quan;
        };
        // The lines get the ids 1 to 4. Recipe 1 has Flour, recipe 2 as a sub-recipe, and item 99,
        // which does not exist; the third line belongs to recipe 2 and must stay out of a view on
        // recipe 1.
        for (L line : {L{1, 1, false, 200.0}, L{1, 2, true, 1.0}, L{2, 1, false, 5.0},
                       L{1, 99, false, 3.0}}) {
            ASSERT_TRUE((*lines)->append());
            ASSERT_TRUE((*lines)->replace("recipeid", line.recipe));
            ASSERT_TRUE((*lines)->replace("itemid", line.item));
            ASSERT_TRUE((*lines)->replace("itemisrecipe", line.isRecipe));
            ASSERT_TRUE((*lines)->replace("quan", line.quan));
        }
        ws->closeAll();
    }
    // The view selects by this parameter, so it has to be set before the view is opened.
    ws->setParameter("theid", Value(std::int64_t{1}));
    auto view = ws->use("recipeedit");
    ASSERT_TRUE(view) << view.error().describe();
    Cursor& lines = **view;
    std::vector<std::string> names;
    // itemisrecipe decides where a line's name comes from: item 1 of the first line is an
    // ingredient and gives Flour, item 2 of the second is a recipe and gives Cream.
    for (bool more = lines.goTop(); more; more = lines.skip()) {
        names.push_back(lines.text("name"));
    }
    // The line whose ingredient does not exist is not part of the view.
    EXPECT_EQ(names, (std::vector<std::string>{"Flour", "Cream"}));

    ASSERT_TRUE(lines.goTop());
    ASSERT_TRUE(lines.replace("quan", 250.0));
    // The name belongs to the joined table and not to recipelist. The cursor accepts the text, but
    // the check further down finds the ingredient unchanged.
    ASSERT_TRUE(lines.replace("name", std::string("Not written")));
    ASSERT_TRUE(lines.skip());
    ASSERT_TRUE(lines.deleteRow());
    ASSERT_TRUE(lines.append());
    // Ids 1 to 4 are taken in the base table although the view shows just two of the lines, so the
    // new id must come from the table and not from the rows on view.
    EXPECT_GT(lines.integer("id"), 4);
    ASSERT_TRUE(lines.replace("recipeid", std::int64_t{1}));
    ASSERT_TRUE(lines.replace("itemid", std::int64_t{1}));
    ASSERT_TRUE(lines.replace("quan", 7.0));
    ASSERT_TRUE(lines.tableUpdate(true));

    auto check = openWorkspace();
    auto stored = check->use("recipelist");
    auto items = check->use("nutridat");
    ASSERT_TRUE(stored && items);
    ASSERT_TRUE((*items)->goTop());
    EXPECT_EQ((*items)->text("name"), "Flour");
    ASSERT_TRUE((*stored)->setOrder("id"));
    ASSERT_TRUE((*stored)->seek(Value(std::int64_t{1})));
    EXPECT_EQ((*stored)->number("quan"), 250.0);
    EXPECT_FALSE((*stored)->seek(Value(std::int64_t{2})));  // deleted
    (*stored)->setShowDeleted(true);
    ASSERT_TRUE((*stored)->seek(Value(std::int64_t{2})));
    EXPECT_TRUE((*stored)->deleted());
    EXPECT_EQ((*stored)->visibleCount(), 5U);
}

TEST_F(WorkspaceTest, ExclusiveUseBlocksSharedOpensAndTheReverse) {
    auto first = openWorkspace();
    auto second = openWorkspace();
    ASSERT_TRUE(first->use("nutridat"));
    // The first option asks for exclusive use. One shared user in another workspace is enough to
    // refuse it, and closing that cursor is enough to allow it.
    auto exclusive = second->use("nutridat", "x", {true, Buffering::None, ""});
    ASSERT_FALSE(exclusive);
    EXPECT_EQ(exclusive.error().code, ErrorCode::InUse);
    first->close("nutridat");
    exclusive = second->use("nutridat", "x", {true, Buffering::None, ""});
    ASSERT_TRUE(exclusive) << exclusive.error().describe();
    // With exclusive use granted the roles are reversed, and an ordinary shared open is turned
    // away with the same error.
    auto shared = first->use("nutridat");
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().code, ErrorCode::InUse);
    EXPECT_TRUE(first->use("foodgroups"));  // other tables are not affected
}

TEST_F(WorkspaceTest, WriterKilledInTheMiddleLeavesTheDatabaseAsBefore) {
    {
        auto ws = openWorkspace();
        std::vector<std::string> names;
        for (int i = 0; i < 50; ++i) {
            names.push_back("Group " + std::to_string(i));
        }
        addGroups(*ws, names);
    }
    // The seeding workspace is closed before the fork, so the child does not inherit its open
    // database and starts with one of its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto ws = Workspace::open(dir.path(), std::nullopt);
        if (!ws) {
            // The child leaves by _exit, which skips the exit handlers and buffers copied from the
            // parent. The codes differ so that the parent's message can tell which step went
            // wrong.
            _exit(3);
        }
        auto c = (*ws)->use("foodgroups");
        if (!c) {
            _exit(4);
        }
        for (bool more = (*c)->goTop(); more; more = (*c)->skip()) {
            (void)(*c)->replace("name", std::string("Changed"));
        }
        (*ws)->setApplyHookForTesting([](int written) {
            // The hook is given the number of rows written so far. With 50 rows changed, 25 falls
            // in the middle, where a store that was not atomic would leave half of the names
            // changed.
            if (written == 25) {
                // SIGKILL cannot be caught, so no destructor gets to roll anything back. Undoing
                // the half-done store is left to the database when it is next opened.
                raise(SIGKILL);
            }
        });
        (void)(*c)->tableUpdate(true);
        _exit(5);  // the hook must have killed us
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by signal is required: an ordinary exit would mean that the child never reached row
    // 25, and the checks below would then say nothing about an interrupted store.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
    auto ws = openWorkspace();
    auto c = ws->use("foodgroups");
    ASSERT_TRUE(c);
    int count = 0;
    for (bool more = (*c)->goTop(); more; more = (*c)->skip()) {
        // Without a tag the rows come in record order, so row number count must still have the
        // name it was seeded with.
        EXPECT_EQ((*c)->text("name"), "Group " + std::to_string(count));
        ++count;
    }
    EXPECT_EQ(count, 50);
}

// ---------------------------------------------------------------- navigation

TEST_F(WorkspaceTest, EmptyOrAllDeletedLeavesEveryMoveAtEofAndBof) {
    struct Case {
        const char* what;
        Names names;
        bool deleteAll;
    };
    for (const Case& c : {Case{"empty table", {}, false}, Case{"all deleted", {"A", "B"}, true}}) {
        SCOPED_TRACE(c.what);
        EngineDir own;
        auto ws = openNewWorkspace(own);
        ASSERT_TRUE(ws);
        addGroups(*ws, c.names);
        auto opened = ws->use("foodgroups", "g", {false, Buffering::None, "name"});
        ASSERT_TRUE(opened);
        Cursor& g = **opened;
        if (c.deleteAll) {
            // Goes back to the top after each deletion, because the row just marked is hidden and
            // the next visible one has become the first. The loop ends when none is left.
            for (bool more = g.goTop(); more; more = g.goTop()) {
                ASSERT_TRUE(g.deleteRow());
            }
        }
        EXPECT_FALSE(g.goTop());
        // Without a visible row the cursor is at both ends at once, so code that tests either flag
        // will stop.
        EXPECT_TRUE(g.eof() && g.bof());
        EXPECT_FALSE(g.goBottom());
        EXPECT_TRUE(g.eof() && g.bof());
        EXPECT_FALSE(g.skip(1));
        EXPECT_FALSE(g.skip(-1));
        EXPECT_TRUE(g.eof() && g.bof());
        // Record number 0 means that the pointer is on no row. Fields then read as blank instead
        // of failing.
        EXPECT_EQ(g.recno(), 0);
        EXPECT_FALSE(g.seek(Value(std::string("A"))));
        EXPECT_FALSE(g.locate([](const Cursor&) { return true; }));
        EXPECT_EQ(g.visibleCount(), 0U);
        EXPECT_TRUE(g.recordIsBlank());
        EXPECT_EQ(g.text("name"), "");
        g.setShowDeleted(true);
        // Showing deleted rows makes the second case a table with two rows again, while the first
        // stays empty, so the expectations follow deleteAll.
        EXPECT_EQ(g.goTop(), c.deleteAll);
        EXPECT_EQ(g.bof(), !c.deleteAll);
    }
}

TEST_F(WorkspaceTest, SkipBackwardsPassesHiddenRowsAndStopsOnTheFirst) {
    auto ws = openWorkspace();
    addGroups(*ws, {"E", "A", "D", "B", "C"});  // recnos 1..5
    auto opened = ws->use("foodgroups", "g", {false, Buffering::None, "name"});
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    // The name order is A, B, C, D, E with the record numbers 2, 4, 5, 3, 1. Hiding D and B leaves
    // gaps that a skip in either direction has to pass.
    for (std::int64_t recno : {3, 4}) {  // D and B
        ASSERT_TRUE(g.goRecord(recno));
        ASSERT_TRUE(g.deleteRow());
    }
    EXPECT_EQ(walk(g), (Names{"A", "C", "E"}));
    ASSERT_TRUE(g.eof());
    ASSERT_TRUE(g.skip(-1));  // from end of file: the last row
    EXPECT_EQ(g.text("name"), "E");
    ASSERT_TRUE(g.skip(-1));
    EXPECT_EQ(g.text("name"), "C");
    // Just one row lies before C, so two steps back are too many. The pointer stops on the first
    // row and bof is set, whereas a skip past the other end leaves the rows altogether.
    EXPECT_FALSE(g.skip(-2));  // past the top: on the first row, bof
    EXPECT_TRUE(g.bof());
    EXPECT_EQ(g.text("name"), "A");
    ASSERT_TRUE(g.skip(1));
    EXPECT_FALSE(g.bof());
    EXPECT_EQ(g.text("name"), "C");
    ASSERT_TRUE(g.skip(0));
    EXPECT_EQ(g.text("name"), "C");
    ASSERT_TRUE(g.goBottom());
    EXPECT_FALSE(g.skip(1));
    // End of file counts as the place after the last row, so three steps back go over E and C to
    // A.
    ASSERT_TRUE(g.skip(-3));
    EXPECT_EQ(g.text("name"), "A");
    // A hidden current row (the pointer stays on a row deleted here) still
    // skips to its neighbours in tag order.
    ASSERT_TRUE(g.goRecord(3));
    // Record 3 is D, hidden but still placed between C and E in tag order. Skipping has to start
    // from that place, or code that deletes the current row and skips on would lose its position.
    ASSERT_TRUE(g.skip(1));
    EXPECT_EQ(g.text("name"), "E");
    ASSERT_TRUE(g.goRecord(3));
    ASSERT_TRUE(g.skip(-1));
    EXPECT_EQ(g.text("name"), "C");
}

TEST_F(WorkspaceTest, SeekFindsTheFirstVisibleOfEqualKeys) {
    struct Case {
        std::vector<std::int64_t> deleted;
        bool showDeleted;
        std::int64_t found;  // record number, 0 for none
    };
    // Record 2..4 hold the same key in different case and trailing blanks.
    const Names names{"pear", "Apple", "apple ", "APPLE", "fig"};
    // With record 2 deleted, 3 is the first equal key still visible. With 2, 3 and 4 deleted
    // nothing is found until deleted rows are shown, and then 2 is the first again. Deleting 3
    // alone does not affect the result, as 2 comes before it.
    for (const Case& c : {Case{{}, false, 2}, Case{{2}, false, 3}, Case{{2, 3, 4}, false, 0},
                          Case{{2, 3, 4}, true, 2}, Case{{3}, false, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(c.deleted));
        EngineDir own;
        auto ws = openNewWorkspace(own);
        ASSERT_TRUE(ws);
        addGroups(*ws, names);
        auto opened = ws->use("foodgroups", "g", {false, Buffering::OptimisticTable, "name"});
        ASSERT_TRUE(opened);
        Cursor& g = **opened;
        for (std::int64_t recno : c.deleted) {
            ASSERT_TRUE(g.goRecord(recno));
            ASSERT_TRUE(g.deleteRow());
        }
        g.setShowDeleted(c.showDeleted);
        // The key matches without regard to case, and "apple " with its trailing blank is equal to
        // it as well.
        EXPECT_EQ(g.seek(Value(std::string("aPPle"))), c.found != 0);
        EXPECT_EQ(g.recno(), c.found);
        if (c.found != 0) {
            // The equal keys follow in record order, then the next key.
            std::vector<std::int64_t> after;
            // The skips start on the row found, so this also shows that a seek leaves the cursor
            // in a usable place in the order. Pear is not deleted in any case, so the list has at
            // least one entry.
            while (g.skip()) {
                after.push_back(g.recno());
            }
            EXPECT_EQ(after.back(), 1);  // pear last
        }
    }
}

TEST_F(WorkspaceTest, SeekTakesTheKeyAsTheTagFieldHoldsIt) {
    auto ws = openWorkspace();
    Names names;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("G" + std::to_string(i));
    }
    addGroups(*ws, names);
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    struct Case {
        const char* tag;
        Value key;
        std::int64_t id;  // 0 for none
    };
    // A key is brought to the type of the tag's field before the search, so " 3" and 11.0 find the
    // integer ids 3 and 11. The seeded rows all have 0 in parentid, and the first of them in
    // record order is found. The name key differs from "G12" in case alone.
    const std::vector<Case> cases{
        {"id", Value(std::string("11")), 11},  // text key on an integer tag
        {"id", Value(std::string(" 3")), 3},     {"id", Value(11.0), 11},
        {"id", Value(std::int64_t{13}), 0},      {"parentid", Value(std::int64_t{0}), 1},
        {"name", Value(std::string("g12")), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + valueText(c.key));
        ASSERT_TRUE(g.setOrder(c.tag));
        EXPECT_EQ(g.seek(c.key), c.id != 0);
        // At end of file the id reads as 0, so the same comparison covers the cases where nothing
        // is found.
        EXPECT_EQ(g.integer("id"), c.id);
    }
    ASSERT_TRUE(g.setOrder(""));
    EXPECT_FALSE(g.seek(Value(std::int64_t{1})));  // no tag, nothing to seek in
    EXPECT_TRUE(g.eof());
}

TEST_F(WorkspaceTest, DescendingTagOrdersAndSeeksFromTheHighestKey) {
    SchemaDef schema = currentSchema();
    // Works on a copy of the schema, which gets one more tag, descending on name. The database has
    // to be created with that copy, since a cursor takes its tags from there.
    for (auto& table : schema.tables) {
        if (table.name == "foodgroups") {
            table.tags.push_back({"namedown", "name", true});
        }
    }
    EngineDir own;
    auto ws = openNewWorkspace(own, schema);
    ASSERT_TRUE(ws);
    addGroups(*ws, {"b", "a", "c", "B", "d"});
    auto opened = ws->use("foodgroups", "g", {false, Buffering::OptimisticTable, "namedown"});
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    EXPECT_EQ(walk(g), (Names{"d", "c", "b", "B", "a"}));  // equal keys in record order
    ASSERT_TRUE(g.goRecord(5));
    ASSERT_TRUE(g.deleteRow());
    // "B" equals records 1 and 4 and finds 1, because record order decides between equal keys even
    // when the tag descends. "d" exists but is deleted, and "bb" lies between two keys; both give
    // 0 and not the nearest row.
    for (auto [key, recno] : {std::pair{"B", 1}, std::pair{"a", 2}, std::pair{"C", 3},
                              std::pair{"d", 0}, std::pair{"bb", 0}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(g.seek(Value(std::string(key))), recno != 0);
        EXPECT_EQ(g.recno(), recno);
    }
    ASSERT_TRUE(g.goBottom());
    EXPECT_EQ(g.text("name"), "a");
    ASSERT_TRUE(g.skip(-1));
    // The row before "a" in descending order is the second of the two equal keys, record 4, not
    // record 1.
    EXPECT_EQ(g.recno(), 4);
    ASSERT_TRUE(g.goTop());
    EXPECT_EQ(g.text("name"), "c");  // d is deleted
}

TEST_F(WorkspaceTest, DeletedTagPutsDeletedRowsFirstAndSeeksTheMark) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B", "C", "D"});
    auto opened = ws->use("foodgroups", "g", {false, Buffering::OptimisticTable, "deleted"});
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    EXPECT_FALSE(g.seek(Value(true)));
    // Record 3 is marked before record 2, yet the walk below lists B before C: rows with the same
    // mark come in record order, not in the order of their deletion.
    for (std::int64_t recno : {3, 2}) {
        ASSERT_TRUE(g.goRecord(recno));
        ASSERT_TRUE(g.deleteRow());
    }
    g.setShowDeleted(true);
    EXPECT_EQ(walk(g), (Names{"B", "C", "A", "D"}));
    ASSERT_TRUE(g.seek(Value(true)));
    EXPECT_EQ(g.text("name"), "B");
    // Deleted rows sort first, so seeking false jumps over them to the first live row.
    ASSERT_TRUE(g.seek(Value(false)));
    EXPECT_EQ(g.text("name"), "A");
    ASSERT_TRUE(g.seek(Value(true)));
    ASSERT_TRUE(g.recall());  // B moves to the live rows
    EXPECT_EQ(walk(g), (Names{"C", "A", "B", "D"}));
    g.setShowDeleted(false);
    // C still has its mark, but a seek considers visible rows alone, so it fails as soon as
    // deleted rows are hidden.
    EXPECT_FALSE(g.seek(Value(true)));
}

// ---------------------------------------------------------------- order and pointer

TEST_F(WorkspaceTest, TagOrderFollowsReplaceAppendRevertAndRequery) {
    auto ws = openWorkspace();
    addGroups(*ws, {"b", "d", "f"});
    auto opened = ws->use("foodgroups", "g", {false, Buffering::OptimisticTable, "name"});
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goTop());
    ASSERT_TRUE(g.replace("name", std::string("e")));  // b moves between d and f
    // The pointer stays with the row when a new key moves it, so the next skip goes on from the
    // new place, from e to f.
    EXPECT_EQ(g.recno(), 1);
    ASSERT_TRUE(g.skip());
    EXPECT_EQ(g.text("name"), "f");
    // Two steps back from f: over e to d.
    ASSERT_TRUE(g.skip(-2));
    EXPECT_EQ(g.text("name"), "d");
    EXPECT_EQ(walk(g), (Names{"d", "e", "f"}));

    ASSERT_TRUE(g.append());  // blank name: first
    EXPECT_EQ(walk(g), (Names{"", "d", "e", "f"}));
    ASSERT_TRUE(g.goTop());
    ASSERT_TRUE(g.replace("name", std::string("z")));
    EXPECT_EQ(walk(g), (Names{"d", "e", "f", "z"}));
    ASSERT_TRUE(g.goBottom());
    g.revert();  // the new row goes
    EXPECT_EQ(walk(g), (Names{"d", "e", "f"}));
    ASSERT_TRUE(g.goRecord(1));
    g.revert();
    // Undoing the change of a key also moves the row back to its old place in the order, here from
    // between d and f to the top.
    EXPECT_EQ(g.text("name"), "b");
    EXPECT_EQ(walk(g), (Names{"b", "d", "f"}));

    asOtherUser([](Cursor& other) {
        ASSERT_TRUE(other.goRecord(2));
        ASSERT_TRUE(other.replace("name", std::string("a")));
    });
    // The cursor has nothing pending, so the requery takes over the other user's value. Record 2
    // changes from d to a and must be sorted in front of b.
    ASSERT_TRUE(g.requery());
    EXPECT_EQ(walk(g), (Names{"a", "b", "f"}));
}

TEST_F(WorkspaceTest, RecordPointerStaysOnItsRowWhereItCan) {
    auto ws = openWorkspace();
    addGroups(*ws, {"c", "a", "b", "d"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goRecord(3));
    ASSERT_TRUE(g.setOrder("name"));
    // A new tag changes the neighbours of the current row but not the row itself, so the pointer
    // is kept by record number and not by position.
    EXPECT_EQ(g.recno(), 3);
    ASSERT_TRUE(g.requery());
    EXPECT_EQ(g.recno(), 3);
    ASSERT_TRUE(g.replace("image", 5.0));
    ASSERT_TRUE(g.goRecord(4));
    ASSERT_TRUE(g.replace("image", 5.0));
    g.revert(true);
    // The revert covers records 3 and 4 alike, and as record 4 goes on existing the pointer has no
    // reason to leave it.
    EXPECT_EQ(g.recno(), 4);

    // Hiding deleted rows moves off a deleted current row to the next in order.
    g.setShowDeleted(true);
    ASSERT_TRUE(g.goRecord(3));  // b
    ASSERT_TRUE(g.deleteRow());
    g.setShowDeleted(false);
    // In name order the rows are a, b, c, d. With b hidden the pointer moves on to c, which is
    // record 1, although record 4 would follow b by number.
    EXPECT_EQ(g.text("name"), "c");
    g.revert();
    // A row deleted by another user is left at requery: the pointer goes to the top.
    asOtherUser([](Cursor& other) {
        ASSERT_TRUE(other.goRecord(1));
        ASSERT_TRUE(other.deleteRow());
    });
    // This cursor has not read the store since, so it still takes record 1 for live. The requery
    // learns of the deletion and finds the pointer's row hidden.
    ASSERT_TRUE(g.goRecord(1));
    ASSERT_TRUE(g.requery());
    EXPECT_EQ(g.text("name"), "a");
    // A reverted new row: top as well.
    ASSERT_TRUE(g.goBottom());
    ASSERT_TRUE(g.append());
    // Reverting a new row removes it, so there is no row left for the pointer to stay on.
    g.revert();
    EXPECT_EQ(g.text("name"), "a");
}

// ---------------------------------------------------------------- requery

TEST_F(WorkspaceTest, RequeryRefreshesStoredRowsAndKeepsPendingOnes) {
    auto ws = openWorkspace();
    addGroups(*ws, {"one", "two", "three", "four", "five"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goRecord(2));
    ASSERT_TRUE(g.replace("name", std::string("two mine")));
    ASSERT_TRUE(g.goRecord(5));
    ASSERT_TRUE(g.replace("name", std::string("five mine")));
    ASSERT_TRUE(g.append());  // stays new
    ASSERT_TRUE(g.replace("name", std::string("new")));
    ASSERT_TRUE(g.append());  // stored, then changed again
    ASSERT_TRUE(g.replace("name", std::string("stored")));
    // Stores the current row alone; records 2 and 5 and the other new row stay pending. This gives
    // a row that was new and is now stored, which is then changed once more.
    ASSERT_TRUE(g.tableUpdate());
    // The final number, known after the store, serves to find the row again after the requery.
    std::int64_t storedRecno = g.recno();
    ASSERT_TRUE(g.replace("name", std::string("stored again")));

    asOtherUser([](Cursor& other) {
        ASSERT_TRUE(other.goRecord(1));
        ASSERT_TRUE(other.replace("name", std::string("one theirs")));
        ASSERT_TRUE(other.goRecord(2));
        ASSERT_TRUE(other.replace("name", std::string("two theirs")));
        ASSERT_TRUE(other.goRecord(3));
        ASSERT_TRUE(other.deleteRow());
        ASSERT_TRUE(other.append());
        ASSERT_TRUE(other.replace("name", std::string("added")));
    });
    asOtherProgram("DELETE FROM foodgroups WHERE _recno = 5");

    ASSERT_TRUE(g.requery());
    // Record 3 is missing because the other user deleted it. Record 5 is gone from the store but
    // still listed, as dropping it would lose a pending change. The unstored row comes last, after
    // the row that the other user added.
    EXPECT_EQ(walk(g), (Names{"one theirs", "two mine", "four", "five mine", "stored again",
                              "added", "new"}));
    // Pending are records 2 and 5, the row stored and changed again, and the row that is still
    // new.
    EXPECT_EQ(g.pendingCount(), 4U);
    ASSERT_TRUE(g.goRecord(storedRecno));
    // The old value is the one from the row's own store and not the blank it started from, so a
    // revert would go back to "stored".
    EXPECT_EQ(valueText(g.oldValue("name")), "stored");
    // The kept rows still know what they read: stores of rows others changed
    // or removed are refused.
    ASSERT_TRUE(g.goRecord(2));
    // The row was read as "two" and the store now says "two theirs". The requery kept the value
    // first read for a pending row, and without it this clash would go unnoticed.
    auto changed = g.tableUpdate();
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().code, ErrorCode::Conflict);
    ASSERT_TRUE(g.goRecord(5));
    // Forcing settles differing values but cannot help when there is no stored row left to change.
    auto removed = g.tableUpdate(false, true);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().code, ErrorCode::Conflict);
    EXPECT_EQ(g.rowState(), RowState::Changed);
}

TEST_F(WorkspaceTest, ChangeToARowRemovedByAnotherProgramIsRefused) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B"});
    auto direct = ws->use("foodgroups", "direct", {false, Buffering::None, ""});
    auto buffered = ws->use("foodgroups", "buffered");
    // Both cursors have read the two rows before one is removed behind their backs, so both still
    // offer record 1.
    ASSERT_TRUE(direct && buffered);
    asOtherProgram("DELETE FROM foodgroups WHERE _recno = 1");

    // Unbuffered: the change is refused and the row keeps what it read.
    ASSERT_TRUE((*direct)->goRecord(1));
    // The two lambdas have different types, so each is wrapped explicitly to give the list a
    // single element type.
    for (const std::function<Status(Cursor&)>& change :
         {std::function<Status(Cursor&)>([](Cursor& c) { return c.replace("name", "X"); }),
          std::function<Status(Cursor&)>([](Cursor& c) { return c.deleteRow(); })}) {
        auto status = change(**direct);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, ErrorCode::Conflict);
        // A direct change that cannot be written must not stay visible in the cursor either, or
        // the screen would show something that is stored nowhere.
        EXPECT_EQ((*direct)->text("name"), "A");
        EXPECT_FALSE((*direct)->deleted());
        EXPECT_FALSE((*direct)->hasPendingChanges());
    }
    // Buffered, even forced: refused, still pending, nothing else written.
    ASSERT_TRUE((*buffered)->goRecord(2));
    ASSERT_TRUE((*buffered)->replace("name", std::string("B2")));
    ASSERT_TRUE((*buffered)->goRecord(1));
    ASSERT_TRUE((*buffered)->replace("name", std::string("A2")));
    // Record 2 has no conflict and would go through alone, but a store of all rows is written
    // completely or not at all.
    auto forced = (*buffered)->tableUpdate(true, true);
    ASSERT_FALSE(forced);
    EXPECT_EQ(forced.error().code, ErrorCode::Conflict);
    EXPECT_EQ((*buffered)->pendingCount(), 2U);
    EXPECT_EQ(storedName(2), "B");
}

// ---------------------------------------------------------------- transactions

TEST_F(WorkspaceTest, StoresInATransactionAreWrittenAsLastStoredAtTheEnd) {
    struct Case {
        const char* what;
        std::function<void(Workspace&, Cursor&)> during;  // inside the transaction
        std::string stored;                               // name of row 1 afterwards
        std::size_t rows;                                 // stored rows afterwards
        std::size_t pending;
    };
    auto rename = [](Cursor& g, const char* name) {
        ASSERT_TRUE(g.goRecord(1));
        ASSERT_TRUE(g.replace("name", std::string(name)));
    };
    const std::vector<Case> cases{
        {"stored twice",
         [&](Workspace&, Cursor& g) {
             rename(g, "one");
             // Hands over "one" first. The second store of the same row replaces it, so the end of
             // the transaction writes "two" and nothing stays pending.
             ASSERT_TRUE(g.tableUpdate());
             rename(g, "two");
             ASSERT_TRUE(g.tableUpdate());
         },
         "two", 1, 0},
        {"changed again after its store",
         [&](Workspace&, Cursor& g) {
             rename(g, "one");
             ASSERT_TRUE(g.tableUpdate());
             // This name is not stored, so the transaction writes "one" as it was handed over, and
             // the later change is the one left pending.
             rename(g, "two");
         },
         "one", 1, 1},
        {"reverted after its store",
         [&](Workspace&, Cursor& g) {
             rename(g, "one");
             ASSERT_TRUE(g.tableUpdate());
             // A revert after the store takes the waiting store back as well, so the row keeps the
             // name A.
             g.revert();
         },
         "A", 1, 0},
        {"new row reverted after its store",
         [&](Workspace&, Cursor& g) {
             ASSERT_TRUE(g.append());
             ASSERT_TRUE(g.tableUpdate());
             // The new row exists nowhere but in this transaction, so reverting it means that it
             // is not inserted at the end.
             g.revert(true);
         },
         "A", 1, 0},
        {"new and deleted",
         [&](Workspace&, Cursor& g) {
             ASSERT_TRUE(g.append());
             ASSERT_TRUE(g.deleteRow());
             // In a table a row that is both new and deleted is written with its mark, which makes
             // two stored rows. A view treats such a row differently and drops it.
             ASSERT_TRUE(g.tableUpdate(true));
         },
         "A", 2, 0},
        {"cursor closed after its store",
         [&](Workspace& ws, Cursor& g) {
             rename(g, "one");
             ASSERT_TRUE(g.tableUpdate());
             rename(g, "not stored");
             // Closing the cursor does not take back what it has stored: "one" is still written at
             // the end, while the change made after it goes with the cursor.
             ws.close("g");
         },
         "one", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineDir own;
        auto ws = openNewWorkspace(own);
        ASSERT_TRUE(ws);
        addGroups(*ws, {"A"});
        auto opened = ws->use("foodgroups", "g");
        ASSERT_TRUE(opened);
        ASSERT_TRUE(ws->beginTransaction());
        c.during(*ws, **opened);
        ASSERT_TRUE(ws->endTransaction());
        // The lookup gives null in the case that closes its cursor, and there is no pending count
        // to check then.
        if (Cursor* g = ws->cursor("g")) {
            EXPECT_EQ(g->pendingCount(), c.pending);
        }
        // Opened by the path of the case's own database, as the fixture's helpers read the
        // fixture's database.
        auto check = Workspace::open(own.path(), std::nullopt);
        ASSERT_TRUE(check);
        auto stored = (*check)->use("foodgroups");
        ASSERT_TRUE(stored);
        (*stored)->setShowDeleted(true);
        EXPECT_EQ((*stored)->visibleCount(), c.rows);
        ASSERT_TRUE((*stored)->goRecord(1));
        EXPECT_EQ((*stored)->text("name"), c.stored);
        if (c.rows == 2) {
            ASSERT_TRUE((*stored)->goRecord(2));
            EXPECT_TRUE((*stored)->deleted());  // a new table row keeps its mark
        }
    }
}

TEST_F(WorkspaceTest, ConflictInATransactionIsRefusedAtTheStoreAndTheRestGoesOn) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goRecord(1));
    ASSERT_TRUE(g.replace("name", std::string("A mine")));
    ASSERT_TRUE(g.replace("image", 3.0));
    ASSERT_TRUE(g.goRecord(2));
    ASSERT_TRUE(g.replace("name", std::string("B mine")));
    asOtherUser([](Cursor& other) {
        ASSERT_TRUE(other.goRecord(1));
        // Both users change image, to 3.0 and 4.0, and this store comes first, before the
        // transaction even begins.
        ASSERT_TRUE(other.replace("image", 4.0));
    });
    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE(g.goRecord(1));
    auto refused = g.tableUpdate();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::Conflict);
    // The conflict is already there when the row is stored, so it is reported at once. The refused
    // row does not join the transaction, which stays open and can still take record 2.
    EXPECT_TRUE(ws->inTransaction());
    ASSERT_TRUE(g.goRecord(2));
    ASSERT_TRUE(g.tableUpdate());
    ASSERT_TRUE(ws->endTransaction());
    EXPECT_EQ(storedName(1), "A");
    EXPECT_EQ(storedName(2), "B mine");
    // Just the refused row is left, with its change intact for another attempt.
    EXPECT_EQ(g.pendingRecords(), (std::vector<std::int64_t>{1}));
}

TEST_F(WorkspaceTest, UnbufferedChangesInATransactionAreUndoneByRollback) {
    struct Case {
        const char* what;
        bool conflictAtEnd;  // else rolled back
    };
    for (const Case& c : {Case{"rollback", false}, Case{"failed end", true}}) {
        SCOPED_TRACE(c.what);
        EngineDir own;
        auto ws = openNewWorkspace(own);
        ASSERT_TRUE(ws);
        addGroups(*ws, {"A", "B"});
        auto direct = ws->use("foodgroups", "direct", {false, Buffering::None, ""});
        auto buffered = ws->use("recipegroup", "buffered");
        ASSERT_TRUE(direct && buffered);
        ASSERT_TRUE((*buffered)->append());
        ASSERT_TRUE((*buffered)->tableUpdate());
        // The row is stored first and then changed, so the transaction holds an update. Another
        // user needs an existing row to clash with.
        ASSERT_TRUE((*buffered)->replace("name", std::string("Recipe")));

        ASSERT_TRUE(ws->beginTransaction());
        // Makes one direct change of each kind: a new value in row 1, the deletion of row 2 and an
        // added row.
        ASSERT_TRUE((*direct)->goRecord(1));
        ASSERT_TRUE((*direct)->replace("name", std::string("A changed")));
        ASSERT_TRUE((*direct)->goRecord(2));
        ASSERT_TRUE((*direct)->deleteRow());
        ASSERT_TRUE((*direct)->append());
        ASSERT_TRUE((*direct)->replace("name", std::string("C")));
        ASSERT_TRUE((*buffered)->tableUpdate());
        if (c.conflictAtEnd) {
            auto other = Workspace::open(own.path(), std::nullopt);
            ASSERT_TRUE(other);
            auto theirs = (*other)->use("recipegroup", "r", {false, Buffering::None, ""});
            ASSERT_TRUE(theirs && (*theirs)->goTop());
            // Changes the same field that the buffered cursor has handed over, so the end of the
            // transaction meets a conflict and the whole of it fails, the direct changes included.
            ASSERT_TRUE((*theirs)->replace("name", std::string("Theirs")));
            ASSERT_FALSE(ws->endTransaction());
        } else {
            ws->rollback();
        }
        EXPECT_FALSE(ws->inTransaction());
        // The unbuffered cursor shows the store again; the buffered one keeps its change.
        EXPECT_FALSE((*direct)->hasPendingChanges());
        (*direct)->setShowDeleted(true);
        // The added row is gone and A has its old name. B would be listed with or without its
        // mark, as deleted rows are shown, so the mark is checked on its own.
        EXPECT_EQ(walk(**direct), (Names{"A", "B"}));
        ASSERT_TRUE((*direct)->goRecord(2));
        EXPECT_FALSE((*direct)->deleted());
        EXPECT_EQ((*buffered)->pendingCount(), 1U);
        EXPECT_EQ((*buffered)->text("name"), "Recipe");

        auto check = Workspace::open(own.path(), std::nullopt);
        ASSERT_TRUE(check);
        auto stored = (*check)->use("foodgroups");
        ASSERT_TRUE(stored);
        (*stored)->setShowDeleted(true);
        EXPECT_EQ(walk(**stored), (Names{"A", "B"}));
        ASSERT_TRUE((*stored)->goRecord(2));
        EXPECT_FALSE((*stored)->deleted());
    }
}

TEST_F(WorkspaceTest, UnbufferedChangesInATransactionAreWrittenAtTheEnd) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A"});
    auto direct = ws->use("foodgroups", "direct", {false, Buffering::None, ""});
    ASSERT_TRUE(direct);
    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE((*direct)->goTop());
    ASSERT_TRUE((*direct)->replace("name", std::string("A1")));
    ASSERT_TRUE((*direct)->replace("image", 4.0));  // the same row again
    ASSERT_TRUE((*direct)->append());
    ASSERT_TRUE((*direct)->replace("name", std::string("B")));
    // In a transaction even an unbuffered cursor writes nothing yet: another workspace still reads
    // the old name.
    EXPECT_EQ(storedName(1), "A");
    ASSERT_TRUE(ws->endTransaction());
    EXPECT_FALSE((*direct)->hasPendingChanges());
    // The pointer is on the row added last, which has its final number now that it is written.
    EXPECT_GT((*direct)->recno(), 0);
    EXPECT_EQ(storedName(1), "A1");
    EXPECT_EQ(storedName(2), "B");
}

// ---------------------------------------------------------------- views

class ViewTest : public WorkspaceTest {
  protected:
    // Recipe 1 with lines 1 (ingredient Flour) and 2 (ingredient Sugar).
    void SetUp() override {
        // The base class creates the database, so it has to run before a workspace is opened.
        WorkspaceTest::SetUp();
        auto ws = openWorkspace();
        auto recipes = ws->use("recipegroup", "r", {false, Buffering::None, ""});
        auto items = ws->use("nutridat", "n", {false, Buffering::None, ""});
        auto lines = ws->use("recipelist", "l", {false, Buffering::None, ""});
        ASSERT_TRUE(recipes && items && lines);
        ASSERT_TRUE((*recipes)->append());
        ASSERT_TRUE((*recipes)->replace("name", std::string("Pastry")));
        for (const char* name : {"Flour", "Sugar"}) {
            ASSERT_TRUE((*items)->append());
            ASSERT_TRUE((*items)->replace("name", std::string(name)));
            ASSERT_TRUE((*lines)->append());
            ASSERT_TRUE((*lines)->replace("recipeid", std::int64_t{1}));
            ASSERT_TRUE((*lines)->replace("itemid", (*items)->integer("id")));
            ASSERT_TRUE((*lines)->replace("quan", 100.0));
        }
    }

    // Opens the lines of recipe 1. The cursor belongs to the workspace and must not be used after
    // that is gone; null means that the view did not open.
    Cursor* openLines(Workspace& ws) {
        ws.setParameter("theid", Value(std::int64_t{1}));
        auto view = ws.use("recipeedit");
        EXPECT_TRUE(view) << view.error().describe();
        return view ? *view : nullptr;
    }

    // Counts the rows of the base table in a fresh workspace, deleted ones included, so a line
    // that was wrongly written with its mark shows up as well.
    std::size_t storedLines() {
        auto ws = openWorkspace();
        auto c = ws->use("recipelist");
        EXPECT_TRUE(c);
        (*c)->setShowDeleted(true);
        return (*c)->visibleCount();
    }
};

TEST_F(ViewTest, NameChangesAreShownButNeverPending) {
    auto ws = openWorkspace();
    Cursor* lines = openLines(*ws);
    ASSERT_TRUE(lines && lines->goTop());
    ASSERT_TRUE(lines->replace("name", std::string("Plain flour")));
    EXPECT_EQ(lines->text("name"), "Plain flour");
    // The view does not write the name, so a change to it must not make the row pending. Otherwise
    // there would be a change that no store could ever clear.
    EXPECT_EQ(lines->rowState(), RowState::Unchanged);
    EXPECT_FALSE(lines->hasPendingChanges());
    // Alongside a real change it survives a revert of that change.
    ASSERT_TRUE(lines->replace("quan", 150.0));
    ASSERT_TRUE(lines->replace("name", std::string("Strong flour")));
    EXPECT_EQ(lines->fieldState("name"), FieldState::Unchanged);
    EXPECT_EQ(lines->fieldState("quan"), FieldState::Changed);
    lines->revert();
    // The revert puts back the amount alone, since the name was not part of the pending change.
    EXPECT_EQ(lines->text("name"), "Strong flour");
    EXPECT_EQ(lines->number("quan"), 100.0);
    // Stored with a change: the name is not written and stays as shown.
    ASSERT_TRUE(lines->replace("quan", 150.0));
    ASSERT_TRUE(lines->tableUpdate());
    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE(lines->replace("quan", 175.0));
    ASSERT_TRUE(lines->tableUpdate());
    // Comes after the store but before the end. Completing the transaction must neither bring back
    // the name shown at the time of the store nor leave the row pending.
    ASSERT_TRUE(lines->replace("name", std::string("Flour again")));
    ASSERT_TRUE(ws->endTransaction());
    EXPECT_FALSE(lines->hasPendingChanges());
    EXPECT_EQ(lines->text("name"), "Flour again");
    auto check = openWorkspace();
    auto items = check->use("nutridat", "n", {false, Buffering::None, "id"});
    ASSERT_TRUE(items && (*items)->seek(Value(std::int64_t{1})));
    EXPECT_EQ((*items)->text("name"), "Flour");
}

TEST_F(ViewTest, NewRowsAreInsertedByKeyAndDeletedNewRowsLeave) {
    auto ws = openWorkspace();
    Cursor* lines = openLines(*ws);
    ASSERT_TRUE(lines);
    ASSERT_TRUE(lines->append());
    std::int64_t id = lines->integer("id");
    // The seeded lines have the ids 1 and 2, so an id above them shows that the new one comes from
    // the base table's counter.
    EXPECT_GT(id, 2);
    ASSERT_TRUE(lines->replace("recipeid", std::int64_t{1}));
    ASSERT_TRUE(lines->replace("itemid", std::int64_t{2}));
    ASSERT_TRUE(lines->append());
    ASSERT_TRUE(lines->replace("recipeid", std::int64_t{1}));
    ASSERT_TRUE(lines->deleteRow());
    ASSERT_TRUE(lines->tableUpdate(true));
    EXPECT_EQ(storedLines(), 3U);  // the deleted new line was never written
    EXPECT_FALSE(lines->hasPendingChanges());
    lines->setShowDeleted(true);
    // Deleted rows are shown here, so the count proves that the deleted new line has left the view
    // and is not just hidden.
    EXPECT_EQ(lines->visibleCount(), 3U);
    // The stored line is a stored row now, numbered after the loaded ones.
    ASSERT_TRUE(lines->goBottom());
    EXPECT_EQ(lines->integer("id"), id);
    // Two rows were loaded, so the stored line becomes number 3 in place of its provisional
    // number.
    EXPECT_EQ(lines->recno(), 3);
    EXPECT_EQ(lines->rowState(), RowState::Unchanged);
    // ... and takes later changes by its key.
    ASSERT_TRUE(lines->replace("quan", 12.0));
    ASSERT_TRUE(lines->tableUpdate());
    auto check = openWorkspace();
    auto stored = check->use("recipelist", "l", {false, Buffering::None, "id"});
    ASSERT_TRUE(stored && (*stored)->seek(Value(id)));
    EXPECT_EQ((*stored)->number("quan"), 12.0);
}

TEST_F(ViewTest, ChangesByOthersToTheBaseRowAreConflicts) {
    auto ws = openWorkspace();
    Cursor* lines = openLines(*ws);
    ASSERT_TRUE(lines && lines->goTop());
    ASSERT_TRUE(lines->replace("quan", 111.0));
    ASSERT_TRUE(lines->skip());
    ASSERT_TRUE(lines->deleteRow());
    {
        auto other = openWorkspace();
        auto theirs = other->use("recipelist", "l", {false, Buffering::None, "id"});
        ASSERT_TRUE(theirs);
        // The portion column is one that the test's own store does not touch. It is set in both
        // rows to see whether a forced store leaves it alone.
        for (std::int64_t id : {1, 2}) {
            ASSERT_TRUE((*theirs)->seek(Value(id)));
            ASSERT_TRUE((*theirs)->replace("portion", true));
        }
        // And what this store changes: line 1's amount, line 2's deletion.
        ASSERT_TRUE((*theirs)->seek(Value(std::int64_t{1})));
        ASSERT_TRUE((*theirs)->replace("quan", 50.0));
        ASSERT_TRUE((*theirs)->seek(Value(std::int64_t{2})));
        ASSERT_TRUE((*theirs)->deleteRow());
    }
    for (bool allRows : {false, true}) {
        auto refused = lines->tableUpdate(allRows);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::Conflict);
    }
    EXPECT_EQ(lines->pendingCount(), 2U);
    ASSERT_TRUE(lines->tableUpdate(true, true));  // forced: our fields only
    auto check = openWorkspace();
    auto stored = check->use("recipelist", "l", {false, Buffering::None, "id"});
    ASSERT_TRUE(stored);
    (*stored)->setShowDeleted(true);
    ASSERT_TRUE((*stored)->seek(Value(std::int64_t{1})));
    // The forced store replaces the other user's 50.0 by 111.0 but leaves portion set, as it
    // writes the changed columns and not the whole row.
    EXPECT_EQ((*stored)->number("quan"), 111.0);
    EXPECT_TRUE((*stored)->logical("portion"));
    ASSERT_TRUE((*stored)->seek(Value(std::int64_t{2})));
    EXPECT_TRUE((*stored)->deleted());
}

TEST_F(ViewTest, DeclarationViewsWriteTheirColumnsAndTakeNoNewRows) {
    auto ws = openWorkspace();
    // In this view the parameter selects an ingredient, here Sugar with id 2, where the view of
    // recipe lines takes a recipe.
    ws->setParameter("theid", Value(std::int64_t{2}));
    auto decs = ws->use("ndecview");
    ASSERT_TRUE(decs);
    ASSERT_EQ((*decs)->visibleCount(), 1U);
    ASSERT_TRUE((*decs)->goTop());
    ASSERT_TRUE((*decs)->replace("shortdec", std::string("sugar")));
    ASSERT_TRUE((*decs)->replace("name", std::string("not written")));
    ASSERT_TRUE((*decs)->tableUpdate());
    // The view has a single ingredient by its id and takes no new rows. The refusal must leave the
    // pointer where it was, which is checked below by reading the row.
    auto added = (*decs)->append();
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ((*decs)->text("shortdec"), "sugar");  // still on its row
    auto check = openWorkspace();
    auto items = check->use("nutridat", "n", {false, Buffering::None, "id"});
    ASSERT_TRUE(items && (*items)->seek(Value(std::int64_t{2})));
    EXPECT_EQ((*items)->text("shortdec"), "sugar");
    EXPECT_EQ((*items)->text("name"), "Sugar");
    // Still the two seeded ingredients, so the refused append has left no blank row in the base
    // table.
    EXPECT_EQ((*items)->visibleCount(), 2U);
}

// ---------------------------------------------------------------- rows

TEST_F(WorkspaceTest, RecycleWithoutBufferingLeavesARowAnotherUserReusedAlone) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B", "C"});
    auto seed = ws->use("foodgroups", "seed", {false, Buffering::None, ""});
    ASSERT_TRUE(seed);
    for (std::int64_t recno : {1, 2}) {
        ASSERT_TRUE((*seed)->goRecord(recno));
        ASSERT_TRUE((*seed)->deleteRow());
    }
    ws->close("seed");
    // This cursor reads the table now, while records 1 and 2 are both marked deleted. The other
    // user's reuse of record 1 afterwards makes what it knows out of date.
    auto mine = ws->use("foodgroups", "mine", {false, Buffering::None, ""});
    ASSERT_TRUE(mine);
    std::int64_t theirsId = 0;
    asOtherUser([&](Cursor& other) {
        auto reused = other.recycle();
        ASSERT_TRUE(reused && *reused);
        ASSERT_EQ(other.recno(), 1);
        ASSERT_TRUE(other.replace("name", std::string("Theirs")));
        theirsId = other.integer("id");
    });
    auto reused = (*mine)->recycle();  // row 1 as read is gone: row 2 is taken
    ASSERT_TRUE(reused);
    EXPECT_TRUE(*reused);
    EXPECT_EQ((*mine)->recno(), 2);
    // Both users draw on the same stored counter: A, B and C had 1 to 3, the other user's row got
    // 4 and this one gets 5.
    EXPECT_EQ((*mine)->integer("id"), theirsId + 1);
    ASSERT_TRUE((*mine)->replace("name", std::string("Mine")));
    EXPECT_EQ(storedName(theirsId), "Theirs");
    EXPECT_EQ(storedName(theirsId + 1), "Mine");
    ASSERT_TRUE((*mine)->goRecord(1));
    // The failed try at record 1 has refreshed that row, so the cursor shows the other user's
    // content and no longer a deleted row that it could try again.
    EXPECT_EQ((*mine)->text("name"), "Theirs");  // read again
    EXPECT_FALSE((*mine)->hasPendingChanges());
    // Both deleted rows are in use again, so this call has to append, which makes the fourth
    // stored row.
    auto appended = (*mine)->recycle();
    ASSERT_TRUE(appended);
    EXPECT_FALSE(*appended);
    EXPECT_EQ(storedCount(), 4U);
}

TEST_F(WorkspaceTest, RevertOfARecycledRowGivesTheDeletedRowBack) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goTop());
    ASSERT_TRUE(g.deleteRow());
    // The deletion is stored first, so that what is pending afterwards comes from the recycling
    // alone.
    ASSERT_TRUE(g.tableUpdate());
    auto reused = g.recycle();
    ASSERT_TRUE(reused && *reused);
    // Measured against the stored row, recycling is a change like others: the name goes from A to
    // blank and the mark is taken off.
    EXPECT_EQ(g.fieldState("name"), FieldState::Changed);
    EXPECT_EQ(g.deletionState(), FieldState::Changed);
    EXPECT_EQ(g.visibleCount(), 1U);
    g.revert();
    EXPECT_TRUE(g.deleted());
    EXPECT_EQ(g.text("name"), "A");
    // The new id is given up along with the rest, and the row has its old id back, so references
    // to the deleted row still fit.
    EXPECT_EQ(g.integer("id"), 1);
    EXPECT_EQ(g.visibleCount(), 0U);
}

TEST_F(WorkspaceTest, RecordIsBlankLooksAtEveryFieldButTheFirst) {
    struct Case {
        const char* table;
        const char* field;  // "" for a freshly blanked row
        Value value;
        bool blank;
    };
    // The value is judged as the field holds it: blanks and line ends count as empty text, zero as
    // an empty number. The amount keeps two decimals, so 0.004 is blank and 0.01 is not.
    const std::vector<Case> cases{
        {"foodgroups", "", Value(std::string()), true},
        {"foodgroups", "id", Value(std::int64_t{99}), true},  // the first field
        {"foodgroups", "name", Value(std::string("   ")), true},
        {"foodgroups", "name", Value(std::string(" x")), false},
        {"foodgroups", "parentid", Value(1.0), false},
        {"foodgroups", "image", Value(0.0), true},
        {"recipelist", "recipeid", Value(std::int64_t{3}), false},
        {"recipelist", "itemisrecipe", Value(true), false},
        {"recipelist", "quan", Value(0.004), true},  // rounds to 0.00
        {"recipelist", "quan", Value(0.01), false},
        {"recipegroup", "shortdec", Value(std::string("\r\n")), true},
        {"recipegroup", "shortdec", Value(std::string(".")), false},
    };
    auto ws = openWorkspace();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " + valueText(c.value));
        auto opened = ws->use(c.table, "t");
        ASSERT_TRUE(opened);
        Cursor& t = **opened;
        ASSERT_TRUE(t.append());
        ASSERT_TRUE(t.replace(0, blankValue(t.fields()[0].type)));  // the new id, taken away
        // The case with an empty field name checks the blanked row as it is, the starting point
        // for the others.
        if (*c.field != '\0') {
            ASSERT_TRUE(t.replace(c.field, c.value));
        }
        EXPECT_EQ(t.recordIsBlank(), c.blank);
        ws->close("t");
    }
    // The first field of nutridat is a value field, so a new row's id counts.
    auto items = ws->use("nutridat");
    ASSERT_TRUE(items && (*items)->append());
    EXPECT_FALSE((*items)->recordIsBlank());
    // Taking the id away makes the row blank, so the id was the one field that counted.
    ASSERT_TRUE((*items)->replace("id", std::int64_t{0}));
    EXPECT_TRUE((*items)->recordIsBlank());
}

TEST_F(WorkspaceTest, DeletionStateFollowsTheMarkAlone) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goTop());
    EXPECT_EQ(g.deletionState(), FieldState::Unchanged);
    ASSERT_TRUE(g.replace("name", std::string("B")));
    // A new field value changes the row state but not the deletion state, which compares nothing
    // but the mark.
    EXPECT_EQ(g.deletionState(), FieldState::Unchanged);
    ASSERT_TRUE(g.deleteRow());
    EXPECT_EQ(g.deletionState(), FieldState::Changed);
    ASSERT_TRUE(g.recall());
    EXPECT_EQ(g.deletionState(), FieldState::Unchanged);
    // Taking the mark off undoes the deletion alone; the changed name keeps the row pending.
    EXPECT_EQ(g.rowState(), RowState::Changed);
    ASSERT_TRUE(g.append());
    EXPECT_EQ(g.deletionState(), FieldState::NewUnchanged);
    ASSERT_TRUE(g.deleteRow());
    // For a new row the comparison is with an unmarked blank row, so the deletion counts as a
    // change even though nothing is stored yet.
    EXPECT_EQ(g.deletionState(), FieldState::NewChanged);
}

// ---------------------------------------------------------------- use and structure

TEST_F(WorkspaceTest, BufferingSwitchesOnlyWithoutPendingChanges) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.goTop());
    ASSERT_TRUE(g.replace("name", std::string("B")));
    // Refused instead of quietly storing or dropping the change, so the caller has to decide on it
    // first.
    auto refused = g.setBuffering(Buffering::None);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
    ASSERT_TRUE(g.tableUpdate());
    ASSERT_TRUE(g.setBuffering(Buffering::None));
    ASSERT_TRUE(g.replace("name", std::string("C")));  // written at once now
    EXPECT_EQ(storedName(1), "C");
}

TEST_F(WorkspaceTest, PackRemovesDeletedRowsUnderExclusiveUseOnly) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B", "C"});
    auto shared = ws->use("foodgroups", "shared");
    ASSERT_TRUE(shared);
    // Packing takes rows out for good, which other users of the table could still have loaded, so
    // a shared cursor may not do it.
    auto refused = (*shared)->pack();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::InUse);
    ws->close("shared");

    auto opened = ws->use("foodgroups", "g", {true, Buffering::OptimisticTable, "id"});
    ASSERT_TRUE(opened);
    Cursor& g = **opened;
    ASSERT_TRUE(g.seek(Value(std::int64_t{2})));
    ASSERT_TRUE(g.deleteRow());
    EXPECT_FALSE(g.pack());  // pending changes first
    // The deletion has to be stored before the pack can act on it.
    ASSERT_TRUE(g.tableUpdate());
    ASSERT_TRUE(g.pack());
    g.setShowDeleted(true);
    // B is missing although deleted rows are shown, so it has really been removed and not just
    // hidden.
    EXPECT_EQ(walk(g), (Names{"A", "C"}));
    ws->close("g");
    EXPECT_EQ(storedCount(), 2U);
    // Packing does not number the ids again: C is still found under id 3.
    EXPECT_EQ(storedName(3), "C");
}

TEST_F(WorkspaceTest, ExclusiveUseIsSharedByTheCursorsOfItsWorkspace) {
    auto first = openWorkspace();
    auto second = openWorkspace();
    ASSERT_TRUE(first->use("nutridat", "a", {true, Buffering::None, ""}));
    // Asks for ordinary use of a table that its own workspace holds exclusively. This is no
    // conflict, as the exclusion is directed at other workspaces.
    auto again = first->use("nutridat", "b");
    ASSERT_TRUE(again) << again.error().describe();
    first->setParameter("theid", Value(std::int64_t{1}));
    ASSERT_TRUE(first->use("ndecview"));
    // The second source is a view on the same table. Its base table counts as being in use, so the
    // view cannot serve as a way around the exclusive use.
    for (const char* source : {"nutridat", "ndecview"}) {
        SCOPED_TRACE(source);
        second->setParameter("theid", Value(std::int64_t{1}));
        auto refused = second->use(source);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::InUse);
    }
    first->close("a");  // the others still hold it
    EXPECT_FALSE(second->use("nutridat"));
    first->close("b");
    // The view's cursor is the last one that keeps the table in use, so the other workspace gets
    // in after this and not before.
    first->close("ndecview");
    EXPECT_TRUE(second->use("nutridat"));
}

TEST_F(WorkspaceTest, CursorsOutliveACatalogReload) {
    auto ws = openWorkspace();
    addGroups(*ws, {"b", "a"});
    auto opened = ws->use("foodgroups");
    ASSERT_TRUE(opened);
    // The cursor is opened before the reload and used after it, so it must not depend on table
    // descriptions that the reload replaces. Tag order, base table name and a store are tried in
    // turn.
    ASSERT_TRUE(ws->database().reloadCatalog());
    Cursor& g = **opened;
    ASSERT_TRUE(g.setOrder("name"));
    EXPECT_EQ(walk(g), (Names{"a", "b"}));
    EXPECT_EQ(g.baseTable(), "foodgroups");
    ASSERT_TRUE(g.goTop());
    ASSERT_TRUE(g.replace("name", std::string("c")));
    ASSERT_TRUE(g.tableUpdate());
    // The first row by name is a, which was seeded second, so the new name belongs under id 2.
    EXPECT_EQ(storedName(2), "c");
}
