/*
 * Holds the integer arithmetic of the fixed-point pass. A line's share of a sub-recipe is first
 * set as a fraction `mul / div`, then each amount is scaled by it, with a flag telling whether
 * rounding took place.
 */
#include "reports/label/fastwalker.h"

#include <cstdint>

namespace almanor::reports::label::fastpass {

bool inRange(calc::Int128 v) {
    return v <= calc::Decimal::kMaxRaw && v >= -calc::Decimal::kMaxRaw;
}

// Negated as unsigned, so that even the lowest value has a magnitude.
calc::UInt128 magnitude(calc::Int128 v) {
    return v < 0 ? calc::UInt128{0} - static_cast<calc::UInt128>(v) : static_cast<calc::UInt128>(v);
}

bool scaled(calc::Int128 a, calc::Int128 mul, calc::Int128 div, const calc::Divider& divider,
            calc::Int128& out, bool& exact) {
    const calc::UInt128 ma = magnitude(a);
    const calc::UInt128 mm = magnitude(mul);
    if (divider.small() && (ma >> 64) == 0 && (mm >> 64) == 0) {
        const calc::UInt128 product = static_cast<calc::UInt128>(static_cast<std::uint64_t>(ma)) *
                                      static_cast<std::uint64_t>(mm);
        const auto high = static_cast<std::uint64_t>(product >> 64);
        const std::uint64_t d = divider.smallDivisor();
        // A high half below the divisor ensures that the quotient fits in 64 bits.
        if (high < d) {
            std::uint64_t q = 0;
            std::uint64_t r = 0;
            divider.divide64(high, static_cast<std::uint64_t>(product), q, r);
            exact = r == 0;
            // Compares r with d - r because 2 x r could overflow: 7 x 5 / 10 leaves 3 and
            // remainder 5, and rounds to 4.
            const auto rounded =
                static_cast<calc::Int128>(static_cast<calc::UInt128>(q) + (r >= d - r ? 1 : 0));
            const bool negative = ((a < 0) != (mul < 0)) != (div < 0);
            out = negative ? -rounded : rounded;
            return true;
        }
    }
    return calc::mulDivRaw(a, mul, div, out, exact);
}

bool recipeShare(calc::Int128 subWeight, const calc::RecipeLine& line, calc::Int128& mul,
                 calc::Int128& div, calc::Int128& added) {
    mul = 1;
    div = 1;
    added = 0;
    if (line.portion) {
        mul = line.quan;
        div = 100;
        bool exact = true;
        // The sums keep no error bound for weight, so a rounded weight is refused.
        return calc::mulDivRaw(subWeight, mul, div, added, exact) && exact;
    }
    if (subWeight > 0) {
        // Hundredths of a gram brought to 13 places, the scale of `subWeight`, so that `mul / div`
        // is a plain ratio.
        mul = calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
        div = subWeight;
        added = mul;
    }
    return true;
}

}  // namespace almanor::reports::label::fastpass
