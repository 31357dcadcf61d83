// The fast pass of the label's sums: 13-place fixed point, as the calculation
// sums, with a bound on how far each division may have moved a sum (in units
// of the last place). Where a bound leaves any decision about a figure open,
// the exact pass (exactwalker.h) runs instead.
#pragma once

#include <array>

#include "calc/data_source.h"
#include "calc/rational.h"
#include "reports/label/ingredientbook.h"
#include "reports/label/subrecipesums.h"

namespace almanor::reports::label {

struct FastSums {
    calc::Int128 weight = 0;
    std::array<calc::Int128, SumCount> amount{};
    std::array<double, SumCount> error{};
};

class FastWalker {
  public:
    FastWalker(IngredientBook& ingredients, LineBook& lines)
        : ingredients_(ingredients), recipes_(lines) {}

    // False when a sum leaves the fixed point's range or the weight is not exact.
    bool addLine(FastSums& into, const calc::RecipeLine& line);

  private:
    bool addIngredient(FastSums& into, const calc::RecipeLine& line);
    bool addRecipe(FastSums& into, const calc::RecipeLine& line);

    IngredientBook& ingredients_;
    SubRecipeSums<FastSums> recipes_;
};

}  // namespace almanor::reports::label
