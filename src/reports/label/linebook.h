// The lines of a recipe's sub-recipes for either pass of the label's sums,
// as the calculation read them (each once).
#pragma once

#include <cstdint>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"

namespace almanor::reports::label {

class LineBook {
  public:
    explicit LineBook(calc::Recipe& recipe) : recipe_(recipe) {}

    const std::vector<calc::RecipeLine>& linesOf(std::int64_t recipeId) {
        return recipe_.subRecipeLines(recipeId);
    }

  private:
    calc::Recipe& recipe_;
};

}  // namespace almanor::reports::label
