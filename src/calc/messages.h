// Texts that the calculation hands to its callers. The recipe editor shows the
// warning texts; nothing below the GUI layer shows a message itself.
#pragma once

#include <string_view>

namespace almanor::calc {

// A value of the calculation does not fit where it must be held or shown.
inline constexpr std::string_view kRecipeNumberTooLarge =
    "A number is too large to be calculated or shown. The value concerned is shown as "
    "asterisks.";

// Stored sub-recipes refer back to a recipe that is already being calculated.
inline constexpr std::string_view kRecipeContainsItself =
    "This recipe contains itself through its sub-recipes. The repeated recipe was left out "
    "of the calculation; please correct the recipe lines.";

// Quantities below zero leave a recipe, a sub-recipe or a component weighing
// less than nothing.
inline constexpr std::string_view kRecipeNegativeWeight =
    "Quantities below zero make the weight of a recipe or of one of its parts negative, so its "
    "values per 100 g or its percentages cannot be right. Please check the quantities.";

// Refusal of a nutrient entry; the field's caption follows.
inline constexpr std::string_view kInvalidValueFor = "Invalid Value for ";

// Percentage window text of a recipe without components.
inline constexpr std::string_view kNoIngredientsSpecified = "No Ingredients specified";

// Line heads of the unquantified-values list.
inline constexpr std::string_view kUnQuanHead = "UnQuan: ";
inline constexpr std::string_view kEstimateHead = "Est: ";

}  // namespace almanor::calc
