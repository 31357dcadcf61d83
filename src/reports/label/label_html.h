// A label as HTML, through its own mustache layout "LABEL.html" (shipped in
// the reports' "reports" folder beside the programs, overridable like the
// other layouts). The window shows it, the PDF and the printer receive it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/core/template_files.h"
#include "reports/core/templateerror.h"
#include "reports/label/label_terms.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

inline constexpr std::string_view kLabelTemplateFile = "LABEL.html";

struct LabelLayoutOptions {
    bool riPer100 = false;  // a column of per cents of the reference intakes per 100 g
    // The label's language (its nutrient names, words and number format);
    // none is English.
    const LabelTerms* terms = nullptr;
};

// How much of the notes (the warnings the figures rest on) goes on the
// label's page: as many, in order, as fit below the label on one A4 page
// by an estimate of the heights of the label's parts; the rest goes on an
// appendix page marked as not part of the label.
struct LabelPageFit {
    std::size_t onLabel = 0;  // the first notes, on the label's page
    std::size_t total = 0;
};
// `notes` are the label's warnings as shown (label_warnings.h shownWarnings).
LabelPageFit fitNotes(const Label& label, const std::vector<LabelWarning>& notes);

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
