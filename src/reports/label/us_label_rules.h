// The rules of the US Nutrition Facts label, on exact values: the nutrients
// in the order the standard format lists them, how each amount is rounded
// (one table of tiers), the daily values and how their per cents are rounded,
// and the servings per container.
//
// Every amount arrives as an exact fraction per serving and is rounded once,
// here; a value exactly half-way between two steps rounds up. Per cents of
// the daily values are worked out from the exact amount, never from the
// rounded one.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "reports/label/label_rules.h"

namespace almanor::reports::label {

// The lines of the label, in the order they are printed.
enum class UsNutrient {
    Calories,
    TotalFat,
    SaturatedFat,
    TransFat,
    Cholesterol,
    Sodium,
    TotalCarbohydrate,
    DietaryFiber,
    TotalSugars,
    AddedSugars,
    Protein,
    VitaminD,
    Calcium,
    Iron,
    Potassium,
};
inline constexpr std::size_t kUsNutrientCount = 15;

// How the per cent of a daily value is rounded.
enum class UsPercentRule {
    None,           // no daily value: no per cent is shown
    Whole,          // nearest 1 %
    Micronutrient,  // < 2 % "0%", <= 10 % nearest 2 %, <= 50 % nearest 5 %, above nearest 10 %
};

// One tier of a rounding table, in hundredths of the unit: amounts below `upTo`
// (at or below it when `inclusive`) belong to it; the last tier has no bound
// (`upTo` < 0). A step of 0 shows 0; a `lessThan` text is shown as it is.
struct UsTier {
    int upTo = -1;
    bool inclusive = false;
    int step = 0;
    std::string_view lessThan;
};

struct UsNutrientRule {
    UsNutrient nutrient;
    std::string_view key;   // JSON key: "total_fat", ...
    std::string_view name;  // "Total Fat", ...
    std::string_view unit;  // "", "g", "mg", "mcg"
    std::array<UsTier, 3> tiers;
    std::size_t tierCount;
    int dailyValue;  // in whole units; 0 for none
    UsPercentRule percent;
    int indent;  // 0 a main line, 1 under another, 2 under that ("Includes ...")
};

// The table of every line: its tiers and its daily value.
const std::array<UsNutrientRule, kUsNutrientCount>& usNutrientRules();
const UsNutrientRule& usRule(UsNutrient n);

// The per cent tiers of the vitamins and minerals, in hundredths of a per cent.
const std::array<UsTier, 4>& usMicronutrientPercentTiers();
// The tiers of the servings per container, in hundredths of a serving:
// below 2 nearest 0.25, 2 to 5 nearest 0.5, above 5 nearest whole.
const std::array<UsTier, 3>& usServingsTiers();

// `x` to the nearest multiple of `step`, a value half-way rounding up.
Exact nearestStep(const Exact& x, const Exact& step);
// A rounded amount as the label writes it: "0", "4.5", "0.1" (no trailing zeros).
std::string usNumberText(const Exact& x);

// The amount of a nutrient per serving as shown ("8g", "0g", "less than 1g",
// "160mg", "2.3mcg"; Calories "230"). Callers refuse negative amounts.
Figure usAmount(UsNutrient n, const Exact& amount);
// The per cent of the daily value from the exact amount ("10%"); nullopt for
// a nutrient without one.
std::optional<Figure> usDailyValuePercent(UsNutrient n, const Exact& amount);

// Calories from grams of protein, available carbohydrate, fat and alcohol:
// 4, 4, 9 and 7 per gram.
Exact usCalories(const Exact& protein, const Exact& carbohydrate, const Exact& fat,
                 const Exact& alcohol);

// Servings per container from the exact count: `shown` the number ("2.5"),
// `below` true when it was rounded ("about").
Figure usServingsPerContainer(const Exact& servings);

// The footnote, in FDA's words.
inline constexpr std::string_view kUsFootnote =
    "* The % Daily Value (DV) tells you how much a nutrient in a serving of food contributes to "
    "a daily diet. 2,000 calories a day is used for general nutrition advice.";

}  // namespace almanor::reports::label
