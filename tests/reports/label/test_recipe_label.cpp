// Labels of small recipes: the figures from the ingredients' values, exact
// through sub-recipes, labelling values before composition values, salt from
// sodium, the ingredient list, the warnings and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/messages.h"
#include "calc/recipe.h"
#include "reports/label/label_html.h"
#include "reports/label/recipe_label.h"

namespace {

using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
using namespace almanor::reports::label;

// The lines of this recipe reach the source through setEditorLines, while the lines of sub-recipes
// are added with addRecipeLine.
constexpr std::int64_t kTop = 1;

// GoogleTest builds a new fixture for each test, so ingredients, lines and line ids do not carry
// over between tests.
struct LabelFixture : ::testing::Test {
    MemoryDataSource source;
    // One counter serves the top recipe and the sub-recipes, which keeps line ids distinct across
    // them.
    std::int64_t nextLine = 100;
    std::vector<RecipeLine> lines;

    // The quantity is in hundredths: 7500 is 75 g by weight, and with portion set, 200 is 2
    // portions.
    RecipeLine line(std::int64_t recipe, std::int64_t item, bool isRecipe, std::int64_t hundredths,
                    bool portion = false, bool expand = false) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = item;
        l.itemisrecipe = isRecipe;
        l.quan = hundredths;
        l.portion = portion;
        l.expandthis = expand;
        return l;
    }
    // Takes whole grams and appends to the top recipe only. Sub-recipe lines, portions and
    // fractions of a gram go through line() directly.
    void add(std::int64_t item, std::int64_t grams, bool isRecipe = false) {
        lines.push_back(line(kTop, item, isRecipe, grams * 100));
    }

    // The label as the window makes it (fixed point, exact where open); every
    // shown text and level must be what the exact pass gives.
    LabelOutcome make(LabelRequest request = {}, Exact servings = Exact(4), int productType = 1) {
        // Done on each call, so a test can change its lines and call make() again.
        source.setEditorLines(lines);
        Recipe recipe(source);
        LabelRecipe row{kTop, "Test bake", servings, productType};
        LabelOutcome fast = makeLabel(source, recipe, row, request);
        LabelRequest exactRequest = request;
        exactRequest.exactValues = true;
        const LabelOutcome exact = makeLabel(source, recipe, row, exactRequest);
        // A refusal has to agree too: both passes must refuse with the same words, or neither may.
        EXPECT_EQ(fast.refusal, exact.refusal);
        EXPECT_EQ(fast.label.has_value(), exact.label.has_value());
        // A refused outcome has no label to dereference.
        if (fast.label && exact.label) {
            EXPECT_TRUE(exact.label->exactValues);
            EXPECT_EQ(shownTexts(*fast.label), shownTexts(*exact.label));
        }
        return fast;
    }

    // Flattens what a reader of the label would see into one list, so that a single comparison
    // covers it. The underlying exact values are left out: what the two passes must share is the
    // rounded text and the level.
    static std::vector<std::string> shownTexts(const Label& l) {
        std::vector<std::string> out;
        for (const DeclarationLine& d : l.lines) {
            out.push_back(d.per100.shown);
            // An absent value gets a dash instead of being skipped. The list then keeps its
            // positions, and a value present in only one pass counts as a difference.
            out.push_back(d.perPortion ? d.perPortion->shown : "-");
            out.push_back(d.riPer100 ? d.riPer100->shown : "-");
            out.push_back(d.riPerPortion ? d.riPerPortion->shown : "-");
        }
        for (const FrontOfPackEntry& e : l.frontOfPack) {
            out.emplace_back(levelWord(e.level.level));
            out.push_back(e.level.byPortion ? "portion" : "100 g");
        }
        return out;
    }

    // A nutrient without a line gives "(none)", so a wrong omission fails as a readable text
    // mismatch instead of a null dereference.
    static std::string shown(const Label& l, Nutrient n) {
        const DeclarationLine* d = l.line(n);
        return d == nullptr ? "(none)" : d->per100.shown;
    }
    static std::string portion(const Label& l, Nutrient n) {
        const DeclarationLine* d = l.line(n);
        // Covers two cases: the nutrient has no line, or the label was made without a portion.
        return d == nullptr || !d->perPortion ? "(none)" : d->perPortion->shown;
    }
};

// A value text read with blanks before it: as without them ("<5" counts 5 g,
// "(20)" 20 g), although the calculation reads the text as stored.
TEST_F(LabelFixture, ValueTextsWithBlanksBeforeThemReadAsWithout) {
    // Used as the only ingredient at 100 g, so its values are the label's 100 g figures. The
    // sodium text has its blank at the end instead: 100 mg x 2.5 is 0.25 g of salt.
    source.addIngredient(10, "Spread",
                         {{"prot", " 3"}, {"fat", " <5"}, {"cho", "  (20)"}, {"na", "100 "}});
    add(10, 100);
    const LabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(shown(*o.label, Nutrient::Protein), "3.0 g");
    EXPECT_EQ(shown(*o.label, Nutrient::Fat), "5.0 g");
    EXPECT_EQ(shown(*o.label, Nutrient::Carbohydrate), "20 g");
    EXPECT_EQ(shown(*o.label, Nutrient::Salt), "0.25 g");
}

TEST_F(LabelFixture, FiguresPer100gAndPerPortion) {
    source.addIngredient(10, "Flour",
                         {{"prot", "10"},
                          {"fat", "1.5"},
                          {"satfod", "0.2"},
                          {"cho", "75"},
                          {"totsug", "1.5"},
                          {"aoacfib", "3.5"},
                          {"na", "2"}},
                         "Wheat flour (^Gluten^)", "Wheat flour (^Gluten^), Calcium carbonate");
    source.addIngredient(11, "Butter",
                         {{"prot", "0.6"},
                          {"fat", "82"},
                          {"satfod", "52"},
                          {"cho", "0.6"},
                          {"totsug", "0.6"},
                          {"aoacfib", "0"},
                          {"na", "600"}},
                         "^Butter^", "^Butter^ (^Milk^)");
    // Milk gets the lower id and is added first, yet the "Contains" line checked at the end names
    // Gluten first.
    source.addAllergen(1, "Milk");
    source.addAllergen(2, "Gluten");
    source.linkAllergen(1, 11, false);
    source.linkAllergen(2, 10, false);
    add(10, 300);
    add(11, 100);
    const LabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    const Label& l = *o.label;
    EXPECT_EQ(l.weight, Exact(400));
    ASSERT_TRUE(l.portionGrams);
    // 400 g over the default 4 servings. A portion of exactly 100 g makes the figures per portion
    // equal to those per 100 g.
    EXPECT_EQ(*l.portionGrams, Exact(100));
    // fat: (4.5 + 82) / 400 g = 21.625 g per 100 g
    EXPECT_EQ(shown(l, Nutrient::Fat), "22 g");
    // The label keeps the fraction 21.625 itself, which is what the intake percentages and the
    // levels further down are worked out from.
    EXPECT_EQ(l.line(Nutrient::Fat)->per100.exact, Exact(173, 8));
    EXPECT_EQ(shown(l, Nutrient::Saturates), "13 g");     // 52.6 / 4 = 13.15
    EXPECT_EQ(shown(l, Nutrient::Carbohydrate), "56 g");  // 225.6 / 4 = 56.4
    EXPECT_EQ(shown(l, Nutrient::Sugars), "1.3 g");       // 5.1 / 4 = 1.275
    EXPECT_EQ(shown(l, Nutrient::Fibre), "2.6 g");        // 10.5 / 4 = 2.625
    // Exactly on a half, so it goes up to 7.7; a value slightly low from an earlier rounding would
    // show 7.6.
    EXPECT_EQ(shown(l, Nutrient::Protein), "7.7 g");      // 30.6 / 4 = 7.65
    // sodium (6 + 600) mg / 4 = 151.5 mg; salt 0.37875 g
    EXPECT_EQ(shown(l, Nutrient::Salt), "0.38 g");
    // kJ: 17 x 7.65 + 37 x 21.625 + 17 x 56.4 + 8 x 2.625 = 1909.975
    EXPECT_EQ(shown(l, Nutrient::EnergyKj), "1910 kJ");
    // kcal: 4 x 7.65 + 9 x 21.625 + 4 x 56.4 + 2 x 2.625 = 456.075
    EXPECT_EQ(shown(l, Nutrient::EnergyKcal), "456 kcal");
    EXPECT_EQ(portion(l, Nutrient::Fat), "22 g");
    // The percentage starts from the exact amount, not from the shown "22 g": 21.625 / 70 is
    // 30.9%. Both fat figures give 31% here, so the exact fraction above is the stricter check.
    EXPECT_EQ(l.line(Nutrient::Fat)->riPerPortion->shown, "31%");         // 21.625 / 70
    EXPECT_EQ(l.line(Nutrient::EnergyKcal)->riPerPortion->shown, "23%");  // 456.075 / 2000
    EXPECT_EQ(l.line(Nutrient::EnergyKj)->riPerPortion->shown, "23%");
    EXPECT_EQ(l.line(Nutrient::Salt)->riPerPortion->shown, "6%");  // 0.37875 / 6
    // The order of the declaration.
    std::vector<Nutrient> order;
    for (const DeclarationLine& d : l.lines) {
        order.push_back(d.nutrient);
    }
    EXPECT_EQ(order,
              (std::vector<Nutrient>{Nutrient::EnergyKj, Nutrient::EnergyKcal, Nutrient::Fat,
                                     Nutrient::Saturates, Nutrient::Carbohydrate, Nutrient::Sugars,
                                     Nutrient::Fibre, Nutrient::Protein, Nutrient::Salt}));
    // Front of pack: fat and saturates high, sugars low, salt medium.
    ASSERT_EQ(l.frontOfPack.size(), 4U);
    // The entries come in the order fat, saturates, sugars, salt. Against the food limits 21.625
    // is over 17.5, 13.15 is over 5, 1.275 is not over 5, and 0.37875 lies between 0.3 and 1.5.
    EXPECT_EQ(l.frontOfPack[0].level.level, Level::High);
    EXPECT_EQ(l.frontOfPack[1].level.level, Level::High);
    EXPECT_EQ(l.frontOfPack[2].level.level, Level::Low);
    EXPECT_EQ(l.frontOfPack[3].level.level, Level::Medium);
    // Flour 75 % takes its full declaration, butter 25 % too (under 2 % only
    // the short one); the flour's is a list without a name for the whole.
    EXPECT_EQ(l.ingredients,
              "Ingredients: Flour (75%) (Wheat flour (^Gluten^), Calcium carbonate), ^Butter^ "
              "(^Milk^) (25%)");
    EXPECT_EQ(l.allergens, "Contains: Gluten, Milk");
    EXPECT_TRUE(l.warnings.size() >= 1U);  // no labelling values in either
}

// The choice is made per ingredient and per nutrient, not for the recipe as a whole. Oats has its
// own labelling carbohydrate of 58 and Honey has none, so the sum mixes 58 with Honey's
// composition value of 76.
TEST_F(LabelFixture, LabellingValuesComeFirstPerIngredient) {
    source.addIngredient(10, "Oats",
                         {{"cho", "60"},
                          {"lcho", "58"},
                          {"prot", "11"},
                          {"lprot", "12"},
                          {"fat", "8"},
                          {"satfod", "1.5"},
                          {"totsug", "1"},
                          {"ltotsug", "1.1"},
                          {"na", "5"}});
    source.addIngredient(11, "Honey",
                         {{"cho", "76"},
                          {"prot", "0.4"},
                          {"fat", "0"},
                          {"satfod", "0"},
                          {"totsug", "76"},
                          {"na", "11"}});
    add(10, 50);
    add(11, 50);
    const LabelOutcome o = make({PortionChoice::None, {}});
    ASSERT_TRUE(o.label) << o.refusal;
    const Label& l = *o.label;
    EXPECT_EQ(l.line(Nutrient::Carbohydrate)->per100.exact, Exact(67));  // (58 + 76) / 2
    EXPECT_EQ(l.line(Nutrient::Sugars)->per100.exact, Exact(771, 20));   // (1.1 + 76) / 2
    EXPECT_EQ(l.line(Nutrient::Protein)->per100.exact, Exact(31, 5));    // (12 + 0.4) / 2
    // Without a portion the value is absent, not zero.
    EXPECT_FALSE(l.line(Nutrient::Fat)->perPortion.has_value());
    // The whole line is dropped when no ingredient has a value for it. One ingredient with a
    // value, even 0, is enough to keep it, as the Cheese and Onion test shows.
    EXPECT_EQ(l.line(Nutrient::Fibre), nullptr);  // no ingredient has a fibre value
    bool composition = false;
    for (const LabelWarning& w : l.warnings) {
        // Other nutrients give the same kind of warning, so both the kind and the nutrient are
        // needed to pick this one.
        if (w.kind == WarningKind::CompositionUsed && w.nutrient == Nutrient::Carbohydrate) {
            composition = true;
            // Oats must not be named, because its labelling value was used.
            EXPECT_EQ(l.namesOf(w), std::vector<std::string>{"Honey"});
            EXPECT_EQ(w.text,
                      "Carbohydrate: no labelling value, so the composition value was used, for "
                      "Honey.");
        }
    }
    EXPECT_TRUE(composition);
}

TEST_F(LabelFixture, RoundsOnceFromExactValuesNotFromTheCalculationsTexts) {
    // 1000 g at 0.504 g fat: the calculation's total is rounded to 5.0 g and
    // its per-100 g text is "0.5", which a label would show as "<0.5 g"; the
    // exact figure is 0.504 g, above 0.5 g.
    source.addIngredient(10, "Stock", {{"fat", "0.504"}, {"na", "5"}});
    add(10, 1000);
    source.setEditorLines(lines);
    Recipe recipe(source);
    // Run for the rounded texts it leaves behind in the recipe; its return value is not needed.
    static_cast<void>(recipe.calcValues(kTop, true));
    // Proves that the trap exists: 5.04 g in 1000 g becomes 5.0 g, and so 0.5 per 100 g. Without
    // this check the test could go on passing with an example that no longer tells the two ways
    // apart.
    EXPECT_EQ(recipe.per100Totals()[almanor::data::kFatColumn], "0.5");
    const LabelOutcome o = make({PortionChoice::Grams, Exact(250)});
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->line(Nutrient::Fat)->per100.exact, Exact(63, 125));
    EXPECT_EQ(shown(*o.label, Nutrient::Fat), "0.5 g");
    // The portion also starts from 0.504, not from the shown 0.5: 0.504 x 2.5 = 1.26 gives 1.3,
    // where 0.5 x 2.5 = 1.25 would only reach it by the rounding of a half.
    EXPECT_EQ(portion(*o.label, Nutrient::Fat), "1.3 g");  // 1.26 g in 250 g
}

TEST_F(LabelFixture, ExactThroughSubRecipesUsedByWeight) {
    // Glaze: 200 g syrup (0.3 g saturates per 100 g) and 100 g water, 0.6 g
    // of saturates in 300 g; 75 g of it (a factor of 1/4) and 25 g of water
    // make 100 g holding exactly 0.15 g, which rounds up to 0.2 g.
    source.addRecipe(20, "Glaze");
    source.addIngredient(11, "Syrup", {{"satfod", "0.3"}, {"fat", "0.3"}});
    source.addIngredient(12, "Water", {});
    // 200 g and, below, 100 g in hundredths, so the sub-recipe weighs 300 g.
    source.addRecipeLine(line(20, 11, false, 20000));
    source.addRecipeLine(line(20, 12, false, 10000));
    // Uses the sub-recipe by weight, not by portions: 75 g out of 300 g.
    lines.push_back(line(kTop, 20, true, 7500));
    add(12, 25);
    // Three servings of 100 g give a portion of 33.333... g, which only a fraction can hold, so
    // the third and the nutrient in it have to be carried without rounding.
    const LabelOutcome o = make({PortionChoice::Servings, {}}, Exact(3));
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->weight, Exact(100));
    EXPECT_EQ(o.label->line(Nutrient::Saturates)->per100.exact, Exact(3, 20));
    EXPECT_EQ(shown(*o.label, Nutrient::Saturates), "0.2 g");
    // A third of 100 g: 0.05 g of saturates per portion, exactly.
    EXPECT_EQ(*o.label->portionGrams, Exact(100, 3));
    EXPECT_EQ(o.label->line(Nutrient::Saturates)->perPortion->exact, Exact(1, 20));
    // The same saturates round up to "0.2 g" per 100 g and fall under the 0.1 g threshold per
    // portion, so each column is decided from its own exact amount.
    EXPECT_EQ(portion(*o.label, Nutrient::Saturates), "<0.1 g");
}

TEST_F(LabelFixture, SaltIsSodiumTimesTwoAndAHalf) {
    source.addIngredient(10, "Brine", {{"na", "400"}});
    source.addIngredient(11, "Water", {{"na", "0"}});
    add(10, 50);
    add(11, 50);
    const LabelOutcome o = make({PortionChoice::Grams, Exact(250)});
    ASSERT_TRUE(o.label) << o.refusal;
    // 50 g at 400 mg per 100 g puts 200 mg of sodium in 100 g. The 0.5 g of salt is under 1 g and
    // takes two decimals, while the 1.25 g per portion below is over 1 g and takes one.
    EXPECT_EQ(shown(*o.label, Nutrient::Salt), "0.50 g");   // 200 mg sodium
    EXPECT_EQ(portion(*o.label, Nutrient::Salt), "1.3 g");  // 1.25 g
}

TEST_F(LabelFixture, DrinksUseTheirOwnLimitsAndThePortionRule) {
    source.addIngredient(
        10, "Juice", {{"totsug", "10"}, {"fat", "0"}, {"satfod", "0"}, {"na", "4"}, {"cho", "10"}});
    add(10, 1000);
    // 330 ml: 33 g of sugars, more than 27 g, in a portion over 150 ml.
    const LabelOutcome o = make({PortionChoice::Grams, Exact(330)}, Exact(3), 2);
    ASSERT_TRUE(o.label) << o.refusal;
    const FrontOfPackEntry& sugars = o.label->frontOfPack[2];
    EXPECT_EQ(sugars.nutrient, Nutrient::Sugars);
    EXPECT_EQ(sugars.level.level, Level::High);
    EXPECT_TRUE(sugars.level.byPortion);
    // As food the same 100 g figure is medium and 330 g over 100 g too: high.
    const LabelOutcome food = make({PortionChoice::None, {}}, Exact(3), 1);
    ASSERT_TRUE(food.label);
    EXPECT_EQ(food.label->frontOfPack[2].level.level, Level::Medium);
}

TEST_F(LabelFixture, WarningsSayWhatTheFiguresRestOn) {
    // Nearly every value stands for a different kind of text: an estimate in round brackets, N, a
    // trace, a value in angle brackets, and plain numbers. Each kind has its own wording in the
    // warnings.
    source.addIngredient(10, "Cheese",
                         {{"fat", "(30)"},
                          {"satfod", "N"},
                          {"cho", "Tr"},
                          {"totsug", "<0.1>"},
                          {"prot", "25"},
                          {"na", "600"},
                          {"aoacfib", "0"}});
    source.addIngredient(
        11, "Onion", {{"fat", "0.2"}, {"cho", "8"}, {"totsug", "6"}, {"prot", "1"}, {"na", "3"}});
    add(10, 100);
    add(11, 100);
    const LabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    std::vector<std::string> texts;
    for (const LabelWarning& w : o.label->warnings) {
        texts.push_back(w.text);
        // Each warning is a translatable text whose English is the sentence shown.
        EXPECT_STREQ(w.wording.source.scope, "almanor::reports") << w.text;
        EXPECT_EQ(w.wording.english(), w.text);
    }
    // Compares whole sentences, so a warning that names one ingredient too many or too few is not
    // found.
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has("Fat: only an estimate for Cheese.")) << ::testing::PrintToString(texts);
    // The two kinds of missing saturates get separate warnings although both count as 0: N is a
    // stated "not determined", while Onion has no value at all.
    EXPECT_TRUE(has("Saturates: not determined (N, counted as 0) for Cheese."));
    EXPECT_TRUE(has("Saturates: no value (counted as 0) for Onion."));
    EXPECT_TRUE(has("Carbohydrate: only a trace (counted as 0) for Cheese."));
    EXPECT_TRUE(has("Sugars: only a bracketed value for Cheese."));
    EXPECT_TRUE(has("Fibre: no value (counted as 0) for Onion."));  // fibre shown: cheese has 0
    EXPECT_TRUE(
        has("Protein: no labelling value, so the composition value was used, for Cheese "
            "and Onion."));
    // The calculation's unquantified list comes last.
    EXPECT_EQ(o.label->warnings.back().kind, WarningKind::Unquantified);
    EXPECT_NE(o.label->warnings.back().text.find("Cheese:"), std::string::npos);
    // Cheese's 0 keeps the line on the label, and a mean of 0 g falls under the 0.5 g threshold.
    EXPECT_EQ(shown(*o.label, Nutrient::Fibre), "<0.5 g");
}

TEST_F(LabelFixture, SmallSharesTakeTheShortDeclarationAndZeroIsBelowOnePerCent) {
    source.addIngredient(10, "Flour", {{"cho", "70"}}, "Flour", "Wheat flour (^Gluten^)");
    source.addIngredient(11, "Salt", {{"na", "39000"}}, "", "");
    // The two texts are the short and the full declaration. At 0.1% the short one is due, so
    // "(dried)" must not appear in the list.
    source.addIngredient(12, "Yeast", {{"prot", "40"}}, "Yeast", "Yeast (dried)");
    // Quantities in hundredths: 990 g, 9 g and 1 g.
    lines.push_back(line(kTop, 10, false, 99000));
    lines.push_back(line(kTop, 11, false, 900));
    lines.push_back(line(kTop, 12, false, 100));
    const LabelOutcome o = make({PortionChoice::None, {}});
    ASSERT_TRUE(o.label) << o.refusal;
    // 990 g, 9 g and 1 g of 1000 g: 99 %, 1 % and 0 % after the calculation's
    // adjustment (the difference goes to the largest).
    EXPECT_EQ(o.label->ingredients,
              "Ingredients: Wheat flour (^Gluten^) (99%), Salt (1%), Yeast (<1%)");
    EXPECT_EQ(o.label->allergens, "");
}

TEST(IngredientList, UnpairedBoldMarksCloseWithTheirComponent) {
    std::vector<ListedComponent> rows(2);
    rows[0].name = "A";
    // One mark without its partner. It is closed before the percentage, so that bold does not run
    // on into the next component; the open bracket is left as it is.
    rows[0].declaration = "Nuts (^almond";
    rows[0].percent = almanor::calc::Decimal::fromInteger(60);
    rows[1].name = "B";
    // Line breaks inside a declaration become a single blank and the blanks at both ends go, which
    // keeps the list on one line.
    rows[1].declaration = " Sugar\r\nsyrup ";
    rows[1].percent = almanor::calc::Decimal::fromInteger(40);
    EXPECT_EQ(ingredientList(rows), "Ingredients: Nuts (^almond^ (60%), Sugar syrup (40%)");
}

struct RefusalCase {
    const char* what;
    bool hasLine;
    std::int64_t grams;  // quantity of the one line
    PortionChoice portion;
    // Parsed for each row, even where the portion choice makes no use of it, so it must hold a
    // valid decimal; the rows without a portion weight use "0".
    const char* portionGrams;
    const char* servings;
    // A view does not own its text, so a row must point to text that outlives the table, such as a
    // literal or a constant.
    std::string_view refusal;
};

// LabelFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Refusals : public LabelFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NoLabelWithInventedNumbers) {
    const RefusalCase& c = GetParam();
    source.addIngredient(10, "Flour", {{"cho", "70"}});
    // Without this the recipe has no lines at all, which is a different refusal from a line that
    // weighs 0 g.
    if (c.hasLine) {
        add(10, c.grams);
    }
    // With false, make() compares the fixed-point pass with the exact one; with true, the exact
    // pass is also the outcome whose wording is checked.
    for (bool exact : {false, true}) {
        const LabelOutcome o =
            make({c.portion, *parseExact(c.portionGrams), exact}, *parseExact(c.servings), 1);
        EXPECT_FALSE(o.label.has_value()) << c.what;
        EXPECT_EQ(o.refusal, c.refusal) << c.what << (exact ? " (exact values)" : "");
        if (c.refusal != almanor::calc::kRecipeNegativeWeight) {
            // The label's own refusals are translatable texts; the calculation words its own.
            EXPECT_STREQ(o.wording.source.scope, "almanor::reports") << c.what;
            EXPECT_EQ(o.wording.english(), o.refusal) << c.what;
        }
    }
}

// Each row breaks one thing. The zero in "servings 0" matters only because the portion comes from
// the servings, and a portion weight of 0 is refused only under PortionChoice::Grams; the same "0"
// in the rows with PortionChoice::None plays no part.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusals,
    ::testing::Values(
        RefusalCase{"no lines", false, 0, PortionChoice::None, "0", "4", kNoLines.text},
        RefusalCase{"weight 0", true, 0, PortionChoice::None, "0", "4", kNoWeight.text},
        RefusalCase{"servings 0", true, 100, PortionChoice::Servings, "0", "0",
                    "The recipe has 0 portions per recipe, fewer than 1, so it has no portion to "
                    "label. Enter the portions per recipe (1 or more), type a portion weight, or "
                    "choose per 100 g only."},
        RefusalCase{"portion 0", true, 100, PortionChoice::Grams, "0", "4", kBadPortion.text},
        RefusalCase{"portion below 0", true, 100, PortionChoice::Grams, "-5", "4",
                    kBadPortion.text},
        RefusalCase{"weight below 0", true, -100, PortionChoice::None, "0", "4",
                    almanor::calc::kRecipeNegativeWeight}));

TEST_F(LabelFixture, ServingsZeroStillGivesA100gLabel) {
    source.addIngredient(10, "Flour", {{"cho", "70"}});
    add(10, 100);
    // The counterpart of the "servings 0" refusal: with no portion asked for, the weight is never
    // divided by the servings.
    const LabelOutcome o = make({PortionChoice::None, {}}, Exact(0));
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(shown(*o.label, Nutrient::Carbohydrate), "70 g");
}

TEST_F(LabelFixture, ACycleInTheDataIsRefusedNamingTheRecipe) {
    source.addIngredient(10, "Flour", {{"cho", "70"}});
    source.addRecipe(20, "Dough");
    source.addRecipeLine(line(20, 10, false, 10000));
    // Together with the line added below, this closes the loop: recipe 1 uses 20, and 20 uses one
    // portion of 1. The flour line is sound, so the loop is the only ground for a refusal.
    source.addRecipeLine(line(20, kTop, true, 100, true));  // back to the loaded recipe
    add(20, 1, true);
    const LabelOutcome o = make();
    EXPECT_FALSE(o.label.has_value());
    EXPECT_EQ(o.refusal,
              "No label is made because the recipe \"Test bake\" includes itself (through its "
              "sub-recipes), so its figures cannot be worked out. Please remove the line that "
              "leads back to it.");
}

TEST_F(LabelFixture, PortionsOfSubRecipesAndDeletedLines) {
    source.addIngredient(10, "Sugar", {{"totsug", "100"}, {"cho", "100"}});
    source.addIngredient(11, "Water", {});
    source.addRecipe(20, "Syrup", "Syrup", "Syrup (sugar, water)");
    source.addRecipeLine(line(20, 10, false, 10000));
    source.addRecipeLine(line(20, 11, false, 20000));
    // In hundredths of a portion, so 200 means two. The sub-recipe weighs 100 g + 200 g and one
    // portion is the whole of it, which brings in 600 g holding 200 g of sugar.
    lines.push_back(line(kTop, 20, true, 200, true));  // 2 x 300 g
    lines.push_back(line(kTop, 11, false, 40000));
    RecipeLine gone = line(kTop, 10, false, 50000);
    // If this 500 g of sugar were counted, the weight would be 1500 g instead of 1000 g, and
    // sugars would be far above 20 g per 100 g.
    gone.deleted = true;
    lines.push_back(gone);
    // Servings need not be whole: 1000 g / 2.5 = 400 g, which holds 80 g of sugars at 20 g per 100
    // g.
    const LabelOutcome o = make({PortionChoice::Servings, {}}, Exact(5, 2));
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->weight, Exact(1000));
    EXPECT_EQ(*o.label->portionGrams, Exact(400));
    EXPECT_EQ(shown(*o.label, Nutrient::Sugars), "20 g");
    EXPECT_EQ(portion(*o.label, Nutrient::Sugars), "80 g");
    EXPECT_EQ(o.label->ingredients, "Ingredients: Syrup (60%) (sugar, water), Water (40%)");
}

}  // namespace

namespace {

// Nested recipes of random values and quantities, by weight and by portions:
// the fixed-point pass decides every figure as the exact pass does.
TEST_F(LabelFixture, FixedPointAndExactPassesAgreeOnNestedRecipes) {
    // A fixed start makes the recipes the same on each run of a build, so a disagreement can be
    // reproduced.
    std::uint64_t state = 7;
    const auto next = [&](int n) {
        // Unsigned arithmetic wraps round by definition, and the generator relies on that.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the upper bits because the low ones of such a generator repeat quickly: the lowest
        // simply alternates, so next(2) would switch strictly between 0 and 1. The argument must
        // be above 0, and the result runs from 0 to n - 1.
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    const std::vector<std::string> fields = {"prot", "lprot",  "fat",     "satfod",  "cho",
                                             "lcho", "totsug", "ltotsug", "aoacfib", "na"};
    for (int id = 1; id <= 30; ++id) {
        source.addIngredient(id, "Item " + std::to_string(id), {});
        for (const std::string& f : fields) {
            // Out of ten kinds, three replace or wrap the number and seven leave it plain, so most
            // values take part in the sums.
            const int kind = next(10);
            // The decimals are not padded: 7 and 5 give "7.5", 7 and 125 give "7.125". The number
            // is drawn even when the kind then discards it.
            std::string text = std::to_string(next(60)) + "." + std::to_string(next(1000));
            if (kind == 0) {
                text = "";
            } else if (kind == 1) {
                text = "N";
            } else if (kind == 2) {
                text = "(" + text + ")";
            }
            source.setIngredientValue(id, f, text);
        }
    }
    for (int r = 0; r < 6; ++r) {
        const std::int64_t id = 100 + r;
        source.addRecipe(id, "Part " + std::to_string(r));
        for (int i = 0; i < 4; ++i) {
            // The added 1 matches the ingredient ids 1 to 30 and rules out a quantity of 0; the
            // largest line is 400 g.
            source.addRecipeLine(line(id, 1 + next(30), false, 1 + next(40000)));
        }
        // A part uses only parts with a lower number, which allows deep nesting but no cycle,
        // since a cycle would be refused. The first part therefore has ingredients alone. Even
        // parts count their sub-recipe in portions, up to 3, and odd ones weigh it, up to 300 g.
        if (r > 0) {
            const bool portion = r % 2 == 0;
            source.addRecipeLine(
                line(id, 100 + next(r), true, portion ? 1 + next(300) : 1 + next(30000), portion));
        }
    }
    for (int round = 0; round < 25; ++round) {
        // The ingredients and parts stay the same for all rounds; only the top recipe is new.
        lines.clear();
        for (int i = 0; i < 5; ++i) {
            if (next(2) == 0) {
                add(1 + next(30), 1 + next(500));
            } else {
                const bool portion = next(2) == 0;
                lines.push_back(line(kTop, 100 + next(6), true,
                                     portion ? 1 + next(300) : 1 + next(70000), portion));
            }
        }
        // At least 1, because fewer servings would be refused under PortionChoice::Servings.
        const Exact servings(1 + next(12));
        // The comparison of the two passes happens inside make(); here it only has to be certain
        // that a label was made, as two equal refusals would compare nothing.
        ASSERT_TRUE(make({PortionChoice::Servings, {}}, servings).label);
        // Thirds of a gram are mostly without a finite decimal, which puts the fixed-point pass
        // under strain. Product type 2 runs the drink limits as well.
        ASSERT_TRUE(make({PortionChoice::Grams, Exact(1 + next(400), 3)}, servings, 2).label);
    }
}

TEST(LabelLayout, MissingOrFoundInTheFirstFolderThatHoldsIt) {
    const auto dir = std::filesystem::temp_directory_path() / "almanor-label-folders";
    // The folder name is fixed, so a layout left by a broken-off run would otherwise be found by
    // the check for a missing one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "own");
    auto missing = loadLabelTemplate({dir / "own"});
    // Must hold before std::get below, which throws when the variant has the other type.
    ASSERT_TRUE(std::holds_alternative<almanor::reports::TemplateError>(missing));
    const auto& fault = std::get<almanor::reports::TemplateError>(missing);
    EXPECT_EQ(fault.describe(),
              "The report layout LABEL.html: the layout is missing from the reports folder");
    EXPECT_STREQ(fault.wording.source.scope, "almanor::reports");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the loader reads it.
    std::ofstream(dir / "own" / "LABEL.html") << "own {{name}}";
    // The first folder does not exist at all. It is passed over like one without the layout, and
    // the search goes on to the next.
    auto own = loadLabelTemplate({dir / "none", dir / "own"});
    ASSERT_TRUE(std::holds_alternative<std::string>(own));
    // The placeholder comes back as it stands: loading does not fill in the layout.
    EXPECT_EQ(std::get<std::string>(own), "own {{name}}");
    std::filesystem::remove_all(dir);
}

}  // namespace
