// A recipe's calculation reads its closure and nothing else: every row any
// statement of the workspace's connection gives back while the data source
// opens and the recipe is calculated (totals, percentages with every
// sub-recipe expanded, units) is recorded by the engine's row trace, and the
// rows of ingredients, recipes, lines and allergen links outside the closure
// never appear.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <utility>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/nutrients.h"
#include "data/sqlite_engine.h"
#include "data/workspace.h"

namespace almanor::calc {
namespace {

using Row = std::pair<std::string, std::int64_t>;  // table, record number

// Every table row that a result row was read from, by the origin of its
// `_recno` column or of its `id` column (a view's joined rows).
struct RowTrace {
    std::set<Row> recnos;
    std::set<Row> ids;

    static int onEvent(unsigned event, void* context, void* statement, void*) {
        if (event != SQLITE_TRACE_ROW) {
            return 0;
        }
        auto* trace = static_cast<RowTrace*>(context);
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const char* table = sqlite3_column_table_name(stmt, i);
            const char* origin = sqlite3_column_origin_name(stmt, i);
            if (table == nullptr || origin == nullptr) {
                continue;
            }
            const std::string name(origin);
            if (name == "_recno") {
                trace->recnos.emplace(table, sqlite3_column_int64(stmt, i));
            } else if (name == "id") {
                trace->ids.emplace(table, sqlite3_column_int64(stmt, i));
            }
        }
        return 0;
    }
};

// The loaded recipe 10: 200 g of flour (1) and 100 g of the sub-recipe 11,
// which is 50 g of sugar (2). Outside it: ingredients 3 and 4, recipe 12 (of
// 3 and 4) and recipe 13 (using 12), and their allergen links.
class RecipeClosureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto db = dir.create(std::nullopt);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->connection().exec(
            "INSERT INTO nutridat (_recno, id, name, prot, fulldec) VALUES"
            " (1, 1, 'Flour', '12.5', 'wheat flour'), (2, 2, 'Sugar', '0.1', 'sugar'),"
            " (3, 3, 'Salt', '0', 'salt'), (4, 4, 'Milk', '3.4', 'milk');"
            "INSERT INTO recipegroup (_recno, id, parentid, name, image) VALUES"
            " (1, 10, 0, 'Dough', 2), (2, 11, 0, 'Syrup', 2), (3, 12, 0, 'Brine', 2),"
            " (4, 13, 0, 'Pickle', 2);"
            "INSERT INTO recipelist (_recno, id, recipeid, itemid, itemisrecipe, quan) VALUES"
            " (1, 1, 10, 1, 0, 200), (2, 2, 10, 11, 1, 100), (3, 3, 11, 2, 0, 50),"
            " (4, 4, 12, 3, 0, 30), (5, 5, 12, 4, 0, 70), (6, 6, 13, 12, 1, 100);"
            "INSERT INTO allergens (_recno, id, name) VALUES (1, 1, 'Gluten'), (2, 2, 'Milk');"
            "INSERT INTO alookup (_recno, id, allergen, itemid, itemisrecipe) VALUES"
            " (1, 1, 1, 1, 0), (2, 2, 2, 4, 0), (3, 3, 2, 12, 1), (4, 4, 1, 13, 1);"
            "INSERT INTO nlookup (_recno, id, acro, unit) VALUES (1, 1, 'prot', 'g');"));
    }

    almanor::testing::EngineDir dir;
};

TEST_F(RecipeClosureTest, TheCalculationReadsNoRowOutsideTheRecipesClosure) {
    ALMANOR_SKIP_ON_SERVER("SQLite's row trace");
    auto ws = data::Workspace::open(dir.path(), std::nullopt);
    ASSERT_TRUE(ws);
    (*ws)->setParameter("theid", data::Value(std::int64_t{10}));
    ASSERT_TRUE((*ws)->use("recipeedit"));

    RowTrace trace;
    sqlite3* handle = data::sqliteHandle((*ws)->database().connection().engineConnection());
    ASSERT_NE(handle, nullptr);
    sqlite3_trace_v2(handle, SQLITE_TRACE_ROW, &RowTrace::onEvent, &trace);
    {
        auto source = WorkspaceDataSource::open(**ws);
        ASSERT_TRUE(source) << source.error().describe();
        Recipe recipe(**source);
        recipe.setShowUnits(true);
        recipe.calcValues(10, true);
        recipe.calcPercents(10, true);
        ASSERT_TRUE((*source)->readStatus());

        const auto prot = static_cast<std::size_t>(data::kProtColumn);
        // 200 g at 12.5 and 50 g at 0.1 (twice its 50 g in the 100 g used).
        EXPECT_EQ(recipe.fieldTotals()[prot], "25.1g");
        EXPECT_EQ(recipe.allergenText(), "Gluten");
        EXPECT_EQ(recipe.tempWeights().size(), 2U);
        // Nothing of the store is held in whole-table cursors.
        EXPECT_EQ((*ws)->cursors().size(), 1U);
    }
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // The closure was read (the trace sees the reads) ...
    EXPECT_TRUE(trace.recnos.count({"nutridat", 1}) + trace.ids.count({"nutridat", 1}));
    EXPECT_TRUE(trace.recnos.count({"nutridat", 2}) + trace.ids.count({"nutridat", 2}));
    EXPECT_TRUE(trace.recnos.count({"recipelist", 3}) + trace.ids.count({"recipelist", 3}));
    // ... and nothing else.
    for (const Row& outside : std::set<Row>{{"nutridat", 3},
                                            {"nutridat", 4},
                                            {"recipegroup", 3},
                                            {"recipegroup", 4},
                                            {"recipelist", 4},
                                            {"recipelist", 5},
                                            {"recipelist", 6},
                                            {"alookup", 2},
                                            {"alookup", 3},
                                            {"alookup", 4}}) {
        EXPECT_EQ(trace.recnos.count(outside), 0U) << outside.first << " " << outside.second;
        EXPECT_EQ(trace.ids.count(outside), 0U) << outside.first << " " << outside.second;
    }
}

}  // namespace
}  // namespace almanor::calc
