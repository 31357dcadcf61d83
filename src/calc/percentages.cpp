// Ingredient percentages of the recipe calculation object.
#include <algorithm>
#include <cmath>

#include "calc/messages.h"
#include "calc/recipe.h"
#include "calc/value_text.h"
#include "data/text.h"

namespace almanor::calc {

namespace {

constexpr Int128 kMaxWhole = Decimal::kMaxRaw / Decimal::kScale;

Decimal wholeNumber(Int128 n) {
    return Decimal::fromRaw(n * Decimal::kScale);
}

// a * b, telling whether it needed rounding.
bool product(Decimal a, Decimal b, Decimal& out, bool& exact) {
    Int128 raw = 0;
    if (!mulDivRaw(a.raw(), b.raw(), Decimal::kScale, raw, exact) ||
        !Decimal::fromRaw(raw).inRange()) {
        return false;
    }
    out = Decimal::fromRaw(raw);
    return true;
}

// a * b / c, telling whether it needed rounding.
bool quotient(Decimal a, Decimal b, Decimal c, Decimal& out, bool& exact) {
    Int128 raw = 0;
    if (!mulDivRaw(a.raw(), b.raw(), c.raw(), raw, exact) || !Decimal::fromRaw(raw).inRange()) {
        return false;
    }
    out = Decimal::fromRaw(raw);
    return true;
}

// Table order: descending weight, equal weights in the order added.
void sortByWeight(std::vector<TempWeightRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const TempWeightRow& a, const TempWeightRow& b) {
        if (a.weight != b.weight) {
            return a.weight > b.weight;
        }
        return a.order < b.order;
    });
}

}  // namespace

// Each sub-recipe's rows, each line once, in the order first visited.
void Recipe::buildTempListIndex() {
    if (tempListIndexBuilt_) {
        return;
    }
    tempListIndex_.clear();
    const std::vector<TempListRow>& rows = tempList_.rows();
    tempList_.forEachFirstVisit([&](std::size_t i) {
        const RecipeLine& line = rows[i].line;
        std::vector<std::size_t>& lines = tempListIndex_[line.recipeid];
        const bool seen = std::any_of(lines.begin(), lines.end(),
                                      [&](std::size_t r) { return rows[r].line.id == line.id; });
        if (!seen) {
            lines.push_back(i);
        }
    });
    tempListIndexBuilt_ = true;
}

void Recipe::percentOverflowed(std::int64_t id) {
    percentOverflow_ = true;
    overflowed(percentWarnings_, id, "weight");
}

bool Recipe::expansionSharable(std::int64_t subRecipeId) {
    const std::vector<TempListRow>& rows = tempList_.rows();
    return expansionReach_.sharable(subRecipeId, [&](std::int64_t id, const auto& enter) {
        const auto found = tempListIndex_.find(id);
        if (found == tempListIndex_.end()) {
            return;
        }
        for (std::size_t r : found->second) {
            const TempListRow& row = rows[r];
            if (row.line.itemisrecipe && (row.line.expandthis || forceExpansion_) &&
                !row.compWeight.isZero()) {
                enter(row.line.itemid);
            }
        }
    });
}

const std::vector<CalcWarning>& Recipe::calcPercents(std::int64_t recipeId, bool forceExpansion) {
    tempWeights_.clear();
    weightRows_.clear();
    percentWarnings_.clear();
    shares_.clear();
    exactShares_.clear();
    roundedTotalWeight_ = Decimal();
    percentOverflow_ = false;
    forceExpansion_ = forceExpansion;
    buildTempListIndex();
    expandPath_.assign(1, recipeId);
    expansionReach_.reset(recipeId);

    // The line set as the last calcValues read it, so that every line meets
    // the tempList row it wrote.
    const std::vector<TempListRow>& rows = tempList_.rows();
    for (std::size_t i = 0; i < editorLines_.size() && i < topRows_.size(); ++i) {
        const RecipeLine& line = editorLines_[i];
        // Lines that the last calculation did not visit (a missing ingredient,
        // a repeated recipe) have no row and add nothing here either.
        if (line.deleted || topRows_[i] < 0) {
            continue;
        }
        const Decimal compWeight = rows[static_cast<std::size_t>(topRows_[i])].compWeight;
        const Decimal q = Decimal::fromHundredths(line.quan);
        if (!line.itemisrecipe) {
            addWeight(q, line.itemid, false, 0);
            continue;
        }
        if (!line.expandthis && !forceExpansion_) {
            Decimal w = q;
            bool exact = true;
            if (line.portion && !product(q, compWeight, w, exact)) {
                percentOverflowed(line.itemid);
                continue;
            }
            addWeight(w, line.itemid, true, exact ? 0 : 0.5);
        } else if (!compWeight.isZero()) {
            // Grams: W / CompWeight = q / CompWeight; portions: exactly q.
            expand(line.itemid,
                   line.portion ? Factor{q, Decimal::fromInteger(1)} : Factor{q, compWeight});
        }
    }
    // A weight the calculation could not hold leaves every share unknown.
    if (weightOverflow_) {
        percentOverflowed(recipeId);
    }
    finishPercents();
    return percentWarnings_;
}

void Recipe::expandSubRecipe(std::int64_t subRecipeId, Decimal factor) {
    buildTempListIndex();
    // Shares worked out before may stem from other lines or another expansion.
    shares_.clear();
    exactShares_.clear();
    expansionReach_.reset(expandPath_.empty() ? 0 : expandPath_.front());
    expand(subRecipeId, Factor{factor, Decimal::fromInteger(1)});
}

// Adds the shares of a sub-recipe times num / den, each divided once.
void Recipe::expand(std::int64_t subRecipeId, Factor factor) {
    std::vector<Share> local;
    const std::vector<Share>* shares = sharesOf(subRecipeId, local);
    if (shares == nullptr) {
        return;
    }
    const double ratio =
        std::fabs(static_cast<double>(factor.num.raw()) / static_cast<double>(factor.den.raw()));
    for (const Share& share : *shares) {
        Decimal w;
        bool exact = true;
        if (!quotient(share.weight, factor.num, factor.den, w, exact)) {
            percentOverflowed(share.key / 2);
            continue;
        }
        const double error =
            (exact ? 0.0 : 0.5) + share.error * ratio +
            (factor.error == 0 ? 0.0
                               : factor.error * std::fabs(static_cast<double>(share.weight.raw())) /
                                     std::fabs(static_cast<double>(factor.den.raw())));
        addWeight(w, share.key / 2, share.key % 2 != 0, error);
    }
}

// What expanding a sub-recipe by the factor 1 adds to each component, in the
// order the components are first met: worked out once per sub-recipe that
// every path expands alike, else into `local`. Null when the sub-recipe adds
// nothing (a cycle, no rows).
const std::vector<Recipe::Share>* Recipe::sharesOf(std::int64_t subRecipeId,
                                                   std::vector<Share>& local) {
    if (std::find(expandPath_.begin(), expandPath_.end(), subRecipeId) != expandPath_.end()) {
        addWarning(
            percentWarnings_,
            CalcWarning{
                CalcWarningCode::RecipeContainsItself, kRecipeContainsItself, subRecipeId, 0, {}});
        return nullptr;
    }
    const auto found = tempListIndex_.find(subRecipeId);
    if (found == tempListIndex_.end()) {
        return nullptr;
    }
    std::vector<Share>* out = &local;
    if (expansionSharable(subRecipeId)) {
        const auto [it, added] = shares_.try_emplace(subRecipeId);
        if (!added) {
            return &it->second;
        }
        out = &it->second;
    }
    expandPath_.push_back(subRecipeId);
    std::unordered_map<std::int64_t, std::size_t> at;  // component key -> position in out
    const auto put = [&](std::int64_t key, Decimal weight, double error) {
        const auto [it, added] = at.try_emplace(key, out->size());
        if (added) {
            out->push_back(Share{key, weight, error});
            return;
        }
        Share& share = (*out)[it->second];
        if (!checkedAdd(share.weight, weight, share.weight)) {
            percentOverflowed(key / 2);
        }
        share.error += error;
    };
    const std::vector<TempListRow>& rows = tempList_.rows();
    for (std::size_t r : found->second) {
        const TempListRow& row = rows[r];
        const RecipeLine& line = row.line;
        const Decimal q = Decimal::fromHundredths(line.quan);
        if (!line.itemisrecipe) {
            put(line.itemid * 2, q, 0);
        } else if (!line.expandthis && !forceExpansion_) {
            Decimal base = q;
            bool exact = true;
            if (line.portion && !product(q, row.compWeight, base, exact)) {
                percentOverflowed(line.itemid);
                continue;
            }
            put(line.itemid * 2 + 1, base, exact ? 0 : 0.5);
        } else if (!row.compWeight.isZero()) {
            std::vector<Share> inner;
            const std::vector<Share>* shares = sharesOf(line.itemid, inner);
            if (shares == nullptr) {
                continue;
            }
            // Portions: q times the sub-recipe; grams: q / CompWeight of it.
            const Decimal den = line.portion ? Decimal::fromInteger(1) : row.compWeight;
            const double ratio =
                std::fabs(static_cast<double>(q.raw()) / static_cast<double>(den.raw()));
            for (const Share& share : *shares) {
                Decimal w;
                bool exact = true;
                if (!quotient(share.weight, q, den, w, exact)) {
                    percentOverflowed(share.key / 2);
                    continue;
                }
                put(share.key, w, share.error * ratio + (exact ? 0.0 : 0.5));
            }
        }
    }
    expandPath_.pop_back();
    return out;
}

void Recipe::addToTempWeights(Decimal weight, std::int64_t id, bool isRecipe) {
    addWeight(weight, id, isRecipe, 0);
}

void Recipe::addWeight(Decimal weight, std::int64_t id, bool isRecipe, double error) {
    const std::int64_t key = id * 2 + (isRecipe ? 1 : 0);
    const auto [it, added] = weightRows_.try_emplace(key, tempWeights_.size());
    if (added) {
        TempWeightRow row;
        row.id = id;
        row.itemIsRecipe = isRecipe;
        row.order = tempWeights_.size();
        tempWeights_.push_back(std::move(row));
    }
    TempWeightRow& row = tempWeights_[it->second];
    if (!checkedAdd(row.exactWeight, weight, row.exactWeight)) {
        percentOverflowed(id);
    }
    row.error += error;
}

bool Recipe::percentRoundingIsCertain(Decimal exactTotal, double totalError) const {
    if (!roundingIsCertain(exactTotal.raw(), totalError, 0)) {
        return false;
    }
    const double total = std::fabs(static_cast<double>(exactTotal.raw()));
    if (totalError > 0 && total <= totalError * (1 + 1e-9) + 1) {
        return false;  // not even the total's sign is known
    }
    for (const TempWeightRow& row : tempWeights_) {
        if (!roundingIsCertain(row.exactWeight.raw(), row.error, 0)) {
            return false;
        }
        if (exactTotal.sign() <= 0 || (row.error == 0 && totalError == 0)) {
            continue;
        }
        // The percent at full precision, and how far the errors of weight and
        // total can move it.
        Int128 percent = 0;
        if (!mulDivRaw(row.exactWeight.raw(), 100 * Decimal::kScale, exactTotal.raw(), percent)) {
            return false;
        }
        const double weight = std::fabs(static_cast<double>(row.exactWeight.raw())) + row.error;
        const double error = 100.0 * static_cast<double>(Decimal::kScale) *
                                 (row.error + weight / total * totalError) / (total - totalError) +
                             0.5;
        if (!roundingIsCertain(percent, error, 0)) {
            return false;
        }
    }
    return true;
}

void Recipe::finishPercents() {
    if (tempWeights_.empty()) {
        return;
    }
    if (percentOverflow_) {
        // Not one weight or share is known: each row shows the overflow text
        // (no plausible number), with its name and full declaration.
        roundedTotalWeight_ = Decimal();
        for (TempWeightRow& row : tempWeights_) {
            row.overflow = true;
            row.weight = Decimal();
            row.percent = Decimal();
            if (row.itemIsRecipe) {
                if (const RecipeRecord* r = source_.recipeRow(row.id)) {
                    row.name = std::string(r->name);
                    row.declare = std::string(r->fulldec);
                }
            } else if (const IngredientRecord* i = source_.ingredient(row.id)) {
                row.name = std::string(i->name);
                row.declare = std::string(i->fulldec);
            }
        }
        return;
    }
    Decimal exactTotal;
    double totalError = 0;
    for (const TempWeightRow& row : tempWeights_) {
        totalError += row.error;
        if (!checkedAdd(exactTotal, row.exactWeight, exactTotal)) {
            percentOverflowed(0);
            finishPercents();
            return;
        }
    }
    // Percents from the exact weights, each rounded once to a whole number.
    Decimal roundedTotal = exactTotal.rounded(0);
    for (TempWeightRow& row : tempWeights_) {
        Int128 percent = 0;
        if (exactTotal.sign() > 0 &&
            (!mulDivRaw(row.exactWeight.raw(), 100, exactTotal.raw(), percent) ||
             percent > kMaxWhole || percent < -kMaxWhole)) {
            percentOverflowed(row.id);
            finishPercents();
            return;
        }
        row.percent = wholeNumber(percent);
        row.weight = row.exactWeight.rounded(0);
    }
    // Weights that went through divisions are close to, not at, their exact
    // values; where that leaves a rounding open, all are worked out exactly.
    if (!percentRoundingIsCertain(exactTotal, totalError)) {
        roundedTotal = exactPercents();
    }
    for (const TempWeightRow& row : tempWeights_) {
        if (row.exactWeight.sign() < 0) {
            addWarning(percentWarnings_, CalcWarning{CalcWarningCode::NegativeWeight,
                                                     kRecipeNegativeWeight, row.id, 0, "weight"});
            break;
        }
    }
    sortByWeight(tempWeights_);

    // The rounded weights add up to the rounded total; the largest takes the difference.
    Decimal roundedSum;
    for (const TempWeightRow& row : tempWeights_) {
        roundedSum = Decimal::fromRaw(roundedSum.raw() + row.weight.raw());
    }
    const Decimal difference = Decimal::fromRaw(roundedTotal.raw() - roundedSum.raw());
    if (!difference.isZero()) {
        tempWeights_.front().weight =
            Decimal::fromRaw(tempWeights_.front().weight.raw() + difference.raw());
        sortByWeight(tempWeights_);
    }
    Int128 total = 0;
    Int128 percentSum = 0;
    for (const TempWeightRow& row : tempWeights_) {
        total += row.weight.raw();
        percentSum += row.percent.raw();
    }
    roundedTotalWeight_ = Decimal::fromRaw(total);

    // The whole percents add up to 100; the first of the largest takes the difference.
    const Int128 percentDifference = wholeNumber(100).raw() - percentSum;
    if (percentDifference != 0) {
        auto largest = std::max_element(
            tempWeights_.begin(), tempWeights_.end(),
            [](const TempWeightRow& a, const TempWeightRow& b) { return a.percent < b.percent; });
        largest->percent = Decimal::fromRaw(largest->percent.raw() + percentDifference);
    }

    for (TempWeightRow& row : tempWeights_) {
        std::string_view shortdec;
        std::string_view fulldec;
        if (row.itemIsRecipe) {
            if (const RecipeRecord* r = source_.recipeRow(row.id)) {
                row.name = std::string(r->name);
                shortdec = r->shortdec;
                fulldec = r->fulldec;
            }
        } else if (const IngredientRecord* i = source_.ingredient(row.id)) {
            row.name = std::string(i->name);
            shortdec = i->shortdec;
            fulldec = i->fulldec;
        }
        row.declare = std::string(row.percent < shortDeclarationPercent_ ? shortdec : fulldec);
    }
}

// The walk of calcPercents and expand again in exact fractions (of units of
// the last place of Decimal). Sets every row's rounded weight and percent;
// returns the rounded total.
Decimal Recipe::exactPercents() {
    std::vector<Rational> weights(tempWeights_.size());
    const Int128 one = Decimal::kScale;
    const std::vector<TempListRow>& rows = tempList_.rows();
    const auto addShares = [&](std::int64_t subRecipeId, const Rational& factor) {
        std::vector<ExactShare> local;
        if (const std::vector<ExactShare>* shares = exactSharesOf(subRecipeId, local)) {
            for (const ExactShare& share : *shares) {
                addExact(weights, share.weight * factor, share.key / 2, share.key % 2 != 0);
            }
        }
    };
    for (std::size_t i = 0; i < editorLines_.size() && i < topRows_.size(); ++i) {
        const RecipeLine& line = editorLines_[i];
        if (line.deleted || topRows_[i] < 0) {
            continue;
        }
        const Decimal compWeight = rows[static_cast<std::size_t>(topRows_[i])].compWeight;
        const Rational q(Decimal::fromHundredths(line.quan).raw());
        if (!line.itemisrecipe) {
            addExact(weights, q, line.itemid, false);
        } else if (!line.expandthis && !forceExpansion_) {
            addExact(weights, line.portion ? q.scaled(compWeight.raw(), one) : q, line.itemid,
                     true);
        } else if (!compWeight.isZero()) {
            addShares(line.itemid, line.portion ? q.scaled(1, one) : q.scaled(1, compWeight.raw()));
        }
    }

    Rational total;
    for (const Rational& w : weights) {
        total += w;
    }
    for (std::size_t i = 0; i < tempWeights_.size(); ++i) {
        TempWeightRow& row = tempWeights_[i];
        row.exactWeight = Decimal::fromRaw(weights[i].roundedQuotient(1).value_or(0));
        row.weight = wholeNumber(weights[i].roundedQuotient(one).value_or(0));
        row.percent =
            total.sign() > 0
                ? wholeNumber((weights[i].scaled(100, 1) / total).roundedQuotient(1).value_or(0))
                : Decimal();
        row.error = 0;
    }
    return wholeNumber(total.roundedQuotient(one).value_or(0));
}

// sharesOf in exact fractions: what expanding by the factor 1 adds to each
// component (weights in units of the last place).
const std::vector<Recipe::ExactShare>* Recipe::exactSharesOf(std::int64_t subRecipeId,
                                                             std::vector<ExactShare>& local) {
    if (std::find(expandPath_.begin(), expandPath_.end(), subRecipeId) != expandPath_.end()) {
        return nullptr;
    }
    const auto found = tempListIndex_.find(subRecipeId);
    if (found == tempListIndex_.end()) {
        return nullptr;
    }
    std::vector<ExactShare>* out = &local;
    if (expansionSharable(subRecipeId)) {
        const auto [it, added] = exactShares_.try_emplace(subRecipeId);
        if (!added) {
            return &it->second;
        }
        out = &it->second;
    }
    expandPath_.push_back(subRecipeId);
    std::unordered_map<std::int64_t, std::size_t> at;
    const auto put = [&](std::int64_t key, const Rational& weight) {
        const auto [it, added] = at.try_emplace(key, out->size());
        if (added) {
            out->push_back(ExactShare{key, weight});
        } else {
            (*out)[it->second].weight += weight;
        }
    };
    const Int128 one = Decimal::kScale;
    const std::vector<TempListRow>& rows = tempList_.rows();
    for (std::size_t r : found->second) {
        const TempListRow& row = rows[r];
        const RecipeLine& line = row.line;
        const Rational q(Decimal::fromHundredths(line.quan).raw());
        if (!line.itemisrecipe) {
            put(line.itemid * 2, q);
        } else if (!line.expandthis && !forceExpansion_) {
            put(line.itemid * 2 + 1, line.portion ? q.scaled(row.compWeight.raw(), one) : q);
        } else if (!row.compWeight.isZero()) {
            std::vector<ExactShare> inner;
            if (const std::vector<ExactShare>* shares = exactSharesOf(line.itemid, inner)) {
                const Rational factor =
                    line.portion ? q.scaled(1, one) : q.scaled(1, row.compWeight.raw());
                for (const ExactShare& share : *shares) {
                    put(share.key, share.weight * factor);
                }
            }
        }
    }
    expandPath_.pop_back();
    return out;
}

void Recipe::addExact(std::vector<Rational>& weights, const Rational& weight, std::int64_t id,
                      bool isRecipe) {
    const auto found = weightRows_.find(id * 2 + (isRecipe ? 1 : 0));
    if (found != weightRows_.end()) {
        weights[found->second] += weight;
    }
}

void Recipe::givenWeights(std::vector<GivenWeight>& out) const {
    out.clear();
    out.reserve(tempWeights_.size());
    for (const TempWeightRow& row : tempWeights_) {
        out.push_back(GivenWeight{row.name, row.weight, row.percent,
                                  std::string(data::trimBlanks(row.declare))});
    }
}

std::string percentDisplayText(std::span<const TempWeightRow> rows) {
    if (rows.empty()) {
        return std::string(kNoIngredientsSpecified);
    }
    std::string text;
    for (const TempWeightRow& row : rows) {
        text.append(data::trimBlanksRight(row.name)).append(" (");
        if (row.overflow) {
            text.append(kOverflowText).append("%) (").append(kOverflowText).append("g)");
            text.append(data::trimBlanks(row.declare)).append("\r\n");
            continue;
        }
        text.append(row.percent.isZero() ? std::string("<1") : row.percent.toFixed(0));
        text.append("%) (").append(row.weight.toFixed(0)).append("g)");
        text.append(data::trimBlanks(row.declare)).append("\r\n");
    }
    return text;
}

}  // namespace almanor::calc
