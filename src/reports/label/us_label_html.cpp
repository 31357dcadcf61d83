/*
 * Fills the mustache layout of the US label with a finished UsLabel and returns the HTML.
 * loadUsLabelTemplate finds the layout text in the given folders, and renderUsLabel takes that
 * text as an argument, so one load can serve several labels. The figures arrive already rounded,
 * as text, so rendering only places them: Calories by itself, the other lines in one of two lists.
 * Failures of loading come back as a TemplateError in the variant.
 */
#include "reports/label/us_label_html.h"

#include "reports/core/layout_render.h"
#include "reports/core/template_files.h"

namespace almanor::reports::label {

using layout::flag;
using layout::item;
using layout::text;
using layout::Values;

namespace {

constexpr std::string_view kNoFigure = "no value";

// An absent amount is not a zero: zero fat reads "0g", while a line without a figure reads "no
// value".
std::string amountOf(const UsLine& line) {
    return line.amount ? line.amount->shown : std::string(kNoFigure);
}

}  // namespace

std::variant<std::string, TemplateError> loadUsLabelTemplate(
    const std::vector<std::filesystem::path>& folders) {
    return loadLayoutFile(
        std::string(kUsLabelTemplateFile), folders,
        ALMANOR_TEXT("almanor::reports", "the layout could not be read from %1"),
        data::message(
            ALMANOR_TEXT("almanor::reports", "the layout is missing from the reports folder")));
}

std::variant<std::string, TemplateError> renderUsLabel(std::string_view templateText,
                                                       const UsLabel& label) {
    Values d;
    d.set("name", text(label.name));
    d.set("servings_text", text(label.servingsText));
    // The layout takes heading and size apart, so the 13 characters of "Serving size " are cut
    // off. The text must begin with them; substr throws on a shorter one.
    const std::string size = label.servingSize.substr(std::string_view("Serving size ").size());
    d.set("serving_size_head", text("Serving size"));
    d.set("serving_size", text(size));
    d.set("calories", text(amountOf(label.line(UsNutrient::Calories))));
    Values nutrients = layout::list();
    Values micronutrients = layout::list();
    for (const UsLine& l : label.lines) {
        const UsNutrientRule& r = usRule(l.nutrient);
        if (l.nutrient == UsNutrient::Calories) {
            continue;
        }
        std::string name(r.name);
        std::string amount = amountOf(l);
        // The amount moves into the name, as in "Includes 5g Added Sugars", and is cleared so that
        // it does not appear twice. Without an amount the line keeps its plain name beside "no
        // value".
        if (l.nutrient == UsNutrient::AddedSugars && l.amount) {
            name = "Includes " + amount + " Added Sugars";
            amount.clear();
        }
        // The per cent rule, not the position in the table, decides the list a line goes to.
        const bool micro = r.percent == UsPercentRule::Micronutrient;
        // Vitamins and minerals have indent 0 as well, so their rows also carry the bold flag.
        Values row = item({{"name", text(name)},
                           {"amount", text(amount)},
                           {"bold", flag(r.indent == 0)},
                           {"indent", text(std::to_string(r.indent))},
                           {"dv", text(l.dailyValue ? l.dailyValue->shown : "")}});
        (micro ? micronutrients : nutrients).push_back(row);
    }
    d.set("nutrients", nutrients);
    d.set("micronutrients", micronutrients);
    d.set("footnote", text(kUsFootnote));
    d.set("ingredients", text(label.ingredients));
    d.set("allergens", text(label.allergens));
    d.set("has_allergens", flag(!label.allergens.empty()));
    Values notes = layout::list();
    for (const UsWarning& w : label.warnings) {
        notes.push_back(item({{"text", text(w.text)}}));
    }
    d.set("warnings", notes);
    d.set("has_warnings", flag(!label.warnings.empty()));
    return layout::render(std::string(kUsLabelTemplateFile), templateText, d);
}

std::string usLabelTitle(const UsLabel& label) {
    std::string name = label.name;
    std::erase(name, '^');
    return name + " - Nutrition Facts";
}

}  // namespace almanor::reports::label
