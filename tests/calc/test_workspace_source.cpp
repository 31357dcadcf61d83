/*
 * Runs the recipe calculation on real tables in a temporary folder, read through
 * WorkspaceDataSource. The fixture writes a small set of rows, and each test then opens a
 * workspace of its own with the editor's line set, builds the source on it and passes that to
 * Recipe. Two kinds of data behave differently: the editor's lines are read from the live cursor
 * at each calculation, while ingredient values stay as first read until refresh() is called.
 * Reading the lines must also leave the editor's cursor where it was.
 */
#include <gtest/gtest.h>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/nutrients.h"
#include "data/workspace.h"

namespace almanor::calc {
namespace {

using data::Buffering;
using data::CursorOptions;
using data::Value;

// Buffering is off, so addRow's values need no separate save step.
constexpr CursorOptions kDirect{false, Buffering::None, ""};

// A failed ASSERT leaves only this function, so the caller carries on with its next row. Fields
// not named are left as append() made them.
void addRow(data::Cursor& c, const std::vector<std::pair<std::string, Value>>& fields) {
    ASSERT_TRUE(c.append());
    for (const auto& [name, value] : fields) {
        ASSERT_TRUE(c.replace(name, value)) << name;
    }
}

// A recipe (id 10) of 200 g of an ingredient (id 1) whose protein is 12.5,
// plus 100 g of a sub-recipe (id 11) that is 50 g of the same ingredient.
class WorkspaceSourceTest : public ::testing::Test {
  protected:
    // The workspace opened here is local and closes when the set-up ends; the tests share only the
    // folder and its rows.
    void SetUp() override {
        ASSERT_TRUE(dir.create(std::nullopt));
        auto ws = data::Workspace::open(dir.path(), std::nullopt);
        ASSERT_TRUE(ws);
        auto items = (*ws)->use("nutridat", "", kDirect);
        auto recipes = (*ws)->use("recipegroup", "", kDirect);
        auto lines = (*ws)->use("recipelist", "", kDirect);
        auto allergens = (*ws)->use("allergens", "", kDirect);
        auto links = (*ws)->use("alookup", "", kDirect);
        auto units = (*ws)->use("nlookup", "", kDirect);
        ASSERT_TRUE(items && recipes && lines && allergens && links && units);
        addRow(**items, {{"id", std::int64_t{1}},
                         {"name", std::string("Flour")},
                         {"prot", std::string("12.5")},
                         {"fulldec", std::string("^Wheat^ flour")}});
        addRow(**recipes, {{"id", std::int64_t{10}}, {"name", std::string("Dough")}});
        addRow(**recipes, {{"id", std::int64_t{11}}, {"name", std::string("Roux")}});
        addRow(**lines,
               {{"recipeid", std::int64_t{10}}, {"itemid", std::int64_t{1}}, {"quan", 200.0}});
        addRow(**lines, {{"recipeid", std::int64_t{10}},
                         {"itemid", std::int64_t{11}},
                         {"itemisrecipe", true},
                         {"quan", 100.0}});
        addRow(**lines,
               {{"recipeid", std::int64_t{11}}, {"itemid", std::int64_t{1}}, {"quan", 50.0}});
        addRow(**allergens,
               {{"id", std::int64_t{1}}, {"name", std::string("Cereals containing gluten")}});
        addRow(**links, {{"allergen", std::int64_t{1}}, {"itemid", std::int64_t{1}}});
        // The blanks around the unit are deliberate: the source has to hand it out trimmed, as
        // "g".
        addRow(**units, {{"acro", std::string("prot")}, {"unit", std::string(" g ")}});
    }

    std::unique_ptr<data::Workspace> editorWorkspace() {
        auto ws = data::Workspace::open(dir.path(), std::nullopt);
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(ws);
        (*ws)->setParameter("theid", Value(std::int64_t{10}));
        // The parameter has to be set before this call, since it selects the recipe whose lines
        // the set loads. The returned workspace must outlive any source opened on it, so the tests
        // declare it first.
        EXPECT_TRUE((*ws)->use("recipeedit"));
        return std::move(*ws);
    }

    almanor::testing::EngineDir dir;
};

TEST_F(WorkspaceSourceTest, ReadsTheEditorsLinesAndTheStoredTables) {
    auto ws = editorWorkspace();
    auto source = WorkspaceDataSource::open(*ws);
    ASSERT_TRUE(source) << source.error().describe();
    EXPECT_EQ((*source)->unitText("prot"), "g");
    EXPECT_EQ((*source)->fieldCaption("prot"), "Protein");

    Recipe recipe(**source);
    recipe.calcValues(10, true);
    const auto prot = static_cast<std::size_t>(data::kProtColumn);
    EXPECT_EQ(recipe.totalWeight(), Decimal::fromInteger(300));
    // 200 g at 12.5 gives 25.0; 100 g of the 50 g roux gives twice its 6.25.
    EXPECT_EQ(recipe.fieldTotals()[prot], "37.5");
    EXPECT_EQ(recipe.allergenText(), "Cereals containing gluten");

    // An unsaved change of the editor's line set counts at once.
    data::Cursor* lines = ws->cursor("recipeedit");
    ASSERT_TRUE(lines->goTop());
    // The first line goes from 200 g to 100 g. With the 100 g of roux that makes 200 g and 12.5 +
    // 12.5 = 25.0 protein, and no refresh() is needed in between.
    ASSERT_TRUE(lines->replace("quan", 100.0));
    recipe.calcValues(10, true);
    EXPECT_EQ(recipe.totalWeight(), Decimal::fromInteger(200));
    EXPECT_EQ(recipe.fieldTotals()[prot], "25.0");
}

// Reading the line set walks the editor's own cursor in record order with
// the deleted lines shown; the editor finds its cursor as it left it.
TEST_F(WorkspaceSourceTest, ReadingTheLinesLeavesTheEditorsCursorAsItWas) {
    auto ws = editorWorkspace();
    auto source = WorkspaceDataSource::open(*ws);
    ASSERT_TRUE(source);
    data::Cursor* lines = ws->cursor("recipeedit");
    ASSERT_TRUE(lines->goTop());
    const std::int64_t first = lines->recno();
    ASSERT_TRUE(lines->deleteRow());  // hidden now, and still under the pointer
    ASSERT_TRUE(lines->append());     // a line added since loading
    ASSERT_TRUE(lines->replace("itemid", Value(std::int64_t{1})));
    ASSERT_TRUE(lines->replace("quan", 10.0));
    const std::int64_t added = lines->recno();
    ASSERT_TRUE(lines->goTop());
    const std::int64_t second = lines->recno();

    // The pointer is tried on a visible line, the added line, the deleted line and past the end.
    // The deleted one is the delicate case, because a hidden record must become current again.
    for (const std::int64_t start : {second, added, first, std::int64_t{0}}) {
        if (start == 0) {
            // Skipping on from the last line leaves the pointer on no record, where recno() is 0.
            lines->goBottom();
            lines->skip();
        } else {
            ASSERT_TRUE(lines->goRecord(start));
        }
        std::vector<RecipeLine> read;
        (*source)->editorLines(read);
        // The deleted line, the remaining stored line and the added one, in record order. The
        // deleted line is handed over with its flag set and not left out.
        ASSERT_EQ(read.size(), 3U) << start;
        EXPECT_TRUE(read[0].deleted) << start;
        // Quantities are held in hundredths of a gram, so 10.0 g reads as 1000.
        EXPECT_EQ(read[2].quan, 1000) << start;
        EXPECT_EQ(lines->recno(), start) << start;
        EXPECT_FALSE(lines->showDeleted()) << start;
        EXPECT_EQ(lines->order(), "") << start;
    }
}

TEST_F(WorkspaceSourceTest, RefreshSeesWhatOthersStoredSince) {
    auto ws = editorWorkspace();
    auto source = WorkspaceDataSource::open(*ws);
    ASSERT_TRUE(source);
    Recipe recipe(**source);
    const auto prot = static_cast<std::size_t>(data::kProtColumn);

    {
        auto other = data::Workspace::open(dir.path(), std::nullopt);
        ASSERT_TRUE(other);
        // Opened in "id" order because the seek below looks the ingredient up by its id.
        auto items = (*other)->use("nutridat", "", {false, Buffering::None, "id"});
        ASSERT_TRUE(items && (*items)->seek(Value(std::int64_t{1})));
        ASSERT_TRUE((*items)->replace("prot", std::string("10.0")));
    }
    recipe.calcValues(10, true);
    EXPECT_EQ(recipe.fieldTotals()[prot], "37.5");  // still what was read
    // Drops the values read earlier: the same 300 g of flour in effect now count at 10.0 instead
    // of 12.5, giving 30.0 instead of 37.5.
    ASSERT_TRUE((*source)->refresh());
    recipe.calcValues(10, true);
    EXPECT_EQ(recipe.fieldTotals()[prot], "30.0");
}

}  // namespace
}  // namespace almanor::calc
