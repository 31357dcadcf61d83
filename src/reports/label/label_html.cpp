/*
 * Turns a finished label into HTML by filling a mustache layout. A caller first gets the layout's
 * text from loadLabelTemplate, then hands it to renderLabel with the label; both return either a
 * string or a TemplateError, so a fault of the layout comes back as a value. renderLabel works out
 * no nutrient figures: it places the texts the label already carries in a tree of mustache values
 * (single values, table rows, front-of-pack boxes, warnings) and renders that tree once. It needs
 * a label with kJ and kcal lines and, when there is a portion, amounts per portion.
 */
#include "reports/label/label_html.h"

#include <kainjow/mustache.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "reports/core/markup.h"

namespace almanor::reports::label {

namespace mustache = kainjow::mustache;

namespace {

// Strings reach the layout through here, because renderLabel replaces mustache's own escaping with
// a function that changes nothing. A string set without this step would be printed unconverted.
mustache::data text(std::string_view value) {
    return mustache::data(markupHtml(value));
}

mustache::data flag(bool on) {
    return on ? mustache::data(mustache::data::type::bool_true)
              : mustache::data(mustache::data::type::bool_false);
}

// A front-of-pack box stands alone, so the lead-in "of which" that the declaration gives saturates
// and sugars is dropped.
std::string_view frontOfPackName(Nutrient n) {
    switch (n) {
        case Nutrient::Saturates:
            return "Saturates";
        case Nutrient::Sugars:
            return "Sugars";
        default:
            return nutrientName(n);
    }
}

// At most one decimal and no trailing zero: 250 gives "250 g" and 100/3 gives "33.3 g".
std::string gramsText(const Exact& grams) {
    std::string t = decimalText(grams, 1);
    return t + " g";
}

// Fills and text colours of the levels (the ink keeps the words readable).
std::string_view fill(Level level) {
    switch (level) {
        case Level::Low:
            return "#8dc63f";
        case Level::Medium:
            return "#ffbf00";
        case Level::High:
            return "#e3001b";
    }
    // Reached for a value that is none of the enumerators; the three cases above return.
    return "#ffffff";
}
std::string_view ink(Level level) {
    return level == Level::High ? "#ffffff" : "#000000";
}

}  // namespace

std::variant<std::string, TemplateError> loadLabelTemplate(
    const std::vector<std::filesystem::path>& folders) {
    const std::string file(kLabelTemplateFile);
    // The order of `folders` is the order of precedence: the first one with the file wins, so an
    // overriding folder has to come before the shipped one.
    for (const auto& folder : folders) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        // With the error_code overload a folder that is missing or cannot be examined gives false
        // and is passed over, where the other overload could throw.
        if (!std::filesystem::is_regular_file(path, ec)) {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // A file that exists but cannot be opened ends the search with an error; later folders are
        // not tried.
        if (!in.good() && !in.eof()) {
            return TemplateError{file, 0, "the layout could not be read from " + path.string()};
        }
        return content.str();
    }
    return TemplateError{file, 0, "the layout is missing from the reports folder"};
}

std::variant<std::string, TemplateError> renderLabel(std::string_view templateText,
                                                     const Label& label,
                                                     const LabelLayoutOptions& options) {
    mustache::mustache layout{std::string(templateText)};
    if (!layout.is_valid()) {
        return TemplateError{std::string(kLabelTemplateFile), 0, layout.error_message()};
    }
    // Every value is markup already (escaped, bold runs): print it as it is.
    layout.set_custom_escape([](const std::string& s) { return s; });
    const bool drink = label.kind == ProductKind::Drink;
    // Chooses the basis for the whole front of pack. When it is true, the energy lines and the
    // front-of-pack entries must have their perPortion figures, as makeLabel sets them.
    const bool portion = label.portionGrams.has_value();
    mustache::data d;
    d.set("name", text(label.name));
    d.set("kind", text(productKindName(label.kind)));
    d.set("weight", text(gramsText(label.weight)));
    d.set("unit_100", text("g"));
    d.set("is_drink", flag(drink));
    d.set("has_portion", flag(portion));
    d.set("portion", text(portion ? gramsText(*label.portionGrams) : ""));
    d.set("ri_per100", flag(options.riPer100));
    d.set("shows_ri", flag(portion || options.riPer100));
    d.set("statement", text(kReferenceIntakeStatement));
    d.set("fop_basis",
          text(portion ? "Each portion (" + gramsText(*label.portionGrams) + ") contains"
                       : std::string("Per 100 g")));
    // Has to agree with portionRuleWeight, which applies the rule with the same 150 and 100;
    // neither is derived from the other.
    d.set("portion_limit", text(drink ? "150 ml" : "100 g"));

    // Energy as one row: kJ / kcal.
    mustache::data rows{mustache::data::type::list};
    const DeclarationLine* kj = label.line(Nutrient::EnergyKj);
    const DeclarationLine* kcal = label.line(Nutrient::EnergyKcal);
    bool byPortion = false;
    for (const DeclarationLine& l : label.lines) {
        // The kcal line gets no row of its own: the kJ row prints both, as in "1046 kJ / 250
        // kcal".
        if (l.nutrient == Nutrient::EnergyKcal) {
            continue;
        }
        mustache::data row;
        const bool energy = l.nutrient == Nutrient::EnergyKj;
        row.set("name", text(nutrientName(l.nutrient)));
        row.set("of", flag(l.nutrient == Nutrient::Saturates || l.nutrient == Nutrient::Sugars));
        row.set("per100",
                text(energy ? kj->per100.shown + " / " + kcal->per100.shown : l.per100.shown));
        std::string perPortion;
        if (l.perPortion) {
            perPortion = energy ? kj->perPortion->shown + " / " + kcal->perPortion->shown
                                : l.perPortion->shown;
        }
        row.set("per_portion", text(perPortion));
        // For energy this is the per cent worked out from kcal, which makeLabel copies onto the kJ
        // line.
        row.set("ri_portion", text(l.riPerPortion ? l.riPerPortion->shown : ""));
        row.set("ri_100", text(l.riPer100 ? l.riPer100->shown : ""));
        rows.push_back(row);
    }
    d.set("rows", rows);

    mustache::data fop{mustache::data::type::list};
    mustache::data energyBox;
    energyBox.set("name", text("Energy"));
    energyBox.set("amount", text(portion ? kj->perPortion->shown + "\n" + kcal->perPortion->shown
                                         : kj->per100.shown + "\n" + kcal->per100.shown));
    // Energy has no level, so its box takes an empty word, a white fill and black text, and
    // has_level tells the layout to leave the level out.
    energyBox.set("level", text(""));
    energyBox.set("has_level", flag(false));
    energyBox.set("colour", text("#ffffff"));
    energyBox.set("ink", text("#000000"));
    // Both branches name an optional held by the label, so the reference binds to it without a
    // copy.
    const std::optional<Figure>& energyRi = portion ? kcal->riPerPortion : kcal->riPer100;
    energyBox.set("has_ri", flag(energyRi.has_value()));
    energyBox.set("ri", text(energyRi ? energyRi->shown : ""));
    fop.push_back(energyBox);
    for (const FrontOfPackEntry& e : label.frontOfPack) {
        const DeclarationLine* l = label.line(e.nutrient);
        mustache::data box;
        box.set("name", text(frontOfPackName(e.nutrient)));
        box.set("amount", text(portion ? e.perPortion->shown : e.per100.shown));
        box.set("level", text(levelWord(e.level.level)));
        box.set("has_level", flag(true));
        box.set("colour", text(fill(e.level.level)));
        box.set("ink", text(ink(e.level.level)));
        const std::optional<Figure>& ri = portion ? l->riPerPortion : l->riPer100;
        box.set("has_ri", flag(ri.has_value()));
        box.set("ri", text(ri ? ri->shown : ""));
        // One entry raised by the portion rule is enough to set by_portion for the whole label.
        byPortion = byPortion || e.level.byPortion;
        fop.push_back(box);
    }
    d.set("fop", fop);
    d.set("by_portion", flag(byPortion));

    d.set("ingredients", text(label.ingredients));
    d.set("allergens", text(label.allergens));
    d.set("has_allergens", flag(!label.allergens.empty()));
    mustache::data warnings{mustache::data::type::list};
    for (const LabelWarning& w : label.warnings) {
        mustache::data item;
        item.set("text", text(w.text));
        warnings.push_back(item);
    }
    d.set("warnings", warnings);
    d.set("has_warnings", flag(!label.warnings.empty()));

    std::string html = layout.render(d);
    // Rendering can record an error of its own on a layout that parsed, so the state is asked
    // again before the text is given out.
    if (!layout.is_valid()) {
        return TemplateError{std::string(kLabelTemplateFile), 0, layout.error_message()};
    }
    return html;
}

std::string labelTitle(const Label& label) {
    std::string name = label.name;
    // '^' marks bold runs, which a plain title cannot show: "^Chicken^ pie" becomes "Chicken pie -
    // Label".
    std::erase(name, '^');
    return name + " - Label";
}

}  // namespace almanor::reports::label
