// Finishing a calculation's totals: the edible proportion, the exact second
// pass for values whose rounding the first one left open, the energy fields,
// and the texts of the totals and of the values per 100 g.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "calc/line_factor.h"
#include "calc/recipe.h"

namespace almanor::calc {

namespace {

// Raw units in one tenth, the step to which exactValues rounds its results.
constexpr Int128 kTenth = Decimal::kScale / 10;

}  // namespace

// Takes the first pass's sums and brings them to their final one-decimal values before any text is
// written. The order matters: rounding is tested on the unrounded sums, open fields are then
// replaced by exactValues, and the energy fields are computed last from those settled values. The
// edible proportion is derived first because it needs the raw edible weight and has its own
// overflow bit.
void Recipe::finishTotals(Totals& totals, Decimal weight) {
    using data::kAlcoColumn;
    using data::kAoacfibColumn;
    using data::kChoColumn;
    using data::kFatColumn;
    using data::kKcalsColumn;
    using data::kKjColumn;
    using data::kLchoColumn;
    using data::kLkcalsColumn;
    using data::kLkjColumn;
    using data::kLprotColumn;
    using data::kProtColumn;

    // Edible weight over weight, as a proportion; 0 for a recipe of no weight.
    Decimal edible;
    // Error bound of the proportion, in raw units, for the rounding test below.
    double edibleError = 0;
    if (!weight.isZero()) {
        Int128 raw = 0;
        bool exact = true;
        if (!mulDivRaw(totals.edibleWeight.raw(), 100 * Decimal::kScale, weight.raw(), raw,
                       exact) ||
            !detail::inRange(raw)) {
            totals.overflow.set(kEdiblePosition);
        } else {
            edible = Decimal::fromRaw(raw);
            // The error of the edible weight grows by the same factor as the value, 100 * kScale /
            // weight. An inexact division adds at most half a raw unit of its own.
            edibleError = totals.error[kEdiblePosition] * 100.0 *
                              static_cast<double>(Decimal::kScale) /
                              std::fabs(static_cast<double>(weight.raw())) +
                          (exact ? 0.0 : 0.5);
        }
    }
    totals.amount[kEdiblePosition] = edible;
    totals.error[kEdiblePosition] = edibleError;

    // A sum that went through divisions is close to, not at, its exact value.
    // Where that leaves its rounding open, the field is worked out exactly.
    // (The energy fields are worked out from the other totals below.)
    std::vector<std::size_t> uncertain;
    // Energy fields are skipped because put() overwrites them further down, and overflowed fields
    // because they are shown as kOverflowText whatever their amount.
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const auto p = static_cast<int>(x);
        const bool energy =
            p == kKjColumn || p == kKcalsColumn || p == kLkjColumn || p == kLkcalsColumn;
        if (!energy && !totals.overflow.test(x) &&
            !roundingIsCertain(totals.amount[x].raw(), totals.error[x], 1)) {
            uncertain.push_back(x);
        }
    }
    // Kept apart from `uncertain`: the proportion needs a division by the weight at the end, so
    // exactValues takes it as a flag and not as a position.
    const bool edibleUncertain =
        !totals.overflow.test(kEdiblePosition) && !roundingIsCertain(edible.raw(), edibleError, 1);

    // Must follow the certainty tests, since the error bounds describe the unrounded sums.
    for (Decimal& amount : totals.amount) {
        amount = amount.rounded(1);
    }
    // The exact pass overwrites only the open fields. With an overflowed weight it is skipped and
    // the rounded values of the first pass stand.
    if ((!uncertain.empty() || edibleUncertain) && !weightOverflow_) {
        exactValues(totals, weight, uncertain, edibleUncertain);
    }

    const auto a = [&](int position) { return totals.amount[static_cast<std::size_t>(position)]; };
    const auto over = [&](std::initializer_list<int> positions) {
        return std::any_of(positions.begin(), positions.end(), [&](int p) {
            return totals.overflow.test(static_cast<std::size_t>(p));
        });
    };
    // Sets the overflow bit to the given state, so a bit left by the summing pass is cleared when
    // the inputs of the energy field all fit.
    const auto put = [&](int position, Decimal value, bool overflow) {
        totals.amount[static_cast<std::size_t>(position)] = value;
        totals.overflow.set(static_cast<std::size_t>(position), overflow);
    };
    // One overflowed input makes the derived energy meaningless, so its overflow carries over. The
    // inputs are the totals already rounded to one decimal.
    const bool energyOver = over({kProtColumn, kFatColumn, kChoColumn, kAlcoColumn});
    const Decimal kj = energyKj(a(kProtColumn), a(kFatColumn), a(kChoColumn), a(kAlcoColumn));
    put(kKjColumn, kj, energyOver);
    put(kKcalsColumn, energyKcal(kj), energyOver);
    const bool labelOver =
        over({kLprotColumn, kFatColumn, kLchoColumn, kAlcoColumn, kAoacfibColumn});
    put(kLkjColumn,
        labellingKj(a(kLprotColumn), a(kFatColumn), a(kLchoColumn), a(kAlcoColumn),
                    a(kAoacfibColumn)),
        labelOver);
    put(kLkcalsColumn,
        labellingKcal(a(kLprotColumn), a(kFatColumn), a(kLchoColumn), a(kAlcoColumn),
                      a(kAoacfibColumn)),
        labelOver);

    if (weightOverflow_) {
        overflowed(valueWarnings_, 0, "weight");
    }
    fieldTotals_.assign(kFieldCount, std::string());
    per100Totals_.assign(kFieldCount, std::string());
    for (std::size_t x = 0; x < kFieldCount; ++x) {
        const std::string_view field = data::kNutrientFields[x].name;
        const std::string& unit = unitStrings_[x];
        const char type = totals.type[x];
        const Decimal amount = totals.amount[x];
        // An overflowed field gets the same stars in both texts and one warning.
        if (totals.overflow.test(x)) {
            fieldTotals_[x] = std::string(kOverflowText);
            per100Totals_[x] = fieldTotals_[x];
            overflowed(valueWarnings_, 0, std::string(field));
            continue;
        }
        bool fits = true;
        fieldTotals_[x] = writeAmount(amount, type, unit, &fits);
        if (!fits) {
            overflowed(valueWarnings_, 0, std::string(field));
        }
        // The edible proportion is a share of the weight, not an amount: per
        // 100 g it is the same proportion.
        if (amount.isZero() || weight.isZero() || x == kEdiblePosition) {
            per100Totals_[x] = fieldTotals_[x];
            continue;
        }
        // amount * 100 / weight, rounded once at the precision it is shown with.
        const int places = isWholeNumberUnit(unit) ? 0 : 1;
        // The quotient is taken directly in shown units: tenths, or ones for a whole-number unit.
        // An amount of 12.3 in a weight of 250 gives 12.3 * 1000 / 250 = 49.2, so 49 tenths, shown
        // as 4.9.
        const Int128 unitsPerOne = places == 0 ? 1 : 10;
        const Int128 step = Decimal::kScale / unitsPerOne;
        Int128 shown = 0;
        // `shown` is compared with kMaxRaw / step before the multiplication below, so shown * step
        // cannot leave the Decimal range.
        if (weightOverflow_ || !mulDivRaw(amount.raw(), 100 * unitsPerOne, weight.raw(), shown) ||
            shown > Decimal::kMaxRaw / step || shown < -Decimal::kMaxRaw / step) {
            per100Totals_[x] = std::string(kOverflowText);
            overflowed(valueWarnings_, 0, std::string(field));
            continue;
        }
        // writeAmount sets `fits` back to true first, so a failure of the total's own text does
        // not carry over to this one.
        per100Totals_[x] = writeAmount(Decimal::fromRaw(shown * step), type, unit, &fits);
        if (!fits) {
            overflowed(valueWarnings_, 0, std::string(field));
        }
    }
}

// Repeats the sums for the given positions as exact fractions, which are rounded once at the end.
// The amounts in ExactTotals run parallel to `positions`: index i is the i-th open field, not a
// field number.
void Recipe::exactValues(Totals& totals, Decimal weight, const std::vector<std::size_t>& positions,
                         bool edible) {
    exactPositions_ = positions;
    // Stored sub-recipe sums are laid out by exactPositions_, so those of an earlier call with
    // other positions must not be reused.
    exactSubRecipes_.clear();
    exactSubWeights_.clear();
    ExactTotals sums;
    sums.amount.assign(positions.size(), Rational());
    // Only collects what the lines add; the proportion below divides by the `weight` passed in.
    Decimal exactWeight;
    for (const RecipeLine& line : editorLines_) {
        if (line.deleted) {
            continue;
        }
        if (line.itemisrecipe) {
            static_cast<void>(checkedAdd(exactWeight, exactRecipe(sums, line), exactWeight));
        } else {
            exactIngredient(sums, line, exactWeight);
        }
    }
    // Each exact value rounded once to the tenth it is shown with.
    const auto put = [&](std::size_t position, const Rational& exact) {
        const std::optional<Int128> tenths = exact.roundedQuotient(kTenth);
        // The tenths are checked before and after scaling back to raw units. A value out of range
        // sets the overflow bit, which finishTotals then carries into the energy fields and texts.
        if (tenths && detail::inRange(*tenths) && detail::inRange(*tenths * kTenth)) {
            totals.amount[position] = Decimal::fromRaw(*tenths * kTenth);
        } else {
            totals.overflow.set(position);
        }
    };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        put(positions[i], sums.amount[i]);
    }
    if (edible && !weight.isZero()) {
        put(kEdiblePosition, sums.edible.scaled(100 * Decimal::kScale, weight.raw()));
    }
}

// The walk of addSubRecipeLine and addIngredientLine again, for the
// fields of exactPositions_ only, in exact fractions and without side effects.
Decimal Recipe::exactRecipe(ExactTotals& totals, const RecipeLine& line) {
    const std::int64_t s = line.itemid;
    // path_ holds the recipes being walked. If 7 contains 9 and 9 contains 7, the inner 7 is found
    // here and adds neither amounts nor weight, which ends the recursion.
    if (std::find(path_.begin(), path_.end(), s) != path_.end()) {
        return Decimal();
    }
    const auto walk = [&](ExactTotals& sub, Decimal& subWeight) {
        sub.amount.assign(exactPositions_.size(), Rational());
        path_.push_back(s);
        for (const RecipeLine& l : linesOf(s)) {
            if (l.itemisrecipe) {
                static_cast<void>(checkedAdd(subWeight, exactRecipe(sub, l), subWeight));
            } else {
                exactIngredient(sub, l, subWeight);
            }
        }
        path_.pop_back();
    };
    ExactTotals walked;
    Decimal walkedWeight;
    const ExactTotals* result = &walked;
    Decimal subWeight;
    // A sharable recipe is walked once per exactValues call and its sums for the whole recipe are
    // kept; each line using it applies its own factor afterwards. Others are walked anew into
    // local totals.
    if (sharable(s)) {
        const auto [it, added] = exactSubRecipes_.try_emplace(s);
        Decimal& weight = exactSubWeights_[s];
        if (added) {
            walk(it->second, weight);
        }
        result = &it->second;
        subWeight = weight;
    } else {
        walk(walked, walkedWeight);
        subWeight = walkedWeight;
    }
    const ExactTotals& sub = *result;

    if (!detail::quantityFits(line.quan)) {
        return Decimal();
    }
    const detail::LineFactor f = detail::lineFactor(line, subWeight);
    for (std::size_t i = 0; i < exactPositions_.size(); ++i) {
        totals.amount[i] += sub.amount[i].scaled(f.mul, f.div);
    }
    // Edible weight counts only where the line also adds weight, as the proportion sets one
    // against the other.
    if (!f.added.isZero()) {
        totals.edible += sub.edible.scaled(f.mul, f.div);
    }
    return f.added;
}

// Adds one ingredient line to the sums and to `weight`. A missing ingredient or an unfitting
// quantity adds nothing at all, while an unreadable value leaves out only its own field and the
// weight still counts.
void Recipe::exactIngredient(ExactTotals& totals, const RecipeLine& line, Decimal& weight) {
    const IngredientValues& v = ingredientValues(line.itemid);
    const std::int64_t q = line.quan;
    if (!v.exists || !detail::quantityFits(q)) {
        return;
    }
    for (std::size_t i = 0; i < exactPositions_.size(); ++i) {
        const std::size_t x = exactPositions_[i];
        if (v.readable[x] && v.nano[x] != 0) {
            // No division, hence no rounding: the product of the stored value and the quantity in
            // hundredths already counts raw units. The cast comes first so that the multiplication
            // is done in 128 bits.
            totals.amount[i] += Rational(static_cast<Int128>(v.nano[x]) * q);
        }
    }
    if (v.readable[kEdiblePosition] && v.nano[kEdiblePosition] != 0) {
        totals.edible += Rational(static_cast<Int128>(v.nano[kEdiblePosition]) * q);
    }
    static_cast<void>(checkedAdd(weight, Decimal::fromHundredths(q), weight));
}

}  // namespace almanor::calc
