// Ingredient percentages, rounded: each component's weight to whole grams
// and its share to a whole percent, so that they add up to the rounded total
// and to 100, worked out again in exact fractions where the sums leave a
// rounding open; and the texts that show them.
#include <algorithm>
#include <cmath>

#include "calc/messages.h"
#include "calc/percentages_allergens.h"
#include "calc/recipe.h"
#include "calc/value_text.h"
#include "data/text.h"

namespace almanor::calc {

namespace {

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
            row.allergenNames = allergenNamesOf(row);
            ComponentDeclaration d = declarationOf(row, false);
            if (d.found) {
                row.name = std::move(d.name);
                row.declare = withAllergenWords(d.text, d.addedAllergens);
                row.addedAllergens = std::move(d.addedAllergens);
                row.declared = true;
                row.shortDeclaration = false;
                row.declaredLength = d.text.size();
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
            addWarning(percentWarnings_,
                       makeWarning(CalcWarningCode::NegativeWeight, row.id, 0, "weight"));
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
        row.allergenNames = allergenNamesOf(row);
        const bool shortOne = row.percent < shortDeclarationPercent_;
        ComponentDeclaration d = declarationOf(row, shortOne);
        if (d.found) {
            row.name = std::move(d.name);
        }
        row.declare = withAllergenWords(d.text, d.addedAllergens);
        row.addedAllergens = std::move(d.addedAllergens);
        row.declared = d.found;
        row.shortDeclaration = shortOne;
        row.declaredLength = d.text.size();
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

void Recipe::givenWeights(std::vector<GivenWeight>& out) const {
    out.clear();
    out.reserve(tempWeights_.size());
    for (const TempWeightRow& row : tempWeights_) {
        out.push_back(GivenWeight{row.name, row.weight, row.percent,
                                  std::string(data::trimBlanks(row.declare))});
    }
}

namespace {

// A text on the window's one line: line breaks and tabs become blanks.
std::string_view oneLine(std::string_view text, std::string& scratch) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\n' || c == '\t'; })) {
        return text;
    }
    scratch.assign(text);
    std::replace_if(
        scratch.begin(), scratch.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; },
        ' ');
    return scratch;
}

}  // namespace

std::string percentDisplayText(std::span<const TempWeightRow> rows) {
    if (rows.empty()) {
        return std::string(texts::noIngredientsSpecified().text);
    }
    std::string text;
    std::string scratch;
    for (const TempWeightRow& row : rows) {
        text.append(data::trimBlanksRight(oneLine(row.name, scratch))).append(" (");
        if (row.overflow) {
            text.append(kOverflowText).append("%) (").append(kOverflowText).append("g)");
        } else {
            text.append(row.percent.isZero() ? std::string("<1") : row.percent.toFixed(0));
            text.append("%) (").append(row.weight.toFixed(0)).append("g)");
        }
        text.append(data::trimBlanks(oneLine(data::trimWhiteSpace(row.declare), scratch)))
            .append("\r\n");
    }
    return text;
}

}  // namespace almanor::calc
