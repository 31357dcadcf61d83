// The store's reads by key probe the key's index. Without statistics the
// engine would rather take the one-column index on the deletion mark for
// `_deleted = 0 AND id = ?`, and every probe would walk all live rows of the
// table; the reads are written so that it cannot. Every statement that the
// named reads, the closure reads and the recipe views prepare is recorded
// through the engine's trace and its plan checked.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/recipeclosurereads.h"
#include "data/sqlite_engine.h"
#include "data/store_reads.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::TempDir;

namespace {

// The SQL text of every statement the connection runs while it is watched.
class StatementTrace {
  public:
    explicit StatementTrace(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementTrace::onEvent, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::set<std::string> statements;

  private:
    static int onEvent(unsigned, void* context, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql != nullptr) {
            static_cast<StatementTrace*>(context)->statements.insert(sql);
        }
        return 0;
    }
    sqlite3* db_;
};

// The lines of the statement's query plan that probe or scan through an index
// on the deletion mark.
std::vector<std::string> deletionIndexSteps(sqlite3* db, const std::string& sql) {
    std::vector<std::string> steps;
    sqlite3_stmt* plan = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db, explain.c_str(), -1, &plan, nullptr) != SQLITE_OK) {
        steps.push_back(std::string("cannot explain: ") + sqlite3_errmsg(db));
        return steps;
    }
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        if (detail.find("_deleted") != std::string::npos) {
            steps.push_back(detail);
        }
    }
    sqlite3_finalize(plan);
    return steps;
}

TEST(QueryPlans, ReadsByKeyNeverGoThroughTheDeletionMarksIndex) {
    ALMANOR_SKIP_ON_SERVER("SQLite's query plans");
    TempDir dir;
    ASSERT_TRUE(Database::create(dir.path(), std::nullopt));
    auto workspace = Workspace::open(dir.path(), std::nullopt);
    ASSERT_TRUE(workspace) << workspace.error().describe();
    Database& db = (*workspace)->database();
    sqlite3* handle = sqliteHandle(db.connection().engineConnection());
    ASSERT_NE(handle, nullptr);

    StatementTrace trace(handle);
    ASSERT_TRUE(recipeUsers(db, 1));
    ASSERT_TRUE(childRecipes(db, 1));
    ASSERT_TRUE(childIngredients(db, 1));
    ASSERT_TRUE(recipeName(db, 1));
    ASSERT_TRUE(ingredientName(db, 1));
    ASSERT_TRUE(ingredientUses(db, 1));
    ASSERT_TRUE(ingredientUsed(db, 1));
    ASSERT_TRUE(ingredientNames(db));
    ASSERT_TRUE(recipeNames(db));
    ASSERT_TRUE(groupParents(db));
    ASSERT_TRUE(ingredientParents(db));
    ASSERT_TRUE(recipeParents(db, true));
    ASSERT_TRUE(recipeParents(db, false));
    ASSERT_TRUE(ingredientAllergenNames(db, 1));
    ASSERT_TRUE(foodNotes(db, 1));
    {
        RecipeClosureReads reads(db);
        std::vector<Value> values;
        std::vector<std::vector<Value>> rows;
        std::vector<RecipeClosureReads::Link> links;
        std::vector<RecipeClosureReads::Unit> units;
        ASSERT_TRUE(reads.ingredient(1, values));
        ASSERT_TRUE(reads.recipe(1, values));
        ASSERT_TRUE(reads.lines(1, rows));
        ASSERT_TRUE(reads.links(1, links));
        ASSERT_TRUE(reads.allergenName(1));
        ASSERT_TRUE(reads.units(units));
    }
    (*workspace)->setParameter("theid", Value(std::int64_t{1}));
    ASSERT_TRUE((*workspace)->use("recipeedit"));

    ASSERT_GT(trace.statements.size(), 15u);
    for (const std::string& sql : trace.statements) {
        EXPECT_TRUE(deletionIndexSteps(handle, sql).empty())
            << sql << "\n  " << deletionIndexSteps(handle, sql).front();
    }
}

}  // namespace
