// Texts that the calculation hands to its callers. The recipe editor shows the
// warning texts; nothing below the GUI layer shows a message itself.
//
// A text the user reads is a translatable text of the scope "almanor::calc"
// (data/message.h): the windows show it through Qt's translation of that scope
// and text, the command line and the label refusals in English.
#pragma once

#include <string_view>

#include "data/message.h"

namespace almanor::calc {

namespace texts {

// A value of the calculation does not fit where it must be held or shown.
constexpr data::TextSource numberTooLarge() {
    return ALMANOR_TEXT("almanor::calc",
                        "A number is too large to be calculated or shown. The value concerned "
                        "is shown as asterisks.");
}

// Stored sub-recipes refer back to a recipe that is already being calculated.
constexpr data::TextSource containsItself() {
    return ALMANOR_TEXT("almanor::calc",
                        "This recipe contains itself through its sub-recipes. The repeated "
                        "recipe was left out of the calculation; please correct the recipe "
                        "lines.");
}

// Quantities below zero leave a recipe, a sub-recipe or a component weighing
// less than nothing.
constexpr data::TextSource negativeWeight() {
    return ALMANOR_TEXT("almanor::calc",
                        "Quantities below zero make the weight of a recipe or of one of its "
                        "parts negative, so its values per 100 g or its percentages cannot be "
                        "right. Please check the quantities.");
}

// Refusal of a nutrient entry, with what a value may look like; %1 is the
// field's caption.
constexpr data::TextSource invalidValueFor() {
    return ALMANOR_TEXT("almanor::calc",
                        "Invalid Value for %1\n"
                        "A value is a number, \"N\", \"Tr\", or a number in brackets such as "
                        "\"(2.5)\" or \"<0.5>\".");
}

// Percentage window text of a recipe without components.
constexpr data::TextSource noIngredientsSpecified() {
    return ALMANOR_TEXT("almanor::calc", "No Ingredients specified");
}

}  // namespace texts

// The English wording of the warnings, as the command line and the label
// refusals give it.
inline constexpr std::string_view kRecipeNumberTooLarge = texts::numberTooLarge().text;
inline constexpr std::string_view kRecipeContainsItself = texts::containsItself().text;
inline constexpr std::string_view kRecipeNegativeWeight = texts::negativeWeight().text;

// Line heads of the unquantified-values list. The list reaches the reports,
// the labels and the command line's output as the calculation composes it, in
// English; these heads are part of its form, not texts of their own.
inline constexpr std::string_view kUnquantifiedHead = "UnQuan: ";
inline constexpr std::string_view kEstimateHead = "Est: ";

}  // namespace almanor::calc
