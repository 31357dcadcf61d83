// The amounts per serving of the US label from the sums of the recipe's
// lines: by the pack label's fast pass (fastwalker.h) where its bounds decide
// every figure alike (each line's rounding tier, its rounded amount and the
// per cent of its daily value), else (or when asked) by the exact pass
// (us_label_sums.h).
#pragma once

#include <array>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"
#include "reports/label/label_rules.h"
#include "reports/label/us_label_rules.h"
#include "reports/label/us_label_sums.h"

namespace almanor::reports::label {

// The sums each line of the label after Calories rests on (-1 for none).
struct UsLineSource {
    UsNutrient nutrient;
    std::array<int, 2> sums;
};
const std::array<UsLineSource, kUsNutrientCount - 1>& usLineSources();

struct UsAmounts {
    // Every value is exact: by the exact pass, or the fast pass met no
    // inexact division (else each is within 10^-9 of its exact value).
    bool exact = false;
    Exact weight;                          // grams
    std::array<Exact, UsSumCount> served;  // per serving; set when the weight is above 0
};

// The recipe's weight and the amounts in `serving` grams of it from `lines`
// (the recipe's lines, none deleted); `walker` reads the ingredients for
// both passes and keeps what they found (missing ids, values too large).
UsAmounts usAmounts(UsSumWalker& walker, calc::Recipe& recipe,
                    const std::vector<calc::RecipeLine>& lines, const Exact& serving,
                    bool exactValues);

}  // namespace almanor::reports::label
