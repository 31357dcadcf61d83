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
#include "reports/label/label_terms.h"
#include "reports/label/recipe_label.h"
#include "reports/label/us_label.h"

namespace almanor::cli {

struct LabelCommandRequest {
    std::filesystem::path directory;
    std::int64_t recipeId = 0;
    std::optional<std::string> portion;  // grams as typed; none: weight / servings
    bool per100Only = false;
    std::filesystem::path pdf;    // "" for none
    std::string language = "en";  // a code of label_terms.h
    // "eu" or "us" as typed; "" for the country's (`country`, "UK" when none).
    std::string market;
    std::string country;                 // "UK", "USA" or "" (UK)
    std::optional<std::string> serving;  // US serving size in grams as typed
};

// The JSON document of a label; its texts (the lines' names, the statement,
// the heads of the lists) in the language of `terms` (none: English), its
// figures as the machine writes numbers ("0.5 g").
std::string labelJson(const reports::label::Label& label,
                      const reports::label::LabelTerms* terms = nullptr);

// The JSON document of a US label: the servings, every line's amount and
// per cent of the daily value as `{shown, exact}`, the lists and the warnings.
std::string usLabelJson(const reports::label::UsLabel& label);

// Returns an exit code of commands.h; the JSON goes to `out`, messages to `err`.
int runLabel(const LabelCommandRequest& request, const std::optional<data::CipherSettings>& cipher,
             std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
