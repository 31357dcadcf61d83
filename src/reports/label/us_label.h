// A recipe's US Nutrition Facts label: serving size, servings per container,
// calories and every nutrient per serving with its per cent of the daily
// value, the ingredient list, the major food allergens by their US names and
// the warnings the figures rest on, built from the recipe calculation.
//
// As on the pack label, the figures are summed again ingredient by
// ingredient as exact fractions (each sub-recipe once) with the labelling
// values of carbohydrate, sugars and protein where an ingredient has them,
// and each is rounded once. A nutrient no ingredient has a value for gets no
// figure (never an invented zero) and a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"
#include "data/message.h"
#include "data/store_reads.h"
#include "reports/label/recipe_label.h"
#include "reports/label/us_label_rules.h"

namespace almanor::reports::label {

struct UsLabelRequest {
    // The serving in grams; none: the recipe's serving size weight (its
    // `servings` field, which the US serving panel holds in grams).
    std::optional<Exact> servingGrams;
    // The household measure ("1 roll"); the recipe's `servtext`.
    std::string servingText;
    // Every allergen of the list with its US name (data::allergenUsNames).
    std::vector<data::AllergenNames> allergenNames;
    // Every figure's value before rounding worked out as an exact fraction.
    // Without it, the fast pass decides each figure as the exact value would
    // and the exact pass runs only where its bounds cannot tell; the values
    // before rounding are then within 10^-9 of the exact ones.
    bool exactValues = false;
};

struct UsLine {
    UsNutrient nutrient = UsNutrient::Calories;
    std::optional<Figure> amount;  // none: no ingredient has a value for it
    std::optional<Figure> dailyValue;
};

enum class UsWarningKind {
    NoValue,        // empty: nothing entered
    NotDetermined,  // "N"
    Estimate,       // "(..)"
    Bracketed,      // "<..>"
    Trace,          // "Tr"
    NoFigure,       // no ingredient has a value: the line shows none
    MissingIngredient,
    WheatUnnamed,  // an allergen without a US name that may be wheat
};

struct UsWarning {
    UsWarningKind kind = UsWarningKind::NoValue;
    std::optional<UsNutrient> nutrient;
    std::vector<std::string> ingredients;
    std::string text;
    data::Message wording;
};

struct UsLabel {
    std::int64_t recipeId = 0;
    std::string name;
    Exact weight;        // grams
    Exact servingGrams;  // grams
    bool servingTyped = false;
    std::string servingSize;      // "Serving size 1 roll (55g)"
    Figure servingsPerContainer;  // "about 2.5": `below` when rounded
    std::string servingsText;     // "about 2.5 servings per container"
    std::vector<UsLine> lines;    // every line of usNutrientRules, Calories first
    std::string ingredients;      // "Ingredients: ..." without per cents
    std::string allergens;        // "Contains: milk, wheat." or ""
    std::vector<UsWarning> warnings;
    bool exactValues = false;  // every Figure::exact is exact (else within 10^-9)

    const UsLine& line(UsNutrient n) const { return lines[static_cast<std::size_t>(n)]; }
};

struct UsLabelOutcome {
    std::optional<UsLabel> label;
    std::string refusal;
    data::Message wording;
};

inline constexpr data::TextSource kBadServing =
    ALMANOR_TEXT("almanor::reports", "The serving size must be a weight in grams above 0, not %1.");
inline constexpr data::TextSource kServingTooLarge =
    ALMANOR_TEXT("almanor::reports",
                 "The serving size of %1 g is more than 100 times the recipe's weight (%2 g). "
                 "Please check the serving size.");

// Calculates the recipe (the source's editor lines) and builds its US label.
UsLabelOutcome makeUsLabel(calc::CalcDataSource& source, calc::Recipe& recipe,
                           const LabelRecipe& row, const UsLabelRequest& request);

}  // namespace almanor::reports::label
