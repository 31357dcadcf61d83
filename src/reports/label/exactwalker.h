// The exact pass of the label's sums: the recipe's weight and each declared
// amount as fractions, through every line and sub-recipe.
#pragma once

#include <array>

#include "calc/data_source.h"
#include "reports/label/ingredientbook.h"
#include "reports/label/label_rules.h"
#include "reports/label/subrecipesums.h"

namespace almanor::reports::label {

struct ExactSums {
    Exact weight;
    std::array<Exact, SumCount> amount;
};

class ExactWalker {
  public:
    ExactWalker(IngredientBook& ingredients, LineBook& lines)
        : ingredients_(ingredients), recipes_(lines) {}

    void addLine(ExactSums& into, const calc::RecipeLine& line);

  private:
    void addIngredient(ExactSums& into, const calc::RecipeLine& line);
    void addRecipe(ExactSums& into, const calc::RecipeLine& line);

    IngredientBook& ingredients_;
    SubRecipeSums<ExactSums> recipes_;
};

}  // namespace almanor::reports::label
