#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "data/database.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::TempDir;

namespace {

// A plain database with a few food groups (ids 1..n, names as given).
class WorkspaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto db = Database::create(dir.path(), std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
    }

    std::unique_ptr<Workspace> openWorkspace() {
        auto ws = Workspace::open(dir.path(), std::nullopt);
        EXPECT_TRUE(ws) << (ws ? "" : ws.error().describe());
        return ws ? std::move(*ws) : nullptr;
    }

    void addGroups(Workspace& ws, const std::vector<std::string>& names) {
        auto c = ws.use("foodgroups", "seedgroups", {false, Buffering::None, ""});
        ASSERT_TRUE(c) << c.error().describe();
        for (const auto& name : names) {
            ASSERT_TRUE((*c)->append());
            ASSERT_TRUE((*c)->replace("name", name));
        }
        ws.close("seedgroups");
    }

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

    TempDir dir;
};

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
    EXPECT_EQ(names, (std::vector<std::string>{"cereals", "Fruit", "Vegetables"}));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3, 1}));

    ASSERT_TRUE(groups.setOrder("id"));
    EXPECT_TRUE(groups.seek(Value(std::int64_t{3})));
    EXPECT_EQ(groups.text("name"), "Fruit");
    EXPECT_FALSE(groups.seek(Value(std::int64_t{9})));
    EXPECT_TRUE(groups.eof());

    EXPECT_TRUE(groups.goBottom());
    EXPECT_EQ(groups.integer("id"), 3);
    EXPECT_FALSE(groups.skip());
    EXPECT_TRUE(groups.eof());
    EXPECT_TRUE(groups.goRecord(2));
    EXPECT_EQ(groups.recno(), 2);
    EXPECT_TRUE(groups.locate([](const Cursor& row) { return row.text("name") == "Vegetables"; }));
    EXPECT_EQ(groups.integer("id"), 1);
}

TEST_F(WorkspaceTest, DeletedRowsAreHiddenUnlessShown) {
    auto ws = openWorkspace();
    addGroups(*ws, {"A", "B", "C"});
    auto c = ws->use("foodgroups", "groups", {false, Buffering::None, ""});
    ASSERT_TRUE(c);
    Cursor& groups = **c;
    ASSERT_TRUE(groups.goRecord(2));
    ASSERT_TRUE(groups.deleteRow());
    EXPECT_EQ(groups.visibleCount(), 2U);
    ASSERT_TRUE(groups.goTop());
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
    EXPECT_LT(groups.recno(), 0);
    EXPECT_EQ(groups.fieldState("id"), FieldState::NewChanged);
    EXPECT_EQ(groups.fieldState("name"), FieldState::NewUnchanged);
    ASSERT_TRUE(groups.replace("name", std::string("Fish")));
    EXPECT_EQ(groups.fieldState("name"), FieldState::NewChanged);
    EXPECT_EQ(groups.pendingCount(), 1U);

    ASSERT_TRUE(groups.tableUpdate(true));
    EXPECT_FALSE(groups.hasPendingChanges());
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
    EXPECT_EQ(groups.pendingCount(), 3U);

    ASSERT_TRUE(groups.goRecord(1));
    groups.revert();
    EXPECT_EQ(groups.text("name"), "A");
    EXPECT_EQ(groups.pendingCount(), 2U);

    groups.revert(true);
    EXPECT_EQ(groups.pendingCount(), 0U);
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
    ASSERT_TRUE((*a)->goTop() && (*b)->goTop());

    ASSERT_TRUE((*b)->replace("image", 5.0));
    ASSERT_TRUE((*b)->tableUpdate());
    ASSERT_TRUE((*a)->replace("name", std::string("Mine")));

    auto refused = (*a)->tableUpdate(false, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::Conflict);
    EXPECT_EQ((*a)->rowState(), RowState::Changed);  // still pending
    EXPECT_EQ(storedName(1), "Original");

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
    ASSERT_TRUE((*groups)->tableUpdate(true));
    ASSERT_TRUE((*lines)->tableUpdate(true));
    ws->rollback();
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
    ASSERT_TRUE((*mine)->tableUpdate(true));
    // Another user changes row 2 before the transaction is written.
    ASSERT_TRUE((*theirs)->goRecord(2));
    ASSERT_TRUE((*theirs)->replace("name", std::string("B theirs")));
    ASSERT_TRUE((*theirs)->tableUpdate());
    auto ended = ws->endTransaction();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().code, ErrorCode::Conflict);
    EXPECT_EQ(storedName(1), "A");
    EXPECT_EQ(storedName(2), "B theirs");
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
    EXPECT_TRUE(*recycled);
    EXPECT_EQ(groups.recno(), 1);
    EXPECT_FALSE(groups.deleted());
    EXPECT_EQ(groups.integer("id"), 3);  // never the deleted row's old id
    EXPECT_TRUE(groups.RecordIsBlank());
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
    auto tooLarge = (*c)->replace("quan", 1000000.0);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, ErrorCode::FieldWidth);
    EXPECT_EQ((*c)->number("quan"), 0.0);
    auto groups = ws->use("foodgroups");
    ASSERT_TRUE(groups && (*groups)->append());
    ASSERT_TRUE((*groups)->replace("name", std::string(60, 'x')));
    EXPECT_EQ((*groups)->text("name").size(), 40U);
}

TEST_F(WorkspaceTest, GetAliasAndSetId) {
    auto ws = openWorkspace();
    ASSERT_TRUE(ws->use("recipegroup", "rgroups"));
    ASSERT_TRUE(ws->use("nutridat", "NutriSource"));
    EXPECT_EQ(ws->GetAlias("nutri"), "NutriSource");
    EXPECT_EQ(ws->GetAlias("recipeg"), "rgroups");
    EXPECT_EQ(ws->GetAlias("foodgroups"), "foodgroups");

    Cursor* ingredients = ws->cursor("NutriSource");
    ASSERT_TRUE(ingredients->append());
    std::int64_t first = ingredients->integer("id");
    ASSERT_TRUE(ingredients->replace("id", std::int64_t{0}));
    ASSERT_TRUE(ws->SetId("NutriSource"));
    EXPECT_GT(ingredients->integer("id"), first);
    std::int64_t given = ingredients->integer("id");
    ASSERT_TRUE(ws->SetId("NutriSource"));  // has an id: unchanged
    EXPECT_EQ(ingredients->integer("id"), given);
    auto viaAlias = ws->nextid("_nutri");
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
    ws->setParameter("theid", Value(std::int64_t{1}));
    auto view = ws->use("recipeedit");
    ASSERT_TRUE(view) << view.error().describe();
    Cursor& lines = **view;
    std::vector<std::string> names;
    for (bool more = lines.goTop(); more; more = lines.skip()) {
        names.push_back(lines.text("name"));
    }
    // The line whose ingredient does not exist is not part of the view.
    EXPECT_EQ(names, (std::vector<std::string>{"Flour", "Cream"}));

    ASSERT_TRUE(lines.goTop());
    ASSERT_TRUE(lines.replace("quan", 250.0));
    ASSERT_TRUE(lines.replace("name", std::string("Not written")));
    ASSERT_TRUE(lines.skip());
    ASSERT_TRUE(lines.deleteRow());
    ASSERT_TRUE(lines.append());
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
    auto exclusive = second->use("nutridat", "x", {true, Buffering::None, ""});
    ASSERT_FALSE(exclusive);
    EXPECT_EQ(exclusive.error().code, ErrorCode::InUse);
    first->close("nutridat");
    exclusive = second->use("nutridat", "x", {true, Buffering::None, ""});
    ASSERT_TRUE(exclusive) << exclusive.error().describe();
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
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto ws = Workspace::open(dir.path(), std::nullopt);
        if (!ws) {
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
            if (written == 25) {
                raise(SIGKILL);
            }
        });
        (void)(*c)->tableUpdate(true);
        _exit(5);  // the hook must have killed us
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
    auto ws = openWorkspace();
    auto c = ws->use("foodgroups");
    ASSERT_TRUE(c);
    int count = 0;
    for (bool more = (*c)->goTop(); more; more = (*c)->skip()) {
        EXPECT_EQ((*c)->text("name"), "Group " + std::to_string(count));
        ++count;
    }
    EXPECT_EQ(count, 50);
}
