// The US label of small recipes: every figure per serving from the
// ingredients' values (labelling values first), the servings, the lists, the
// warnings, a recipe without the newer values, and the refused servings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "reports/label/us_label.h"

namespace {

using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
using almanor::data::AllergenNames;
using namespace almanor::reports::label;

// Id of the recipe that gets the label. The lines from add() and the row in make() must both carry
// it, and the item ids in the tests (2 and 10 to 13) stay clear of it.
constexpr std::int64_t kTop = 1;

// Builds a recipe in memory in steps whose order matters: roll() registers the ingredients and
// queues the lines, a test then overrides values or lines, and make() hands the lines over and
// produces the label. A change made after make() has no effect on the outcome it returned.
struct UsLabelFixture : ::testing::Test {
    MemoryDataSource source;
    // Ids for lines made by add(). Starting at 100 keeps them apart from the hand-written ids 1,
    // 2, 900 and 901 in the sub-recipe test.
    std::int64_t nextLine = 100;
    std::vector<RecipeLine> lines;
    // The ids must match those registered with addAllergen() in roll(), since they tie an allergen
    // in the recipe to its names here.
    std::vector<AllergenNames> allergens = {
        {1, "Milk", "milk"}, {2, "Cereals containing gluten", ""}, {3, "Wheat", "wheat"}};

    void add(std::int64_t item, std::int64_t grams) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = kTop;
        l.itemid = item;
        // A plain line holds its quantity in hundredths of a gram, so 300 g is stored as 30000.
        l.quan = grams * 100;
        lines.push_back(l);
    }

    // A roll: flour, water, butter and sugar, 550 g.
    void roll(bool newerValues = true) {
        using Values = std::vector<std::pair<std::string_view, std::string_view>>;
        // Values are per 100 g and kept as text, because a value may also be a mark such as "N" or
        // a bracketed figure. For example, 300 g of flour at 10 g of protein gives 30 g to the
        // roll.
        Values flour = {{"prot", "10"}, {"fat", "1.5"}, {"satfod", "0.2"}, {"chol", "0"},
                        {"na", "2"},    {"cho", "70"},  {"aoacfib", "3"},  {"totsug", "1.5"},
                        {"vitd", "0"},  {"ca", "15"},   {"fe", "1.2"},     {"k", "150"}};
        // Water's vitamin D is the one "N" in the set. It counts as 0 in the sum but brings the
        // vitamin D warning that the whole-label test expects.
        Values water = {{"prot", "0"}, {"fat", "0"}, {"satfod", "0"},  {"chol", "0"},
                        {"na", "0"},   {"cho", "0"}, {"aoacfib", "0"}, {"totsug", "0"},
                        {"vitd", "N"}, {"ca", "0"},  {"fe", "0"},      {"k", "0"}};
        Values butter = {{"prot", "0.6"}, {"fat", "82"},  {"satfod", "52"}, {"chol", "215"},
                         {"na", "600"},   {"cho", "0.6"}, {"aoacfib", "0"}, {"totsug", "0.6"},
                         {"vitd", "1.5"}, {"ca", "24"},   {"fe", "0.02"},   {"k", "24"}};
        Values sugar = {{"prot", "0"}, {"fat", "0"},   {"satfod", "0"},  {"chol", "0"},
                        {"na", "0"},   {"cho", "100"}, {"aoacfib", "0"}, {"totsug", "100"},
                        {"vitd", "0"}, {"ca", "0"},    {"fe", "0"},      {"k", "0"}};
        if (newerValues) {
            // Butter is left out because its trans fat is not zero. The order of the two pushes
            // matters: "addsug" must come last for the replacement of sugar's last entry below.
            for (Values* v : {&flour, &water, &sugar}) {
                v->push_back({"transfat", "0"});
                v->push_back({"addsug", "0"});
            }
            butter.push_back({"transfat", "3"});
            butter.push_back({"addsug", "0"});
            // Overwrites the "addsug" entry the loop has just appended, so sugar has the field
            // once, with 100 instead of 0.
            sugar.back() = {"addsug", "100"};
        }
        // Registers the ingredient before setting its values. The same declaration text is passed
        // for both declaration arguments.
        const auto ingredient = [this](std::int64_t id, std::string_view name, const Values& values,
                                       std::string_view declaration) {
            source.addIngredient(id, name, {}, declaration, declaration);
            for (const auto& [field, text] : values) {
                source.setIngredientValue(id, field, text);
            }
        };
        ingredient(10, "Flour", flour, "Wheat flour");
        ingredient(11, "Water", water, "Water");
        ingredient(12, "Butter", butter, "Butter (milk)");
        ingredient(13, "Sugar", sugar, "Sugar");
        source.addAllergen(1, "Milk");
        source.addAllergen(2, "Cereals containing gluten");
        source.addAllergen(3, "Wheat");
        // The allergen id comes first, then the ingredient: milk goes to butter, while flour gets
        // both the gluten group and wheat.
        source.linkAllergen(1, 12, false);
        source.linkAllergen(2, 10, false);
        source.linkAllergen(3, 10, false);
        // The weights add up to 550 g, so the default serving of 55 g gives exactly 10 servings
        // and each figure is a tenth of the recipe's total.
        add(10, 300);
        add(11, 170);
        add(12, 50);
        add(13, 30);
    }

    // Without a typed serving the label falls back on recipeServing, which stands for the serving
    // size stored with the recipe. It can be called repeatedly in one test, as the lines are
    // handed over afresh each time.
    UsLabelOutcome make(std::optional<Exact> serving = std::nullopt,
                        Exact recipeServing = Exact(55)) {
        source.setEditorLines(lines);
        Recipe recipe(source);
        const LabelRecipe row{kTop, "Roll", recipeServing, 1};
        UsLabelRequest request;
        request.servingGrams = serving;
        request.servingText = "1 roll";
        request.allergenNames = allergens;
        return makeUsLabel(source, recipe, row, request);
    }

    // Flattens the label into a map so that one comparison covers it all. A daily value gets its
    // own key with "%" added, and only if there is one, so a missing or an unexpected percentage
    // both make the maps differ.
    static std::map<std::string, std::string> shown(const UsLabel& l) {
        std::map<std::string, std::string> out;
        for (const UsLine& line : l.lines) {
            const std::string key(usRule(line.nutrient).key);
            out[key] = line.amount ? line.amount->shown : "(none)";
            if (line.dailyValue) {
                out[key + "%"] = line.dailyValue->shown;
            }
        }
        return out;
    }
};

TEST_F(UsLabelFixture, TheWholeLabelOfARecipe) {
    roll();
    const UsLabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    const UsLabel& l = *o.label;
    EXPECT_EQ(l.weight, Exact(550));
    EXPECT_EQ(l.servingSize, "Serving size 1 roll (55g)");
    EXPECT_EQ(l.servingsText, "10 servings per container");
    EXPECT_FALSE(l.servingsPerContainer.below);
    // The percentages follow the unrounded amounts. Cholesterol is 107.5 mg in the roll, 10.75 mg
    // a serving: shown as 10mg, yet 4% of the 300 mg daily value, where the rounded 10 mg would
    // give 3%.
    const std::map<std::string, std::string> expected = {
        {"calories", "150"},  // 4 x 3.03 + 4 x 24.03 + 9 x 4.55 = 149.19
        {"total_fat", "4.5g"},
        {"total_fat%", "6%"},
        {"saturated_fat", "2.5g"},
        {"saturated_fat%", "13%"},
        {"trans_fat", "0g"},  // 0.15 g
        {"cholesterol", "10mg"},
        {"cholesterol%", "4%"},
        {"sodium", "30mg"},
        {"sodium%", "1%"},
        {"total_carbohydrate", "25g"},
        {"total_carbohydrate%", "9%"},  // 24.03 + 0.9
        {"dietary_fiber", "less than 1g"},
        {"dietary_fiber%", "3%"},
        {"total_sugars", "3g"},
        {"added_sugars", "3g"},
        {"added_sugars%", "6%"},
        {"protein", "3g"},
        {"vitamin_d", "0.1mcg"},
        {"vitamin_d%", "0%"},
        {"calcium", "10mg"},
        {"calcium%", "0%"},
        {"iron", "0.4mg"},
        {"iron%", "2%"},
        {"potassium", "45mg"},
        {"potassium%", "0%"},
    };
    EXPECT_EQ(shown(l), expected);
    // The exact amount stays unrounded beside the shown text: flour 4.5 g and butter 41 g make
    // 45.5 g, or 4.55 g a serving, though the label shows 4.5g.
    EXPECT_EQ(l.line(UsNutrient::TotalFat).amount->exact, Exact(91, 20));
    EXPECT_EQ(l.line(UsNutrient::Calories).amount->exact, Exact(14919, 100));
    EXPECT_EQ(l.ingredients, "Ingredients: Wheat flour, Water, Butter (milk), Sugar");
    // The gluten group is linked to flour too but does not appear here; it comes up as a warning
    // instead.
    EXPECT_EQ(l.allergens, "Contains: wheat, milk.");
    std::vector<std::string> kinds;
    for (const UsWarning& w : l.warnings) {
        kinds.push_back(w.text);
    }
    // Compares the full list, so an extra warning or a different order fails as well.
    EXPECT_EQ(kinds, (std::vector<std::string>{
                         "Vitamin D: not determined (N, counted as 0) for Water.",
                         "The recipe has the allergen \"Cereals containing gluten\", which has no "
                         "US name: where it is wheat, the label must say \"wheat\". Please mark "
                         "wheat where it is present."}));
}

TEST_F(UsLabelFixture, LabellingValuesComeBeforeCompositionValues) {
    roll();
    // The choice is made for each ingredient and field: sugar's 30 g now count as 27 g of
    // carbohydrate, 0.3 g less a serving, while the other ingredients keep their "cho" values.
    source.setIngredientValue(13, "lcho", "90");
    source.setIngredientValue(13, "ltotsug", "90");
    source.setIngredientValue(10, "lprot", "20");
    const UsLabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    // available carbohydrate 24.03 - 0.3 = 23.73, fibre 0.9; sugars 3.48 - 0.3;
    // protein 3.03 + 3
    EXPECT_EQ(o.label->line(UsNutrient::TotalCarbohydrate).amount->exact, Exact(2463, 100));
    EXPECT_EQ(o.label->line(UsNutrient::TotalSugars).amount->exact, Exact(159, 50));
    EXPECT_EQ(o.label->line(UsNutrient::Protein).amount->exact, Exact(603, 100));
    // 4 x 6.03 + 4 x 23.73 + 9 x 4.55
    EXPECT_EQ(o.label->line(UsNutrient::Calories).amount->exact, Exact(16000 - 1, 100));
    EXPECT_EQ(o.label->line(UsNutrient::Calories).amount->shown, "160");
}

TEST_F(UsLabelFixture, ARecipeWithoutTheNewerValuesGetsWarningsNotZeros) {
    roll(false);
    const UsLabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    // The amount must be absent, not 0, when no ingredient has a value for the nutrient.
    EXPECT_FALSE(o.label->line(UsNutrient::TransFat).amount);
    EXPECT_FALSE(o.label->line(UsNutrient::AddedSugars).amount);
    EXPECT_FALSE(o.label->line(UsNutrient::AddedSugars).dailyValue);
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->shown, "4.5g");
    // Counted by kind because other warnings, such as the one for vitamin D, are in the same list.
    // Two are expected: one for each nutrient, not one for each ingredient.
    int noFigure = 0;
    for (const UsWarning& w : o.label->warnings) {
        if (w.kind == UsWarningKind::NoFigure) {
            ++noFigure;
            ASSERT_TRUE(w.nutrient);
            EXPECT_TRUE(*w.nutrient == UsNutrient::TransFat ||
                        *w.nutrient == UsNutrient::AddedSugars)
                << w.text;
        }
    }
    EXPECT_EQ(noFigure, 2);
}

TEST_F(UsLabelFixture, SomeIngredientsWithoutAValueAreNamed) {
    roll();
    // These calls come after roll() so that they replace its values. Only one ingredient is
    // changed for each nutrient, and the warning must name just that one.
    source.setIngredientValue(12, "transfat", "");
    source.setIngredientValue(13, "addsug", "(100)");
    const UsLabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    std::vector<std::string> texts;
    for (const UsWarning& w : o.label->warnings) {
        texts.push_back(w.text);
    }
    // Searches for the text instead of comparing the whole list, as the roll's usual warnings are
    // present too.
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "Trans Fat: no value (counted as 0) for Butter."),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Added Sugars: only an estimate for Sugar."),
              texts.end());
}

TEST_F(UsLabelFixture, ServingsPerContainerAbout) {
    roll();
    const UsLabelOutcome o = make(Exact(40));
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->servingsText, "about 14 servings per container");  // 13.75
    EXPECT_EQ(o.label->servingSize, "Serving size 1 roll (40g)");
    // Records that the serving came from the request and not from the recipe's own 55 g.
    EXPECT_TRUE(o.label->servingTyped);
}

TEST_F(UsLabelFixture, SubRecipesByWeightAndAsPortionsAddUpExactly) {
    // Needed for its ingredients and values only; the lines it queues are cleared further down.
    roll();
    // Dough: 200 g flour and 100 g water (fat 3 g in 300 g), used as 150 g and
    // as half of the whole; with 50 g butter (fat 41 g): 350 g, fat 44 g.
    constexpr std::int64_t kDough = 2;
    source.addRecipe(kDough, "Dough");
    RecipeLine flour;
    flour.id = 900;
    flour.recipeid = kDough;
    flour.itemid = 10;
    flour.quan = 20000;
    RecipeLine water = flour;
    water.id = 901;
    water.itemid = 11;
    water.quan = 10000;
    // The dough's lines go into the source as stored lines, whereas the top recipe's lines reach
    // it through setEditorLines() in make().
    source.addRecipeLine(flour);
    source.addRecipeLine(water);
    lines.clear();
    RecipeLine byWeight;
    byWeight.id = 1;
    byWeight.recipeid = kTop;
    byWeight.itemid = kDough;
    // Makes itemid 2 refer to the recipe Dough and not to an ingredient. The copy below inherits
    // this flag.
    byWeight.itemisrecipe = true;
    byWeight.quan = 15000;
    RecipeLine asPortion = byWeight;
    asPortion.id = 2;
    // With portion set, quan is in hundredths of the whole item and not of a gram: 50 means 0.5 x
    // 300 g = 150 g. Both lines together use the dough exactly once.
    asPortion.quan = 50;  // half of the whole dough
    asPortion.portion = true;
    lines.push_back(byWeight);
    lines.push_back(asPortion);
    add(12, 50);
    const UsLabelOutcome o = make(Exact(35));
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->weight, Exact(350));
    // 44 g of fat in 350 g gives 4.4 g in a 35 g serving, which is 22/5. Any rounding of the
    // sub-recipe's share on the way would break the equality.
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->exact, Exact(22, 5));
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->shown, "4.5g");
    // sodium: dough 4 mg in 300 g, butter 300 mg: 304 mg in 350 g, 30.4 mg a serving
    EXPECT_EQ(o.label->line(UsNutrient::Sodium).amount->exact, Exact(152, 5));
    EXPECT_EQ(o.label->servingsText, "10 servings per container");
}

TEST_F(UsLabelFixture, BadServingsAreRefused) {
    roll();
    struct Case {
        std::optional<Exact> typed;
        Exact recipe;
        bool refused;
    };
    // Cases with a typed serving keep a valid 55 g in the recipe, so only the typed value can
    // cause the refusal. The upper limit is inclusive: 550 g x 100 = 55000 g is accepted and 55001
    // g is not.
    const std::vector<Case> cases = {
        {Exact(0), Exact(55), true},
        {Exact(-5), Exact(55), true},
        {std::nullopt, Exact(0), true},  // the recipe's serving size is not set
        {std::nullopt, Exact(-1), true},
        {Exact(55001), Exact(55), true},  // above the recipe's weight x 100
        {Exact(55000), Exact(55), false},
        {Exact(1, 100), Exact(55), false},
    };
    for (const Case& c : cases) {
        const UsLabelOutcome o = make(c.typed, c.recipe);
        EXPECT_EQ(!o.label.has_value(), c.refused)
            << (c.typed ? c.typed->get_str() : "recipe " + c.recipe.get_str()) << " " << o.refusal;
        if (c.refused) {
            // A refusal must carry a text saying why, besides leaving out the label.
            EXPECT_FALSE(o.refusal.empty());
        }
    }
}

}  // namespace
