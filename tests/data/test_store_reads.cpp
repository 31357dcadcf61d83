#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/store_reads.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

namespace {

void exec(Database& db, const std::string& sql) {
    auto done = db.connection().exec(sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().describe();
}

template <typename T>
T read(Result<T> result) {
    EXPECT_TRUE(result) << result.error().describe();
    return result ? std::move(*result) : T();
}

// Recipes 20 (the one looked at), 21 .. 25 and the deleted 26; ingredients 10
// (with trailing blanks), 11, and the deleted 12. Rows are stored out of id
// order, so that record order and id order differ; every read must leave out
// the rows marked deleted: lines, recipes and ingredients alike.
class StoreReads : public ::testing::Test {
  protected:
    void SetUp() override {
        auto created = dir_.create(std::nullopt);
        ASSERT_TRUE(created) << created.error().describe();
        db_ = std::move(*created);
        exec(*db_,
             "INSERT INTO nutridat (id, parentid, name, _deleted) VALUES (11, 2, 'Oats', 0), "
             "(10, 1, 'Milk  ', 0), (12, 1, 'Gone food', 1)");
        exec(*db_,
             "INSERT INTO foodgroups (id, parentid, name, _deleted) VALUES (2, 1, 'Grain', 0), "
             "(1, 0, 'All', 0), (3, 0, 'Gone group', 1)");
        exec(*db_,
             "INSERT INTO recipegroup (id, parentid, name, _deleted) VALUES (25, 0, 'b soup', 0), "
             "(20, 0, 'Stock', 0), (21, 0, 'Broth', 0), (22, 0, 'Aspic', 0), "
             "(23, 0, 'Consomme', 0), (24, 0, 'Jelly', 0), (26, 0, 'Gone recipe', 1)");
        // Line ids follow no order either; the record order is the insertion order.
        exec(*db_,
             "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, _deleted) VALUES "
             "(95, 24, 20, 1, 0), "  // Jelly uses Stock
             "(90, 21, 20, 1, 0), "  // Broth uses Stock
             "(91, 22, 20, 1, 1), "  // a deleted line of Aspic
             "(92, 26, 20, 1, 0), "  // the deleted recipe uses Stock
             "(93, 24, 20, 1, 0), "  // Jelly uses Stock again
             "(80, 20, 23, 1, 0), "  // Stock's sub-recipes: Consomme, the deleted 26, Broth
             "(81, 20, 26, 1, 0), "
             "(82, 20, 21, 1, 0), "
             "(83, 20, 11, 0, 0), "  // Stock's ingredients: Oats, 99 (missing), not deleted 10
             "(84, 20, 99, 0, 0), "
             "(85, 20, 10, 0, 1), "
             "(86, 20, 22, 0, 0), "  // an ingredient line of id 22: not the recipe Aspic
             "(70, 25, 10, 0, 0), "  // Milk in 'b soup', Broth (twice), the deleted recipe
             "(71, 21, 10, 0, 0), "
             "(72, 21, 10, 0, 0), "
             "(73, 26, 10, 0, 0), "
             "(74, 24, 12, 0, 1)");  // the deleted food only on a deleted line
    }

    EngineDir dir_;
    std::unique_ptr<Database> db_;
};

TEST_F(StoreReads, TheRecipeGraphHasLiveLinesOfLiveRecipesInLineOrder) {
    EXPECT_EQ(read(recipeUsers(*db_, 20)), (std::vector<std::int64_t>{24, 21, 24}));
    EXPECT_EQ(read(childRecipes(*db_, 20)), (std::vector<std::int64_t>{23, 21}));
    EXPECT_EQ(read(childIngredients(*db_, 20)), (std::vector<std::int64_t>{11, 99, 22}));
    EXPECT_TRUE(read(recipeUsers(*db_, 25)).empty());
    EXPECT_TRUE(read(childRecipes(*db_, 77)).empty());
    // Read again (the statements are kept between uses): the same answers.
    EXPECT_EQ(read(recipeUsers(*db_, 20)), (std::vector<std::int64_t>{24, 21, 24}));
    EXPECT_EQ(read(childRecipes(*db_, 21)), (std::vector<std::int64_t>{20}));
}

TEST_F(StoreReads, NamesByIdAreThoseOfLiveRowsAsStored) {
    struct Case {
        bool recipe;
        std::int64_t id;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {true, 21, "Broth"},       {true, 26, std::nullopt},
        {true, 99, std::nullopt},  {false, 10, "Milk  "},
        {false, 12, std::nullopt}, {false, 21, std::nullopt},  // a recipe's id is no ingredient's
    };
    for (const Case& c : cases) {
        auto name = c.recipe ? recipeName(*db_, c.id) : ingredientName(*db_, c.id);
        EXPECT_EQ(read(std::move(name)), c.name) << (c.recipe ? "recipe " : "ingredient ") << c.id;
    }
}

TEST_F(StoreReads, AnIngredientsUsesAreLiveRecipesOnceEachByName) {
    // Byte order: upper case before lower case; Broth once for its two lines.
    EXPECT_EQ(read(ingredientUses(*db_, 10)), (std::vector<IdName>{{21, "Broth"}, {25, "b soup"}}));
    EXPECT_EQ(read(ingredientUses(*db_, 11)), (std::vector<IdName>{{20, "Stock"}}));
    EXPECT_TRUE(read(ingredientUses(*db_, 12)).empty());
    EXPECT_TRUE(read(ingredientUsed(*db_, 10)));
    EXPECT_TRUE(read(ingredientUsed(*db_, 22)));   // the ingredient line of id 22
    EXPECT_FALSE(read(ingredientUsed(*db_, 12)));  // only on a deleted line
    EXPECT_FALSE(read(ingredientUsed(*db_, 23)));  // only a recipe of that id is used
}

TEST_F(StoreReads, TreeReadsGiveLiveRowsInRecordOrder) {
    EXPECT_EQ(read(ingredientNames(*db_)), (std::vector<IdName>{{11, "Oats"}, {10, "Milk  "}}));
    const auto recipes = read(recipeNames(*db_));
    ASSERT_EQ(recipes.size(), 6u);
    EXPECT_EQ(recipes.front(), (IdName{25, "b soup"}));
    EXPECT_EQ(recipes.back(), (IdName{24, "Jelly"}));
    EXPECT_EQ(read(groupParents(*db_)), (std::vector<IdParent>{{2, 1}, {1, 0}}));
    EXPECT_EQ(read(ingredientParents(*db_)), (std::vector<IdParent>{{11, 2}, {10, 1}}));
    // Rows without a picture count as headings.
    EXPECT_EQ(read(recipeParents(*db_, false)).size(), 6u);
    EXPECT_TRUE(read(recipeParents(*db_, true)).empty());
}

TEST_F(StoreReads, AllergenNamesFollowTheLiveLinksOfTheIngredient) {
    exec(*db_,
         "INSERT INTO allergens (id, name, _deleted) VALUES (1, 'Milk', 0), (2, 'Oats', 0), "
         "(3, 'Old', 1), (4, 'Eggs', 0)");
    exec(*db_,
         "INSERT INTO alookup (id, allergen, itemid, itemisrecipe, _deleted) VALUES "
         "(9, 2, 10, 0, 0), (5, 1, 10, 0, 0), (6, 3, 10, 0, 0), (7, 4, 10, 0, 1), "
         "(8, 4, 10, 1, 0)");  // the same id as a recipe's
    EXPECT_EQ(read(ingredientAllergenNames(*db_, 10)), (std::vector<std::string>{"Oats", "Milk"}));
    EXPECT_TRUE(read(ingredientAllergenNames(*db_, 11)).empty());
}

TEST_F(StoreReads, TableCountsTellLiveFromDeletedRowsOfEveryTable) {
    const auto counts = read(tableCounts(*db_));
    ASSERT_EQ(counts.size(), db_->tableNames().size());
    for (const TableCount& count : counts) {
        if (count.table == "recipelist") {
            EXPECT_EQ(count, (TableCount{"recipelist", 14, 3}));
        } else if (count.table == "nutridat") {
            EXPECT_EQ(count, (TableCount{"nutridat", 2, 1}));
        } else if (count.table == "allergens") {
            EXPECT_EQ(count, (TableCount{"allergens", 0, 0}));
        }
    }
}

TEST(StoreReadsNotes, AFoodsNotesAreLiveNotesInStoredOrderWithTheNutrientsName) {
    EngineDir dir;
    auto created = dir.create(std::nullopt, referenceSchema());
    ASSERT_TRUE(created) << created.error().describe();
    Database& db = **created;
    exec(db,
         "INSERT INTO nlookup (id, acro, name, _deleted) VALUES (1, 'NA', 'Old sodium', 1), "
         "(2, 'NA  ', 'Sodium', 0), (3, 'NA', 'Second sodium', 0)");
    exec(db,
         "INSERT INTO ndnotes (id, ndid, ndacro, content, _deleted) VALUES "
         "(4, 7, 'NA', 'estimated', 0), (1, 7, 'DESC', 'A food', 0), (2, 7, 'COMM', 'old', 1), "
         "(3, 7, 'FE ', 'no name', 0), (5, 8, 'DESC', 'another food', 0)");
    EXPECT_EQ(read(foodNotes(db, 7)),
              (std::vector<FoodNote>{
                  {"NA", "estimated", "Sodium"}, {"DESC", "A food", ""}, {"FE ", "no name", ""}}));
}

TEST(StoreReadsNotes, WithoutANutrientTableNotesComeWithoutNames) {
    SchemaDef schema = referenceSchema();
    std::erase_if(schema.tables, [](const TableDef& t) { return t.name == "nlookup"; });
    EngineDir dir;
    auto created = dir.create(std::nullopt, schema);
    ASSERT_TRUE(created) << created.error().describe();
    exec(**created, "INSERT INTO ndnotes (id, ndid, ndacro, content) VALUES (1, 8, 'NA', 'x')");
    EXPECT_EQ(read(foodNotes(**created, 8)), (std::vector<FoodNote>{{"NA", "x", ""}}));
}

TEST(StoreReadsNotes, ADataDirectoryHasNoFoodNotes) {
    EngineDir dir;
    auto created = dir.create(std::nullopt);
    ASSERT_TRUE(created);
    EXPECT_TRUE(read(foodNotes(**created, 7)).empty());
}

TEST(AppendRows, AddsLiveRowsInOrderAllOrNothing) {
    EngineDir dir;
    auto created = dir.create(std::nullopt, referenceSchema());
    ASSERT_TRUE(created) << created.error().describe();
    Database& db = **created;
    const std::vector<std::string> names = {"Dairy", "Cheese", "Milk"};
    NewRows groups{"foodgroups",
                   {"id", "parentid", "name"},
                   names.size(),
                   [&names](std::size_t row, std::vector<Value>& values) -> Status {
                       values[0] = static_cast<std::int64_t>(30 - row);
                       values[1] = 0.0;
                       values[2] = names[row];
                       return {};
                   }};
    ASSERT_TRUE(appendRows(db, {groups}));
    EXPECT_EQ(read(groupParents(db)), (std::vector<IdParent>{{30, 0}, {29, 0}, {28, 0}}));

    // A row that cannot be made leaves every table as it was.
    NewRows failing{
        "ndnotes", {"id", "ndid"}, 3, [](std::size_t row, std::vector<Value>& values) -> Status {
            if (row == 2) {
                return makeError(ErrorCode::FieldWidth, "too wide");
            }
            values[0] = static_cast<std::int64_t>(row);
            values[1] = std::int64_t{7};
            return {};
        }};
    auto refused = appendRows(db, {groups, failing});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::FieldWidth);
    EXPECT_EQ(read(groupParents(db)).size(), 3u);
    EXPECT_TRUE(read(foodNotes(db, 7)).empty());

    // Names that are not plain names are refused before anything is written.
    NewRows badName{"foodgroups",
                    {"name; DROP TABLE keys"},
                    1,
                    [](std::size_t, std::vector<Value>& values) -> Status {
                        values[0] = std::string("x");
                        return {};
                    }};
    EXPECT_FALSE(appendRows(db, {badName}));
    EXPECT_EQ(read(groupParents(db)).size(), 3u);
}

}  // namespace
