// The report layouts: mustache templates of HTML, one file per report
// definition ("RECIPEEDIT.html", "FULLREPORT.html", "nutridat.html"), shipped
// in a "reports" folder beside the programs and overridable by a folder of the
// business's own. A template is checked before it is used: every tag closed,
// every section closed in order, every name one the report gives; a fault
// names the template and its line, and nothing is rendered.
//
// Every value reaches the template as markup already (markup.h), so {{name}}
// and {{{name}}} print the same, escaped text with its bold runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/core/reportdata.h"
#include "reports/core/template_files.h"
#include "reports/core/templateerror.h"

namespace almanor::reports {

// The file name of a report's template.
std::string templateFileName(ReportKind kind);

// The template's text from the first of `folders` that holds it.
std::variant<std::string, TemplateError> loadTemplate(
    ReportKind kind, const std::vector<std::filesystem::path>& folders);

// Checks a template against the names a report of `kind` gives.
std::optional<TemplateError> checkTemplate(ReportKind kind, std::string_view templateText);

// The report as HTML. `printedOn` is the date printed on the report.
std::variant<std::string, TemplateError> renderRecipeReport(std::string_view templateText,
                                                            const RecipeReportData& data,
                                                            std::string_view printedOn);
std::variant<std::string, TemplateError> renderIngredientReport(std::string_view templateText,
                                                                const IngredientReportData& data,
                                                                std::string_view printedOn);

}  // namespace almanor::reports
