// The sums of the US label: the recipe's weight and, for each value it
// declares, the amount in the whole recipe as an exact fraction, through
// every line and sub-recipe (each worked out once). Ingredient lines add up
// in whole numbers; only sub-recipes take fractions.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/data_source.h"
#include "calc/idindex.h"
#include "calc/recipe.h"
#include "reports/label/label_rules.h"

namespace almanor::reports::label {

// The value fields the US label reads of each ingredient.
enum UsInput : std::size_t {
    UsInProtein,
    UsInLabelProtein,
    UsInFat,
    UsInSaturated,
    UsInTrans,
    UsInCholesterol,
    UsInSodium,
    UsInCarbohydrate,
    UsInLabelCarbohydrate,
    UsInFibre,
    UsInSugars,
    UsInLabelSugars,
    UsInAddedSugars,
    UsInAlcohol,
    UsInVitaminD,
    UsInCalcium,
    UsInIron,
    UsInPotassium,
    UsInputCount
};

// What the US label sums: each from its composition field, or from its
// labelling field where the ingredient has a value there.
enum UsSum : std::size_t {
    UsSumProtein,
    UsSumFat,
    UsSumSaturated,
    UsSumTrans,
    UsSumCholesterol,
    UsSumSodium,
    UsSumCarbohydrate,  // available carbohydrate
    UsSumFibre,
    UsSumSugars,
    UsSumAddedSugars,
    UsSumAlcohol,
    UsSumVitaminD,
    UsSumCalcium,
    UsSumIron,
    UsSumPotassium,
    UsSumCount
};

struct UsSumSource {
    UsSum sum;
    UsInput composition;
    UsInput labelling;  // == composition where there is no labelling field
};
const std::array<UsSumSource, UsSumCount>& usSumSources();

struct UsIngredient {
    bool exists = false;
    std::string name;
    std::array<char, UsInputCount> first{};  // first character of each trimmed text
    std::array<UsInput, UsSumCount> chosen{};
    std::array<std::uint64_t, UsSumCount> nano{};  // per 100 g at 9 places
};

struct UsSums {
    Exact weight;
    std::array<Exact, UsSumCount> amount;
};

// A recipe's sums over one common denominator: the weight in hundredths of a
// gram and each amount in 10^-13 g, each `numerator / denominator`, so that a
// sub-recipe's line costs one least common multiple, not a fraction a sum.
struct UsRawSums {
    // The amount of sum `s` in `grams` of the recipe whose weight this is, in grams.
    Exact amountIn(std::size_t s, const Exact& grams) const;

    mpz_class denominator{1};
    mpz_class weight;
    std::array<mpz_class, UsSumCount> amount;
};

class UsSumWalker {
  public:
    UsSumWalker(calc::CalcDataSource& source, calc::Recipe& recipe)
        : source_(source), recipe_(recipe) {
        ingredients_.reserve(128);
    }

    // The sums of `lines` (a recipe's lines).
    UsSums sumLines(const std::vector<calc::RecipeLine>& lines);
    // The same over their common denominator.
    UsRawSums rawSums(const std::vector<calc::RecipeLine>& lines);

    // The facts of ingredient `id`, read on first use (by either pass).
    const UsIngredient& read(std::int64_t id);

    // The ingredients in the order first met.
    const std::vector<UsIngredient>& ingredients() const { return ingredients_; }
    const std::vector<std::int64_t>& missing() const { return missing_; }
    bool tooLarge() const { return tooLarge_; }

  private:
    const UsRawSums* subRecipe(std::int64_t id);

    calc::CalcDataSource& source_;
    calc::Recipe& recipe_;
    calc::IdIndex positions_;
    std::vector<UsIngredient> ingredients_;
    std::vector<std::int64_t> missing_;
    std::unordered_map<std::int64_t, UsRawSums> recipes_;
    std::vector<std::int64_t> path_;
    bool tooLarge_ = false;
};

}  // namespace almanor::reports::label
