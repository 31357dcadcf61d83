// The calculation engine, behaviour by behaviour, on small in-memory recipes.
#include "calc/recipe.h"

#include <gtest/gtest.h>

#include "calc/messages.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;
using testing::expectAllTexts;
using testing::ingredientLine;
using testing::pos;
using testing::subRecipeLine;

// Tests pass this id both to calcValues and as the recipeid of the editor's lines. Stored
// sub-recipes take ids 2 and 3, since a line whose itemid is also 1 makes the recipe contain
// itself, which the cycle test does on purpose.
constexpr std::int64_t kLoaded = 1;  // the recipe in the editor

// Each test fills the in-memory source, hands over the editor's lines, calculates and then
// compares the resulting texts. GoogleTest builds a new fixture for each test, so ids such as 10
// or 2 can be reused with other contents.
class RecipeTest : public ::testing::Test {
  protected:
    // Replaces the earlier set of lines, so one test can run several recipes over the same stored
    // ingredients. Nothing is recalculated until the next calcValues.
    void editor(std::vector<RecipeLine> lines) { source.setEditorLines(std::move(lines)); }

    // Fails the test on any warning, so tests that expect one call recipe.calcValues themselves.
    // The check flag decides whether the unquantified list is filled.
    void calc(bool check = true) {
        const std::vector<CalcWarning>& warnings = recipe.calcValues(kLoaded, check);
        EXPECT_TRUE(warnings.empty())
            << warnings.size()
            << " warnings, first: " << (warnings.empty() ? "" : warnings.front().field);
    }

    // Gives the formatted text and not a number, so expected values carry the rounding, the unit
    // and the qualifier marks, as in "(675kJ)" or "10.0*".
    const std::string& total(std::string_view field) { return recipe.fieldTotals()[pos(field)]; }
    const std::string& per100(std::string_view field) { return recipe.per100Totals()[pos(field)]; }

    // Must stay declared before recipe: members are initialised in declaration order, and recipe
    // is constructed from source.
    MemoryDataSource source;
    Recipe recipe{source};
};

// With no lines the total weight is zero, so the per 100 g texts must come out without a division
// by it. Fields absent from the expected map are compared with the default text, here "0.0".
TEST_F(RecipeTest, RecipeWithoutLines) {
    calc();
    EXPECT_EQ(recipe.totalWeight(), Decimal());
    expectAllTexts(recipe.fieldTotals(), {}, "0.0", "totals");
    expectAllTexts(recipe.per100Totals(), {}, "0.0", "per 100 g");
    EXPECT_EQ(recipe.allergenText(), "");
    EXPECT_EQ(recipe.unquantifiedList(), "");
    EXPECT_TRUE(recipe.tempList().empty());
    EXPECT_EQ(recipe.fieldCount(), 71);

    // Showing units changes the texts only from the next calculation on, hence the second calc().
    recipe.setShowUnits(true);
    calc();
    std::map<std::string, std::string> withUnits;
    // Builds the expectation from the field table: units counted in whole numbers give "0" and the
    // unit, others "0.0" and the unit. A field with an empty unit, such as edpor, stays at plain
    // "0.0".
    for (const auto& f : data::kNutrientFields) {
        withUnits[std::string(f.name)] =
            (isWholeNumberUnit(f.unit) ? "0" : "0.0") + std::string(f.unit);
    }
    expectAllTexts(recipe.fieldTotals(), withUnits, "", "totals with units");
    expectAllTexts(recipe.per100Totals(), withUnits, "", "per 100 g with units");
    EXPECT_EQ(total("kj"), "0kJ");
    EXPECT_EQ(total("edpor"), "0.0");
}

// The simplest path through the engine: 12.5 per 100 g times 200 g is 25 g. Energy is rounded to a
// whole number and then still printed with one decimal, so 101.6 kcal reads "102.0".
TEST_F(RecipeTest, IngredientLineAddsItsShare) {
    source.addIngredient(10, "Flour", {{"prot", "12.5"}});
    editor({ingredientLine(100, kLoaded, 10, 200)});
    calc();
    EXPECT_EQ(recipe.totalWeight(), decimal("200"));
    // 25 g protein: 425 kJ, 425 / 4.184 = 101.6 kcal.
    expectAllTexts(recipe.fieldTotals(), {{"prot", "25.0"}, {"kj", "425.0"}, {"kcals", "102.0"}},
                   "0.0", "totals");
    // Scaled from the rounded totals: 102 kcal over 200 g gives 51.0, where the unrounded 101.6
    // would give 50.8.
    expectAllTexts(recipe.per100Totals(), {{"prot", "12.5"}, {"kj", "212.5"}, {"kcals", "51.0"}},
                   "0.0", "per 100 g");
    ASSERT_EQ(recipe.tempList().size(), 1U);
    EXPECT_EQ(recipe.tempList()[0].line, ingredientLine(100, kLoaded, 10, 200));
    EXPECT_EQ(recipe.tempList()[0].compWeight, decimal("200"));
}

// A sub-recipe line is read either as grams or, with the last argument true, as a number of whole
// portions. The same sub-recipe totals are scaled by quantity over weight in the first case and by
// the quantity alone in the second.
TEST_F(RecipeTest, SubRecipeLinesByWeightAndByPortion) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    source.addIngredient(11, "B", {{"fat", "2"}});
    source.addRecipe(2, "Base 200 g");
    source.addRecipeLine(ingredientLine(20, 2, 10, 200));
    source.addRecipe(3, "Base 350 g");
    source.addRecipeLine(ingredientLine(30, 3, 10, 200));
    source.addRecipeLine(ingredientLine(31, 3, 11, 150));

    struct Case {
        RecipeLine line;
        std::string_view weight;
        std::string prot;
        std::string fat;
        // The full weight of the sub-recipe, not the part the line takes: 200 for a line that uses
        // only 50 g.
        std::string_view compWeight;
    };
    // Recipe 3 holds 20 g protein and 3 g fat (2 per 100 g in 150 g), so two portions give 40.0
    // and 6.0 and half a portion gives 10.0 and 1.5.
    const Case cases[] = {
        // 50 g of a 200 g sub-recipe: a quarter of its totals, 50 g.
        {subRecipeLine(100, kLoaded, 2, 50), "50", "5.0", "0.0", "200"},
        // 2 portions of a 350 g sub-recipe: twice its totals, 700 g.
        {subRecipeLine(100, kLoaded, 3, 2, true), "700", "40.0", "6.0", "350"},
        {subRecipeLine(100, kLoaded, 3, 0.5, true), "175", "10.0", "1.5", "350"},
    };
    for (const Case& c : cases) {
        editor({c.line});
        calc();
        EXPECT_EQ(recipe.totalWeight(), decimal(c.weight)) << c.line.quan;
        EXPECT_EQ(total("prot"), c.prot) << c.line.quan;
        EXPECT_EQ(total("fat"), c.fat) << c.line.quan;
        // Stops the test here when the list is empty, because back() and front() on an empty
        // vector are undefined.
        ASSERT_FALSE(recipe.tempList().empty());
        // The sub-recipe's line comes after its own lines, with the sub-recipe's weight.
        EXPECT_EQ(recipe.tempList().back().line, c.line);
        EXPECT_EQ(recipe.tempList().back().compWeight, decimal(c.compWeight));
        // Lines read inside the sub-recipe keep that sub-recipe's id as their recipeid, which
        // tells them apart from the loaded recipe's lines.
        EXPECT_EQ(recipe.tempList().front().line.recipeid, c.line.itemid);
    }
}

// 50 g of a 0 g sub-recipe has no share that could be computed as 50 / 0, so the line must pass
// without a division. The undetermined protein inside it still marks the sum with an asterisk.
TEST_F(RecipeTest, WeightLineOfASubRecipeThatWeighsNothing) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    source.addIngredient(11, "Unknown", {{"prot", "N"}});
    source.addRecipe(2, "Nothing yet");
    source.addRecipeLine(ingredientLine(20, 2, 11, 0));
    editor({ingredientLine(100, kLoaded, 10, 100), subRecipeLine(101, kLoaded, 2, 50)});
    calc();
    // No weight added; the sub-recipe's type still reaches the total.
    EXPECT_EQ(recipe.totalWeight(), decimal("100"));
    EXPECT_EQ(total("prot"), "10.0*");
    EXPECT_EQ(per100("prot"), "10.0*");
    EXPECT_EQ(recipe.tempList().back().compWeight, Decimal());
}

// Fixes the order of the steps: amounts are summed, rounded to one decimal, then used for energy
// and for the per 100 g values. Rounding later would change all three results below.
TEST_F(RecipeTest, TotalsAreRoundedBeforeEverythingElse) {
    source.addIngredient(10, "A", {{"prot", "4"}, {"fat", "5"}});
    editor({ingredientLine(100, kLoaded, 10, 1)});
    calc();
    // 0.04 g rounds to 0.0, so its per-100 g text is "0.0" and not 4.0.
    EXPECT_EQ(total("prot"), "0.0");
    EXPECT_EQ(per100("prot"), "0.0");
    // 0.05 g rounds to 0.1; per 100 g of 1 g that is 10.0.
    EXPECT_EQ(total("fat"), "0.1");
    EXPECT_EQ(per100("fat"), "10.0");
    // Energy from the rounded fat: 3.7 kJ -> 4, 4 / 4.184 kcal -> 1.
    EXPECT_EQ(total("kj"), "4.0");
    EXPECT_EQ(total("kcals"), "1.0");
    // 4 kJ x 100 / 1 g; scaling the unrounded 3.7 kJ would give 370.0.
    EXPECT_EQ(per100("kj"), "400.0");
}

// The numbers stored in the energy fields are replaced by the computed ones, while their
// qualifiers survive: "(0)" leaves the brackets, "N" the asterisk and "<1>" the angle brackets.
TEST_F(RecipeTest, EnergyComesFromTheRoundedTotalsAndKeepsTheStoredTypes) {
    source.addIngredient(10, "A",
                         {{"prot", "10.04"},
                          {"fat", "5.04"},
                          {"cho", "20.04"},
                          {"lprot", "10.04"},
                          {"lcho", "20.04"},
                          {"aoacfib", "0.04"},
                          {"kj", "(0)"},
                          {"lkj", "N"},
                          {"lkcals", "<1>"}});
    editor({ingredientLine(100, kLoaded, 10, 100)});
    recipe.setShowUnits(true);
    calc();
    // From 10.0, 5.0 and 20.0 (the unrounded amounts would give 678 kJ).
    EXPECT_EQ(total("kj"), "(675kJ)");
    // Derived from the rounded kJ: 675 / 4.184 = 161.3.
    EXPECT_EQ(total("kcals"), "161kcal");
    // Labelling: 17 x 10 + 37 x 5 + 17 x 20 + 8 x 0 = 695 kJ; 40 + 45 + 80 = 165 kcal.
    EXPECT_EQ(total("lkj"), "695kJ*");
    // Labelling kcal have factors of their own and are not converted from the labelling kJ; 695 /
    // 4.184 would give 166.
    EXPECT_EQ(total("lkcals"), "<165kcal>");
    EXPECT_EQ(per100("kj"), "(675kJ)");
}

// Trans fatty acids and added sugars are summed like every value, with their
// qualifiers; an ingredient with nothing entered adds nothing.
TEST_F(RecipeTest, TransFatAndAddedSugarsAreSummedWithTheirQualifiers) {
    source.addIngredient(10, "Butter", {{"transfat", "2.9"}, {"addsug", "0"}});
    source.addIngredient(11, "Sugar", {{"transfat", "0"}, {"addsug", "100"}});
    source.addIngredient(12, "Made before", {});
    source.addIngredient(13, "Margarine", {{"transfat", "(1.0)"}, {"addsug", "N"}});
    // The three lines weigh 100 g together, so the per 100 g texts below equal the totals.
    editor({ingredientLine(100, kLoaded, 10, 50), ingredientLine(101, kLoaded, 11, 25),
            ingredientLine(102, kLoaded, 12, 25)});
    calc();
    EXPECT_EQ(total("transfat"), "1.5");  // 1.45 rounded half away from zero
    EXPECT_EQ(total("addsug"), "25.0");
    EXPECT_EQ(per100("transfat"), "1.5");
    EXPECT_EQ(per100("addsug"), "25.0");

    // Margarine takes the place of the empty ingredient at the same 25 g, so the weight is
    // unchanged and only its (1.0) and N alter the sums.
    editor({ingredientLine(100, kLoaded, 10, 50), ingredientLine(101, kLoaded, 11, 25),
            ingredientLine(103, kLoaded, 13, 25)});
    calc();
    EXPECT_EQ(total("transfat"), "(1.7)");  // 1.45 + 0.25, estimated
    EXPECT_EQ(total("addsug"), "25.0*");    // a value not determined
}

// Links come from the ingredients, from the sub-recipe and from the loaded recipe itself. Names
// are trimmed before sorting: with its leading space, " Egg " would otherwise come before Celery.
TEST_F(RecipeTest, AllergensAreListedOnceInNameOrder) {
    source.addAllergen(1, "Milk");
    source.addAllergen(2, "Celery");
    source.addAllergen(3, "Sulphites");
    source.addAllergen(4, " Egg ");
    source.addAllergen(5, "Mustard");
    source.addIngredient(10, "Butter", {});
    source.addIngredient(11, "Cream", {});
    source.addRecipe(2, "Stock");
    source.addRecipeLine(ingredientLine(20, 2, 11, 10));
    source.linkAllergen(1, 10, false);
    source.linkAllergen(1, 11, false);
    source.linkAllergen(4, 11, false);
    source.linkAllergen(1, 2, true);
    source.linkAllergen(2, 2, true);
    source.linkAllergen(3, kLoaded, true);  // the recipe's own
    // Ingredients and recipes are numbered separately, so id 2 alone is ambiguous and the flag
    // must take part in the lookup. If it were ignored, Mustard would appear through recipe 2.
    source.linkAllergen(5, 2, false);       // ingredient 2, which no line uses
    // Its id is collected like the others, but without a name it adds nothing to the text.
    source.linkAllergen(99, 10, false);     // an allergen that was deleted
    editor({ingredientLine(100, kLoaded, 10, 50), ingredientLine(101, kLoaded, 11, 50),
            subRecipeLine(102, kLoaded, 2, 10)});
    calc();
    EXPECT_EQ(recipe.allergenText(), "Celery, Egg, Milk, Sulphites");
    // Every id met, repeats included.
    EXPECT_EQ(recipe.allergenIds().size(), 9U);
}

// Ingredients appear in the order of their first line, and Salt is left out because none of its
// values is qualified. Cheese stands on two lines but is listed once, with its name trimmed.
TEST_F(RecipeTest, UnQuanListNamesEachIngredientOnce) {
    // A caption stored in the source takes precedence in the list; the other fields here show
    // their default captions.
    source.setCaption("vitc", "Vitamin C (stored)");
    source.addIngredient(10, " Cheese ",
                         {{"prot", "N"}, {"fat", "N"}, {"cho", "N"}, {"vitc", "(3.0)"}});
    // "<(1)>" is reported as an estimate although the brackets stand inside the angle brackets.
    // The undetermined edpor is not reported.
    source.addIngredient(11, "Ham", {{"kj", "(12)"}, {"na", "<(1)>"}, {"edpor", "N"}});
    source.addIngredient(12, "Salt", {{"na", "39000"}});
    editor({ingredientLine(100, kLoaded, 10, 50), ingredientLine(101, kLoaded, 12, 1),
            ingredientLine(102, kLoaded, 11, 20), ingredientLine(103, kLoaded, 10, 50)});
    calc(true);
    EXPECT_EQ(recipe.unquantifiedList(),
              "Cheese:\r\n"
              "\t\tUnQuan: Protein\r\n"
              "\t\tUnQuan: Total Fat\r\n"
              "\t\tUnQuan: Carbohydrate\r\n"
              "\t\tEst: Vitamin C (stored)\r\n"
              "Ham:\r\n"
              "\t\tEst: kJ\r\n"
              "\t\tEst: Sodium\r\n");
    EXPECT_TRUE(recipe.checksUnquantified());
    // The same lines without the check: the list of the previous run has to be cleared, not kept.
    calc(false);
    EXPECT_EQ(recipe.unquantifiedList(), "");
    EXPECT_FALSE(recipe.checksUnquantified());
}

TEST_F(RecipeTest, UnQuanListFollowsEachRecalculation) {
    source.addIngredient(10, "Cheese", {{"prot", "N"}});
    editor({ingredientLine(100, kLoaded, 10, 50)});
    calc(true);
    EXPECT_EQ(recipe.unquantifiedList(), "Cheese:\r\n\t\tUnQuan: Protein\r\n");
    source.setIngredientValue(10, "prot", "(2)");
    calc(true);
    EXPECT_EQ(recipe.unquantifiedList(), "Cheese:\r\n\t\tEst: Protein\r\n");
    // Adding an ingredient under an existing id replaces it, so both the name and the values must
    // be read again.
    source.addIngredient(10, "Brie", {{"prot", "(2)"}});
    calc(true);
    EXPECT_EQ(recipe.unquantifiedList(), "Brie:\r\n\t\tEst: Protein\r\n");
    source.setIngredientValue(10, "prot", "2");
    calc(true);
    EXPECT_EQ(recipe.unquantifiedList(), "");
}

TEST_F(RecipeTest, UnQuanListIsWhatTheCalculationRead) {
    source.addIngredient(10, "Cheese", {{"prot", "N"}});
    source.addIngredient(11, "Ham", {{"fat", "(2)"}});
    editor({ingredientLine(100, kLoaded, 10, 50)});
    calc(true);
    // Changed after the calculation: the list is still the one it read.
    source.addIngredient(10, "Brie", {{"prot", "1"}});
    // A line summed by hand afterwards is a walk of its own; its notes follow.
    Totals totals;
    Decimal weight;
    // Called outside calcValues, the line adds its note behind the existing ones and does not
    // start a new list. Cheese keeps its old name and its note although the source now says Brie.
    EXPECT_TRUE(recipe.addIngredientLine(totals, ingredientLine(101, kLoaded, 11, 10), weight));
    EXPECT_EQ(recipe.unquantifiedList(),
              "Cheese:\r\n"
              "\t\tUnQuan: Protein\r\n"
              "Ham:\r\n"
              "\t\tEst: Total Fat\r\n");
}

// When both lines are qualified, the later one decides the mark: N then (2.0) gives "(2.0)", the
// reverse gives "2.0*". The order of the lines is therefore part of the result.
TEST_F(RecipeTest, LinesAreSummedInLineSetOrderAndDeletedOnesLeftOut) {
    source.addIngredient(10, "Unknown", {{"prot", "N"}});
    source.addIngredient(11, "Estimated", {{"prot", "(2.0)"}});
    // At 1000 g it would add 20 g of protein and a third entry in tempList, so counting it by
    // mistake shows in every check below.
    RecipeLine deleted = ingredientLine(102, kLoaded, 11, 1000);
    deleted.deleted = true;
    editor({ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 11, 100), deleted});
    calc();
    EXPECT_EQ(total("prot"), "(2.0)");
    EXPECT_EQ(recipe.totalWeight(), decimal("200"));
    EXPECT_EQ(recipe.tempList().size(), 2U);

    editor({ingredientLine(101, kLoaded, 11, 100), ingredientLine(100, kLoaded, 10, 100)});
    calc();
    EXPECT_EQ(total("prot"), "2.0*");
}

// Unit strings are built when units are switched on, so the source's units are set before that.
// Texts follow at the next calculation.
TEST_F(RecipeTest, ShowUnitsBuildsUnitStrings) {
    source.setUnit("prot", " g ");
    source.setUnit("kj", "kJ");
    source.setUnit("fat", "");
    EXPECT_TRUE(recipe.unitStrings().empty());
    recipe.setShowUnits(true);
    ASSERT_EQ(recipe.unitStrings().size(), kFieldCount);
    EXPECT_EQ(recipe.unitStrings()[pos("prot")], "g");
    EXPECT_EQ(recipe.unitStrings()[pos("fat")], "");
    EXPECT_EQ(recipe.unitStrings()[pos("kj")], "kJ");
    EXPECT_EQ(recipe.unitStrings()[pos("vitc")], "mg");

    source.addIngredient(10, "A", {{"prot", "12.5"}, {"fat", "1"}});
    editor({ingredientLine(100, kLoaded, 10, 200)});
    calc();
    EXPECT_EQ(total("prot"), "25.0g");
    EXPECT_EQ(total("fat"), "2.0");
    EXPECT_EQ(total("kj"), "499kJ");   // 425 + 74
    // 499 kJ over 200 g is 249.5; a unit shown in whole numbers has no decimal to keep the half.
    EXPECT_EQ(per100("kj"), "250kJ");  // 249.5 rounds away from zero

    recipe.setShowUnits(false);
    EXPECT_FALSE(recipe.showUnits());
    // Switching off leaves one empty string per field, not the empty vector there was at the
    // start, so indexing by field position still works.
    EXPECT_EQ(recipe.unitStrings(), std::vector<std::string>(kFieldCount));
    calc();
    EXPECT_EQ(total("prot"), "25.0");
    EXPECT_EQ(total("kj"), "499.0");
}

// Unlike the amounts, edpor is not summed but averaged, each line weighted by the grams it
// contributes. A sub-recipe enters with its own mean and the weight taken from it.
TEST_F(RecipeTest, EdibleProportionIsTheWeightedMeanOfTheLines) {
    source.addIngredient(10, "E 0.8", {{"edpor", "0.8"}});
    source.addIngredient(11, "E 0.4", {{"edpor", "0.4"}});
    source.addIngredient(12, "E 1", {{"edpor", "1"}});
    // The estimate brackets do not reach the result: the cases built on this ingredient expect
    // plain numbers.
    source.addIngredient(13, "E 0.5", {{"edpor", "(0.5)"}});
    source.addIngredient(14, "E 0.3", {{"edpor", "0.3"}});
    source.addRecipe(2, "Half edible, 200 g");
    source.addRecipeLine(ingredientLine(20, 2, 13, 200));
    source.addRecipe(3, "Empty");

    struct Case {
        std::string what;
        std::vector<RecipeLine> lines;
        std::string edpor;
    };
    // The third case is 250 / 400 = 0.625, shown as 0.6. In the 0 g cases a line without weight
    // must neither start the mean at 0.3 nor cause a division by zero.
    const std::vector<Case> cases = {
        {"ingredients: (240 + 40) / 400",
         {ingredientLine(100, kLoaded, 10, 300), ingredientLine(101, kLoaded, 11, 100)},
         "0.7"},
        {"2 portions of a 0.5 sub-recipe beside 100 g at 1: (100 + 200) / 500",
         {ingredientLine(100, kLoaded, 12, 100), subRecipeLine(101, kLoaded, 2, 2, true)},
         "0.6"},
        {"300 g of that sub-recipe beside 100 g at 1: (100 + 150) / 400",
         {ingredientLine(100, kLoaded, 12, 100), subRecipeLine(101, kLoaded, 2, 300)},
         "0.6"},
        {"sub-recipe lines only: never above its largest input",
         {subRecipeLine(100, kLoaded, 2, 50), subRecipeLine(101, kLoaded, 2, 3, true)},
         "0.5"},
        {"a first line of 0 g leaves the proportion alone",
         {ingredientLine(100, kLoaded, 14, 0), ingredientLine(101, kLoaded, 12, 100)},
         "1.0"},
        {"only a line of 0 g", {ingredientLine(100, kLoaded, 14, 0)}, "0.0"},
        {"a sub-recipe that weighs nothing adds nothing",
         {ingredientLine(100, kLoaded, 11, 100), subRecipeLine(101, kLoaded, 3, 100)},
         "0.4"},
    };
    for (const Case& c : cases) {
        editor(c.lines);
        calc();
        EXPECT_EQ(total("edpor"), c.edpor) << c.what;
        // A proportion is the same per 100 g as for the whole recipe.
        EXPECT_EQ(per100("edpor"), c.edpor) << c.what;
    }
}

TEST_F(RecipeTest, HalvesRoundAwayFromZeroAsInDecimalArithmetic) {
    source.addIngredient(10, "A", {{"prot", "0.7"}, {"fat", "0.35"}});
    source.addIngredient(11, "B", {{"prot", "0.35"}});
    source.addRecipe(2, "300 g");
    source.addRecipeLine(ingredientLine(20, 2, 11, 300));

    // 0.7 x 0.5 = 0.35 -> 0.4 (binary floating point gives 0.3).
    editor({ingredientLine(100, kLoaded, 10, 50)});
    calc();
    EXPECT_EQ(total("prot"), "0.4");
    EXPECT_EQ(total("fat"), "0.2");  // 0.175

    // Per 100 g: 0.7 over 200 g is 0.35 -> 0.4.
    editor({ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 12, 100)});
    // Added after the editor line that names it, which works because ingredients are looked up
    // during the calculation.
    source.addIngredient(12, "Water", {});
    calc();
    EXPECT_EQ(total("prot"), "0.7");
    EXPECT_EQ(per100("prot"), "0.4");

    // Through a sub-recipe: 1.05 x 100 / 300 = 0.35, divided once after multiplying.
    editor({subRecipeLine(100, kLoaded, 2, 100)});
    calc();
    // Dividing first would lose the half: 100 / 300 cut to 0.3333 times 1.05 is just under 0.35
    // and would round to 0.3.
    EXPECT_EQ(total("prot"), "0.4");
}

// A third cannot be held exactly in fixed point, so a sum that is really a half can land just
// below it. The rounding must then be settled from the exact value.
TEST_F(RecipeTest, RoundingThatDivisionsLeaveOpenIsDecidedExactly) {
    source.addIngredient(10, "Oil", {{"fat", "0.1"}, {"prot", "0.3"}});
    source.addIngredient(11, "Water", {});
    source.addRecipe(2, "Stock, 300 g");
    source.addRecipeLine(ingredientLine(20, 2, 10, 250));  // 0.25 g fat, 0.75 g protein
    source.addRecipeLine(ingredientLine(21, 2, 11, 50));
    source.addRecipe(3, "Sauce, 100 g");
    source.addRecipeLine(subRecipeLine(30, 3, 2, 100));  // a third of the stock
    // Three whole sauces: exactly 0.25 g fat, which fixed point reaches as
    // 3 x 0.0833333333333 = 0.2499999999999.
    editor({subRecipeLine(100, kLoaded, 3, 3, true)});
    calc();
    EXPECT_EQ(recipe.totalWeight(), decimal("300"));
    EXPECT_EQ(total("fat"), "0.3");
    EXPECT_EQ(total("prot"), "0.8");  // 0.75
    EXPECT_EQ(per100("fat"), "0.1");
    // With the fat wrongly at 0.2 this would be 17 x 0.8 + 37 x 0.2 = 21.0, so one rounding slip
    // carries over into the energy.
    EXPECT_EQ(total("kj"), "25.0");  // 17 x 0.8 + 37 x 0.3 = 24.7
}

// 100 g and -100 g leave a sub-recipe with amounts but no weight. No share can be formed for its
// 50 g line, so its totals are taken whole. A weight of exactly zero raises no warning, which
// calc() checks.
TEST_F(RecipeTest, RecipeThatWeighsNothingShowsItsTotalsPer100g) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    source.addIngredient(11, "B", {{"fat", "4"}});
    source.addRecipe(2, "Nets to nothing");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipeLine(ingredientLine(21, 2, 11, -100));
    editor({subRecipeLine(100, kLoaded, 2, 50)});
    calc();
    EXPECT_EQ(recipe.totalWeight(), Decimal());
    // 17 x 10 - 37 x 4 = 22 kJ; 22 / 4.184 = 5.3 kcal.
    const std::map<std::string, std::string> expected = {{"prot", "10.0"},  {"fat", "-4.0"},
                                                         {"kj", "22.0"},    {"kcals", "5.0"},
                                                         {"lkj", "-148.0"}, {"lkcals", "-36.0"}};
    expectAllTexts(recipe.fieldTotals(), expected, "0.0", "totals");
    // With no weight to divide by, the per 100 g texts repeat the totals. In the labelling energy
    // only fat counts (37 x -4 and 9 x -4), because the ingredient has prot but no lprot.
    EXPECT_EQ(recipe.per100Totals(), recipe.fieldTotals());
}

TEST_F(RecipeTest, MissingIngredientAddsOnlyItsAllergens) {
    source.addAllergen(5, "Milk");
    source.linkAllergen(5, 99, false);
    Totals totals;
    // Starts at 10 and not at zero, so that a weight left alone can be told from one that was
    // reset.
    Decimal weight = decimal("10");
    // A false return means the ingredient was not found: weight, totals and tempList stay as they
    // were. Its allergen links are collected all the same, since they are looked up by id.
    EXPECT_FALSE(recipe.addIngredientLine(totals, ingredientLine(1, 2, 99, 100), weight));
    EXPECT_EQ(weight, decimal("10"));
    EXPECT_EQ(totals.amount[pos("prot")], Decimal());
    EXPECT_TRUE(recipe.tempList().empty());
    EXPECT_EQ(recipe.allergenIds(), std::vector<std::int64_t>{5});
}

// No result of an earlier run or of an earlier occurrence is reused. Two uses of the sub-recipe
// give four entries, and after the change the lists hold only what the new run read.
TEST_F(RecipeTest, EveryCalculationReadsTheDataAfresh) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    source.addAllergen(1, "Milk");
    source.linkAllergen(1, 10, false);
    source.addRecipe(2, "Sub");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    editor({subRecipeLine(100, kLoaded, 2, 100), subRecipeLine(101, kLoaded, 2, 100)});
    calc();
    EXPECT_EQ(total("prot"), "20.0");
    // The sub-recipe is walked at each occurrence.
    EXPECT_EQ(recipe.tempList().size(), 4U);

    source.setIngredientValue(10, "prot", "(5)");
    editor({subRecipeLine(100, kLoaded, 2, 100)});
    calc();
    EXPECT_EQ(total("prot"), "(5.0)");
    EXPECT_EQ(recipe.tempList().size(), 2U);
    EXPECT_EQ(recipe.allergenIds().size(), 1U);

    editor({});
    calc();
    EXPECT_EQ(recipe.allergenText(), "");
    EXPECT_TRUE(recipe.tempList().empty());
}

TEST_F(RecipeTest, CycleOfSubRecipesIsCutAndReported) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    source.addIngredient(11, "B", {{"fat", "10"}});
    source.addRecipe(2, "Two");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipeLine(subRecipeLine(21, 2, 3, 50));
    source.addRecipe(3, "Three");
    source.addRecipeLine(ingredientLine(30, 3, 11, 100));
    source.addRecipeLine(subRecipeLine(31, 3, 2, 100));  // back to Two
    editor({subRecipeLine(100, kLoaded, 2, 100)});

    const std::vector<CalcWarning> warnings = recipe.calcValues(kLoaded, true);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].code, CalcWarningCode::RecipeContainsItself);
    EXPECT_EQ(warnings[0].message, kRecipeContainsItself);
    // The warning names the recipe that was entered twice and the line that led back to it, not
    // the recipe being calculated.
    EXPECT_EQ(warnings[0].recipeId, 2);
    EXPECT_EQ(warnings[0].lineId, 31);
    // Three without its line back: 100 g, 10 g fat. Two: 100 g of A and 50 g of
    // Three, 150 g. 100 g of Two: 6.67 g protein, 3.33 g fat.
    EXPECT_EQ(recipe.totalWeight(), decimal("100"));
    EXPECT_EQ(total("prot"), "6.7");
    EXPECT_EQ(total("fat"), "3.3");
    EXPECT_EQ(recipe.tempList().size(), 4U);

    // A recipe that names itself.
    editor({ingredientLine(100, kLoaded, 10, 100), subRecipeLine(101, kLoaded, kLoaded, 100)});
    const std::vector<CalcWarning> self = recipe.calcValues(kLoaded, true);
    ASSERT_EQ(self.size(), 1U);
    EXPECT_EQ(self[0].recipeId, kLoaded);
    EXPECT_EQ(self[0].lineId, 101);
    EXPECT_EQ(total("prot"), "10.0");
    // The line pointing back at the loaded recipe adds neither weight nor protein.
    EXPECT_EQ(recipe.totalWeight(), decimal("100"));
}

// Losses are entered as negative quantities and are allowed as long as the recipe's sum is not
// below zero. Each recipe is judged by itself: with the -50 g sub-recipe the loaded one still
// weighs 50 g, so only recipe 2 is reported.
TEST_F(RecipeTest, WeightBelowZeroIsReported) {
    source.addIngredient(10, "Flour", {{"prot", "10"}});
    source.addIngredient(11, "Water", {});
    source.addRecipe(2, "Less than nothing");
    source.addRecipeLine(ingredientLine(20, 2, 11, -50));
    struct Case {
        std::string what;
        std::vector<RecipeLine> lines;
        std::vector<std::int64_t> reported;  // recipes whose weight is below zero
    };
    const std::vector<Case> cases = {
        // A cooking loss: the weight stays above zero, nothing to report.
        {"loss line",
         {ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 11, -20)},
         {}},
        {"recipe below zero",
         {ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 11, -120)},
         {kLoaded}},
        // Its grams line takes the whole sub-recipe, whatever the quantity.
        {"sub-recipe below zero",
         {ingredientLine(100, kLoaded, 10, 100), subRecipeLine(101, kLoaded, 2, 10)},
         {2}},
    };
    for (const Case& c : cases) {
        editor(c.lines);
        std::vector<std::int64_t> reported;
        for (const CalcWarning& w : recipe.calcValues(kLoaded, true)) {
            EXPECT_EQ(w.code, CalcWarningCode::NegativeWeight) << c.what;
            EXPECT_EQ(w.message, kRecipeNegativeWeight) << c.what;
            reported.push_back(w.recipeId);
        }
        EXPECT_EQ(reported, c.reported) << c.what;
    }
    // The totals are still what the lines say: 100 g flour less 120 g water.
    editor({ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 11, -120)});
    static_cast<void>(recipe.calcValues(kLoaded, true));
    EXPECT_EQ(recipe.totalWeight(), decimal("-20"));
    EXPECT_EQ(total("prot"), "10.0");
    // 10 x 100 / -20: the sign of the weight carries through.
    EXPECT_EQ(per100("prot"), "-50.0");
}

// The limit applies to the printed text, so a total can overflow while its per 100 g value fits:
// 9999999999.0 is exactly 12 characters.
TEST_F(RecipeTest, NumberTooLargeForItsFieldIsReported) {
    source.addIngredient(10, "Absurd", {{"prot", "9999999999"}});
    editor({ingredientLine(100, kLoaded, 10, 200)});
    const std::vector<CalcWarning> warnings = recipe.calcValues(kLoaded, false);
    // 19999999998.0 g does not fit the 12-character number; per 100 g it does.
    EXPECT_EQ(total("prot"), kOverflowText);
    EXPECT_EQ(per100("prot"), "9999999999.0");
    EXPECT_EQ(total("kj"), kOverflowText);
    const CalcWarning prot{CalcWarningCode::NumberTooLarge, kRecipeNumberTooLarge, 0, 0, "prot"};
    // Searched for and not compared as the whole list, because other fields such as kj overflow in
    // the same run. The warning carries the field name, with 0 for recipe and line.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), prot), warnings.end());
    EXPECT_EQ(recipe.totalWeight(), decimal("200"));

    // As whole kJ the energy fits.
    recipe.setShowUnits(true);
    static_cast<void>(recipe.calcValues(kLoaded, false));
    // 17 x 19999999998 has 12 digits and fits only because no ".0" is added.
    EXPECT_EQ(total("kj"), "339999999966kJ");
    EXPECT_EQ(total("kcals"), "81261950279kcal");
}

TEST_F(RecipeTest, QuantityBeyondAnyRecipeIsRefusedNotWrapped) {
    source.addIngredient(10, "A", {{"prot", "10"}});
    RecipeLine huge = ingredientLine(100, kLoaded, 10, 0);
    // Written straight into the integer field. The constant has to be 64 bits wide, as shifting an
    // int by 62 is undefined. Multiplied by the protein value 10 it exceeds a 64-bit integer, and
    // the result must be the overflow text, not a wrapped number that looks plausible.
    huge.quan = std::int64_t{1} << 62;
    editor({huge});
    const std::vector<CalcWarning> warnings = recipe.calcValues(kLoaded, false);
    EXPECT_FALSE(warnings.empty());
    EXPECT_EQ(total("prot"), kOverflowText);
    EXPECT_EQ(per100("prot"), kOverflowText);
}

}  // namespace
}  // namespace almanor::calc
