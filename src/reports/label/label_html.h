// A label as HTML, through its own mustache layout "LABEL.html" (shipped in
// the reports' "reports" folder beside the programs, overridable like the
// other layouts). The window shows it, the PDF and the printer receive it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/core/template_files.h"
#include "reports/core/templateerror.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

inline constexpr std::string_view kLabelTemplateFile = "LABEL.html";

struct LabelLayoutOptions {
    bool riPer100 = false;  // a column of per cents of the reference intakes per 100 g
};

// The label layout's text from the first of `folders` that holds it.
std::variant<std::string, TemplateError> loadLabelTemplate(
    const std::vector<std::filesystem::path>& folders);

// The label as HTML; a fault of the layout names its line.
std::variant<std::string, TemplateError> renderLabel(std::string_view templateText,
                                                     const Label& label,
                                                     const LabelLayoutOptions& options = {});

// The PDF's title: the recipe's name without bold marks and " - Label".
std::string labelTitle(const Label& label);

}  // namespace almanor::reports::label
