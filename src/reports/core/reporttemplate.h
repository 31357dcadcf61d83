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

namespace almanor::reports {

struct TemplateError {
    std::string templateName;  // file name, e.g. "RECIPEEDIT.html"
    int line = 0;              // 1-based; 0 when the fault is not on a line
    std::string message;

    // "The report layout RECIPEEDIT.html, line 12: ..."
    std::string describe() const;
};

// The file name of a report's template.
std::string templateFileName(ReportKind kind);

// Where templates are looked for: the business's folder when one is set,
// otherwise the "reports" folder beside the program, then
// ../share/almanor/reports from the program's folder.
std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& overrideFolder,
                                                   const std::filesystem::path& programFolder);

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

// The folder of the running program (from /proc/self/exe), or "" if unknown.
std::filesystem::path programFolder();

}  // namespace almanor::reports
