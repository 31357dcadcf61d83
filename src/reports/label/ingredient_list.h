// The ingredient list of a label from the calculation's percentage table, and
// the text of a list of names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/recipe.h"

namespace almanor::reports::label {

// The ingredient list from the calculation's percentage table: "Ingredients: "
// and the components, largest first, each its declaration (or its name when
// it has none) and its whole per cent ("<1%" for 0), joined by ", ". A
// component whose bold marks are unpaired is closed so the bold ends with it.
std::string ingredientList(const std::vector<calc::TempWeightRow>& rows);

// The text of a name list: "a", "a and b", "a, b and c".
std::string joinNames(const std::vector<std::string_view>& names);

}  // namespace almanor::reports::label
