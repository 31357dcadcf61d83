// Arithmetic that the recipe walk and its exact second pass share: the bound
// on a line's quantity and the factor by which a sub-recipe line scales its
// sub-recipe.
#pragma once

#include <cstdint>

#include "calc/data_source.h"
#include "calc/decimal.h"

namespace almanor::calc::detail {

// Quantities beyond this many hundredths (10^13 g) cannot be multiplied into
// the totals without leaving Decimal's range.
inline constexpr std::int64_t kMaxQuantity = 1'000'000'000'000'000;

constexpr bool quantityFits(std::int64_t hundredths) {
    return hundredths <= kMaxQuantity && hundredths >= -kMaxQuantity;
}

// A raw amount inside Decimal's checked range.
constexpr bool inRange(Int128 raw) {
    return raw <= Decimal::kMaxRaw && raw >= -Decimal::kMaxRaw;
}

// How a sub-recipe line scales its sub-recipe: amounts times mul / div, and
// the weight it adds. Factor q for portions, q / sub-weight for grams, or 1
// for a sub-recipe that weighs nothing (or less), which then adds no weight.
struct LineFactor {
    Int128 mul = 1;
    Int128 div = 1;
    Decimal added;
    bool weightFits = true;
};

inline LineFactor lineFactor(const RecipeLine& line, Decimal subWeight) {
    LineFactor f;
    const std::int64_t q = line.quan;
    if (line.portion) {
        f.mul = q;
        f.div = 100;
        Int128 w = 0;
        if (!mulDivRaw(subWeight.raw(), q, 100, w) || !inRange(w)) {
            f.weightFits = false;
        } else {
            f.added = Decimal::fromRaw(w);
        }
    } else if (subWeight.sign() > 0) {
        constexpr Int128 kHundredth = Decimal::kScale / 100;
        f.mul = Int128{q} * kHundredth;
        f.div = subWeight.raw();
        f.added = Decimal::fromHundredths(q);
    }
    return f;
}

}  // namespace almanor::calc::detail
