#include "reports/label/fastwalker.h"

#include <cmath>
#include <cstdint>

#include "calc/divider.h"

namespace almanor::reports::label {

namespace {

bool inRange(calc::Int128 v) {
    return v <= calc::Decimal::kMaxRaw && v >= -calc::Decimal::kMaxRaw;
}

calc::UInt128 magnitude(calc::Int128 v) {
    return v < 0 ? calc::UInt128{0} - static_cast<calc::UInt128>(v) : static_cast<calc::UInt128>(v);
}

// round(a x mul / div) half away from zero, and whether that is exact, as
// calc::mulDivRaw gives it; in 64 bits with `divider` (of |div|) where the
// numbers fit, as every recipe's do.
bool scaled(calc::Int128 a, calc::Int128 mul, calc::Int128 div, const calc::Divider& divider,
            calc::Int128& out, bool& exact) {
    const calc::UInt128 ma = magnitude(a);
    const calc::UInt128 mm = magnitude(mul);
    if (divider.small() && (ma >> 64) == 0 && (mm >> 64) == 0) {
        const calc::UInt128 product = static_cast<calc::UInt128>(static_cast<std::uint64_t>(ma)) *
                                      static_cast<std::uint64_t>(mm);
        const auto high = static_cast<std::uint64_t>(product >> 64);
        const std::uint64_t d = divider.smallDivisor();
        if (high < d) {
            std::uint64_t q = 0;
            std::uint64_t r = 0;
            divider.divide64(high, static_cast<std::uint64_t>(product), q, r);
            exact = r == 0;
            const auto rounded =
                static_cast<calc::Int128>(static_cast<calc::UInt128>(q) + (r >= d - r ? 1 : 0));
            const bool negative = ((a < 0) != (mul < 0)) != (div < 0);
            out = negative ? -rounded : rounded;
            return true;
        }
    }
    return calc::mulDivRaw(a, mul, div, out, exact);
}

}  // namespace

bool FastWalker::addLine(FastSums& into, const calc::RecipeLine& line) {
    return line.itemisrecipe ? addRecipe(into, line) : addIngredient(into, line);
}

bool FastWalker::addIngredient(FastSums& into, const calc::RecipeLine& line) {
    const IngredientFacts& f = ingredients_.read(line.itemid);
    if (!f.exists) {
        return true;
    }
    constexpr std::int64_t kLimit = 1'000'000'000'000'000;
    if (line.quan > kLimit || line.quan < -kLimit) {
        return false;
    }
    into.weight += calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
    for (std::size_t sum = 0; sum < SumCount; ++sum) {
        into.amount[sum] += static_cast<calc::Int128>(f.nano[sum]) * line.quan;
        if (!inRange(into.amount[sum])) {
            return false;
        }
    }
    return inRange(into.weight);
}

bool FastWalker::addRecipe(FastSums& into, const calc::RecipeLine& line) {
    bool ok = true;
    const FastSums* found = recipes_.of(
        line.itemid, [this](FastSums& sub, const calc::RecipeLine& l) { return addLine(sub, l); },
        ok);
    if (found == nullptr) {
        return ok;
    }
    const FastSums& sub = *found;
    calc::Int128 mul = 1;
    calc::Int128 div = 1;
    calc::Int128 added = 0;
    if (line.portion) {
        mul = line.quan;
        div = 100;
        bool exact = true;
        if (!calc::mulDivRaw(sub.weight, mul, div, added, exact) || !exact) {
            return false;
        }
    } else if (sub.weight > 0) {
        mul = calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
        div = sub.weight;
        added = mul;
    }
    into.weight += added;
    const double ratio = std::fabs(static_cast<double>(mul) / static_cast<double>(div));
    const calc::Divider divider(magnitude(div));
    for (std::size_t sum = 0; sum < SumCount; ++sum) {
        into.error[sum] += sub.error[sum] * ratio;
        if (sub.amount[sum] == 0) {
            continue;
        }
        calc::Int128 part = 0;
        bool exact = true;
        if (!scaled(sub.amount[sum], mul, div, divider, part, exact)) {
            return false;
        }
        into.amount[sum] += part;
        if (!exact) {
            into.error[sum] += 0.5;
        }
        if (!inRange(into.amount[sum])) {
            return false;
        }
    }
    return inRange(into.weight);
}

}  // namespace almanor::reports::label
