#include "calc/recipe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "calc/messages.h"
#include "data/text.h"

namespace almanor::calc {

namespace {

// Quantities beyond this many hundredths (10^13 g) cannot be multiplied into
// the totals without leaving Decimal's range.
constexpr std::int64_t kMaxQuantity = 1'000'000'000'000'000;

constexpr Int128 kHundredth = Decimal::kScale / 100;

bool inRange(Int128 raw) {
    return raw <= Decimal::kMaxRaw && raw >= -Decimal::kMaxRaw;
}

constexpr Int128 kTenth = Decimal::kScale / 10;

// amount(x) += sub-amount(x) * mul / div, for one field; `ratio` is |mul / div|.
void addScaled(Totals& totals, std::size_t x, const Totals& sub, Int128 mul, Int128 div,
               double ratio) {
    if (sub.error[x] != 0) {
        totals.error[x] += sub.error[x] * ratio;
    }
    const Decimal amount = sub.amount[x];
    if (amount.isZero()) {
        return;
    }
    Int128 part = 0;
    bool exact = true;
    Decimal sum;
    if (!mulDivRaw(amount.raw(), mul, div, part, exact) || !inRange(part) ||
        !checkedAdd(totals.amount[x], Decimal::fromRaw(part), sum)) {
        totals.overflow.set(x);
        return;
    }
    if (!exact) {
        totals.error[x] += 0.5;
    }
    totals.amount[x] = sum;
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

LineFactor lineFactor(const RecipeLine& line, Decimal subWeight) {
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
        f.mul = Int128{q} * kHundredth;
        f.div = subWeight.raw();
        f.added = Decimal::fromHundredths(q);
    }
    return f;
}

}  // namespace

void VisitRecord::clear() {
    rows_.clear();
    segments_.assign(1, Segment());
}

std::size_t VisitRecord::newSegment() {
    segments_.emplace_back();
    return segments_.size() - 1;
}

std::size_t VisitRecord::append(std::size_t segment, TempListRow row, std::size_t child) {
    rows_.push_back(std::move(row));
    Count added = 1;
    if (child != kNoSegment && __builtin_add_overflow(added, segments_[child].count, &added)) {
        added = std::numeric_limits<Count>::max();
    }
    Segment& s = segments_[segment];
    s.entries.push_back(Entry{rows_.size() - 1, child});
    if (__builtin_add_overflow(s.count, added, &s.count)) {
        s.count = std::numeric_limits<Count>::max();
    }
    return rows_.size() - 1;
}

std::size_t VisitRecord::size() const {
    if (segments_.empty()) {
        return 0;
    }
    const Count count = segments_.front().count;
    return count > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                           : static_cast<std::size_t>(count);
}

const TempListRow& VisitRecord::operator[](std::size_t index) const {
    Count i = index;
    std::size_t segment = 0;
    for (;;) {
        const Segment& s = segments_[segment];
        std::size_t next = kNoSegment;
        for (const Entry& e : s.entries) {
            if (e.child != kNoSegment) {
                const Count inside = segments_[e.child].count;
                if (i < inside) {
                    next = e.child;
                    break;
                }
                i -= inside;
            }
            if (i == 0) {
                return rows_[e.row];
            }
            --i;
        }
        if (next == kNoSegment) {
            throw std::out_of_range("TempList row beyond its rows");
        }
        segment = next;
    }
}

VisitRecord::const_iterator VisitRecord::begin() const {
    const_iterator it;
    it.record_ = this;
    if (!empty()) {
        it.stack_.push_back({0, 0});
        it.descend();
    }
    return it;
}

const TempListRow& VisitRecord::const_iterator::operator*() const {
    const Frame& top = stack_.back();
    return record_->rows_[record_->segments_[top.segment].entries[top.entry].row];
}

// Goes down to the first row of the current entry: its sub-recipe's first
// row, if it has rows.
void VisitRecord::const_iterator::descend() {
    for (;;) {
        const Frame& top = stack_.back();
        const Entry& e = record_->segments_[top.segment].entries[top.entry];
        if (e.child == kNoSegment || record_->segments_[e.child].count == 0) {
            return;
        }
        stack_.push_back({e.child, 0});
    }
}

VisitRecord::const_iterator& VisitRecord::const_iterator::operator++() {
    Frame& top = stack_.back();
    ++top.entry;
    if (top.entry == record_->segments_[top.segment].entries.size()) {
        stack_.pop_back();  // the entry that used this segment is the next row
        return *this;
    }
    descend();
    return *this;
}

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
    const auto [it, added] = storedLines_.try_emplace(recipeId);
    if (added) {
        source_.recipeLines(recipeId, it->second);
    }
    return it->second;
}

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
    const auto [it, added] = ingredients_.try_emplace(id);
    IngredientValues& v = it->second;
    if (!added) {
        return v;
    }
    source_.allergenLinks(id, false, v.allergens);
    const IngredientRecord* ingredient = source_.ingredient(id);
    if (ingredient == nullptr) {
        return v;
    }
    v.exists = true;
    v.name = std::string(data::trimBlanks(ingredient->name));
    for (std::size_t x = 0; x < kFieldCount; ++x) {
        const std::string_view text = ingredient->values[x];
        v.readable.set(x, detail::exValNano(text, v.nano[x]));
        v.first[x] = firstChar(text);
        v.notDetermined.set(x, !text.empty() && text.front() == 'N');
        v.estimated.set(x, text.find('(') != std::string_view::npos);
    }
    return v;
}

const std::string& Recipe::caption(std::size_t position) {
    if (captions_.empty()) {
        captions_.reserve(kFieldCount);
        for (const auto& field : data::kNutrientFields) {
            captions_.push_back(source_.fieldCaption(field.name));
        }
    }
    return captions_[position];
}

void Recipe::addWarning(std::vector<CalcWarning>& list, CalcWarning warning) {
    if (std::find(list.begin(), list.end(), warning) == list.end()) {
        list.push_back(std::move(warning));
    }
}

void Recipe::overflowed(std::vector<CalcWarning>& list, std::int64_t id, std::string field) {
    addWarning(list, CalcWarning{CalcWarningCode::NumberTooLarge, kRecipeNumberTooLarge, id, 0,
                                 std::move(field)});
}

void Recipe::noteUnquantified(const IngredientValues& v) {
    std::string note;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        if (v.notDetermined.test(x)) {
            note.append("\t\t").append(kUnQuanHead).append(caption(x)).append("\r\n");
        }
        if (v.estimated.test(x)) {
            note.append("\t\t").append(kEstimateHead).append(caption(x)).append("\r\n");
        }
    }
    if (!note.empty()) {
        unQuanList_.append(v.name).append(":\r\n").append(note);
    }
}

const std::vector<CalcWarning>& Recipe::calcValues(std::int64_t recipeId, bool checkUnQuan) {
    checkUnQuan_ = checkUnQuan;
    if (unitStrings_.empty()) {
        unitStrings_.assign(kFieldCount, std::string());
    }
    tempList_.clear();
    allergenics_.clear();
    valueWarnings_.clear();
    unQuanList_.clear();
    topRows_.clear();
    captions_.clear();
    tempListIndexBuilt_ = false;
    weightOverflow_ = false;
    path_.assign(1, recipeId);
    const WalkScope walk(*this, true);
    segment_ = 0;

    source_.allergenLinks(recipeId, true, allergenics_);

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
            const Decimal added = AddFactoredRecipe(totals, line);
            if (!checkedAdd(weight, added, weight)) {
                weightOverflow_ = true;
            }
        } else {
            AddFactoredIngredient(totals, line, weight);
        }
        // By position: lines added since loading may not have their ids yet.
        if (tempList_.rowsIn(0) > rowsBefore) {
            topRows_[i] = static_cast<std::ptrdiff_t>(tempList_.rows().size() - 1);
        }
    }
    if (weight.sign() < 0) {
        addWarning(valueWarnings_, CalcWarning{CalcWarningCode::NegativeWeight,
                                               kRecipeNegativeWeight, recipeId, 0, "weight"});
    }
    finishTotals(totals, weight);
    buildAllergens();
    totalWeight_ = weight;
    return valueWarnings_;
}

bool Recipe::AddFactoredIngredient(Totals& totals, const RecipeLine& line, Decimal& weight) {
    const WalkScope walk(*this, false);
    IngredientValues& v = ingredientValues(line.itemid);
    allergenics_.insert(allergenics_.end(), v.allergens.begin(), v.allergens.end());
    if (!v.exists) {
        return false;
    }
    const std::int64_t q = line.quan;
    const bool quantityFits = q <= kMaxQuantity && q >= -kMaxQuantity;
    if (!quantityFits) {
        overflowed(valueWarnings_, line.itemid, "quan");
    }
    // An ingredient's texts do not change during a calculation: look at them once.
    if (checkUnQuan_ && !v.noted) {
        v.noted = true;
        noteUnquantified(v);
    }

    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        // ExVal(v) / 100 * q, exact: v at 9 places times q in hundredths is the
        // amount at 13 places. The product (below 2^64 x 10^15) plus an amount
        // in range cannot overflow 128 bits; only the range needs checking.
        if (quantityFits && v.readable.test(x)) {
            const Int128 sum = totals.amount[x].raw() + static_cast<Int128>(v.nano[x]) * q;
            if (inRange(sum)) {
                totals.amount[x] = Decimal::fromRaw(sum);
            } else {
                totals.overflow.set(x);
            }
        } else {
            totals.overflow.set(x);
        }
        totals.type[x] = SetType(totals.type[x], v.first[x], totals.amount[x].isZero());
    }

    // Edible proportion: a weighted mean, kept as edible weight over weight.
    Int128 edibleSum = 0;
    if (quantityFits && v.readable.test(kEdiblePosition) &&
        !__builtin_add_overflow(totals.edibleWeight.raw(),
                                static_cast<Int128>(v.nano[kEdiblePosition]) * q, &edibleSum) &&
        inRange(edibleSum)) {
        totals.edibleWeight = Decimal::fromRaw(edibleSum);
    } else {
        totals.overflow.set(kEdiblePosition);
    }
    if (!quantityFits || !checkedAdd(weight, Decimal::fromHundredths(q), weight)) {
        weightOverflow_ = true;
    }

    tempList_.append(segment_, TempListRow{line, Decimal::fromHundredths(quantityFits ? q : 0)},
                     VisitRecord::kNoSegment);
    return true;
}

// Walks a sub-recipe's stored lines into `result`, its rows into a segment of its own.
void Recipe::walkSubRecipe(std::int64_t subRecipeId, SubRecipe& result) {
    source_.allergenLinks(subRecipeId, true, allergenics_);
    path_.push_back(subRecipeId);
    const std::size_t outer = segment_;
    result.segment = tempList_.newSegment();
    segment_ = result.segment;
    for (const RecipeLine& l : linesOf(subRecipeId)) {
        if (l.itemisrecipe) {
            if (!checkedAdd(result.weight, AddFactoredRecipe(result.totals, l), result.weight)) {
                weightOverflow_ = true;
            }
        } else {
            AddFactoredIngredient(result.totals, l, result.weight);
        }
    }
    segment_ = outer;
    path_.pop_back();
}

Decimal Recipe::AddFactoredRecipe(Totals& totals, const RecipeLine& line) {
    const std::int64_t s = line.itemid;
    if (std::find(path_.begin(), path_.end(), s) != path_.end()) {
        addWarning(
            valueWarnings_,
            CalcWarning{
                CalcWarningCode::RecipeContainsItself, kRecipeContainsItself, s, line.id, {}});
        return Decimal();
    }
    const WalkScope walk(*this, false);
    // A sub-recipe that every path walks alike is worked out once; each
    // further use takes its result and refers to its rows.
    SubRecipe walked;
    const SubRecipe* result = &walked;
    if (sharable(s)) {
        const auto [it, added] = subRecipes_.try_emplace(s);
        if (added) {
            walkSubRecipe(s, it->second);
        }
        result = &it->second;
    } else {
        walkSubRecipe(s, walked);
    }
    const Totals& sub = result->totals;
    const Decimal subWeight = result->weight;

    tempList_.append(segment_, TempListRow{line, subWeight}, result->segment);
    if (subWeight.sign() < 0) {
        addWarning(valueWarnings_, CalcWarning{CalcWarningCode::NegativeWeight,
                                               kRecipeNegativeWeight, s, line.id, "weight"});
    }

    const std::int64_t q = line.quan;
    if (q > kMaxQuantity || q < -kMaxQuantity) {
        overflowed(valueWarnings_, s, "quan");
        weightOverflow_ = true;
        totals.overflow.set();
        return Decimal();
    }
    const LineFactor f = lineFactor(line, subWeight);
    if (!f.weightFits) {
        weightOverflow_ = true;
    }
    const double ratio = std::fabs(static_cast<double>(f.mul) / static_cast<double>(f.div));
    totals.overflow |= sub.overflow;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        addScaled(totals, x, sub, f.mul, f.div, ratio);
        totals.type[x] = SetType(totals.type[x], sub.type[x], totals.amount[x].isZero());
    }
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
    double edibleError = 0;
    if (!weight.isZero()) {
        Int128 raw = 0;
        bool exact = true;
        if (!mulDivRaw(totals.edibleWeight.raw(), 100 * Decimal::kScale, weight.raw(), raw,
                       exact) ||
            !inRange(raw)) {
            totals.overflow.set(kEdiblePosition);
        } else {
            edible = Decimal::fromRaw(raw);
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
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const auto p = static_cast<int>(x);
        const bool energy = p == kKjColumn || p == kKcalsColumn || p == kLkjColumn || p == kLkcalsColumn;
        if (!energy && !totals.overflow.test(x) &&
            !roundingIsCertain(totals.amount[x].raw(), totals.error[x], 1)) {
            uncertain.push_back(x);
        }
    }
    const bool edibleUncertain =
        !totals.overflow.test(kEdiblePosition) && !roundingIsCertain(edible.raw(), edibleError, 1);

    for (Decimal& amount : totals.amount) {
        amount = amount.rounded(1);
    }
    if ((!uncertain.empty() || edibleUncertain) && !weightOverflow_) {
        exactValues(totals, weight, uncertain, edibleUncertain);
    }

    const auto a = [&](int position) { return totals.amount[static_cast<std::size_t>(position)]; };
    const auto over = [&](std::initializer_list<int> positions) {
        return std::any_of(positions.begin(), positions.end(), [&](int p) {
            return totals.overflow.test(static_cast<std::size_t>(p));
        });
    };
    const auto put = [&](int position, Decimal value, bool overflow) {
        totals.amount[static_cast<std::size_t>(position)] = value;
        totals.overflow.set(static_cast<std::size_t>(position), overflow);
    };
    const bool energyOver = over({kProtColumn, kFatColumn, kChoColumn, kAlcoColumn});
    const Decimal kj = energyKj(a(kProtColumn), a(kFatColumn), a(kChoColumn), a(kAlcoColumn));
    put(kKjColumn, kj, energyOver);
    put(kKcalsColumn, energyKcal(kj), energyOver);
    const bool labelOver = over({kLprotColumn, kFatColumn, kLchoColumn, kAlcoColumn, kAoacfibColumn});
    put(kLkjColumn, labellingKj(a(kLprotColumn), a(kFatColumn), a(kLchoColumn), a(kAlcoColumn), a(kAoacfibColumn)),
        labelOver);
    put(kLkcalsColumn,
        labellingKcal(a(kLprotColumn), a(kFatColumn), a(kLchoColumn), a(kAlcoColumn), a(kAoacfibColumn)),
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
        const Int128 unitsPerOne = places == 0 ? 1 : 10;
        const Int128 step = Decimal::kScale / unitsPerOne;
        Int128 shown = 0;
        if (weightOverflow_ || !mulDivRaw(amount.raw(), 100 * unitsPerOne, weight.raw(), shown) ||
            shown > Decimal::kMaxRaw / step || shown < -Decimal::kMaxRaw / step) {
            per100Totals_[x] = std::string(kOverflowText);
            overflowed(valueWarnings_, 0, std::string(field));
            continue;
        }
        per100Totals_[x] = writeAmount(Decimal::fromRaw(shown * step), type, unit, &fits);
        if (!fits) {
            overflowed(valueWarnings_, 0, std::string(field));
        }
    }
}

void Recipe::exactValues(Totals& totals, Decimal weight, const std::vector<std::size_t>& positions,
                         bool edible) {
    exactPositions_ = positions;
    exactSubRecipes_.clear();
    exactSubWeights_.clear();
    ExactTotals sums;
    sums.amount.assign(positions.size(), Rational());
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
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::optional<Int128> tenths = sums.amount[i].roundedQuotient(kTenth);
        if (tenths && inRange(*tenths) && inRange(*tenths * kTenth)) {
            totals.amount[positions[i]] = Decimal::fromRaw(*tenths * kTenth);
        } else {
            totals.overflow.set(positions[i]);
        }
    }
    if (edible && !weight.isZero()) {
        const std::optional<Int128> tenths =
            sums.edible.scaled(100 * Decimal::kScale, weight.raw()).roundedQuotient(kTenth);
        if (tenths && inRange(*tenths) && inRange(*tenths * kTenth)) {
            totals.amount[kEdiblePosition] = Decimal::fromRaw(*tenths * kTenth);
        } else {
            totals.overflow.set(kEdiblePosition);
        }
    }
}

// The walk of AddFactoredRecipe and AddFactoredIngredient again, for the
// fields of exactPositions_ only, in exact fractions and without side effects.
Decimal Recipe::exactRecipe(ExactTotals& totals, const RecipeLine& line) {
    const std::int64_t s = line.itemid;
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

    if (line.quan > kMaxQuantity || line.quan < -kMaxQuantity) {
        return Decimal();
    }
    const LineFactor f = lineFactor(line, subWeight);
    for (std::size_t i = 0; i < exactPositions_.size(); ++i) {
        totals.amount[i] += sub.amount[i].scaled(f.mul, f.div);
    }
    if (!f.added.isZero()) {
        totals.edible += sub.edible.scaled(f.mul, f.div);
    }
    return f.added;
}

void Recipe::exactIngredient(ExactTotals& totals, const RecipeLine& line, Decimal& weight) {
    const IngredientValues& v = ingredientValues(line.itemid);
    const std::int64_t q = line.quan;
    if (!v.exists || q > kMaxQuantity || q < -kMaxQuantity) {
        return;
    }
    for (std::size_t i = 0; i < exactPositions_.size(); ++i) {
        const std::size_t x = exactPositions_[i];
        if (v.readable.test(x) && v.nano[x] != 0) {
            totals.amount[i] += Rational(static_cast<Int128>(v.nano[x]) * q);
        }
    }
    if (v.readable.test(kEdiblePosition) && v.nano[kEdiblePosition] != 0) {
        totals.edible += Rational(static_cast<Int128>(v.nano[kEdiblePosition]) * q);
    }
    static_cast<void>(checkedAdd(weight, Decimal::fromHundredths(q), weight));
}

void Recipe::buildAllergens() {
    std::vector<std::int64_t> ids = allergenics_;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (std::int64_t id : ids) {
        if (std::optional<std::string> name = source_.allergenName(id)) {
            names.emplace_back(data::trimBlanks(*name));
        }
    }
    // Character-code order (std::string compares as unsigned char).
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    allergens_.clear();
    for (const std::string& name : names) {
        if (!allergens_.empty()) {
            allergens_.append(", ");
        }
        allergens_.append(name);
    }
}

}  // namespace almanor::calc
