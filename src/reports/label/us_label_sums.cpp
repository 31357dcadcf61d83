/*
 * Adds up a recipe's weight and nutrient amounts without rounding, going down through its
 * sub-recipes. rawSums walks the lines: ingredient lines come from read, which keeps each
 * ingredient's facts, and sub-recipe lines from subRecipe, which calls rawSums again and keeps the
 * result by id. Ingredient totals gather as integers in WholeSums while sub-recipes are merged as
 * fractions by addOver, and the two are joined at the end. sumLines and amountIn then turn the raw
 * numerators into grams. Missing ids and unreadable values are recorded along the way rather than
 * stopping the sum, so callers should look at them afterwards.
 */
#include "reports/label/us_label_sums.h"

#include <algorithm>
#include <string_view>

#include "calc/rational.h"
#include "calc/value_text.h"
#include "data/nutrients.h"
#include "data/text.h"

namespace almanor::reports::label {

namespace {

// The order must follow UsInput, whose values index this table and the texts read from a record.
constexpr std::array<std::string_view, UsInputCount> kUsInputFields = {
    "prot",    "lprot",  "fat",     "satfod", "transfat", "chol", "na", "cho", "lcho",
    "aoacfib", "totsug", "ltotsug", "addsug", "alco",     "vitd", "ca", "fe",  "k"};

// Protein, carbohydrate and sugars have a labelling field of their own; the other rows name the
// same field twice, which read takes as having none.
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
            // The position is cast and later used as an index without a check, so every name in
            // kUsInputFields must be a known nutrient field.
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

// data::trimBlanks, in a loop each way: most value texts have no blanks.
std::string_view withoutBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && text[first] == ' ') {
        ++first;
    }
    while (end > first && text[end - 1] == ' ') {
        --end;
    }
    return text.substr(first, end - first);
}

// '\0' stands for an empty text. A text starting with 'N' counts as no value whatever follows it,
// while "0" is a value.
bool hasText(char first) {
    return first != '\0' && first != 'N';
}

// Adds `weight / denominator` and `amounts x factor / denominator` to
// `into`, over the least common multiple of the two denominators, in place.
void addOver(UsRawSums& into, const mpz_class& weight,
             const std::array<mpz_class, UsSumCount>& amounts, const mpz_class& factor,
             const mpz_class& denominator) {
    // These keep their storage between calls, which saves an allocation for each merged line.
    static thread_local mpz_class mine;
    static thread_local mpz_class theirs;
    static thread_local mpz_class k;
    if (into.denominator == denominator) {
        theirs = 1;
    } else {
        // With denominators 4 and 6 the divisor is 2, so mine = 3 and theirs = 2: the old sums are
        // multiplied by 3, the new ones by 2, and both stand over 12.
        mpz_gcd(k.get_mpz_t(), into.denominator.get_mpz_t(), denominator.get_mpz_t());
        mpz_divexact(mine.get_mpz_t(), denominator.get_mpz_t(), k.get_mpz_t());
        mpz_divexact(theirs.get_mpz_t(), into.denominator.get_mpz_t(), k.get_mpz_t());
        if (mine != 1) {
            into.denominator *= mine;
            into.weight *= mine;
            for (mpz_class& a : into.amount) {
                if (sgn(a) != 0) {
                    a *= mine;
                }
            }
        }
    }
    mpz_addmul(into.weight.get_mpz_t(), weight.get_mpz_t(), theirs.get_mpz_t());
    // `k` no longer holds the divisor but the multiplier of the amounts. The weight does not take
    // `factor`, so callers pass it already multiplied.
    mpz_mul(k.get_mpz_t(), theirs.get_mpz_t(), factor.get_mpz_t());
    for (std::size_t s = 0; s < UsSumCount; ++s) {
        if (sgn(amounts[s]) != 0) {
            mpz_addmul(into.amount[s].get_mpz_t(), amounts[s].get_mpz_t(), k.get_mpz_t());
        }
    }
}

// Whole-number sums of a recipe's ingredient lines, in 128 bits while they fit.
struct WholeSums {
    calc::Int128 weight = 0;  // hundredths of a gram
    std::array<calc::Int128, UsSumCount> amount{};
    mpz_class weightCarried;
    std::array<mpz_class, UsSumCount> amountCarried;

    static void add(calc::Int128& into, calc::Int128 value, mpz_class& carried) {
        calc::Int128 sum = 0;
        // When the running sum would overflow, its old value moves to `carried` and the count
        // restarts from `value`. The true total is the two together, so nothing is lost.
        if (__builtin_add_overflow(into, value, &sum)) {
            carried += calc::toMpz(into);
            sum = value;
        }
        into = sum;
    }
    // Into `raw`, whose denominator is 1 at first.
    void addTo(UsRawSums& raw) {
        // The running sums are folded into the carried ones without being cleared, so a second
        // call would count the lines twice.
        weightCarried += calc::toMpz(weight);
        for (std::size_t s = 0; s < UsSumCount; ++s) {
            if (amount[s] != 0) {
                amountCarried[s] += calc::toMpz(amount[s]);
            }
        }
        static const mpz_class kOne(1);
        addOver(raw, weightCarried, amountCarried, kOne, kOne);
    }
};

}  // namespace

const std::array<UsSumSource, UsSumCount>& usSumSources() {
    return kSources;
}

// The reference holds until a new id is read, as the vector may then move its elements. A missing
// id keeps its entry with `exists` false, so it is looked up and listed once.
const UsIngredient& UsSumWalker::read(std::int64_t id) {
    bool added = false;
    const std::uint32_t position =
        positions_.insert(id, static_cast<std::uint32_t>(ingredients_.size()), added);
    if (!added) {
        return ingredients_[position];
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
    // The texts lie apart in memory: asked for all at once, not one by one.
    for (std::size_t i = 0; i < UsInputCount; ++i) {
        __builtin_prefetch(record->values[positions[i]].data());
    }
    std::array<std::string_view, UsInputCount> text;
    for (std::size_t i = 0; i < UsInputCount; ++i) {
        text[i] = withoutBlanks(record->values[positions[i]]);
        f.first[i] = text[i].empty() ? '\0' : text[i].front();
    }
    // The calculation has just read most of these texts: its readings are
    // taken where the text is the one it read (no blank before it).
    const calc::Recipe::ReadValues read = recipe_.readValues(source_, id);
    for (const UsSumSource& s : kSources) {
        // The labelling field wins whenever it has a value, even "0"; an empty one, or one
        // starting with 'N', falls back to the composition field.
        const UsInput input = s.labelling != s.composition && hasText(f.first[s.labelling])
                                  ? s.labelling
                                  : s.composition;
        f.chosen[s.sum] = input;
        if (!hasText(f.first[input])) {
            continue;
        }
        const std::size_t field = positions[input];
        if (read.nano != nullptr && text[input].data() == record->values[field].data()) {
            f.nano[s.sum] = read.nano[field];
            // Once set, the flag stays set for the walker's whole life, whichever ingredient
            // caused it.
            tooLarge_ = tooLarge_ || !read.readable[field];
        } else if (!calc::detail::valueAmountNano(text[input], f.nano[s.sum])) {
            tooLarge_ = true;
        }
    }
    return f;
}

const UsRawSums* UsSumWalker::subRecipe(std::int64_t id) {
    // `path_` holds the sub-recipes being worked out at this moment, so finding the id there means
    // the recipe contains itself. Without this test the recursion would not end.
    if (std::find(path_.begin(), path_.end(), id) != path_.end()) {
        return nullptr;  // a cycle: the calculation reports it and the label is refused
    }
    auto found = recipes_.find(id);
    if (found == recipes_.end()) {
        path_.push_back(id);
        UsRawSums sums = rawSums(recipe_.subRecipeLines(id));
        path_.pop_back();
        // Stored after the recursion, which may itself add entries to the map. Pointers to
        // elements of an unordered_map survive its growth, so the address returned stays good.
        found = recipes_.emplace(id, std::move(sums)).first;
    }
    return &found->second;
}

Exact UsRawSums::amountIn(std::size_t s, const Exact& grams) const {
    // amount / (10^13 d) g in weight / (100 d) g: amount x grams x 100 / (10^13 x weight)
    if (sgn(amount[s]) == 0) {
        return Exact(0);
    }
    // The common denominator cancels out. With 10 g per 100 g and 200 g used, amount = 2 x 10^14
    // and weight = 20000; for 50 grams that is 10^16 / (2 x 10^15) = 5 g. The weight must be above
    // 0 when the amount is not. Dividing by 100 leaves no remainder, because 10^13 is a factor.
    Exact out(amount[s] * grams.get_num(), unitsPerGram() * weight * grams.get_den() / 100);
    out.canonicalize();
    return out;
}

UsSums UsSumWalker::sumLines(const std::vector<calc::RecipeLine>& lines) {
    const UsRawSums raw = rawSums(lines);
    UsSums out;
    out.weight = Exact(raw.weight, raw.denominator * 100);
    out.weight.canonicalize();
    for (std::size_t s = 0; s < UsSumCount; ++s) {
        if (sgn(raw.amount[s]) != 0) {
            out.amount[s] = Exact(raw.amount[s], raw.denominator * unitsPerGram());
            out.amount[s].canonicalize();
        }
    }
    return out;
}

UsRawSums UsSumWalker::rawSums(const std::vector<calc::RecipeLine>& lines) {
    WholeSums whole;
    UsRawSums raw;
    for (const calc::RecipeLine& line : lines) {
        if (line.deleted) {
            continue;
        }
        if (!line.itemisrecipe) {
            const UsIngredient& f = read(line.itemid);
            if (!f.exists) {
                // A missing ingredient adds neither weight nor amounts.
                continue;
            }
            WholeSums::add(whole.weight, line.quan, whole.weightCarried);
            for (std::size_t s = 0; s < UsSumCount; ++s) {
                if (f.nano[s] == 0) {
                    continue;
                }
                calc::Int128 product = 0;
                // A product too wide for 128 bits goes straight to the carried sum, worked out in
                // GMP.
                if (__builtin_mul_overflow(static_cast<calc::Int128>(f.nano[s]),
                                           static_cast<calc::Int128>(line.quan), &product)) {
                    whole.amountCarried[s] +=
                        mpz_class(calc::toMpz(static_cast<calc::Int128>(f.nano[s]))) *
                        mpz_class(calc::toMpz(static_cast<calc::Int128>(line.quan)));
                } else {
                    WholeSums::add(whole.amount[s], product, whole.amountCarried[s]);
                }
            }
            continue;
        }
        const UsRawSums* sub = subRecipe(line.itemid);
        if (sub == nullptr) {
            continue;
        }
        const mpz_class quan(calc::toMpz(static_cast<calc::Int128>(line.quan)));
        if (line.portion) {
            // `quan` hundredths of the whole sub-recipe.
            addOver(raw, sub->weight * quan, sub->amount, quan, sub->denominator * 100);
        } else if (sgn(sub->weight) > 0) {
            // `quan` hundredths of a gram of it: its amounts x quan / its weight.
            addOver(raw, quan * sub->weight, sub->amount, quan, sub->weight);
        } else {
            // A sub-recipe that weighs nothing adds its amounts as they are.
            static const mpz_class kOne(1);
            // Dividing by the weight is impossible here, so the amounts are taken once, whatever
            // `quan` is, while the line still adds `quan` to the weight.
            addOver(raw, quan * sub->denominator, sub->amount, kOne, sub->denominator);
        }
    }
    whole.addTo(raw);
    return raw;
}

}  // namespace almanor::reports::label
