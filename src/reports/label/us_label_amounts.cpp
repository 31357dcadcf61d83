/*
 * Works out the recipe's weight and its nutrient sums per serving, by a fast pass or an exact one.
 * The fast pass uses fixed-point numbers that carry an error bound, and it counts only if every
 * figure comes out the same anywhere within its bound; otherwise the exact pass starts afresh with
 * fractions. The table of lines is shared with the label builder, so the figures tested here are
 * the ones it will show.
 */
#include "reports/label/us_label_amounts.h"

#include "reports/label/approx.h"
#include "reports/label/fastwalker.h"
#include "reports/label/linebook.h"

namespace almanor::reports::label {

namespace {

// -1 means no second sum; only total carbohydrate adds two. Calories have no row, hence the count
// less one, as they come from four sums with factors.
constexpr std::array<UsLineSource, kUsNutrientCount - 1> kLineSources = {{
    {UsNutrient::TotalFat, {UsSumFat, -1}},
    {UsNutrient::SaturatedFat, {UsSumSaturated, -1}},
    {UsNutrient::TransFat, {UsSumTrans, -1}},
    {UsNutrient::Cholesterol, {UsSumCholesterol, -1}},
    {UsNutrient::Sodium, {UsSumSodium, -1}},
    {UsNutrient::TotalCarbohydrate, {UsSumCarbohydrate, UsSumFibre}},
    {UsNutrient::DietaryFiber, {UsSumFibre, -1}},
    {UsNutrient::TotalSugars, {UsSumSugars, -1}},
    {UsNutrient::AddedSugars, {UsSumAddedSugars, -1}},
    {UsNutrient::Protein, {UsSumProtein, -1}},
    {UsNutrient::VitaminD, {UsSumVitaminD, -1}},
    {UsNutrient::Calcium, {UsSumCalcium, -1}},
    {UsNutrient::Iron, {UsSumIron, -1}},
    {UsNutrient::Potassium, {UsSumPotassium, -1}},
}};

using UsFastWalker = FastWalkerOf<UsSumWalker, UsSumCount>;

// Whether the amount and the per cent of its daily value fall as the exact
// ones would.
bool lineDecided(UsNutrient n, const Approx& amount) {
    if (!decidedAlike(amount)) {
        return false;
    }
    const UsNutrientRule& rule = usRule(n);
    if (rule.percent == UsPercentRule::None) {
        return true;
    }
    Approx percent;
    // The per cent has rounding steps of its own, so a decided amount is not enough. An amount of
    // 5 with a daily value of 50 is tested again as 10.
    return scaled(amount, 100, rule.dailyValue, percent) && decidedAlike(percent);
}

// The fast pass; false when it cannot decide every figure alike.
bool fastAmounts(UsSumWalker& walker, calc::Recipe& recipe,
                 const std::vector<calc::RecipeLine>& lines, const Exact& serving, UsAmounts& out) {
    LineBook book(recipe);
    UsFastWalker fast(walker, book);
    FastSumsOf<UsSumCount> top;
    for (const calc::RecipeLine& l : lines) {
        if (!fast.addLine(top, l)) {
            return false;
        }
    }
    if (fast.metWeightless() || walker.tooLarge()) {
        return false;
    }
    out.weight = exactOf(top.weight);
    // A weight of 0 or less is a settled answer, as the caller refuses it. Returning here also
    // keeps it from being the divisor below.
    if (top.weight <= 0) {
        return true;
    }
    const std::optional<calc::Int128> grams = fixedPoint(serving);
    if (!grams) {
        return false;
    }
    std::array<Approx, UsSumCount> served;
    for (std::size_t s = 0; s < UsSumCount; ++s) {
        // Each sum is scaled by serving over weight: a sum of 20 in 200 g gives 5 for a serving of
        // 50 g.
        if (!scaled({top.amount[s], top.error[s]}, *grams, top.weight, served[s])) {
            return false;
        }
    }
    Approx calories;
    // The error grows by the same factors as the amount, so the bound still holds. Protein 5,
    // carbohydrate 20, fat 10 and no alcohol make 20 + 80 + 90 = 190.
    for (const auto& [s, factor] : {std::pair{UsSumProtein, 4}, std::pair{UsSumCarbohydrate, 4},
                                    std::pair{UsSumFat, 9}, std::pair{UsSumAlcohol, 7}}) {
        calories.raw += served[s].raw * factor;
        calories.error += served[s].error * factor;
    }
    if (!lineDecided(UsNutrient::Calories, calories)) {
        return false;
    }
    for (const UsLineSource& from : kLineSources) {
        Approx amount;
        for (const int s : from.sums) {
            if (s >= 0) {
                amount.raw += served[static_cast<std::size_t>(s)].raw;
                amount.error += served[static_cast<std::size_t>(s)].error;
            }
        }
        if (!lineDecided(from.nutrient, amount)) {
            return false;
        }
    }
    out.exact = true;
    for (std::size_t s = 0; s < UsSumCount; ++s) {
        // A single sum with an error left makes the whole set count as not exact.
        out.exact = out.exact && served[s].error <= 0;
        out.served[s] = exactOf(served[s].raw);
    }
    return true;
}

void exactAmounts(UsSumWalker& walker, const std::vector<calc::RecipeLine>& lines,
                  const Exact& serving, UsAmounts& out) {
    const UsRawSums raw = walker.rawSums(lines);
    out.exact = true;
    out.weight = Exact(raw.weight, raw.denominator * 100);
    // A fraction built from two numbers is not reduced by itself, and comparing or calculating
    // with it relies on the reduced form.
    out.weight.canonicalize();
    if (sgn(out.weight) <= 0) {
        return;
    }
    for (std::size_t s = 0; s < UsSumCount; ++s) {
        out.served[s] = raw.amountIn(s, serving);
    }
}

}  // namespace

const std::array<UsLineSource, kUsNutrientCount - 1>& usLineSources() {
    return kLineSources;
}

UsAmounts usAmounts(UsSumWalker& walker, calc::Recipe& recipe,
                    const std::vector<calc::RecipeLine>& lines, const Exact& serving,
                    bool exactValues) {
    UsAmounts amounts;
    if (exactValues || !fastAmounts(walker, recipe, lines, serving, amounts)) {
        // The fast pass may have stored a weight before it gave up, so its partial result is
        // cleared first.
        amounts = UsAmounts();
        exactAmounts(walker, lines, serving, amounts);
    }
    return amounts;
}

}  // namespace almanor::reports::label
