// A whole recipe, every text it prints checked: three levels of sub-recipes,
// portion and weight lines, a missing ingredient inside a sub-recipe, repeated
// allergens, "N" and estimated values, an expanded sub-recipe, and an
// ingredient and a sub-recipe that share an id.
#include <gtest/gtest.h>

#include "calc/recipe.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;
using testing::expectAllTexts;
using testing::ingredientLine;
using testing::subRecipeLine;

// The cake is stored without lines of its own; what it contains comes from the editor lines set at
// the end of SetUp.
constexpr std::int64_t kCake = 100;

// Cake (1000 g, in the editor):
//   1 portion of Sponge (id 3, 600 g), expanded for the percentages
//   350 g of Filling (350 g): 297.5 g of Custard (595 g) and 52.5 g Butter
//     Custard: 400 g Milk, 100 g Egg, 1 portion of Vanilla sugar (95 g)
//       Vanilla sugar: 95 g Sugar and 5 g of a vanilla that no longer exists
//   50 g of Glaze (id 4, 100 g), whose id is also the Egg's
class CakeFixture : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so a test may change the source or the recipe
    // without touching the others.
    void SetUp() override {
        // The nutrient texts are per 100 g, so the 200 g of flour in the Sponge bring 20 g of
        // protein. The last two texts are the short and the full declaration; carets in the full
        // one mark an allergen.
        source.addIngredient(1, "Wheat flour",
                             {{"prot", "10.0"},
                              {"fat", "1.2"},
                              {"cho", "77.7"},
                              {"totsug", "1.5"},
                              {"star", "76.2"},
                              {"engfib", "3.1"},
                              {"aoacfib", "(3.6)"},
                              {"na", "2"},
                              {"fe", "2.0"},
                              {"edpor", "1"},
                              {"lprot", "10.0"},
                              {"lcho", "75.0"},
                              {"kj", "1450"},
                              {"kcals", "341"}},
                             "flour", "^wheat^ flour");
        // "cho" and "lcho" differ on purpose here: the 237.5 g of sugar in the cake add 249.375 g
        // to one total and 237.5 g to the other. Traces of sodium add nothing.
        source.addIngredient(2, "Sugar",
                             {{"cho", "105.0"},
                              {"totsug", "105.0"},
                              {"na", "Tr"},
                              {"edpor", "1"},
                              {"lcho", "100"},
                              {"kj", "1680"},
                              {"kcals", "394"}},
                             "sugar", "cane sugar");
        // Supplies the estimated sodium and energy values, in round brackets, and an "N" for
        // retinol.
        source.addIngredient(3, "Butter",
                             {{"prot", "0.6"},
                              {"fat", "82.2"},
                              {"cho", "0.6"},
                              {"totsug", "0.6"},
                              {"satfod", "52.1"},
                              {"chol", "213"},
                              {"na", "(750)"},
                              {"ret", "N"},
                              {"edpor", "1"},
                              {"lprot", "0.6"},
                              {"lcho", "0.6"},
                              {"kj", "(3031)"},
                              {"kcals", "(737)"}},
                             "butter", "butter (^milk^)");
        // Has no "lcho" at all, which counts as nothing in that total.
        source.addIngredient(4, "Egg",
                             {{"prot", "12.6"},
                              {"fat", "9.0"},
                              {"cho", "Tr"},
                              {"totsug", "Tr"},
                              {"satfod", "2.5"},
                              {"chol", "391"},
                              {"na", "140"},
                              {"ret", "N"},
                              {"vitd", "(1.8)"},
                              {"edpor", "0.88"},
                              {"lprot", "12.6"},
                              {"kj", "(547)"},
                              {"kcals", "131"}},
                             "egg", "^egg^");
        // The only ingredient with an angle-bracketed value, its sodium.
        source.addIngredient(5, "Milk",
                             {{"prot", "3.4"},
                              {"fat", "3.6"},
                              {"cho", "4.7"},
                              {"totsug", "4.7"},
                              {"satfod", "2.3"},
                              {"chol", "14"},
                              {"na", "<44>"},
                              {"vitd", "0.1"},
                              {"edpor", "1"},
                              {"lprot", "3.4"},
                              {"lcho", "4.7"},
                              {"kj", "274"},
                              {"kcals", "66"}},
                             "milk", "^milk^");

        // Recipe 3 shares its id with Butter, just as recipe 4 does with Egg, so a lookup by id
        // alone would mix up recipes and ingredients.
        source.addRecipe(3, "Sponge", "sponge", "sponge (flour, sugar, egg, butter)");
        // Line ids start with the id of their recipe, 31 to 34 for recipe 3, which makes the
        // expected order of visited lines easier to read.
        source.addRecipeLine(ingredientLine(31, 3, 1, 200));
        source.addRecipeLine(ingredientLine(32, 3, 2, 150));
        source.addRecipeLine(ingredientLine(33, 3, 4, 150));
        source.addRecipeLine(ingredientLine(34, 3, 3, 100));
        source.addRecipe(4, "Glaze", "glaze", "icing glaze");
        source.addRecipeLine(ingredientLine(41, 4, 2, 80));
        source.addRecipeLine(ingredientLine(42, 4, 5, 20));
        source.addRecipe(40, "Vanilla sugar");
        source.addRecipeLine(ingredientLine(401, 40, 2, 95));
        // Ingredient 6 is never added. Its 5 g drop out of the weight, so the Vanilla sugar weighs
        // 95 g, not 100 g, and the Custard 400 + 100 + 95 = 595 g.
        source.addRecipeLine(ingredientLine(402, 40, 6, 5));
        source.addRecipe(30, "Custard", "custard", "custard (^milk^, ^egg^)");
        source.addRecipeLine(ingredientLine(301, 30, 5, 400));
        source.addRecipeLine(ingredientLine(302, 30, 4, 100));
        // This line asks for expansion too, but it lies inside the Filling, which is not expanded,
        // so it has no effect on the ordinary percentages.
        source.addRecipeLine(subRecipeLine(303, 30, 40, 1, true, true));
        source.addRecipe(20, "Filling", "filling", "filling (custard, butter)");
        // Exactly half of the 595 g of Custard, so the cake gets 200 g of Milk, 50 g of Egg and
        // 47.5 g of Sugar from it.
        source.addRecipeLine(subRecipeLine(201, 20, 30, 297.5));
        source.addRecipeLine(ingredientLine(202, 20, 3, 52.5));
        source.addRecipe(kCake, "Cake");

        source.addAllergen(1, "Milk");
        source.addAllergen(2, "Egg");
        source.addAllergen(3, "Cereals containing gluten");
        source.addAllergen(4, "Sulphites");
        source.addAllergen(6, "Mustard");
        // The last argument tells whether the second id is a recipe (true) or an ingredient
        // (false).
        source.linkAllergen(1, 3, false);  // Butter
        source.linkAllergen(1, 5, false);  // Milk
        source.linkAllergen(2, 4, false);  // Egg
        source.linkAllergen(3, 1, false);  // Flour
        source.linkAllergen(4, 6, false);  // the vanilla that is gone
        // Only the recipe with id 4 carries Mustard. If the Egg showed it, the two ids would have
        // been confused.
        source.linkAllergen(6, 4, true);   // Glaze, the recipe

        // Only the Sponge line is marked for expansion; the Filling and the Glaze stay whole
        // unless expansion is forced.
        source.setEditorLines({subRecipeLine(1001, kCake, 3, 1, true, true),
                               subRecipeLine(1002, kCake, 20, 350),
                               subRecipeLine(1003, kCake, 4, 50)});
    }

    // Every field's text of an empty total, overlaid with `texts`.
    static std::map<std::string, std::string> withZeros(std::map<std::string, std::string> texts,
                                                        bool units) {
        for (const auto& f : data::kNutrientFields) {
            const std::string unit = units ? std::string(f.unit) : std::string();
            // try_emplace leaves the texts that are already there and fills in only the missing
            // fields. The unit also decides the decimals, so a field whose unit takes whole
            // numbers gets "0" and the others "0.0".
            texts.try_emplace(std::string(f.name), (isWholeNumberUnit(unit) ? "0" : "0.0") + unit);
        }
        return texts;
    }

    // Declared before recipe, which is built from it; members are constructed in this order and
    // destroyed in reverse.
    MemoryDataSource source;
    Recipe recipe{source};
};

TEST_F(CakeFixture, TotalsAndPer100g) {
    // An empty return text means that the calculation succeeded, so the test stops here if there
    // is any.
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    EXPECT_EQ(recipe.totalWeight(), decimal("1000"));
    // Energy follows from the rounded totals, not from the ingredients' own kJ: 17 x 53.3 + 37 x
    // 153.3 + 16 x 415.6 = 13227.8, so 13228. The label energy likewise is 17 x 53.3 + 37 x 153.3
    // + 17 x 398.3 + 8 x 7.2 = 13406.9, so 13407. Sodium adds up to 1520.15 and rounds up to
    // 1520.2. As withZeros supplies a text for every field, the empty fallback text is never used.
    expectAllTexts(
        recipe.fieldTotals(),
        withZeros(
            {{"prot", "53.3"},   {"fat", "153.3"},    {"cho", "415.6"},      {"totsug", "263.2"},
             {"star", "152.4"},  {"engfib", "6.2"},   {"aoacfib", "(7.2)"},  {"satfod", "89.3"},
             {"chol", "1136.2"}, {"kj", "(13228.0)"}, {"kcals", "(3162.0)"}, {"vitd", "(3.8)"},
             {"ret", "0.0*"},    {"na", "<1520.2>"},  {"fe", "4.0"},         {"lprot", "53.3"},
             {"lcho", "398.3"},  {"lkj", "13407.0"},  {"lkcals", "3201.0"},  {"edpor", "1.0"}},
            false),
        "", "totals");
    // At 1000 g the values are a tenth of the totals, except "edpor", which is not scaled and
    // stays at 1.0.
    expectAllTexts(
        recipe.per100Totals(),
        withZeros({{"prot", "5.3"},   {"fat", "15.3"},    {"cho", "41.6"},      {"totsug", "26.3"},
                   {"star", "15.2"},  {"engfib", "0.6"},  {"aoacfib", "(0.7)"}, {"satfod", "8.9"},
                   {"chol", "113.6"}, {"kj", "(1322.8)"}, {"kcals", "(316.2)"}, {"vitd", "(0.4)"},
                   {"ret", "0.0*"},   {"na", "<152.0>"},  {"fe", "0.4"},        {"lprot", "5.3"},
                   {"lcho", "39.8"},  {"lkj", "1340.7"},  {"lkcals", "320.1"},  {"edpor", "1.0"}},
                  false),
        "", "per 100 g");
}

TEST_F(CakeFixture, TotalsWithUnits) {
    // Units change the number of decimals as well as the ending: the energies lose theirs, so
    // 13228.0 becomes 13228kJ.
    recipe.setShowUnits(true);
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    expectAllTexts(recipe.fieldTotals(),
                   withZeros({{"prot", "53.3g"},      {"fat", "153.3g"},       {"cho", "415.6g"},
                              {"totsug", "263.2g"},   {"star", "152.4g"},      {"engfib", "6.2g"},
                              {"aoacfib", "(7.2g)"},  {"satfod", "89.3g"},     {"chol", "1136.2mg"},
                              {"kj", "(13228kJ)"},    {"kcals", "(3162kcal)"}, {"vitd", "(3.8ug)"},
                              {"ret", "0.0ug*"},      {"na", "<1520.2mg>"},    {"fe", "4.0mg"},
                              {"lprot", "53.3g"},     {"lcho", "398.3g"},      {"lkj", "13407kJ"},
                              {"lkcals", "3201kcal"}, {"edpor", "1.0"}},
                             true),
                   "", "totals");
    // The energies are rounded to whole units here, 1322.8 to 1323kJ and 1340.7 to 1341kJ.
    expectAllTexts(
        recipe.per100Totals(),
        withZeros(
            {{"prot", "5.3g"},    {"fat", "15.3g"},    {"cho", "41.6g"},       {"totsug", "26.3g"},
             {"star", "15.2g"},   {"engfib", "0.6g"},  {"aoacfib", "(0.7g)"},  {"satfod", "8.9g"},
             {"chol", "113.6mg"}, {"kj", "(1323kJ)"},  {"kcals", "(316kcal)"}, {"vitd", "(0.4ug)"},
             {"ret", "0.0ug*"},   {"na", "<152.0mg>"}, {"fe", "0.4mg"},        {"lprot", "5.3g"},
             {"lcho", "39.8g"},   {"lkj", "1341kJ"},   {"lkcals", "320kcal"},  {"edpor", "1.0"}},
            true),
        "", "per 100 g");
}

TEST_F(CakeFixture, AllergensUnquantifiedAndVisitedLines) {
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    // Each allergen is named once, in alphabetical order, though Milk and Egg come in by several
    // lines. Sulphites are listed although the ingredient they are linked to does not exist.
    EXPECT_EQ(recipe.allergenText(), "Cereals containing gluten, Egg, Milk, Mustard, Sulphites");
    // An ingredient is listed once, where it is first visited, however many lines use it. Round
    // brackets are reported as "Est" and "N" as "UnQuan"; traces and angle brackets are not
    // reported, so Sugar and Milk are absent.
    EXPECT_EQ(recipe.unquantifiedList(),
              "Wheat flour:\r\n"
              "\t\tEst: Fibre (AOAC)\r\n"
              "Egg:\r\n"
              "\t\tEst: kJ\r\n"
              "\t\tEst: Vitamin D\r\n"
              "\t\tUnQuan: Retinol\r\n"
              "Butter:\r\n"
              "\t\tEst: kJ\r\n"
              "\t\tEst: kcal\r\n"
              "\t\tUnQuan: Retinol\r\n"
              "\t\tEst: Sodium\r\n");

    // Lines in the order visited; the missing vanilla (402) has none.
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {31, "200"},   {32, "150"},   {33, "150"}, {34, "100"}, {1001, "600"},
        {301, "400"},  {302, "100"},  {401, "95"}, {303, "95"}, {201, "595"},
        {202, "52.5"}, {1002, "350"}, {41, "80"},  {42, "20"},  {1003, "100"},
    };
    ASSERT_EQ(recipe.tempList().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recipe.tempList()[i].line.id, expected[i].first) << i;
        EXPECT_EQ(recipe.tempList()[i].compWeight, decimal(expected[i].second)) << i;
    }
}

TEST_F(CakeFixture, PercentagesAsTheWindowShowsThem) {
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    // Without forced expansion only the Sponge is opened up, into 200 + 150 + 150 + 100 g.
    // Together with 350 g of Filling and 50 g of Glaze that makes the 1000 g.
    ASSERT_TRUE(recipe.calcPercents(kCake, false).empty());
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("1000"));
    // Egg (ingredient 4) and Glaze (recipe 4) are two components. The short
    // declarations carry the allergens their full ones mark or that are
    // assigned to the component (through its sub-recipes too).
    EXPECT_EQ(percentDisplayText(recipe.tempWeights()),
              "Filling (35%) (350g)filling (custard, butter) (contains ^Egg^, ^Milk^)\r\n"
              "Wheat flour (20%) (200g)flour (contains ^wheat^)\r\n"
              "Sugar (15%) (150g)sugar\r\n"
              "Egg (15%) (150g)egg (contains ^egg^)\r\n"
              "Butter (10%) (100g)butter (contains ^milk^)\r\n"
              "Glaze (5%) (50g)glaze (contains ^Milk^, ^Mustard^)\r\n");
}

TEST_F(CakeFixture, PercentagesWithForcedExpansion) {
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    // Forcing opens every sub-recipe at every level, so only ingredients remain and the amounts of
    // the same ingredient are added together.
    ASSERT_TRUE(recipe.calcPercents(kCake, true).empty());
    // Sugar 150 + 47.5 + 40, Milk 200 + 10, Flour 200, Egg 150 + 50, Butter 100
    // + 52.5: rounded 238 + 210 + 200 + 200 + 153 = 1001, so Sugar gives one back.
    std::vector<GivenWeight> given;
    recipe.givenWeights(given);
    const std::vector<GivenWeight> expected = {
        {"Sugar", decimal("237"), decimal("24"), "sugar"},
        {"Milk", decimal("210"), decimal("21"), "milk (contains ^milk^)"},
        {"Wheat flour", decimal("200"), decimal("20"), "flour (contains ^wheat^)"},
        {"Egg", decimal("200"), decimal("20"), "egg (contains ^egg^)"},
        {"Butter", decimal("153"), decimal("15"), "butter (contains ^milk^)"},
    };
    EXPECT_EQ(given, expected);
    // The weights as listed, 237 + 210 + 200 + 200 + 153, add up to the same 1000 g once Sugar has
    // given up its extra gram.
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("1000"));
}

TEST_F(CakeFixture, EditorViewOfTheStoredRecipeGivesTheSameResult) {
    // Store the editor's lines, load them back as the editor's view would.
    for (const RecipeLine& line : source.editorLineSet()) {
        source.addRecipeLine(line);
    }
    source.loadEditorLines(kCake);
    // Still three lines, not six: loading replaces the editor's lines instead of adding to them.
    ASSERT_EQ(source.editorLineSet().size(), 3U);
    // The lines were built without names, so this one was looked up from the recipe while loading.
    EXPECT_EQ(source.editorLineSet()[1].name, "Filling");
    ASSERT_TRUE(recipe.calcValues(kCake, true).empty());
    // Sodium is a telling sample, since it draws on lines at several levels and carries a
    // qualifier.
    EXPECT_EQ(recipe.fieldTotals()[testing::pos("na")], "<1520.2>");
    EXPECT_EQ(recipe.totalWeight(), decimal("1000"));
}

}  // namespace
}  // namespace almanor::calc
