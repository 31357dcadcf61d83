// The lines of a recipe's sub-recipes, each read once (by id), for either
// pass of the label's sums.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "calc/data_source.h"

namespace almanor::reports::label {

class LineBook {
  public:
    explicit LineBook(calc::CalcDataSource& source) : source_(source) {}

    const std::vector<calc::RecipeLine>& linesOf(std::int64_t recipeId) {
        const auto [it, added] = lines_.try_emplace(recipeId);
        if (added) {
            source_.recipeLines(recipeId, it->second);
        }
        return it->second;
    }

  private:
    calc::CalcDataSource& source_;
    std::unordered_map<std::int64_t, std::vector<calc::RecipeLine>> lines_;
};

}  // namespace almanor::reports::label
