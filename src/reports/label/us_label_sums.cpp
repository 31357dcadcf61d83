#include "reports/label/us_label_sums.h"

#include <algorithm>
#include <string_view>

#include "calc/rational.h"
#include "calc/value_text.h"
#include "data/nutrients.h"
#include "data/text.h"

namespace almanor::reports::label {

namespace {

constexpr std::array<std::string_view, UsInputCount> kUsInputFields = {
    "prot",    "lprot",  "fat",     "satfod", "transfat", "chol", "na", "cho", "lcho",
    "aoacfib", "totsug", "ltotsug", "addsug", "alco",     "vitd", "ca", "fe",  "k"};

const std::array<UsSumSource, UsSumCount> kSources = {{
    {UsSumProtein, UsInProtein, UsInLabelProtein},
    {UsSumFat, UsInFat, UsInFat},
    {UsSumSaturated, UsInSaturated, UsInSaturated},
    {UsSumTrans, UsInTrans, UsInTrans},
    {UsSumCholesterol, UsInCholesterol, UsInCholesterol},
    {UsSumSodium, UsInSodium, UsInSodium},
    {UsSumCarbohydrate, UsInCarbohydrate, UsInLabelCarbohydrate},
    {UsSumFibre, UsInFibre, UsInFibre},
    {UsSumSugars, UsInSugars, UsInLabelSugars},
    {UsSumAddedSugars, UsInAddedSugars, UsInAddedSugars},
    {UsSumAlcohol, UsInAlcohol, UsInAlcohol},
    {UsSumVitaminD, UsInVitaminD, UsInVitaminD},
    {UsSumCalcium, UsInCalcium, UsInCalcium},
    {UsSumIron, UsInIron, UsInIron},
    {UsSumPotassium, UsInPotassium, UsInPotassium},
}};

const std::array<std::size_t, UsInputCount>& inputPositions() {
    static const std::array<std::size_t, UsInputCount> positions = [] {
        std::array<std::size_t, UsInputCount> p{};
        for (std::size_t i = 0; i < UsInputCount; ++i) {
            p[i] = static_cast<std::size_t>(data::nutrientPosition(kUsInputFields[i]));
        }
        return p;
    }();
    return positions;
}

// nano (10^-9) x hundredths (10^-2) / 100 g
const mpz_class& unitsPerGram() {
    static const mpz_class units{"10000000000000", 10};
    return units;
}

bool hasText(char first) {
    return first != '\0' && first != 'N';
}

// Whole-number sums of a recipe's ingredient lines, carried into exact
// values when a sum would no longer fit.
struct WholeSums {
    calc::Int128 weight = 0;  // hundredths of a gram
    std::array<calc::Int128, UsSumCount> amount{};
    UsSums carried;

    void carry(calc::Int128& part, Exact& into, const mpz_class& per) {
        Exact q(mpz_class(calc::toMpz(part)), per);
        q.canonicalize();
        into += q;
        part = 0;
    }
    void add(calc::Int128& into, calc::Int128 value, Exact& carriedInto, const mpz_class& per) {
        calc::Int128 sum = 0;
        if (__builtin_add_overflow(into, value, &sum)) {
            carry(into, carriedInto, per);
            sum = value;
        }
        into = sum;
    }
    UsSums finish() {
        static const mpz_class kHundred(100);
        carry(weight, carried.weight, kHundred);
        for (std::size_t s = 0; s < UsSumCount; ++s) {
            if (amount[s] != 0) {
                carry(amount[s], carried.amount[s], unitsPerGram());
            }
        }
        return std::move(carried);
    }
};

}  // namespace

const std::array<UsSumSource, UsSumCount>& usSumSources() {
    return kSources;
}

const UsIngredient& UsSumWalker::read(std::int64_t id) {
    const auto [found, added] = positions_.try_emplace(id, ingredients_.size());
    if (!added) {
        return ingredients_[found->second];
    }
    UsIngredient& f = ingredients_.emplace_back();
    const calc::IngredientRecord* record = source_.ingredient(id);
    if (record == nullptr) {
        missing_.push_back(id);
        return f;
    }
    f.exists = true;
    f.name = std::string(data::trimBlanks(record->name));
    const auto& positions = inputPositions();
    std::array<std::string_view, UsInputCount> text;
    for (std::size_t i = 0; i < UsInputCount; ++i) {
        text[i] = data::trimBlanks(record->values[positions[i]]);
        f.first[i] = text[i].empty() ? '\0' : text[i].front();
    }
    for (const UsSumSource& s : kSources) {
        f.chosen[s.sum] = s.labelling != s.composition && hasText(f.first[s.labelling])
                              ? s.labelling
                              : s.composition;
        if (!calc::detail::valueAmountNano(text[f.chosen[s.sum]], f.nano[s.sum])) {
            tooLarge_ = true;
        }
    }
    return f;
}

const UsSums* UsSumWalker::subRecipe(std::int64_t id) {
    if (std::find(path_.begin(), path_.end(), id) != path_.end()) {
        return nullptr;  // a cycle: the calculation reports it and the label is refused
    }
    auto found = recipes_.find(id);
    if (found == recipes_.end()) {
        path_.push_back(id);
        UsSums sums = sumLines(recipe_.subRecipeLines(id));
        path_.pop_back();
        found = recipes_.emplace(id, std::move(sums)).first;
    }
    return &found->second;
}

UsSums UsSumWalker::sumLines(const std::vector<calc::RecipeLine>& lines) {
    WholeSums whole;
    static const mpz_class kHundred(100);
    for (const calc::RecipeLine& line : lines) {
        if (line.deleted) {
            continue;
        }
        if (!line.itemisrecipe) {
            const UsIngredient& f = read(line.itemid);
            if (!f.exists) {
                continue;
            }
            whole.add(whole.weight, line.quan, whole.carried.weight, kHundred);
            for (std::size_t s = 0; s < UsSumCount; ++s) {
                if (f.nano[s] == 0) {
                    continue;
                }
                calc::Int128 part = 0;
                if (__builtin_mul_overflow(static_cast<calc::Int128>(f.nano[s]),
                                           static_cast<calc::Int128>(line.quan), &part)) {
                    Exact q(mpz_class(calc::toMpz(static_cast<calc::Int128>(f.nano[s]))) *
                                mpz_class(calc::toMpz(static_cast<calc::Int128>(line.quan))),
                            unitsPerGram());
                    q.canonicalize();
                    whole.carried.amount[s] += q;
                } else {
                    whole.add(whole.amount[s], part, whole.carried.amount[s], unitsPerGram());
                }
            }
            continue;
        }
        const UsSums* sub = subRecipe(line.itemid);
        if (sub == nullptr) {
            continue;
        }
        const Exact q = hundredths(line.quan);
        Exact factor(1);
        if (line.portion) {
            factor = q;
            whole.carried.weight += sub->weight * q;
        } else {
            if (sgn(sub->weight) > 0) {
                factor = q / sub->weight;
            }
            whole.carried.weight += q;
        }
        for (std::size_t s = 0; s < UsSumCount; ++s) {
            if (sgn(sub->amount[s]) != 0) {
                whole.carried.amount[s] += sub->amount[s] * factor;
            }
        }
    }
    return whole.finish();
}

}  // namespace almanor::reports::label
