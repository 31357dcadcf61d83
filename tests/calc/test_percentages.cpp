// Ingredient percentages: components, rounding to whole numbers, declarations.
#include <gtest/gtest.h>

#include "calc/messages.h"
#include "calc/recipe.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;
using testing::ingredientLine;
using testing::subRecipeLine;

// Runs small recipes through calcValues and then calcPercents, and checks the component table that
// the second call leaves in the Recipe. A test fills the in-memory source with ingredients and
// sub-recipes, hands over the editor lines, calculates, and reads the table, the rounded total or
// the display text. Both calculations work on the same Recipe object, so the values come before
// the percents, while a changed threshold needs only the percents again. In the expected tables
// weights are whole grams, percents are whole numbers that add up to 100, and the heaviest
// component stands first.
constexpr std::int64_t kLoaded = 1;

// A component as expected in table order.
struct Row {
    // The id alone does not identify a component, since an ingredient and a recipe may share one;
    // read it together with isRecipe.
    std::int64_t id;
    bool isRecipe;
    std::string name;
    // Rounded grams, so an int is enough. The unrounded figure is in exactWeight, which expectRows
    // does not compare.
    int weight;
    int percent;
    // The text chosen by the threshold: the full declaration at or above it, the short one below
    // it, and empty for an ingredient added without declarations.
    std::string declare;
};

class PercentagesTest : public ::testing::Test {
  protected:
    // Takes new editor lines through both calculations and expects no warning from either, so a
    // test that provokes warnings has to make the calls itself. With force set, sub-recipe lines
    // are expanded even when they are not marked for it.
    void run(std::vector<RecipeLine> lines, bool force = false) {
        source.setEditorLines(std::move(lines));
        const std::vector<CalcWarning>& valueWarnings = recipe.calcValues(kLoaded, true);
        // Checked before calcPercents starts, so the result does not depend on what that call does
        // with the list behind the reference.
        EXPECT_TRUE(valueWarnings.empty());
        const std::vector<CalcWarning>& warnings = recipe.calcPercents(kLoaded, force);
        EXPECT_TRUE(warnings.empty());
    }

    // Compares the whole table by position, so a wrong order fails just as a wrong figure does.
    // The order is part of what the tests pin down.
    void expectRows(const std::vector<Row>& expected) {
        const std::vector<TempWeightRow>& rows = recipe.tempWeights();
        // A different row count ends this helper before the loop can index past the shorter list.
        // It leaves only the helper, so the calling test goes on.
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].id, expected[i].id) << "row " << i;
            EXPECT_EQ(rows[i].itemIsRecipe, expected[i].isRecipe) << "row " << i;
            EXPECT_EQ(rows[i].name, expected[i].name) << "row " << i;
            EXPECT_EQ(rows[i].weight, Decimal::fromInteger(expected[i].weight)) << "row " << i;
            EXPECT_EQ(rows[i].percent, Decimal::fromInteger(expected[i].percent)) << "row " << i;
            EXPECT_EQ(rows[i].declare, expected[i].declare) << "row " << i;
        }
    }

    // Has to stay above recipe: members are constructed in order of declaration, and recipe is
    // built from source.
    MemoryDataSource source;
    Recipe recipe{source};
};

TEST_F(PercentagesTest, TwoIngredientsAndTheThreshold) {
    source.addIngredient(10, "Flour", {}, "flour", "wheat flour");
    source.addIngredient(11, "Sugar", {}, "sugar", "cane sugar");
    // Of 400 g in all, 300 g is 75 % and 100 g is 25 %.
    run({ingredientLine(100, kLoaded, 10, 300), ingredientLine(101, kLoaded, 11, 100)});
    // 25 % is not below the threshold of 25: both take their full declaration.
    expectRows({{10, false, "Flour", 300, 75, "wheat flour"},
                {11, false, "Sugar", 100, 25, "cane sugar"}});
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("400"));

    // Sugar's 25 % is now below 25.5 and switches to the short text, while Flour's 75 % keeps the
    // full one. The weights are unchanged, so calcPercents runs again without calcValues.
    recipe.setShortDeclarationPercent(decimal("25.5"));
    ASSERT_TRUE(recipe.calcPercents(kLoaded, false).empty());
    expectRows(
        {{10, false, "Flour", 300, 75, "wheat flour"}, {11, false, "Sugar", 100, 25, "sugar"}});
}

// Weights and percents are each rounded on their own, then the first row absorbs the difference
// from the rounded total. The percents come from the exact weights: 0.4 g and 0.4 g show as 1 g
// and 0 g, yet both are 50 %.
TEST_F(PercentagesTest, RoundedWeightsAndPercentsAddUp) {
    source.addIngredient(10, "A", {});
    source.addIngredient(11, "B", {});
    source.addIngredient(12, "C", {});
    struct Case {
        std::string what;
        std::vector<RecipeLine> lines;
        std::vector<Row> rows;
        int total;
    };
    // In the 0.6 g case the exact sum 1.8 rounds to 2 while the rows round to 1 + 1 + 1 = 3, so A
    // drops to 0 and sorts last. The percents are evened out after that sort: 33 three times makes
    // 99, and the missing one goes to B, now first. In the last case 10.2 + 10.4 = 20.6 gives 21
    // against 10 + 10, and B takes the gram although A is heavier before rounding, because equal
    // rounded weights keep the order in which they were added.
    const std::vector<Case> cases = {
        {"33.4, 33.3, 33.3: percents 34, 33, 33",
         {ingredientLine(100, kLoaded, 10, 33.4), ingredientLine(101, kLoaded, 11, 33.3),
          ingredientLine(102, kLoaded, 12, 33.3)},
         {{10, false, "A", 34, 34, ""}, {11, false, "B", 33, 33, ""}, {12, false, "C", 33, 33, ""}},
         100},
        {"0.4 and 0.4: total 1, the first row takes it",
         {ingredientLine(100, kLoaded, 10, 0.4), ingredientLine(101, kLoaded, 11, 0.4)},
         {{10, false, "A", 1, 50, ""}, {11, false, "B", 0, 50, ""}},
         1},
        {"0.6 three times: total 2, the first row gives one back and moves down",
         {ingredientLine(100, kLoaded, 10, 0.6), ingredientLine(101, kLoaded, 11, 0.6),
          ingredientLine(102, kLoaded, 12, 0.6)},
         {{11, false, "B", 1, 34, ""}, {12, false, "C", 1, 33, ""}, {10, false, "A", 0, 33, ""}},
         2},
        {"all lines 0 g: the first row takes the whole 100 %",
         {ingredientLine(100, kLoaded, 10, 0), ingredientLine(101, kLoaded, 11, 0)},
         {{10, false, "A", 0, 100, ""}, {11, false, "B", 0, 0, ""}},
         0},
        {"halves round away from zero: 87.5 and 12.5 give 88 and 13, the largest gives one back",
         {ingredientLine(100, kLoaded, 10, 175), ingredientLine(101, kLoaded, 11, 25)},
         {{10, false, "A", 175, 87, ""}, {11, false, "B", 25, 13, ""}},
         200},
        {"equal rounded weights stay in the order added; the first takes the difference",
         {ingredientLine(100, kLoaded, 11, 10.2), ingredientLine(101, kLoaded, 10, 10.4)},
         {{11, false, "B", 11, 50, ""}, {10, false, "A", 10, 50, ""}},
         21},
    };
    // One Recipe serves all the cases, so this also shows that a new calculation replaces the
    // earlier rows: the second case expects two rows after a first one with three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.lines);
        expectRows(c.rows);
        EXPECT_EQ(recipe.roundedTotalWeight(), Decimal::fromInteger(c.total));
    }
}

// Rows merge on id and kind together. Merging on the id alone would add the sauce with id 5 to the
// salt with id 5.
TEST_F(PercentagesTest, RepeatedComponentsMergeButKindsStayApart) {
    source.addIngredient(5, "Salt", {}, "salt", "sea salt");
    source.addIngredient(10, "Flour", {});
    // Contains salt itself, but its line is not expanded below, so those 20 parts must not reach
    // the Salt row.
    source.addRecipe(5, "Sauce five", "sauce", "sauce (salt)");
    source.addRecipeLine(ingredientLine(50, 5, 10, 80));
    source.addRecipeLine(ingredientLine(51, 5, 5, 20));
    source.addRecipe(6, "Dough");
    source.addRecipeLine(ingredientLine(60, 6, 10, 100));
    // Salt directly, inside the expanded Dough... and the sauce whose id is also 5.
    run({ingredientLine(100, kLoaded, 5, 10), subRecipeLine(101, kLoaded, 6, 100, false, true),
         ingredientLine(102, kLoaded, 10, 40), subRecipeLine(103, kLoaded, 5, 50)});
    // Flour is 100 g out of the expanded Dough plus 40 g of its own. The total is 10 + 100 + 40 +
    // 50 = 200 g, which gives 70, 25 and 5 %. The sauce sits exactly on the threshold and takes
    // its full text, while Salt takes the short one.
    expectRows({{10, false, "Flour", 140, 70, ""},
                {5, true, "Sauce five", 50, 25, "sauce (salt)"},
                {5, false, "Salt", 10, 5, "salt"}});
}

// One portion here is the whole sub-recipe, 200 g + 50 g = 250 g, so an amount of 2 stands for 500
// g and not for 2 g.
TEST_F(PercentagesTest, PortionLinesExpandedOrNot) {
    source.addIngredient(10, "Tomato", {}, "tomato", "tomato");
    source.addIngredient(11, "Oil", {}, "oil", "olive oil");
    source.addRecipe(2, "Sauce", "sauce", "tomato sauce");
    source.addRecipeLine(ingredientLine(20, 2, 10, 200));
    source.addRecipeLine(ingredientLine(21, 2, 11, 50));

    run({subRecipeLine(100, kLoaded, 2, 2, true)});
    expectRows({{2, true, "Sauce", 500, 100, "tomato sauce"}});

    // Expanded, each inner line is doubled to 400 g and 100 g. The threshold now applies to the
    // ingredients: Oil at 20 % takes its short text, and the sauce's own declaration is not used.
    run({subRecipeLine(100, kLoaded, 2, 2, true, true)});
    expectRows({{10, false, "Tomato", 400, 80, "tomato"}, {11, false, "Oil", 100, 20, "oil"}});

    // Not marked, but forced.
    run({subRecipeLine(100, kLoaded, 2, 2, true)}, true);
    expectRows({{10, false, "Tomato", 400, 80, "tomato"}, {11, false, "Oil", 100, 20, "oil"}});
}

// A mark on a line opens that one level, whereas force opens the nested lines too, whether they
// are marked or not.
TEST_F(PercentagesTest, ForcedExpansionReachesEveryLevel) {
    source.addIngredient(10, "A", {});
    source.addIngredient(11, "B", {});
    source.addIngredient(12, "C", {});
    source.addRecipe(2, "Outer");
    source.addRecipe(3, "Inner");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipeLine(subRecipeLine(21, 2, 3, 1, true));  // one whole Inner, 300 g
    source.addRecipeLine(ingredientLine(30, 3, 11, 100));
    source.addRecipeLine(ingredientLine(31, 3, 12, 200));
    // Outer weighs 400 g; the line takes 200 g of it.
    run({subRecipeLine(100, kLoaded, 2, 200, false, true)});
    // Half of Outer is half of its 300 g Inner and half of its 100 g A. The line for Inner inside
    // Outer is not marked, so Inner stays one component.
    expectRows({{3, true, "Inner", 150, 75, ""}, {10, false, "A", 50, 25, ""}});

    run({subRecipeLine(100, kLoaded, 2, 200)}, true);
    // Inner's 150 g splits 1 to 2 into 50 g of B and 100 g of C. A and B tie at 50 g, and A comes
    // first because its line stands before the one for Inner.
    expectRows({{12, false, "C", 100, 50, ""},
                {10, false, "A", 50, 25, ""},
                {11, false, "B", 50, 25, ""}});
}

// Guards the order of the arithmetic, multiply first and divide once. The two orders differ only
// in the last digits, but that is enough to tip a half the other way when rounding.
TEST_F(PercentagesTest, ExpandedWeightsAreDividedOnceAfterMultiplying) {
    source.addIngredient(10, "A", {});
    source.addIngredient(11, "B", {});
    source.addRecipe(2, "Three grams");
    source.addRecipeLine(ingredientLine(20, 2, 10, 1.5));
    source.addRecipeLine(ingredientLine(21, 2, 11, 1.5));
    // 1 g of a 3 g sub-recipe: 0.5 g of each. A factor of 0.333... taken first
    // would give 2.4999... and 0.4999..., rounded 2 and 0, and A would take the
    // missing gram: 3 and 0. Exactly, 3 and 1 give one back: 2 and 1.
    run({subRecipeLine(100, kLoaded, 2, 1, false, true), ingredientLine(101, kLoaded, 10, 2)});
    // Stops the test before the two rows are indexed. The exact weights are checked here because
    // expectRows sees only rounded ones.
    ASSERT_EQ(recipe.tempWeights().size(), 2U);
    EXPECT_EQ(recipe.tempWeights()[0].exactWeight, decimal("2.5"));
    EXPECT_EQ(recipe.tempWeights()[1].exactWeight, decimal("0.5"));
    // 2.5 and 0.5 out of 3 g are 83.3 and 16.7 %, which round to 83 and 17 and need no correction.
    expectRows({{10, false, "A", 2, 83, ""}, {11, false, "B", 1, 17, ""}});
}

// The total must not be summed from the stored row weights, since a recurring fraction is cut off
// there and the sum can fall just short of a half.
TEST_F(PercentagesTest, ExpandedWeightsAddUpExactly) {
    source.addIngredient(10, "A", {});
    source.addIngredient(11, "B", {});
    source.addIngredient(12, "C", {});
    source.addIngredient(13, "D", {});
    source.addRecipe(2, "Three grams");
    source.addRecipeLine(ingredientLine(20, 2, 10, 1));
    source.addRecipeLine(ingredientLine(21, 2, 11, 1));
    source.addRecipeLine(ingredientLine(22, 2, 12, 1));
    // A third of a gram each and 0.5 g: exactly 1.5 g, so 2 g in whole grams,
    // though the thirds are held as 0.3333333333333 and sum to 1.4999999999999.
    run({subRecipeLine(100, kLoaded, 2, 1, false, true), ingredientLine(101, kLoaded, 13, 0.5)});
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("2"));
    // D rounds to 1 g and the thirds to 0, so D takes the gram missing from 2. The percents are 33
    // and three times 22, which makes 99, and D takes that one as well.
    expectRows({{13, false, "D", 2, 34, ""},
                {10, false, "A", 0, 22, ""},
                {11, false, "B", 0, 22, ""},
                {12, false, "C", 0, 22, ""}});
}

// With both ids 0, a lookup by line id would find the same calculation row twice and give both
// lines one weight. The 300 g and 100 g below show that each line gets its own.
TEST_F(PercentagesTest, LinesMeetTheirOwnCalculationRowsEvenWithoutIds) {
    source.addIngredient(10, "A", {});
    source.addRecipe(2, "Small");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipe(3, "Large");
    source.addRecipeLine(ingredientLine(30, 3, 10, 300));
    // Two lines added since loading, not saved yet: neither has its id.
    run({subRecipeLine(0, kLoaded, 2, 1, true), subRecipeLine(0, kLoaded, 3, 1, true)});
    expectRows({{3, true, "Large", 300, 75, ""}, {2, true, "Small", 100, 25, ""}});
}

// The sign is judged on the merged component and not on the single line, so a negative line is
// fine as long as its component stays at or above zero.
TEST_F(PercentagesTest, ComponentBelowZeroIsReported) {
    source.addIngredient(10, "Flour", {});
    source.addIngredient(11, "Water", {});
    source.addIngredient(12, "Evaporation", {});
    // Water less its loss is still water; a loss of its own is not a share.
    source.setEditorLines({ingredientLine(100, kLoaded, 10, 300),
                           ingredientLine(101, kLoaded, 11, 200),
                           ingredientLine(102, kLoaded, 11, -100)});
    ASSERT_TRUE(recipe.calcValues(kLoaded, true).empty());
    // Water is 200 - 100 = 100 g by the time it is checked, so there is nothing to report.
    EXPECT_TRUE(recipe.calcPercents(kLoaded, false).empty());
    expectRows({{10, false, "Flour", 300, 75, ""}, {11, false, "Water", 100, 25, ""}});

    source.setEditorLines({ingredientLine(100, kLoaded, 10, 300),
                           ingredientLine(101, kLoaded, 11, 200),
                           ingredientLine(102, kLoaded, 12, -100)});
    ASSERT_TRUE(recipe.calcValues(kLoaded, true).empty());
    const std::vector<CalcWarning> warnings = recipe.calcPercents(kLoaded, false);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].code, CalcWarningCode::NegativeWeight);
    // For this warning recipeId carries the id of the component, here the ingredient Evaporation.
    EXPECT_EQ(warnings[0].recipeId, 12);
    // The row is reported but kept, and it still counts in the total: 300 + 200 - 100 = 400 g. The
    // shares 75, 50 and -25 therefore still add up to 100.
    expectRows({{10, false, "Flour", 300, 75, ""},
                {11, false, "Water", 200, 50, ""},
                {12, false, "Evaporation", -100, -25, ""}});
}

// Scaling an expanded line divides by the weight of the sub-recipe, which is zero for both of
// these. Such a line is left out, without a row and without a warning.
TEST_F(PercentagesTest, ExpandedSubRecipeThatWeighsNothingContributesNothing) {
    source.addIngredient(10, "A", {});
    source.addRecipe(2, "Empty");
    source.addRecipe(3, "Zero lines");
    source.addRecipeLine(ingredientLine(30, 3, 10, 0));
    run({ingredientLine(100, kLoaded, 10, 100), subRecipeLine(101, kLoaded, 2, 50, false, true),
         subRecipeLine(102, kLoaded, 3, 2, true, true)});
    expectRows({{10, false, "A", 100, 100, ""}});

    // Not expanded, its line's grams still count as that component.
    run({ingredientLine(100, kLoaded, 10, 100), subRecipeLine(101, kLoaded, 2, 50)});
    // The 50 g come from the line itself and need no division by the sub-recipe's weight. Out of
    // 150 g the shares are 66.7 and 33.3 %, rounded to 67 and 33.
    expectRows({{10, false, "A", 100, 67, ""}, {2, true, "Empty", 50, 33, ""}});
}

TEST_F(PercentagesTest, LinesWithoutACalculationRowAddNothing) {
    source.addIngredient(10, "A", {});
    // Ingredient 99 is not in the source. Its 100 g are missing from the total as well as from the
    // table, otherwise A would be at 50 %.
    run({ingredientLine(100, kLoaded, 10, 100), ingredientLine(101, kLoaded, 99, 100)});
    expectRows({{10, false, "A", 100, 100, ""}});
}

TEST_F(PercentagesTest, RecipeWithoutLines) {
    run({});
    EXPECT_TRUE(recipe.tempWeights().empty());
    EXPECT_EQ(recipe.roundedTotalWeight(), Decimal());
    EXPECT_EQ(percentDisplayText(recipe.tempWeights()), "No Ingredients specified");
    // Starts with one entry to show that givenWeights replaces what the list holds instead of
    // appending to it.
    std::vector<GivenWeight> given{GivenWeight{}};
    recipe.givenWeights(given);
    EXPECT_TRUE(given.empty());
}

// Two and Three contain each other, so forced expansion would not end without a check on the
// recipes already being opened.
TEST_F(PercentagesTest, ExpansionStopsAtACycleInTheStoredData) {
    source.addIngredient(10, "A", {});
    source.addIngredient(11, "B", {});
    source.addRecipe(2, "Two");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipeLine(subRecipeLine(21, 2, 3, 100));
    source.addRecipe(3, "Three");
    source.addRecipeLine(ingredientLine(30, 3, 11, 100));
    source.addRecipeLine(subRecipeLine(31, 3, 2, 100));
    source.setEditorLines(
        {subRecipeLine(100, kLoaded, 2, 100), subRecipeLine(101, kLoaded, 3, 100)});
    EXPECT_EQ(recipe.calcValues(kLoaded, true).size(), 2U);
    const std::vector<CalcWarning>& warnings = recipe.calcPercents(kLoaded, true);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].code, CalcWarningCode::RecipeContainsItself);
    // The exact rows are left open here. What matters is that the calculation ends with a table
    // and that the total is still the two lines' 200 g.
    EXPECT_FALSE(recipe.tempWeights().empty());
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("200"));
}

// Rows are built by hand, since the text depends on nothing but them. Spaces after a name are cut
// and those before it are kept, while a declaration is trimmed at both ends. A component that has
// weight but rounds to 0 % shows as <1%.
TEST(PercentDisplayTextTest, OneLinePerRow) {
    std::vector<TempWeightRow> rows(3);
    rows[0].name = "Flour  ";
    rows[0].weight = decimal("300");
    rows[0].percent = decimal("75");
    rows[0].declare = "  ^wheat^ flour ";
    rows[1].name = "Salt";
    rows[1].weight = decimal("1");
    rows[1].percent = decimal("0");
    rows[2].name = " Sauce";
    rows[2].weight = decimal("99");
    rows[2].percent = decimal("25");
    rows[2].declare = "sauce";
    EXPECT_EQ(percentDisplayText(rows),
              "Flour (75%) (300g)^wheat^ flour\r\n"
              "Salt (<1%) (1g)\r\n"
              " Sauce (25%) (99g)sauce\r\n");
}

// Salt is entered first but listed second, so the copy follows the table and not the editor. 300
// of 301 g is 99.7 %, shown as 100, and 0.3 % becomes 0. The declarations arrive trimmed.
TEST_F(PercentagesTest, GiveWeightsCopiesTheTableInOrder) {
    source.addIngredient(10, "Flour", {}, " short ", "  ^wheat^ flour  ");
    source.addIngredient(11, "Salt", {}, " salt ", "sea salt");
    run({ingredientLine(100, kLoaded, 11, 1), ingredientLine(101, kLoaded, 10, 300)});
    std::vector<GivenWeight> given;
    recipe.givenWeights(given);
    const std::vector<GivenWeight> expected = {
        {"Flour", decimal("300"), decimal("100"), "^wheat^ flour"},
        {"Salt", decimal("1"), decimal("0"), "salt"}};
    EXPECT_EQ(given, expected);
    EXPECT_EQ(percentDisplayText(recipe.tempWeights()),
              "Flour (100%) (300g)^wheat^ flour\r\n"
              "Salt (<1%) (1g)salt\r\n");
}

}  // namespace
}  // namespace almanor::calc

namespace almanor::calc {
namespace {

// A quantity beyond any recipe leaves the weight and every share unknown: each
// figure it touches shows the overflow text, none a plausible number.
TEST_F(PercentagesTest, QuantityBeyondAnyRecipeIsShownAsOverflowInEveryFigure) {
    source.addIngredient(10, "Flour", {{"prot", "10"}}, "flour", "wheat flour");
    source.addIngredient(11, "Sugar", {}, "sugar", "cane sugar");
    source.addRecipe(2, "Sponge", "sponge", "sponge cake");
    source.addRecipeLine(ingredientLine(20, 2, 10, 300));
    source.addRecipeLine(ingredientLine(21, 2, 11, 100));
    // Each case brings in the excessive number by another route: a plain line, a portion count,
    // the same count expanded, and a line stored inside a sub-recipe.
    struct Case {
        std::string what;
        std::vector<RecipeLine> lines;
        bool expand;
    };
    // As the store hands them over: 1e15 g, 1e308 portions.
    RecipeLine grams = ingredientLine(100, kLoaded, 10, 1e15);
    RecipeLine portions = subRecipeLine(101, kLoaded, 2, 1e308, true);
    RecipeLine inside = ingredientLine(22, 3, 11, 1e15);
    source.addRecipe(3, "Syrup", "syrup", "sugar syrup");
    source.addRecipeLine(inside);
    const std::vector<Case> cases = {
        {"grams", {grams, ingredientLine(102, kLoaded, 11, 100)}, false},
        {"portions", {portions, ingredientLine(102, kLoaded, 11, 100)}, false},
        {"portions expanded", {portions}, true},
        {"inside a sub-recipe",
         {subRecipeLine(103, kLoaded, 3, 10), ingredientLine(102, kLoaded, 11, 100)},
         false},
    };
    for (const Case& c : cases) {
        source.setEditorLines(c.lines);
        const std::vector<CalcWarning> values = recipe.calcValues(kLoaded, true);
        EXPECT_TRUE(recipe.weightOverflow()) << c.what;
        // Flour alone has a value for this field, yet the total is unknown in the Syrup case too,
        // where no line contains Flour: without a weight there is no total to trust.
        EXPECT_EQ(recipe.fieldTotals()[testing::pos("prot")], kOverflowText) << c.what;
        EXPECT_EQ(recipe.per100Totals()[testing::pos("prot")], kOverflowText) << c.what;
        const CalcWarning weight{CalcWarningCode::NumberTooLarge, kRecipeNumberTooLarge, 0, 0,
                                 "weight"};
        // Searched for rather than counted, because other warnings may stand beside it. The whole
        // warning is compared, including the field name.
        EXPECT_NE(std::find(values.begin(), values.end(), weight), values.end()) << c.what;

        const std::vector<CalcWarning> percents = recipe.calcPercents(kLoaded, c.expand);
        EXPECT_FALSE(percents.empty()) << c.what;
        EXPECT_TRUE(recipe.percentOverflow()) << c.what;
        ASSERT_FALSE(recipe.tempWeights().empty()) << c.what;
        for (const TempWeightRow& row : recipe.tempWeights()) {
            // Holds for the ordinary 100 g of Sugar as well, because a share cannot be known when
            // the total is not.
            EXPECT_TRUE(row.overflow) << c.what << ": " << row.name;
        }
        const std::string text = percentDisplayText(recipe.tempWeights());
        // None of the names or declarations contains a digit, so any digit in the text would be a
        // figure that slipped through.
        EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << c.what << ": " << text;
    }
    // A single component pins the exact text. The returned warnings are dropped here, as the loop
    // has already checked them for this line.
    source.setEditorLines({grams});
    static_cast<void>(recipe.calcValues(kLoaded, true));
    static_cast<void>(recipe.calcPercents(kLoaded, false));
    EXPECT_EQ(percentDisplayText(recipe.tempWeights()),
              "Flour (************%) (************g)wheat flour\r\n");
}

}  // namespace
}  // namespace almanor::calc
