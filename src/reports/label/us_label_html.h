// A US label as HTML, through its own mustache layout "USLABEL.html" (in the
// reports folder beside the programs, overridable like the other layouts).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/core/templateerror.h"
#include "reports/label/us_label.h"

namespace almanor::reports::label {

inline constexpr std::string_view kUsLabelTemplateFile = "USLABEL.html";

std::variant<std::string, TemplateError> loadUsLabelTemplate(
    const std::vector<std::filesystem::path>& folders);

std::variant<std::string, TemplateError> renderUsLabel(std::string_view templateText,
                                                       const UsLabel& label);

// The PDF's title: the recipe's name without bold marks and " - Nutrition Facts".
std::string usLabelTitle(const UsLabel& label);

}  // namespace almanor::reports::label
