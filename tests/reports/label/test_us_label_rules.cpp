// The US label's rules as tables: each rounding tier at and around every
// boundary (half-way rounds up), every tier of the per cents of the daily
// values, and the servings per container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/label/us_label_rules.h"

namespace {

using namespace almanor::reports::label;

Exact value(const char* text) {
    return *parseExact(text);
}

struct AmountCase {
    UsNutrient nutrient;
    const char* amount;
    const char* shown;
};

TEST(UsLabelRules, AmountsAtAndAroundEveryBoundary) {
    using N = UsNutrient;
    const std::vector<AmountCase> cases = {
        // Calories: < 5 is 0, <= 50 nearest 5, above nearest 10.
        {N::Calories, "0", "0"},
        {N::Calories, "4.99", "0"},
        {N::Calories, "5", "5"},
        {N::Calories, "7.49", "5"},
        {N::Calories, "7.5", "10"},
        {N::Calories, "47.5", "50"},
        {N::Calories, "50", "50"},
        {N::Calories, "50.01", "50"},
        {N::Calories, "54.99", "50"},
        {N::Calories, "55", "60"},
        {N::Calories, "234", "230"},
        {N::Calories, "235", "240"},
        // Fats: < 0.5 g is 0, < 5 g nearest 0.5 g, from 5 g nearest 1 g.
        {N::TotalFat, "0.49", "0g"},
        {N::TotalFat, "0.5", "0.5g"},
        {N::TotalFat, "0.74", "0.5g"},
        {N::TotalFat, "0.75", "1g"},
        {N::TotalFat, "4.74", "4.5g"},
        {N::TotalFat, "4.75", "5g"},
        {N::TotalFat, "4.99", "5g"},
        {N::TotalFat, "5", "5g"},
        {N::TotalFat, "5.49", "5g"},
        {N::TotalFat, "5.5", "6g"},
        {N::SaturatedFat, "0.499", "0g"},
        {N::SaturatedFat, "1.25", "1.5g"},
        {N::TransFat, "0.4", "0g"},
        {N::TransFat, "5.5", "6g"},
        // Cholesterol: < 2 mg is 0, 2 to 5 mg "less than 5mg", above nearest 5 mg.
        {N::Cholesterol, "1.99", "0mg"},
        {N::Cholesterol, "2", "less than 5mg"},
        {N::Cholesterol, "5", "less than 5mg"},
        {N::Cholesterol, "5.01", "5mg"},
        {N::Cholesterol, "7.49", "5mg"},
        {N::Cholesterol, "7.5", "10mg"},
        // Sodium and potassium: < 5 mg is 0, 5 to 140 mg nearest 5, above nearest 10.
        {N::Sodium, "4.99", "0mg"},
        {N::Sodium, "5", "5mg"},
        {N::Sodium, "7.5", "10mg"},
        {N::Sodium, "137.5", "140mg"},
        {N::Sodium, "140", "140mg"},
        {N::Sodium, "142.4", "140mg"},
        {N::Sodium, "144.99", "140mg"},
        {N::Sodium, "145", "150mg"},
        {N::Potassium, "4.99", "0mg"},
        {N::Potassium, "140", "140mg"},
        {N::Potassium, "145", "150mg"},
        // Carbohydrate, fibre, sugars, added sugars, protein: < 0.5 g is 0,
        // < 1 g "less than 1g", from 1 g nearest 1 g.
        {N::TotalCarbohydrate, "0.49", "0g"},
        {N::TotalCarbohydrate, "0.5", "less than 1g"},
        {N::TotalCarbohydrate, "0.99", "less than 1g"},
        {N::TotalCarbohydrate, "1", "1g"},
        {N::TotalCarbohydrate, "1.49", "1g"},
        {N::TotalCarbohydrate, "1.5", "2g"},
        {N::DietaryFiber, "0.5", "less than 1g"},
        {N::TotalSugars, "12.5", "13g"},
        {N::AddedSugars, "0.49", "0g"},
        {N::Protein, "0.99", "less than 1g"},
        {N::Protein, "2.5", "3g"},
        // Vitamin D nearest 0.1 mcg, calcium nearest 10 mg, iron nearest 0.1 mg.
        {N::VitaminD, "0.04", "0mcg"},
        {N::VitaminD, "0.05", "0.1mcg"},
        {N::VitaminD, "2.25", "2.3mcg"},
        {N::Calcium, "4.99", "0mg"},
        {N::Calcium, "5", "10mg"},
        {N::Calcium, "264.9", "260mg"},
        {N::Iron, "1.349", "1.3mg"},
        {N::Iron, "1.35", "1.4mg"},
    };
    for (const AmountCase& c : cases) {
        EXPECT_EQ(usAmount(c.nutrient, value(c.amount)).shown, c.shown)
            << usRule(c.nutrient).name << " " << c.amount;
    }
    // A third is rounded from its exact value, not from a decimal before it.
    EXPECT_EQ(usAmount(UsNutrient::TotalFat, Exact(29, 6)).shown, "5g");    // 4.8333...
    EXPECT_EQ(usAmount(UsNutrient::TotalFat, Exact(14, 3)).shown, "4.5g");  // 4.6666...
    EXPECT_TRUE(usAmount(UsNutrient::Cholesterol, value("3")).below);
}

struct PercentCase {
    UsNutrient nutrient;
    const char* amount;
    const char* shown;
};

TEST(UsLabelRules, PercentOfDailyValueFromTheExactAmountByEveryTier) {
    using N = UsNutrient;
    const std::vector<PercentCase> cases = {
        // The first seven to the nearest 1 %: fat 78 g, saturated 20 g,
        // cholesterol 300 mg, sodium 2300 mg, carbohydrate 275 g, fibre 28 g,
        // added sugars 50 g.
        {N::TotalFat, "0.38", "0%"},     // 0.487 %
        {N::TotalFat, "0.39", "1%"},     // 0.5 %
        {N::TotalFat, "8", "10%"},       // 10.26 %
        {N::TotalFat, "0.4", "1%"},      // shown "0g", yet 0.51 %: from the exact amount
        {N::SaturatedFat, "3", "15%"},   // exactly 15 %
        {N::SaturatedFat, "0.1", "1%"},  // 0.5 %: half-way up
        {N::Cholesterol, "1.5", "1%"},   // 0.5 %
        {N::Cholesterol, "1.47", "0%"},  // 0.49 %
        {N::Sodium, "160", "7%"},        // 6.96 %
        {N::Sodium, "11.5", "1%"},       // 0.5 %
        {N::TotalCarbohydrate, "37", "13%"},
        {N::TotalCarbohydrate, "1.375", "1%"},  // 0.5 %
        {N::DietaryFiber, "4", "14%"},
        {N::DietaryFiber, "0.14", "1%"},  // 0.5 %
        {N::AddedSugars, "10", "20%"},
        {N::AddedSugars, "0.24", "0%"},  // 0.48 %
        // Vitamins and minerals: < 2 % "0%", <= 10 % nearest 2 %, <= 50 %
        // nearest 5 %, above nearest 10 %. Vitamin D 20 mcg.
        {N::VitaminD, "0.399", "0%"},  // 1.995 %
        {N::VitaminD, "0.4", "2%"},    // 2 %
        {N::VitaminD, "0.6", "4%"},    // 3 %: half-way up
        {N::VitaminD, "0.59", "2%"},   // 2.95 %
        {N::VitaminD, "2", "10%"},     // 10 %
        {N::VitaminD, "2.02", "10%"},  // 10.1 %: now nearest 5
        {N::VitaminD, "2.5", "15%"},   // 12.5 %: half-way up
        {N::VitaminD, "10", "50%"},    // 50 %
        {N::VitaminD, "10.2", "50%"},  // 51 %: now nearest 10
        {N::VitaminD, "11", "60%"},    // 55 %: half-way up
        // Calcium 1300 mg, iron 18 mg, potassium 4700 mg.
        {N::Calcium, "25.9", "0%"},  // 1.99 %
        {N::Calcium, "26", "2%"},
        {N::Calcium, "260", "20%"},
        {N::Iron, "1.8", "10%"},
        {N::Iron, "9.9", "60%"},  // 55 %
        {N::Potassium, "470", "10%"},
        {N::Potassium, "2350", "50%"},
        {N::Potassium, "2820", "60%"},
    };
    for (const PercentCase& c : cases) {
        const std::optional<Figure> f = usDailyValuePercent(c.nutrient, value(c.amount));
        ASSERT_TRUE(f) << usRule(c.nutrient).name;
        EXPECT_EQ(f->shown, c.shown) << usRule(c.nutrient).name << " " << c.amount;
    }
    for (const UsNutrient n : {N::Calories, N::TransFat, N::TotalSugars, N::Protein}) {
        EXPECT_FALSE(usDailyValuePercent(n, value("10"))) << usRule(n).name;
    }
}

TEST(UsLabelRules, ServingsPerContainerByTheirTiers) {
    struct Case {
        const char* servings;
        const char* shown;
        bool about;
    };
    const std::vector<Case> cases = {
        {"1", "1", false},   {"1.1", "1", true}, {"1.125", "1.25", true}, {"1.75", "1.75", false},
        {"1.99", "2", true}, {"2", "2", false},  {"2.24", "2", true},     {"2.25", "2.5", true},
        {"4.75", "5", true}, {"5", "5", false},  {"5.25", "5", true},     {"5.01", "5", true},
        {"5.5", "6", true},  {"8", "8", false},  {"12.49", "12", true},
    };
    for (const Case& c : cases) {
        const Figure f = usServingsPerContainer(value(c.servings));
        EXPECT_EQ(f.shown, c.shown) << c.servings;
        EXPECT_EQ(f.below, c.about) << c.servings;
    }
}

TEST(UsLabelRules, CaloriesByFourFourNineSeven) {
    EXPECT_EQ(usCalories(Exact(1), Exact(0), Exact(0), Exact(0)), Exact(4));
    EXPECT_EQ(usCalories(Exact(0), Exact(1), Exact(0), Exact(0)), Exact(4));
    EXPECT_EQ(usCalories(Exact(0), Exact(0), Exact(1), Exact(0)), Exact(9));
    EXPECT_EQ(usCalories(Exact(0), Exact(0), Exact(0), Exact(1)), Exact(7));
    EXPECT_EQ(usCalories(Exact(3), Exact(25), Exact(10), Exact(2)), Exact(216));
}

}  // namespace
