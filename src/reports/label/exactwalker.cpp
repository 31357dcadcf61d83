/*
 * Sums a recipe in fractions, so nothing is rounded on the way. Each line goes to the ingredient
 * or the sub-recipe branch, and a sub-recipe's own lines come back through the same entry point
 * before its sums are scaled into the parent's.
 */
#include "reports/label/exactwalker.h"

#include "calc/rational.h"

namespace almanor::reports::label {

namespace {

// nano (10^-9) x hundredths (10^-2) / 100 g
const mpz_class& unitsPerGram() {
    static const mpz_class units{"10000000000000", 10};
    return units;
}

}  // namespace

void ExactWalker::addLine(ExactSums& into, const calc::RecipeLine& line) {
    if (line.itemisrecipe) {
        addRecipe(into, line);
    } else {
        addIngredient(into, line);
    }
}

void ExactWalker::addIngredient(ExactSums& into, const calc::RecipeLine& line) {
    const IngredientFacts& f = ingredients_.read(line.itemid);
    if (!f.exists) {
        return;
    }
    const Exact q = hundredths(line.quan);
    into.weight += q;
    for (std::size_t sum = 0; sum < SumCount; ++sum) {
        if (f.nano[sum] != 0) {
            // value per 100 g x grams / 100
            Exact part(mpz_class(calc::toMpz(static_cast<calc::Int128>(f.nano[sum]) * line.quan)),
                       unitsPerGram());
            // GMP does not reduce a fraction built from two integers, yet its arithmetic expects
            // lowest terms.
            part.canonicalize();
            into.amount[sum] += part;
        }
    }
}

void ExactWalker::addRecipe(ExactSums& into, const calc::RecipeLine& line) {
    bool ok = true;
    const ExactSums* found = recipes_.of(
        line.itemid,
        [this](ExactSums& sub, const calc::RecipeLine& l) {
            addLine(sub, l);
            return true;
        },
        ok);
    if (found == nullptr) {
        return;  // the calculation reports the cycle; the label is refused
    }
    const ExactSums& sub = *found;
    const Exact q = hundredths(line.quan);
    // By portion, 1.5 portions take 1.5 times the weight and amounts. By weight, 50 g of a
    // sub-recipe weighing 200 g takes a quarter of each amount. One weighing nothing keeps factor
    // 1 and adds no weight, which avoids a division by zero.
    Exact factor(1);
    Exact added(0);
    if (line.portion) {
        factor = q;
        added = sub.weight * q;
    } else if (sgn(sub.weight) > 0) {
        factor = q / sub.weight;
        added = q;
    }
    into.weight += added;
    for (std::size_t sum = 0; sum < SumCount; ++sum) {
        if (sgn(sub.amount[sum]) != 0) {
            into.amount[sum] += sub.amount[sum] * factor;
        }
    }
}

}  // namespace almanor::reports::label
