// Ingredient percentages of the recipe calculation object: the components
// that the last calculation's lines add up to, expanding sub-recipes into
// their own components where asked.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "calc/recipe.h"

namespace almanor::calc {

namespace {

// a * b, telling whether it needed rounding.
bool product(Decimal a, Decimal b, Decimal& out, bool& exact) {
    Int128 raw = 0;
    // Both raw values carry the factor 10^13, so their product carries it twice and one division
    // by kScale restores it. On failure `out` keeps its old value.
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
    // The scale of b and c cancels out, so no kScale is needed: 80 * 50 / 200 = 20. Multiplying
    // before dividing leaves a single rounding. A zero c gives false.
    if (!mulDivRaw(a.raw(), b.raw(), c.raw(), raw, exact) || !Decimal::fromRaw(raw).inRange()) {
        return false;
    }
    out = Decimal::fromRaw(raw);
    return true;
}

}  // namespace

// Each sub-recipe's rows, each line once, in the order first visited.
void Recipe::buildTempListIndex() {
    if (tempListIndexBuilt_) {
        return;
    }
    tempListIndex_.clear();
    const std::vector<TempListRow>& rows = tempList_.rows();
    // The lines already taken, by recipe and line id: a recipe of thousands of
    // lines is indexed in one pass, not by a search of its lines per line.
    struct LineKey {
        std::int64_t recipe;
        std::int64_t line;
        bool operator==(const LineKey&) const = default;
    };
    struct LineKeyHash {
        std::size_t operator()(const LineKey& key) const noexcept {
            return std::hash<std::int64_t>{}(key.recipe) * 0x9E3779B97F4A7C15ULL ^
                   std::hash<std::int64_t>{}(key.line);
        }
    };
    std::unordered_set<LineKey, LineKeyHash> taken;
    taken.reserve(rows.size());
    tempList_.forEachFirstVisit([&](std::size_t i) {
        const RecipeLine& line = rows[i].line;
        if (taken.insert({line.recipeid, line.id}).second) {
            tempListIndex_[line.recipeid].push_back(i);
        }
    });
    tempListIndexBuilt_ = true;
}

void Recipe::percentOverflowed(std::int64_t id) {
    // The walk goes on after an overflow so that further warnings can be gathered; finishPercents
    // later sees the flag and blanks all rows. Warnings alone would not stop it from working out
    // shares.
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
            // This must match the condition under which sharesOf and exactSharesOf descend into a
            // line. If they differed, a sub-recipe could be judged sharable by sub-recipes that
            // the expansion does not enter, or without some that it does.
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
    subRecipeAllergens_.clear();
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
    // The returned pointer may refer to this vector, so it has to live until the loop over the
    // shares has ended.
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
        // A bound on the error of w, in units of the last place: half a unit for this rounding,
        // the share's own error scaled by the factor, and the effect of an error in the numerator.
        // With a share error of 0.5, a ratio of 0.25 and an inexact factor-free division the bound
        // is 0.625.
        const double error =
            (exact ? 0.0 : 0.5) + share.error * ratio +
            (factor.error == 0 ? 0.0
                               : factor.error * std::fabs(static_cast<double>(share.weight.raw())) /
                                     std::fabs(static_cast<double>(factor.den.raw())));
        addWeight(w, share.key / 2, share.key % 2 != 0, error);
    }
}

// The frame of sharesOf and exactSharesOf: what expanding a sub-recipe by the
// factor 1 adds to each component, in the order the components are first met.
// addRow(row, shareOf) adds one of the sub-recipe's tempList rows, while the
// sub-recipe is on the expansion path; shareOf(key) is the component's share,
// new ones starting at nothing. Worked out once per sub-recipe that every path
// expands alike (kept in `cache`), else into `local`. Null when the sub-recipe
// has no rows.
template <class ShareRow, class AddRow>
const std::vector<ShareRow>* Recipe::expansionOf(
    std::int64_t subRecipeId, std::unordered_map<std::int64_t, std::vector<ShareRow>>& cache,
    std::vector<ShareRow>& local, const AddRow& addRow) {
    const auto found = tempListIndex_.find(subRecipeId);
    if (found == tempListIndex_.end()) {
        return nullptr;
    }
    std::vector<ShareRow>* out = &local;
    if (expansionSharable(subRecipeId)) {
        const auto [it, added] = cache.try_emplace(subRecipeId);
        if (!added) {
            return &it->second;
        }
        out = &it->second;
    }
    expandPath_.push_back(subRecipeId);
    std::unordered_map<std::int64_t, std::size_t> at;  // component key -> position in out
    const auto shareOf = [&](std::int64_t key) -> ShareRow& {
        const auto [it, added] = at.try_emplace(key, out->size());
        if (added) {
            ShareRow row;
            row.key = key;
            out->push_back(std::move(row));
        }
        return (*out)[it->second];
    };
    const std::vector<TempListRow>& rows = tempList_.rows();
    for (std::size_t r : found->second) {
        addRow(rows[r], shareOf);
    }
    expandPath_.pop_back();
    return out;
}

bool Recipe::onExpandPath(std::int64_t recipeId) const {
    return std::find(expandPath_.begin(), expandPath_.end(), recipeId) != expandPath_.end();
}

// What expanding a sub-recipe by the factor 1 adds to each component. Null
// when the sub-recipe adds nothing (a cycle, no rows).
const std::vector<Recipe::Share>* Recipe::sharesOf(std::int64_t subRecipeId,
                                                   std::vector<Share>& local) {
    if (onExpandPath(subRecipeId)) {
        addWarning(percentWarnings_,
                   makeWarning(CalcWarningCode::RecipeContainsItself, subRecipeId));
        return nullptr;
    }
    return expansionOf(
        subRecipeId, shares_, local, [&](const TempListRow& row, const auto& shareOf) {
            const auto put = [&](std::int64_t key, Decimal weight, double error) {
                Share& share = shareOf(key);
                if (!checkedAdd(share.weight, weight, share.weight)) {
                    percentOverflowed(key / 2);
                }
                share.error += error;
            };
            const RecipeLine& line = row.line;
            const Decimal q = Decimal::fromHundredths(line.quan);
            if (!line.itemisrecipe) {
                put(line.itemid * 2, q, 0);
            } else if (!line.expandthis && !forceExpansion_) {
                Decimal base = q;
                bool exact = true;
                if (line.portion && !product(q, row.compWeight, base, exact)) {
                    percentOverflowed(line.itemid);
                    return;
                }
                put(line.itemid * 2 + 1, base, exact ? 0 : 0.5);
            } else if (!row.compWeight.isZero()) {
                std::vector<Share> inner;
                const std::vector<Share>* shares = sharesOf(line.itemid, inner);
                if (shares == nullptr) {
                    return;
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
        });
}

void Recipe::addToTempWeights(Decimal weight, std::int64_t id, bool isRecipe) {
    addWeight(weight, id, isRecipe, 0);
}

void Recipe::addWeight(Decimal weight, std::int64_t id, bool isRecipe, double error) {
    const std::int64_t key = id * 2 + (isRecipe ? 1 : 0);
    // The map stores a position, not a pointer, because tempWeights_ may reallocate. These
    // positions hold until finishPercents sorts the table.
    const auto [it, added] = weightRows_.try_emplace(key, tempWeights_.size());
    if (added) {
        TempWeightRow row;
        row.id = id;
        row.itemIsRecipe = isRecipe;
        row.order = tempWeights_.size();
        tempWeights_.push_back(std::move(row));
    }
    TempWeightRow& row = tempWeights_[it->second];
    // On overflow the row keeps its former weight, and the flag set by percentOverflowed keeps
    // that partial sum from being shown.
    if (!checkedAdd(row.exactWeight, weight, row.exactWeight)) {
        percentOverflowed(id);
    }
    row.error += error;
}

// sharesOf in exact fractions (weights in units of the last place).
const std::vector<Recipe::ExactShare>* Recipe::exactSharesOf(std::int64_t subRecipeId,
                                                             std::vector<ExactShare>& local) {
    if (onExpandPath(subRecipeId)) {
        return nullptr;
    }
    const Int128 one = Decimal::kScale;
    return expansionOf(
        subRecipeId, exactShares_, local, [&](const TempListRow& row, const auto& shareOf) {
            const auto put = [&](std::int64_t key, const Rational& weight) {
                shareOf(key).weight += weight;
            };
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
        });
}

void Recipe::addExact(std::vector<Rational>& weights, const Rational& weight, std::int64_t id,
                      bool isRecipe) {
    // Adds to rows that the first walk made and creates none; a key without a row is passed over.
    const auto found = weightRows_.find(id * 2 + (isRecipe ? 1 : 0));
    if (found != weightRows_.end()) {
        weights[found->second] += weight;
    }
}

}  // namespace almanor::calc
