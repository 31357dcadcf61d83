// The fast pass of the label's sums: 13-place fixed point, as the calculation
// sums, with a bound on how far each division may have moved a sum (in units
// of the last place). Where a bound leaves any decision about a figure open,
// the exact pass (exactwalker.h) runs instead.
//
// The pass is the same for every set of sums a label reads: `Book` gives each
// ingredient's facts by `read(id)` (`exists`, and `nano`, N values per 100 g
// at 9 places).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "calc/data_source.h"
#include "calc/divider.h"
#include "calc/rational.h"
#include "reports/label/ingredientbook.h"
#include "reports/label/subrecipesums.h"

namespace almanor::reports::label {

template <std::size_t N>
struct FastSumsOf {
    calc::Int128 weight = 0;
    std::array<calc::Int128, N> amount{};
    std::array<double, N> error{};
};

namespace fastpass {

bool inRange(calc::Int128 v);
calc::UInt128 magnitude(calc::Int128 v);
// round(a x mul / div) half away from zero, and whether that is exact, as
// calc::mulDivRaw gives it; in 64 bits with `divider` (of |div|) where the
// numbers fit, as every recipe's do.
bool scaled(calc::Int128 a, calc::Int128 mul, calc::Int128 div, const calc::Divider& divider,
            calc::Int128& out, bool& exact);
// The weight `line` adds of a sub-recipe weighing `subWeight`, and the factor
// `mul / div` its amounts are taken by; false when that is not exact.
bool recipeShare(calc::Int128 subWeight, const calc::RecipeLine& line, calc::Int128& mul,
                 calc::Int128& div, calc::Int128& added);

}  // namespace fastpass

template <class Book, std::size_t N>
class FastWalkerOf {
  public:
    using Sums = FastSumsOf<N>;

    FastWalkerOf(Book& ingredients, LineBook& lines) : ingredients_(ingredients), recipes_(lines) {}

    // False when a sum leaves the fixed point's range or the weight is not exact.
    bool addLine(Sums& into, const calc::RecipeLine& line) {
        return line.itemisrecipe ? addRecipe(into, line) : addIngredient(into, line);
    }

    // Whether a line took a sub-recipe by weight that weighs nothing (or
    // less): the pass adds its amounts as they are and no weight.
    bool metWeightless() const { return weightless_; }

  private:
    bool addIngredient(Sums& into, const calc::RecipeLine& line) {
        const auto& f = ingredients_.read(line.itemid);
        if (!f.exists) {
            return true;
        }
        constexpr std::int64_t kLimit = 1'000'000'000'000'000;
        if (line.quan > kLimit || line.quan < -kLimit) {
            return false;
        }
        into.weight += calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
        for (std::size_t sum = 0; sum < N; ++sum) {
            into.amount[sum] += static_cast<calc::Int128>(f.nano[sum]) * line.quan;
            if (!fastpass::inRange(into.amount[sum])) {
                return false;
            }
        }
        return fastpass::inRange(into.weight);
    }

    bool addRecipe(Sums& into, const calc::RecipeLine& line) {
        bool ok = true;
        const Sums* found = recipes_.of(
            line.itemid, [this](Sums& sub, const calc::RecipeLine& l) { return addLine(sub, l); },
            ok);
        if (found == nullptr) {
            return ok;
        }
        const Sums& sub = *found;
        calc::Int128 mul = 1;
        calc::Int128 div = 1;
        calc::Int128 added = 0;
        if (!fastpass::recipeShare(sub.weight, line, mul, div, added)) {
            return false;
        }
        weightless_ = weightless_ || (!line.portion && sub.weight <= 0);
        into.weight += added;
        const double ratio = std::fabs(static_cast<double>(mul) / static_cast<double>(div));
        const calc::Divider divider(fastpass::magnitude(div));
        for (std::size_t sum = 0; sum < N; ++sum) {
            into.error[sum] += sub.error[sum] * ratio;
            if (sub.amount[sum] == 0) {
                continue;
            }
            calc::Int128 part = 0;
            bool exact = true;
            if (!fastpass::scaled(sub.amount[sum], mul, div, divider, part, exact)) {
                return false;
            }
            into.amount[sum] += part;
            if (!exact) {
                into.error[sum] += 0.5;
            }
            if (!fastpass::inRange(into.amount[sum])) {
                return false;
            }
        }
        return fastpass::inRange(into.weight);
    }

    Book& ingredients_;
    SubRecipeSums<Sums> recipes_;
    bool weightless_ = false;
};

// The pack label's pass.
using FastSums = FastSumsOf<SumCount>;
using FastWalker = FastWalkerOf<IngredientBook, SumCount>;

}  // namespace almanor::reports::label
