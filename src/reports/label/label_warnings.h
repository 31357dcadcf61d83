// The warnings a label carries about the values its figures rest on: values
// not there, not determined, estimated, bracketed or traces, composition
// values used where there is no labelling value, ingredients that no longer
// exist, and the calculation's list of values not determined or estimated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/label/ingredientbook.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

// The warnings about the ingredients' values, by kind and then by nutrient
// in declaration order (fibre only when `fibreShown`); `names` receives the
// distinct ingredient names the warnings refer to by position.
std::vector<LabelWarning> valueWarnings(const IngredientBook& book, bool fibreShown,
                                        std::vector<std::string>& names);

// Lines of sub-recipes name ingredients (`ids`) that no longer exist.
LabelWarning missingIngredientsWarning(const std::vector<std::int64_t>& ids);

// The calculation's list of values not determined or estimated, as it wrote
// it (the wording's one argument).
LabelWarning unquantifiedWarning(const std::string& list);

// The warnings as a reader meets them (the label's page, its JSON): each as
// it is, but the calculation's list in words, a warning a nutrient naming its
// ingredients (reports::valueNotes). Worked out when the label is shown, so
// that the figures do not wait for it.
std::vector<LabelWarning> shownWarnings(const Label& label);

}  // namespace almanor::reports::label
