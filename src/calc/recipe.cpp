// The walk of a calculation: a recipe's lines, each sub-recipe's stored lines
// in turn, summed into running totals, with the record of every line visited.
#include "calc/recipe.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calc/divider.h"
#include "calc/line_factor.h"
#include "data/text.h"

namespace almanor::calc {

using detail::inRange;
using detail::lineFactor;
using detail::quantityFits;

namespace {

// Overflowed fields of one line, 64 to a word.
using OverflowWords = std::array<std::uint64_t, (kFieldCount + 63) / 64>;

void markOverflow(Totals& totals, const OverflowWords& over) {
    for (std::size_t w = 0; w < over.size(); ++w) {
        for (std::uint64_t bits = over[w]; bits != 0; bits &= bits - 1) {
            totals.overflow.set(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        }
    }
}

// amount(x) += valueAmount(x) / 100 * q for every summed field but the edible
// proportion, exact: a value at 9 places times q in hundredths is the amount at
// 13 places. The product (below 2^64 x 10^15) plus an amount in range cannot
// overflow 128 bits; only the range needs checking. No branch: a field that
// cannot take the line keeps its amount and is marked in `over`.
// The arrays a line's sums read and write, apart, so that the compiler knows
// that writing one does not change another (the types are characters).
struct FieldArrays {
    Decimal* __restrict amount;
    char* __restrict type;
};

template <bool kNegative>
void addAmounts(FieldArrays out, const std::uint64_t* __restrict nano,
                const bool* __restrict readable, const std::uint8_t* __restrict kind,
                std::uint64_t magnitudeQ, OverflowWords& over) {
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const Int128 before = out.amount[x].raw();
        const auto product = static_cast<Int128>(static_cast<UInt128>(nano[x]) * magnitudeQ);
        const Int128 sum = kNegative ? before - product : before + product;
        const bool ok = readable[x] && inRange(sum);
        const Int128 after = ok ? sum : before;
        out.amount[x] = Decimal::fromRaw(after);
        over[x / 64] |= static_cast<std::uint64_t>(!ok) << (x % 64);
        out.type[x] = detail::nextValueTypeOfKind(out.type[x], kind[x], after == 0);
    }
}

// The same for a line that cannot take any amount out of the range (see
// Totals::bound), for a value whose every number was read: no check.
template <bool kNegative>
void addAmountsInRange(FieldArrays out, const std::uint64_t* __restrict nano,
                       const std::uint8_t* __restrict kind, std::uint64_t magnitudeQ) {
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const auto product = static_cast<Int128>(static_cast<UInt128>(nano[x]) * magnitudeQ);
        const Int128 before = out.amount[x].raw();
        const Int128 after = kNegative ? before - product : before + product;
        out.amount[x] = Decimal::fromRaw(after);
        out.type[x] = detail::nextValueTypeOfKind(out.type[x], kind[x], after == 0);
    }
}

UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128{0} - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}

// A sub-recipe line's factor mul / div as the per-field sums take it: its
// magnitudes and sign apart, the divisor prepared once, and |mul / div| for
// the error bounds.
struct Scale {
    Int128 mul = 1;
    Int128 div = 1;
    UInt128 magnitudeMul = 1;
    Divider divider;
    bool negative = false;
    double ratio = 1;

    Scale(Int128 m, Int128 d)
        : mul(m),
          div(d),
          magnitudeMul(magnitude(m)),
          divider(magnitude(d)),
          negative((m < 0) != (d < 0)),
          ratio(std::fabs(static_cast<double>(m) / static_cast<double>(d))) {}

    // round(raw * mul / div), half away from zero, as mulDivRaw gives it;
    // false when it leaves Decimal's checked range.
    bool apply(Int128 raw, Int128& out, bool& exact) const {
        const UInt128 d = divider.divisor();
        if (d == 0) {
            return false;
        }
        const UInt128 a = magnitude(raw);
        UInt128 product = 0;
        if ((a >> 64) == 0 && (magnitudeMul >> 64) == 0) {
            product = static_cast<UInt128>(static_cast<std::uint64_t>(a)) *
                      static_cast<std::uint64_t>(magnitudeMul);
        } else if (__builtin_mul_overflow(a, magnitudeMul, &product)) {
            return mulDivRaw(raw, mul, div, out, exact) && inRange(out);
        }
        UInt128 q = 0;
        UInt128 r = 0;
        divider.divide(product, q, r);
        exact = r == 0;
        q += r >= d - r ? 1 : 0;
        if (q > static_cast<UInt128>(Decimal::kMaxRaw)) {
            return false;  // beyond what a checked amount holds
        }
        // The sign by a mask: q, or its negation when the mask is all ones.
        const Int128 mask = -static_cast<Int128>((raw < 0) != negative);
        out = (static_cast<Int128>(q) ^ mask) - mask;
        return true;
    }
};

// amount(x) += sub-amount(x) * mul / div for every summed field but the
// edible proportion, with the bounds on how far that may be from exact;
// returns the fields that could not take it.
// amount += a * mul / div for one field, in 128 bits; false when it cannot be
// held. Out of the loop below, so that the loop keeps its numbers in registers.
__attribute__((noinline)) bool scaleField(Int128 a, const Scale& scale, Decimal& amount,
                                          double& error) {
    Int128 part = 0;
    bool exact = true;
    Int128 sum = 0;
    if (!scale.apply(a, part, exact) || __builtin_add_overflow(amount.raw(), part, &sum) ||
        !inRange(sum)) {
        return false;
    }
    error += exact ? 0.0 : 0.5;
    amount = Decimal::fromRaw(sum);
    return true;
}

// kChecked false: no sum can leave the range (see Totals::bound). Not inlined,
// so that the loop keeps its divisor in registers.
template <bool kChecked>
__attribute__((noinline)) OverflowWords scaleAmounts(Decimal* __restrict amount,
                                                     double* __restrict error,
                                                     const Decimal* __restrict subAmount,
                                                     const double* __restrict subError,
                                                     const Scale& scale) {
    // Adding 0 leaves a bound as it is: no need to look.
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        error[x] += subError[x] * scale.ratio;
    }
    OverflowWords over{};
    const bool small = scale.divider.small() && (scale.magnitudeMul >> 64) == 0;
    const auto mul64 = static_cast<std::uint64_t>(scale.magnitudeMul);
    const std::uint64_t div64 = scale.divider.smallDivisor();
    const Divider::Reciprocal divider = scale.divider.reciprocal();
    const bool negative = scale.negative;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const Int128 a = subAmount[x].raw();
        if (a == 0) {
            continue;  // adds 0, exactly; most fields of a sparse sub-recipe
        }
        const UInt128 magnitudeA = magnitude(a);
        if (small && (magnitudeA >> 64) == 0) {
            // Every recipe's case: all in 64 bits but the product, and a
            // result (at most 2^64) that cannot leave the checked range.
            const UInt128 product =
                static_cast<UInt128>(static_cast<std::uint64_t>(magnitudeA)) * mul64;
            const auto high = static_cast<std::uint64_t>(product >> 64);
            if (high < div64) {
                std::uint64_t q = 0;
                std::uint64_t r = 0;
                divider.divide(high, static_cast<std::uint64_t>(product), q, r);
                const auto rounded =
                    static_cast<Int128>(static_cast<UInt128>(q) + (r >= div64 - r ? 1 : 0));
                const Int128 before = amount[x].raw();
                const Int128 sum = (a < 0) != negative ? before - rounded : before + rounded;
                if (!kChecked || inRange(sum)) {
                    error[x] += r == 0 ? 0.0 : 0.5;
                    amount[x] = Decimal::fromRaw(sum);
                } else {
                    over[x / 64] |= std::uint64_t{1} << (x % 64);
                }
                continue;
            }
        }
        if (!scaleField(a, scale, amount[x], error[x])) {
            over[x / 64] |= std::uint64_t{1} << (x % 64);
        }
    }
    return over;
}

// The largest magnitude of the amounts but the edible proportion's (for
// Totals::bound).
Int128 largestAmount(const Totals& totals) {
    Int128 largest = 0;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        largest = std::max(largest, static_cast<Int128>(magnitude(totals.amount[x].raw())));
    }
    return largest;
}

// The same for a whole line, and the value types after it.
void addScaled(Totals& totals, const Totals& sub, const Scale& scale) {
    // Each part is at most the sub-recipe's bound scaled (rounding keeps the
    // order), and an amount that could not take its part keeps a smaller one.
    Int128 part = 0;
    bool exact = true;
    const bool bounded = totals.bound <= Decimal::kMaxRaw && scale.apply(sub.bound, part, exact);
    const auto partBound = static_cast<Int128>(magnitude(part));
    if (bounded && totals.bound <= Decimal::kMaxRaw - partBound) {
        markOverflow(totals, scaleAmounts<false>(totals.amount.data(), totals.error.data(),
                                                 sub.amount.data(), sub.error.data(), scale));
    } else {
        markOverflow(totals, scaleAmounts<true>(totals.amount.data(), totals.error.data(),
                                                sub.amount.data(), sub.error.data(), scale));
    }
    totals.bound = bounded ? totals.bound + partBound : largestAmount(totals);
    char* __restrict type = totals.type.data();
    const char* __restrict subType = sub.type.data();
    const Decimal* __restrict amount = totals.amount.data();
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        type[x] =
            detail::nextValueTypeOfKind(type[x], detail::valueKind(subType[x]), amount[x].isZero());
    }
}

}  // namespace

Recipe::Recipe(CalcDataSource& source) : source_(source) {
    tempList_.clear();
}

void Recipe::setShowUnits(bool on) {
    showUnits_ = on;
    unitStrings_.assign(kFieldCount, std::string());
    if (on) {
        for (std::size_t x = 0; x < kFieldCount; ++x) {
            unitStrings_[x] = source_.unitText(data::kNutrientFields[x].name);
        }
    }
}

// What one walk has read and worked out holds for that walk only: a fresh
// calcValues, or a caller adding lines itself, starts from nothing.
Recipe::WalkScope::WalkScope(Recipe& recipe, bool fresh) : recipe_(recipe) {
    if (recipe.walking_ && !fresh) {
        return;
    }
    // The notes still to write come from the ingredients about to be forgotten.
    if (!recipe.pendingNotes_.empty()) {
        recipe.writeNotes();
    }
    recipe.storedLines_.clear();
    recipe.ingredients_.clear();
    recipe.subRecipes_.clear();
    recipe.cycleReach_.reset(recipe.path_.empty() ? 0 : recipe.path_.front());
    recipe.walking_ = true;
    outer_ = true;
}

Recipe::WalkScope::~WalkScope() {
    if (outer_) {
        recipe_.walking_ = false;
    }
}

const std::vector<RecipeLine>& Recipe::linesOf(std::int64_t recipeId) {
    bool added = false;
    std::vector<RecipeLine>& lines = storedLines_.get(recipeId, added);
    if (added) {
        source_.recipeLines(recipeId, lines);
    }
    return lines;
}

// A sub-recipe's result can depend on path_, since a line that leads back to it is skipped. If A
// holds B and B holds A, B gives one result below A and another below a recipe outside the loop,
// so it cannot be shared. The lambda lists a recipe's sub-recipes through linesOf, so the walk
// finds those lines already read.
bool Recipe::sharable(std::int64_t recipeId) {
    return cycleReach_.sharable(recipeId, [this](std::int64_t id, const auto& enter) {
        for (const RecipeLine& l : linesOf(id)) {
            if (l.itemisrecipe) {
                enter(l.itemid);
            }
        }
    });
}

Recipe::IngredientValues& Recipe::ingredientValues(std::int64_t id) {
    bool added = false;
    IngredientValues& v = ingredients_.get(id, added);
    if (!added) {
        return v;
    }
    v.exists = false;
    v.noted = false;
    v.allergens.clear();
    source_.allergenLinks(id, false, v.allergens);
    const IngredientRecord* ingredient = source_.ingredient(id);
    if (ingredient == nullptr) {
        return v;
    }
    v.exists = true;
    v.name.assign(data::trimBlanks(ingredient->name));
    // The largest takes in the edible proportion too: a bound, not the maximum.
    std::uint64_t largest = 0;
    OverflowWords unreadable{};
    for (std::size_t x = 0; x < kFieldCount; ++x) {
        const std::string_view text = ingredient->values[x];
        std::uint64_t nano = 0;
        std::size_t read = 0;
        const bool readable = detail::valueAmountNano(text, nano, &read);
        v.readable[x] = readable;
        nano = readable ? nano : 0;
        v.nano[x] = nano;
        largest = std::max(largest, nano);
        if (!readable && x < kEdiblePosition) {
            unreadable[x / 64] |= std::uint64_t{1} << (x % 64);
        }
        const std::uint8_t kind = detail::valueKind(firstChar(text));
        v.kind[x] = kind;
        // What the reading took holds no "("; the rest is a few characters at most.
        bool estimated = kind == detail::kKindEstimated;
        if (!estimated && read < text.size()) {
            estimated = text.substr(read).find('(') != std::string_view::npos;
        }
        v.estimated[x] = estimated;
    }
    v.largestNano = largest;
    v.unreadable = unreadable;
    return v;
}

void Recipe::addWarning(std::vector<CalcWarning>& list, CalcWarning warning) {
    if (std::find(list.begin(), list.end(), warning) == list.end()) {
        list.push_back(std::move(warning));
    }
}

void Recipe::overflowed(std::vector<CalcWarning>& list, std::int64_t id, std::string field) {
    addWarning(list, makeWarning(CalcWarningCode::NumberTooLarge, id, 0, std::move(field)));
}

const std::vector<CalcWarning>& Recipe::calcValues(std::int64_t recipeId, bool checkUnquantified) {
    checkUnquantified_ = checkUnquantified;
    if (unitStrings_.empty()) {
        unitStrings_.assign(kFieldCount, std::string());
    }
    tempList_.clear();
    allergenIds_.clear();
    valueWarnings_.clear();
    unquantifiedList_.clear();
    pendingNotes_.clear();
    topRows_.clear();
    tempListIndexBuilt_ = false;
    weightOverflow_ = false;
    path_.assign(1, recipeId);
    const WalkScope walk(*this, true);
    segment_ = 0;

    source_.allergenLinks(recipeId, true, allergenIds_);

    Totals totals;
    Decimal weight;
    source_.editorLines(editorLines_);
    topRows_.assign(editorLines_.size(), -1);
    for (std::size_t i = 0; i < editorLines_.size(); ++i) {
        const RecipeLine& line = editorLines_[i];
        if (line.deleted) {
            continue;
        }
        const std::size_t rowsBefore = tempList_.rowsIn(0);
        if (line.itemisrecipe) {
            const Decimal added = addSubRecipeLine(totals, line);
            if (!checkedAdd(weight, added, weight)) {
                weightOverflow_ = true;
            }
        } else {
            addIngredientLine(totals, line, weight);
        }
        // By position: lines added since loading may not have their ids yet.
        if (tempList_.rowsIn(0) > rowsBefore) {
            topRows_[i] = static_cast<std::ptrdiff_t>(tempList_.rows().size() - 1);
        }
    }
    if (weight.sign() < 0) {
        addWarning(valueWarnings_,
                   makeWarning(CalcWarningCode::NegativeWeight, recipeId, 0, "weight"));
    }
    finishTotals(totals, weight);
    buildAllergens();
    totalWeight_ = weight;
    return valueWarnings_;
}

bool Recipe::addIngredientLine(Totals& totals, const RecipeLine& line, Decimal& weight) {
    const WalkScope walk(*this, false);
    IngredientValues& v = ingredientValues(line.itemid);
    allergenIds_.insert(allergenIds_.end(), v.allergens.begin(), v.allergens.end());
    if (!v.exists) {
        return false;
    }
    const std::int64_t q = line.quan;
    const bool fits = quantityFits(q);
    if (!fits) {
        overflowed(valueWarnings_, line.itemid, "quan");
    }
    // An ingredient's texts do not change during a calculation: look at them once.
    if (checkUnquantified_ && !v.noted) {
        v.noted = true;
        pendingNotes_.push_back(&v);
    }

    OverflowWords over{};
    const std::uint64_t magnitudeQ =
        q < 0 ? 0 - static_cast<std::uint64_t>(q) : static_cast<std::uint64_t>(q);
    // Below 2^64 x 10^15, so that the bound cannot leave 128 bits.
    const Int128 largest = static_cast<Int128>(static_cast<UInt128>(v.largestNano) * magnitudeQ);
    const FieldArrays out{totals.amount.data(), totals.type.data()};
    if (fits && totals.bound <= Decimal::kMaxRaw - largest) {
        // No sum can leave the range; an unreadable field adds 0 and overflows.
        if (q < 0) {
            addAmountsInRange<true>(out, v.nano.data(), v.kind.data(), magnitudeQ);
        } else {
            addAmountsInRange<false>(out, v.nano.data(), v.kind.data(), magnitudeQ);
        }
        totals.bound += largest;
        over = v.unreadable;
    } else if (fits) {
        if (q < 0) {
            addAmounts<true>(out, v.nano.data(), v.readable.data(), v.kind.data(), magnitudeQ,
                             over);
        } else {
            addAmounts<false>(out, v.nano.data(), v.readable.data(), v.kind.data(), magnitudeQ,
                              over);
        }
        totals.bound = largestAmount(totals);
    } else {
        for (std::size_t x = 0; x < kEdiblePosition; ++x) {
            over[x / 64] |= std::uint64_t{1} << (x % 64);
            totals.type[x] =
                detail::nextValueTypeOfKind(totals.type[x], v.kind[x], totals.amount[x].isZero());
        }
    }
    markOverflow(totals, over);

    // Edible proportion: a weighted mean, kept as edible weight over weight.
    Int128 edibleSum = 0;
    if (fits && v.readable[kEdiblePosition] &&
        !__builtin_add_overflow(totals.edibleWeight.raw(),
                                static_cast<Int128>(v.nano[kEdiblePosition]) * q, &edibleSum) &&
        inRange(edibleSum)) {
        totals.edibleWeight = Decimal::fromRaw(edibleSum);
    } else {
        totals.overflow.set(kEdiblePosition);
    }
    if (!fits || !checkedAdd(weight, Decimal::fromHundredths(q), weight)) {
        weightOverflow_ = true;
    }

    tempList_.append(segment_, TempListRow{line, Decimal::fromHundredths(fits ? q : 0)},
                     VisitRecord::kNoSegment);
    return true;
}

// Walks a sub-recipe's stored lines into `result`, its rows into a segment of its own.
void Recipe::walkSubRecipe(std::int64_t subRecipeId, SubRecipe& result) {
    source_.allergenLinks(subRecipeId, true, allergenIds_);
    path_.push_back(subRecipeId);
    const std::size_t outer = segment_;
    result.segment = tempList_.newSegment();
    segment_ = result.segment;
    for (const RecipeLine& l : linesOf(subRecipeId)) {
        if (l.itemisrecipe) {
            if (!checkedAdd(result.weight, addSubRecipeLine(result.totals, l), result.weight)) {
                weightOverflow_ = true;
            }
        } else {
            addIngredientLine(result.totals, l, result.weight);
        }
    }
    segment_ = outer;
    path_.pop_back();
}

Decimal Recipe::addSubRecipeLine(Totals& totals, const RecipeLine& line) {
    const std::int64_t s = line.itemid;
    if (std::find(path_.begin(), path_.end(), s) != path_.end()) {
        addWarning(valueWarnings_, makeWarning(CalcWarningCode::RecipeContainsItself, s, line.id));
        return Decimal();
    }
    const WalkScope walk(*this, false);
    // A sub-recipe that every path walks alike is worked out once; each
    // further use takes its result and refers to its rows.
    std::unique_ptr<SubRecipe> walked;
    const SubRecipe* result = nullptr;
    if (sharable(s)) {
        bool added = false;
        SubRecipe& shared = subRecipes_.get(s, added);
        if (added) {
            shared = SubRecipe();
            walkSubRecipe(s, shared);
        }
        result = &shared;
    } else {
        walked = std::make_unique<SubRecipe>();
        walkSubRecipe(s, *walked);
        result = walked.get();
    }
    const Totals& sub = result->totals;
    const Decimal subWeight = result->weight;

    tempList_.append(segment_, TempListRow{line, subWeight}, result->segment);
    if (subWeight.sign() < 0) {
        addWarning(valueWarnings_,
                   makeWarning(CalcWarningCode::NegativeWeight, s, line.id, "weight"));
    }

    const std::int64_t q = line.quan;
    if (!quantityFits(q)) {
        overflowed(valueWarnings_, s, "quan");
        weightOverflow_ = true;
        totals.overflow.set();
        return Decimal();
    }
    const detail::LineFactor f = lineFactor(line, subWeight);
    if (!f.weightFits) {
        weightOverflow_ = true;
    }
    const Scale scale(f.mul, f.div);
    const double ratio = scale.ratio;
    totals.overflow |= sub.overflow;
    addScaled(totals, sub, scale);
    // The sub-recipe's edible proportion, weighted by the weight this line adds.
    if (!f.added.isZero()) {
        Int128 edible = 0;
        bool exact = true;
        Decimal sum;
        if (!mulDivRaw(sub.edibleWeight.raw(), f.mul, f.div, edible, exact) || !inRange(edible) ||
            !checkedAdd(totals.edibleWeight, Decimal::fromRaw(edible), sum)) {
            totals.overflow.set(kEdiblePosition);
        } else {
            totals.edibleWeight = sum;
            totals.error[kEdiblePosition] +=
                sub.error[kEdiblePosition] * ratio + (exact ? 0.0 : 0.5);
        }
    }
    return f.added;
}

}  // namespace almanor::calc
