// The declared amounts of a label per 100 g and per portion, from the sums
// of the recipe's lines: by the fast pass where its bounds decide every
// figure alike, else (or when asked) by the exact pass.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "calc/data_source.h"
#include "reports/label/ingredientbook.h"
#include "reports/label/label_rules.h"
#include "reports/label/linebook.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

template <class Value>
using ByNutrient = std::array<Value, kDeclarationOrder.size()>;
using NutrientAmounts = ByNutrient<Exact>;

// The position of a nutrient in a ByNutrient.
constexpr std::size_t positionOf(Nutrient n) {
    return static_cast<std::size_t>(n);
}

struct Amounts {
    bool exact = false;  // by the exact pass, or the fast pass met no division
    Exact weight;
    NutrientAmounts per100;
    std::optional<Exact> portionGrams;
    NutrientAmounts perPortion;
};

// The recipe's weight and its declared amounts from `lines`; with
// `weightOnly` the weight alone (the amounts are not asked for).
Amounts labelAmounts(IngredientBook& ingredients, LineBook& lineBook,
                     const std::vector<calc::RecipeLine>& lines, const LabelRecipe& row,
                     const LabelRequest& request, bool weightOnly);

}  // namespace almanor::reports::label
