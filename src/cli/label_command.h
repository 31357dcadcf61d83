// `almanor-cli label`: a stored recipe's pack label (nutrition declaration,
// front-of-pack levels, ingredient list, warnings) as JSON, every figure as
// the text shown and as its exact value before rounding; with --pdf also
// written as a PDF through the report companion almanor-report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "data/ciphersettings.h"
#include "reports/label/recipe_label.h"

namespace almanor::cli {

struct LabelCommandRequest {
    std::filesystem::path directory;
    std::int64_t recipeId = 0;
    std::optional<std::string> portion;  // grams as typed; none: weight / servings
    bool per100Only = false;
    std::filesystem::path pdf;  // "" for none
};

// The JSON document of a label.
std::string labelJson(const reports::label::Label& label);

// Returns an exit code of commands.h; the JSON goes to `out`, messages to `err`.
int runLabel(const LabelCommandRequest& request, const std::optional<data::CipherSettings>& cipher,
             std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
