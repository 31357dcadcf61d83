// Ingredient percentages of the recipe calculation object.
#include <algorithm>

#include "calc/messages.h"
#include "calc/recipe.h"

namespace almanor::calc {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view trimmedRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

constexpr Int128 kMaxWhole = Decimal::kMaxRaw / Decimal::kScale;

Decimal wholeNumber(Int128 n) {
    return Decimal::fromRaw(n * Decimal::kScale);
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

void Recipe::buildTempListIndex() {
    if (tempListIndexBuilt_) {
        return;
    }
    tempListIndex_.clear();
    for (std::size_t i = 0; i < tempList_.size(); ++i) {
        const RecipeLine& line = tempList_[i].line;
        std::vector<std::size_t>& rows = tempListIndex_[line.recipeid];
        const bool seen = std::any_of(rows.begin(), rows.end(), [&](std::size_t r) {
            return tempList_[r].line.id == line.id;
        });
        if (!seen) {
            rows.push_back(i);
        }
    }
    tempListIndexBuilt_ = true;
}

const std::vector<CalcWarning>& Recipe::CalcPercents(std::int64_t recipeId, bool forceExpansion) {
    tempWeights_.clear();
    weightRows_.clear();
    percentWarnings_.clear();
    iTotalWeight_ = Decimal();
    forceExpansion_ = forceExpansion;
    buildTempListIndex();
    expandPath_.assign(1, recipeId);

    source_.editorLines(editorLines_);
    for (const RecipeLine& line : editorLines_) {
        if (line.deleted) {
            continue;
        }
        // Lines that the last calculation did not visit (a missing ingredient)
        // have no row and add nothing here either.
        const auto found = topRows_.find(line.id);
        if (found == topRows_.end()) {
            continue;
        }
        const Decimal compWeight = tempList_[found->second].compWeight;
        const Decimal q = Decimal::fromHundredths(line.quan);
        if (!line.itemisrecipe) {
            AddToTempWeights(q, line.itemid, false);
            continue;
        }
        if (!line.expandthis && !forceExpansion_) {
            Decimal w = q;
            if (line.portion && !checkedMul(q, compWeight, w)) {
                overflowed(percentWarnings_, line.itemid, "weight");
                continue;
            }
            AddToTempWeights(w, line.itemid, true);
        } else if (!compWeight.isZero()) {
            // Grams: W / CompWeight = q / CompWeight; portions: exactly q.
            expand(line.itemid,
                   line.portion ? Factor{q, Decimal::fromInteger(1)} : Factor{q, compWeight});
        }
    }
    finishPercents();
    return percentWarnings_;
}

void Recipe::ExpandRecipe(std::int64_t subRecipeId, Decimal factor) {
    buildTempListIndex();
    expand(subRecipeId, Factor{factor, Decimal::fromInteger(1)});
}

void Recipe::expand(std::int64_t subRecipeId, Factor factor) {
    if (std::find(expandPath_.begin(), expandPath_.end(), subRecipeId) != expandPath_.end()) {
        addWarning(
            percentWarnings_,
            CalcWarning{
                CalcWarningCode::RecipeContainsItself, RECIPE_CONTAINSITSELF, subRecipeId, 0, {}});
        return;
    }
    const auto found = tempListIndex_.find(subRecipeId);
    if (found == tempListIndex_.end()) {
        return;
    }
    expandPath_.push_back(subRecipeId);
    // Copy: the index may grow a new key below, which can rehash the map.
    const std::vector<std::size_t> rows = found->second;
    for (std::size_t r : rows) {
        const TempListRow& row = tempList_[r];
        const RecipeLine& line = row.line;
        const Decimal q = Decimal::fromHundredths(line.quan);
        Decimal w;
        Decimal base = q;
        if (line.itemisrecipe && line.portion && !checkedMul(q, row.compWeight, base)) {
            overflowed(percentWarnings_, line.itemid, "weight");
            continue;
        }
        if (!mulDiv(base, factor.num, factor.den, w)) {
            overflowed(percentWarnings_, line.itemid, "weight");
            continue;
        }
        if (!line.itemisrecipe) {
            AddToTempWeights(w, line.itemid, false);
        } else if (!line.expandthis && !forceExpansion_) {
            AddToTempWeights(w, line.itemid, true);
        } else if (!row.compWeight.isZero()) {
            Factor inner{w, row.compWeight};
            if (line.portion) {
                // W / CompWeight is q * factor; kept undivided.
                if (!checkedMul(q, factor.num, inner.num)) {
                    overflowed(percentWarnings_, line.itemid, "weight");
                    continue;
                }
                inner.den = factor.den;
            }
            expand(line.itemid, inner);
        }
    }
    expandPath_.pop_back();
}

void Recipe::AddToTempWeights(Decimal weight, std::int64_t id, bool isRecipe) {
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
        overflowed(percentWarnings_, id, "weight");
    }
}

void Recipe::finishPercents() {
    if (tempWeights_.empty()) {
        return;
    }
    Decimal exactTotal;
    for (const TempWeightRow& row : tempWeights_) {
        if (!checkedAdd(exactTotal, row.exactWeight, exactTotal)) {
            overflowed(percentWarnings_, 0, "weight");
            break;
        }
    }
    // Percents from the exact weights, each rounded once to a whole number.
    for (TempWeightRow& row : tempWeights_) {
        Int128 percent = 0;
        if (exactTotal.sign() > 0 &&
            (!mulDivRaw(row.exactWeight.raw(), 100, exactTotal.raw(), percent) ||
             percent > kMaxWhole || percent < -kMaxWhole)) {
            overflowed(percentWarnings_, row.id, "percent");
            percent = 0;
        }
        row.percent = wholeNumber(percent);
        row.weight = row.exactWeight.rounded(0);
    }
    sortByWeight(tempWeights_);

    // The rounded weights add up to the rounded total; the largest takes the difference.
    Decimal roundedSum;
    for (const TempWeightRow& row : tempWeights_) {
        roundedSum = Decimal::fromRaw(roundedSum.raw() + row.weight.raw());
    }
    const Decimal difference = Decimal::fromRaw(exactTotal.rounded(0).raw() - roundedSum.raw());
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
    iTotalWeight_ = Decimal::fromRaw(total);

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
        row.declare = std::string(row.percent < shortDecPercent_ ? shortdec : fulldec);
    }
}

void Recipe::GiveWeights(std::vector<GivenWeight>& out) const {
    out.clear();
    out.reserve(tempWeights_.size());
    for (const TempWeightRow& row : tempWeights_) {
        out.push_back(
            GivenWeight{row.name, row.weight, row.percent, std::string(trimmed(row.declare))});
    }
}

std::string percentDisplayText(std::span<const TempWeightRow> rows) {
    if (rows.empty()) {
        return std::string(kNoIngredientsSpecified);
    }
    std::string text;
    for (const TempWeightRow& row : rows) {
        text.append(trimmedRight(row.name)).append(" (");
        text.append(row.percent.isZero() ? std::string("<1") : row.percent.toFixed(0));
        text.append("%) (").append(row.weight.toFixed(0)).append("g)");
        text.append(trimmed(row.declare)).append("\r\n");
    }
    return text;
}

}  // namespace almanor::calc
