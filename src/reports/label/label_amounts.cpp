/*
 * Turns the lines of a recipe into its weight and the nutrient amounts per 100 g and per portion.
 * labelAmounts first tries fixed-point sums that carry an error bound; when that pass returns
 * false, or exact values are asked for, it starts again with exact fractions. Both passes sum the
 * lines, scale the sums to each basis and hand them to derive, so salt and energy follow the same
 * rules in either.
 */
#include "reports/label/label_amounts.h"

#include "reports/label/approx.h"
#include "reports/label/exactwalker.h"
#include "reports/label/fastwalker.h"

namespace almanor::reports::label {

namespace {

// The declared nutrients from the sums of one basis (per 100 g or per portion).
template <class Value, class Times>
ByNutrient<Value> derive(const std::array<Value, SumCount>& v, Value salt, Times times) {
    ByNutrient<Value> out;
    out[positionOf(Nutrient::Fat)] = v[SumFat];
    out[positionOf(Nutrient::Saturates)] = v[SumSaturates];
    out[positionOf(Nutrient::Carbohydrate)] = v[SumCarbohydrate];
    out[positionOf(Nutrient::Sugars)] = v[SumSugars];
    out[positionOf(Nutrient::Protein)] = v[SumProtein];
    out[positionOf(Nutrient::Fibre)] = v[SumFibre];
    out[positionOf(Nutrient::Salt)] = salt;
    // Labelling energy by the label factors per gram.
    out[positionOf(Nutrient::EnergyKj)] =
        times(v, std::array<int, SumCount>{37, 0, 17, 0, 17, 8, 29, 0});
    // The factors stand in the order of Sum. Saturates and sugars have 0 because fat and
    // carbohydrate already count them. With 10 g of fat and 20 g of carbohydrate this gives 90 +
    // 80 = 170 kcal, and the line above 370 + 340 = 710 kJ.
    out[positionOf(Nutrient::EnergyKcal)] =
        times(v, std::array<int, SumCount>{9, 0, 4, 0, 4, 2, 7, 0});
    return out;
}

NutrientAmounts deriveExact(const std::array<Exact, SumCount>& v) {
    Exact salt = v[SumSodium] * Exact(1, 400);  // mg of sodium x 2.5 / 1000
    return derive(v, salt, [](const std::array<Exact, SumCount>& x, std::array<int, SumCount> f) {
        Exact e;
        for (std::size_t i = 0; i < SumCount; ++i) {
            if (f[i] != 0) {
                e += x[i] * f[i];
            }
        }
        return e;
    });
}

// Fails only when the salt cannot be scaled; `out` is then left as it was.
bool deriveFast(const std::array<Approx, SumCount>& v, ByNutrient<Approx>& out) {
    Approx salt;
    if (!scaled(v[SumSodium], 1, 400, salt)) {
        return false;
    }
    out = derive(v, salt, [](const std::array<Approx, SumCount>& x, std::array<int, SumCount> f) {
        Approx e;
        for (std::size_t i = 0; i < SumCount; ++i) {
            e.raw += x[i].raw * f[i];
            // The bound of a weighted sum is the sum of the bounds under the same weights; none of
            // the factors is negative, so no bound can cancel another.
            e.error += x[i].error * f[i];
        }
        return e;
    });
    return true;
}

// How the portion is had: nullopt none; else its weight in grams.
std::optional<Exact> portionOf(const LabelRecipe& row, const LabelRequest& request,
                               const Exact& weight) {
    switch (request.portion) {
        case PortionChoice::Servings:
            // 600 g in 4 servings makes a portion of 150 g.
            return weight / row.servings;
        case PortionChoice::Grams:
            return request.portionGrams;
        case PortionChoice::None:
            break;
    }
    return std::nullopt;
}

// The fast pass; false when it cannot decide every figure alike.
bool fastAmounts(FastWalker& walker, const std::vector<calc::RecipeLine>& lines,
                 const LabelRecipe& row, const LabelRequest& request, bool weightOnly,
                 Amounts& out) {
    FastSums top;
    for (const calc::RecipeLine& l : lines) {
        if (!walker.addLine(top, l)) {
            return false;
        }
    }
    // Set before the early return, because a caller that wants the weight alone takes it from
    // here. Without a positive weight there is nothing to divide by, and the amounts keep their
    // initial values.
    out.weight = exactOf(top.weight);
    if (weightOnly || top.weight <= 0) {
        return true;
    }
    out.exact = true;
    constexpr calc::Int128 kScale = calc::Decimal::kScale;
    std::array<Approx, SumCount> per100;
    for (std::size_t s = 0; s < SumCount; ++s) {
        // Amount and weight are both fixed-point, so their scales cancel in the division and
        // kScale puts one back: with scale S, 5 g in 50 g is 5S x 100S / 50S = 10S, read as 10 g.
        if (!scaled({top.amount[s], top.error[s]}, 100 * kScale, top.weight, per100[s])) {
            return false;
        }
    }
    ByNutrient<Approx> fast100;
    if (!deriveFast(per100, fast100)) {
        return false;
    }
    ByNutrient<Approx> fastPortion;
    std::optional<Approx> portion;
    if (request.portion != PortionChoice::None) {
        // amount x portion / weight: amount / servings, or amount x grams / weight.
        calc::Int128 mul = 1;
        calc::Int128 div = 1;
        if (request.portion == PortionChoice::Servings) {
            const std::optional<calc::Int128> servings = fixedPoint(row.servings);
            if (!servings || *servings <= 0) {
                return false;
            }
            // The servings carry the scale too, so the multiplier needs kScale to cancel it. In
            // the other branch grams and weight share the scale and need none.
            mul = kScale;
            div = *servings;
        } else {
            const std::optional<calc::Int128> grams = fixedPoint(request.portionGrams);
            if (!grams) {
                return false;
            }
            mul = *grams;
            div = top.weight;
        }
        Approx p;
        std::array<Approx, SumCount> perPortion;
        // The portion's own weight is worked out only to test whether it is decided; the weight
        // reported comes from portionOf.
        if (!scaled({top.weight, 0}, mul, div, p)) {
            return false;
        }
        for (std::size_t s = 0; s < SumCount; ++s) {
            if (!scaled({top.amount[s], top.error[s]}, mul, div, perPortion[s])) {
                return false;
            }
        }
        if (!deriveFast(perPortion, fastPortion)) {
            return false;
        }
        portion = p;
    }
    if (portion && !decidedAlike(*portion)) {
        return false;
    }
    // One undecided figure refuses the whole pass, so fast and exact figures are never mixed in
    // one result. The amounts are written only after every figure has passed.
    for (std::size_t n = 0; n < fast100.size(); ++n) {
        if (!decidedAlike(fast100[n]) || (portion && !decidedAlike(fastPortion[n]))) {
            return false;
        }
    }
    for (std::size_t n = 0; n < fast100.size(); ++n) {
        // A figure can be decided and still carry an error; a single bound above 0 clears `exact`
        // for the whole result.
        out.exact = out.exact && fast100[n].error <= 0;
        out.per100[n] = exactOf(fast100[n].raw);
        if (portion) {
            out.exact = out.exact && fastPortion[n].error <= 0;
            out.perPortion[n] = exactOf(fastPortion[n].raw);
        }
    }
    if (portion) {
        out.portionGrams = portionOf(row, request, out.weight);
    }
    return true;
}

// The same steps in fractions, with no bounds to check and so no way to refuse.
void exactAmounts(ExactWalker& walker, const std::vector<calc::RecipeLine>& lines,
                  const LabelRecipe& row, const LabelRequest& request, bool weightOnly,
                  Amounts& out) {
    ExactSums top;
    for (const calc::RecipeLine& l : lines) {
        walker.addLine(top, l);
    }
    out.exact = true;
    out.weight = top.weight;
    if (weightOnly || sgn(top.weight) <= 0) {
        return;
    }
    std::array<Exact, SumCount> per100;
    for (std::size_t s = 0; s < SumCount; ++s) {
        per100[s] = top.amount[s] * 100 / top.weight;
    }
    out.per100 = deriveExact(per100);
    out.portionGrams = portionOf(row, request, top.weight);
    if (out.portionGrams) {
        std::array<Exact, SumCount> perPortion;
        for (std::size_t s = 0; s < SumCount; ++s) {
            // With 30 g of fat in 600 g and a portion of 150 g this is 30 x 150 / 600 = 7.5 g.
            perPortion[s] = top.amount[s] * *out.portionGrams / top.weight;
        }
        out.perPortion = deriveExact(perPortion);
    }
}

}  // namespace

Amounts labelAmounts(IngredientBook& ingredients, LineBook& lineBook,
                     const std::vector<calc::RecipeLine>& lines, const LabelRecipe& row,
                     const LabelRequest& request, bool weightOnly) {
    Amounts amounts;
    FastWalker fast(ingredients, lineBook);
    if (request.exactValues || !fastAmounts(fast, lines, row, request, weightOnly, amounts)) {
        // A refused fast pass may already have set the weight and `exact`, so the exact pass
        // begins with an empty result. It works on the same two books, where ingredients read by
        // the first try are still held.
        amounts = Amounts();
        ExactWalker exact(ingredients, lineBook);
        exactAmounts(exact, lines, row, request, weightOnly, amounts);
    }
    return amounts;
}

}  // namespace almanor::reports::label
