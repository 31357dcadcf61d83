// The lost-update check of a buffered store compares what the store changes:
// the fields it writes and the deletion mark. A change by another user to
// other fields of the row is kept beside the store's; one to the same field,
// to the deletion mark or a removal of the row refuses the store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/workspace.h"

using namespace almanor::data;
using almanor::testing::EngineDir;

namespace {

using Change = std::function<void(Cursor&)>;

struct Case {
    const char* what;
    Change mine;    // this workspace's change, buffered
    Change theirs;  // another user's change meanwhile, stored at once
    // Empty: stored; else the refusal's message holds it.
    std::string refused;
};

Change set(const char* field, Value value) {
    return [field, value](Cursor& c) { ASSERT_TRUE(c.replace(field, value)); };
}

Change both(Change first, Change second) {
    return [first, second](Cursor& c) {
        first(c);
        second(c);
    };
}

const Change kDelete = [](Cursor& c) { ASSERT_TRUE(c.deleteRow()); };

class ConflictFieldsTest : public ::testing::Test {
  protected:
    // A new data directory with recipe 1 (Pastry, 4 portions) and its line
    // 1: 100 of ingredient 7 (Flour).
    void makeBook() {
        dir = std::make_unique<EngineDir>();
        auto created = dir->create(std::nullopt);
        ASSERT_TRUE(created) << created.error().describe();
        auto ws = openWorkspace();
        ASSERT_TRUE(appendRow(*direct(*ws, "recipegroup"), {{"id", Value(std::int64_t{1})},
                                                            {"name", Value(std::string("Pastry"))},
                                                            {"image", Value(2.0)},
                                                            {"servings", Value(4.0)}}));
        ASSERT_TRUE(appendRow(*direct(*ws, "nutridat"), {{"id", Value(std::int64_t{7})},
                                                         {"name", Value(std::string("Flour"))}}));
        ASSERT_TRUE(appendRow(*direct(*ws, "recipelist"), {{"id", Value(std::int64_t{1})},
                                                           {"recipeid", Value(std::int64_t{1})},
                                                           {"itemid", Value(std::int64_t{7})},
                                                           {"quan", Value(100.0)}}));
    }

    std::unique_ptr<Workspace> openWorkspace() {
        auto ws = Workspace::open(dir->path(), std::nullopt);
        EXPECT_TRUE(ws) << (ws ? "" : ws.error().describe());
        return ws ? std::move(*ws) : nullptr;
    }

    static Cursor* direct(Workspace& ws, const std::string& source) {
        ws.setParameter("theid", Value(std::int64_t{1}));
        auto c = ws.use(source, "", {false, Buffering::None, ""});
        EXPECT_TRUE(c) << (c ? "" : c.error().describe());
        return c ? *c : nullptr;
    }

    // The row's field as stored, "<deleted>" or "<none>".
    std::string stored(const std::string& table, const std::string& field) {
        auto ws = openWorkspace();
        Cursor* c = direct(*ws, table);
        c->setShowDeleted(true);
        if (!c->goTop() || c->eof()) {
            return "<none>";
        }
        return c->deleted() ? "<deleted>" : valueText(c->value(field));
    }

    // Runs each case on a fresh row of `source` (a table or a view) and
    // checks the outcome and what is stored of `mineField` and `theirField`.
    void runCases(const std::string& source, const std::string& table,
                  const std::vector<Case>& cases, const char* mineField, const char* theirField,
                  const std::string& mineValue, const std::string& theirValue) {
        for (const Case& each : cases) {
            SCOPED_TRACE(each.what);
            makeBook();
            auto ws = openWorkspace();
            ws->setParameter("theid", Value(std::int64_t{1}));
            auto opened = ws->use(source, "mine");
            ASSERT_TRUE(opened) << opened.error().describe();
            Cursor& mine = **opened;
            ASSERT_TRUE(mine.goTop());
            each.mine(mine);
            {
                auto other = openWorkspace();
                Cursor* theirs = direct(*other, source);
                ASSERT_TRUE(theirs->goTop());
                each.theirs(*theirs);
            }
            auto status = mine.tableUpdate(true);
            if (each.refused.empty()) {
                EXPECT_TRUE(status) << status.error().describe();
                if (!status) {
                    continue;
                }
                EXPECT_FALSE(mine.hasPendingChanges());
                if (stored(table, mineField) != "<deleted>") {
                    EXPECT_EQ(stored(table, mineField), mineValue);
                    EXPECT_EQ(stored(table, theirField), theirValue);
                }
                continue;
            }
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().code, ErrorCode::Conflict);
            EXPECT_THAT(status.error().message, ::testing::HasSubstr(each.refused));
            EXPECT_TRUE(mine.hasPendingChanges());
        }
    }

    std::unique_ptr<EngineDir> dir;
};

TEST_F(ConflictFieldsTest, ATableRowIsRefusedOnlyForTheFieldsTheStoreChanges) {
    const std::string changed = "was changed by another user";
    const std::vector<Case> cases{
        {"another field", set("name", std::string("Tart")), set("servings", 6.0), ""},
        {"the same field", set("name", std::string("Tart")), set("name", std::string("Pie")),
         changed},
        {"one of the fields", both(set("name", std::string("Tart")), set("servings", 8.0)),
         set("servings", 6.0), changed},
        {"deleted here, another field there", kDelete, set("servings", 6.0), ""},
        {"deleted there", set("name", std::string("Tart")), kDelete, changed},
        {"deleted in both", kDelete, kDelete, changed},
    };
    runCases("recipegroup", "recipegroup", cases, "name", "servings", "Tart", "6");
}

TEST_F(ConflictFieldsTest, AViewRowIsRefusedOnlyForTheColumnsTheStoreChanges) {
    const std::vector<Case> cases{
        {"another column", set("quan", 150.0), set("portion", true), ""},
        {"the same column", set("quan", 150.0), set("quan", 120.0), "was changed by another user"},
        {"deleted here, another column there", kDelete, set("portion", true), ""},
        {"deleted there", set("quan", 150.0), kDelete, "was removed by another user"},
    };
    runCases("recipeedit", "recipelist", cases, "quan", "portion", "150", ".T.");
}

TEST_F(ConflictFieldsTest, ARowFollowsWhatAnotherWindowStored) {
    makeBook();
    auto ws = openWorkspace();
    auto opened = ws->use("recipegroup", "tree");
    ASSERT_TRUE(opened);
    Cursor& tree = **opened;
    ASSERT_TRUE(tree.goTop());
    const std::int64_t recno = tree.recno();
    auto editorWrites = [&](double servings, const char* text) {
        auto editor = openWorkspace();
        Cursor* c = direct(*editor, "recipegroup");
        ASSERT_TRUE(c->goTop());
        ASSERT_TRUE(c->replace("servings", servings));
        ASSERT_TRUE(c->replace("servtext", std::string(text)));
    };
    // Unchanged here: the row reads as stored.
    editorWrites(6.0, "slice");
    ASSERT_TRUE(tree.followStored(recno));
    EXPECT_EQ(tree.number("servings"), 6.0);
    EXPECT_FALSE(tree.hasPendingChanges());
    // Changed here: the changes stay over the new base, the rest follows,
    // and the store writes this window's change only.
    ASSERT_TRUE(tree.replace("name", std::string("Tart")));
    ASSERT_TRUE(tree.replace("servtext", std::string("piece")));
    editorWrites(8.0, "wedge");
    ASSERT_TRUE(tree.followStored(recno));
    EXPECT_EQ(tree.number("servings"), 8.0);
    EXPECT_EQ(tree.text("servtext"), "piece");
    EXPECT_EQ(valueText(tree.oldValue("servtext")), "wedge");
    EXPECT_EQ(tree.fieldState("servings"), FieldState::Unchanged);
    ASSERT_TRUE(tree.tableUpdate(true));
    EXPECT_EQ(stored("recipegroup", "name"), "Tart");
    EXPECT_EQ(stored("recipegroup", "servings"), "8");
    EXPECT_EQ(stored("recipegroup", "servtext"), "piece");
}

}  // namespace
