#include "reports/label/label_html.h"

#include <optional>
#include <utility>

#include "reports/core/layout_render.h"

namespace almanor::reports::label {

using layout::flag;
using layout::item;
using layout::text;
using layout::Values;

namespace {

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
    return "#ffffff";
}
std::string_view ink(Level level) {
    return level == Level::High ? "#ffffff" : "#000000";
}

// A box of the front of pack: energy without a level, the others with theirs.
Values frontOfPackBox(std::string_view name, const std::string& amount, std::optional<Level> level,
                      const std::optional<Figure>& ri) {
    return item({{"name", text(name)},
                 {"amount", text(amount)},
                 {"level", text(level ? levelWord(*level) : "")},
                 {"has_level", flag(level.has_value())},
                 {"colour", text(level ? fill(*level) : "#ffffff")},
                 {"ink", text(level ? ink(*level) : "#000000")},
                 {"has_ri", flag(ri.has_value())},
                 {"ri", text(ri ? ri->shown : "")}});
}

}  // namespace

std::variant<std::string, TemplateError> loadLabelTemplate(
    const std::vector<std::filesystem::path>& folders) {
    return loadLayoutFile(
        std::string(kLabelTemplateFile), folders,
        ALMANOR_TEXT("almanor::reports", "the layout could not be read from %1"),
        data::message(
            ALMANOR_TEXT("almanor::reports", "the layout is missing from the reports folder")));
}

std::variant<std::string, TemplateError> renderLabel(std::string_view templateText,
                                                     const Label& label,
                                                     const LabelLayoutOptions& options) {
    const bool drink = label.kind == ProductKind::Drink;
    const bool portion = label.portionGrams.has_value();
    Values d;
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
    d.set("portion_limit", text(drink ? "150 ml" : "100 g"));

    // Energy as one row: kJ / kcal.
    Values rows = layout::list();
    const DeclarationLine* kj = label.line(Nutrient::EnergyKj);
    const DeclarationLine* kcal = label.line(Nutrient::EnergyKcal);
    bool byPortion = false;
    for (const DeclarationLine& l : label.lines) {
        if (l.nutrient == Nutrient::EnergyKcal) {
            continue;
        }
        Values row;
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
        row.set("ri_portion", text(l.riPerPortion ? l.riPerPortion->shown : ""));
        row.set("ri_100", text(l.riPer100 ? l.riPer100->shown : ""));
        rows.push_back(row);
    }
    d.set("rows", rows);

    Values fop = layout::list();
    const std::optional<Figure>& energyRi = portion ? kcal->riPerPortion : kcal->riPer100;
    fop.push_back(frontOfPackBox("Energy",
                                 portion ? kj->perPortion->shown + "\n" + kcal->perPortion->shown
                                         : kj->per100.shown + "\n" + kcal->per100.shown,
                                 std::nullopt, energyRi));
    for (const FrontOfPackEntry& e : label.frontOfPack) {
        const DeclarationLine* l = label.line(e.nutrient);
        fop.push_back(frontOfPackBox(standaloneName(e.nutrient),
                                     portion ? e.perPortion->shown : e.per100.shown, e.level.level,
                                     portion ? l->riPerPortion : l->riPer100));
        byPortion = byPortion || e.level.byPortion;
    }
    d.set("fop", fop);
    d.set("by_portion", flag(byPortion));

    d.set("ingredients", text(label.ingredients));
    d.set("allergens", text(label.allergens));
    d.set("has_allergens", flag(!label.allergens.empty()));
    Values warnings = layout::list();
    for (const LabelWarning& w : label.warnings) {
        warnings.push_back(item({{"text", text(w.text)}}));
    }
    d.set("warnings", warnings);
    d.set("has_warnings", flag(!label.warnings.empty()));

    return layout::render(std::string(kLabelTemplateFile), templateText, d);
}

std::string labelTitle(const Label& label) {
    std::string name = label.name;
    std::erase(name, '^');
    return name + " - Label";
}

}  // namespace almanor::reports::label
