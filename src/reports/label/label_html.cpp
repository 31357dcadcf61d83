#include "reports/label/label_html.h"

#include <optional>
#include <utility>

#include "reports/core/layout_render.h"
#include "reports/label/label_warnings.h"

namespace almanor::reports::label {

using layout::flag;
using layout::item;
using layout::text;
using layout::Values;

namespace {

std::string gramsText(const Exact& grams, const LabelTerms& terms) {
    return localNumber(decimalText(grams, 1), terms) + " g";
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

std::string_view levelTerm(const LabelTerms& terms, Level level) {
    return terms.levels.at(static_cast<std::size_t>(level));
}

// A box of the front of pack: energy without a level, the others with theirs.
Values frontOfPackBox(std::string_view name, const std::string& amount, std::optional<Level> level,
                      const std::optional<Figure>& ri, const LabelTerms& terms) {
    return item({{"name", text(name)},
                 {"amount", text(amount)},
                 {"level", text(level ? levelTerm(terms, *level) : "")},
                 {"has_level", flag(level.has_value())},
                 {"colour", text(level ? fill(*level) : "#ffffff")},
                 {"ink", text(level ? ink(*level) : "#000000")},
                 {"has_ri", flag(ri.has_value())},
                 {"ri", text(ri ? localNumber(ri->shown, terms) : "")}});
}

std::string lowerFirst(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') {
        out[0] = static_cast<char>(out[0] - 'A' + 'a');
    }
    return out;
}

// The characters of a text (UTF-8), without its bold marks.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        n += (byte & 0xC0U) != 0x80U && c != '^' ? 1 : 0;
    }
    return n;
}

// The heights of the label's parts on a page 180 mm wide (A4; Letter is a
// little wider), in tenths of a millimetre, as the report pages lay the
// layout out (DejaVu Sans 9.5 pt, notes 8.5 pt), measured on the pages and
// rounded up. The text between the margins and the foot is 263 mm high on A4
// and 247 mm on Letter; the label keeps to the shorter, less 3 mm, so that
// what is placed on its page fits on either paper.
constexpr long kPageHeight = 2440;
constexpr long kHead = 210;                  // the name, the line below it
constexpr long kFrontOfPackPart = 380;       // heading, the boxes and the note under them
constexpr long kSectionHead = 80;            // an h2 heading with its margins
constexpr long kTableRow = 60;               // a row of the declaration
constexpr long kStatement = 70;              // the reference intake statement
constexpr long kTextLine = 45;               // a line of 9.5 pt text
constexpr long kParagraph = 40;              // a paragraph's margins
constexpr long kNoteLine = 36;               // a line of a note (8.5 pt)
constexpr long kNoteGap = 4;                 // between notes
constexpr std::size_t kTextLineChars = 92;   // characters of a 9.5 pt line, at least
constexpr std::size_t kNoteLineChars = 105;  // characters of a note's line, at least
constexpr long kAppendixMark = 80;           // the line that points to the appendix

long linesOf(std::size_t chars, std::size_t perLine) {
    return static_cast<long>(chars == 0 ? 1 : (chars + perLine - 1) / perLine);
}

long noteHeight(const LabelWarning& w) {
    return linesOf(characters(w.text), kNoteLineChars) * kNoteLine + kNoteGap;
}

}  // namespace

LabelPageFit fitNotes(const Label& label, const std::vector<LabelWarning>& notes) {
    LabelPageFit fit;
    fit.total = notes.size();
    std::size_t rows = 0;
    for (const DeclarationLine& l : label.lines) {
        rows += l.nutrient == Nutrient::EnergyKcal ? 0 : 1;
    }
    long used = kHead + kFrontOfPackPart + kSectionHead + static_cast<long>(rows + 1) * kTableRow +
                kStatement + kSectionHead +
                linesOf(characters(label.ingredients), kTextLineChars) * kTextLine + kParagraph;
    if (!label.allergens.empty()) {
        used +=
            linesOf(characters(label.allergens) * 11 / 10, kTextLineChars) * kTextLine + kParagraph;
    }
    if (fit.total == 0) {
        return fit;
    }
    used += kSectionHead;
    long all = used;
    for (const LabelWarning& w : notes) {
        all += noteHeight(w);
    }
    if (all <= kPageHeight) {
        fit.onLabel = fit.total;
        return fit;
    }
    used += kAppendixMark;
    while (fit.onLabel < fit.total) {
        const long next = used + noteHeight(notes[fit.onLabel]);
        if (next > kPageHeight) {
            break;
        }
        used = next;
        ++fit.onLabel;
    }
    return fit;
}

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
    const LabelTerms& terms = options.terms != nullptr ? *options.terms : englishTerms();
    const auto local = [&](const std::string& shown) { return localNumber(shown, terms); };
    const bool drink = label.kind == ProductKind::Drink;
    const bool portion = label.portionGrams.has_value();
    const std::string portionText = portion ? gramsText(*label.portionGrams, terms) : "";
    Values d;
    d.set("lang", text(terms.code));
    d.set("name", text(label.name));
    d.set("kind", text(productKindName(label.kind)));
    d.set("weight", text(gramsText(label.weight, terms)));
    d.set("unit_100", text("g"));
    d.set("is_drink", flag(drink));
    d.set("has_portion", flag(portion));
    d.set("portion", text(portionText));
    d.set("ri_per100", flag(options.riPer100));
    d.set("shows_ri", flag(portion || options.riPer100));
    d.set("statement", text(terms.referenceIntake));
    d.set("declaration", text(terms.declaration));
    d.set("values_head", text(terms.averageValues));
    d.set("per100_head", text(std::string(terms.per100) + " g"));
    d.set("portion_head", text(std::string(terms.perPortion) + " (" + portionText + ")"));
    d.set("ri_head", text("% " + std::string(terms.riShort) + "*"));
    d.set("ri100_head",
          text("% " + std::string(terms.riShort) + "* " + lowerFirst(terms.per100) + " g"));
    d.set("of_ri", text(terms.ofRi));
    d.set("ingredients_head", text(terms.ingredients));
    d.set("fop_basis", text(portion ? data::fillPlaces(terms.eachPortion, {portionText})
                                    : std::string(terms.per100) + " g"));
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
        row.set("name", text(termName(terms, l.nutrient)));
        row.set("of", flag(l.nutrient == Nutrient::Saturates || l.nutrient == Nutrient::Sugars));
        row.set("per100", text(energy ? local(kj->per100.shown) + " / " + local(kcal->per100.shown)
                                      : local(l.per100.shown)));
        std::string perPortion;
        if (l.perPortion) {
            perPortion = energy
                             ? local(kj->perPortion->shown) + " / " + local(kcal->perPortion->shown)
                             : local(l.perPortion->shown);
        }
        row.set("per_portion", text(perPortion));
        row.set("ri_portion", text(l.riPerPortion ? local(l.riPerPortion->shown) : ""));
        row.set("ri_100", text(l.riPer100 ? local(l.riPer100->shown) : ""));
        rows.push_back(row);
    }
    d.set("rows", rows);

    Values fop = layout::list();
    const std::optional<Figure>& energyRi = portion ? kcal->riPerPortion : kcal->riPer100;
    fop.push_back(frontOfPackBox(
        termStandaloneName(terms, Nutrient::EnergyKj),
        portion ? local(kj->perPortion->shown) + "\n" + local(kcal->perPortion->shown)
                : local(kj->per100.shown) + "\n" + local(kcal->per100.shown),
        std::nullopt, energyRi, terms));
    for (const FrontOfPackEntry& e : label.frontOfPack) {
        const DeclarationLine* l = label.line(e.nutrient);
        fop.push_back(frontOfPackBox(termStandaloneName(terms, e.nutrient),
                                     local(portion ? e.perPortion->shown : e.per100.shown),
                                     e.level.level, portion ? l->riPerPortion : l->riPer100,
                                     terms));
        byPortion = byPortion || e.level.byPortion;
    }
    d.set("fop", fop);
    d.set("by_portion", flag(byPortion));

    d.set("ingredients", text(inLanguage(label.ingredients, terms)));
    d.set("allergens", text(inLanguage(label.allergens, terms)));
    d.set("has_allergens", flag(!label.allergens.empty()));

    // The notes below the label as far as they fit on its page, the rest on
    // a page of their own that is no part of the label.
    const std::vector<LabelWarning> shown = shownWarnings(label);
    const LabelPageFit fit = fitNotes(label, shown);
    Values notes = layout::list();
    Values appendix = layout::list();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        (i < fit.onLabel ? notes : appendix).push_back(item({{"text", text(shown[i].text)}}));
    }
    d.set("warnings", notes);
    d.set("has_warnings", flag(fit.total > 0));
    d.set("appendix", appendix);
    d.set("has_appendix", flag(fit.onLabel < fit.total));
    d.set("appendix_count", text(std::to_string(fit.total - fit.onLabel)));

    return layout::render(std::string(kLabelTemplateFile), templateText, d);
}

std::string labelTitle(const Label& label) {
    std::string name = label.name;
    // '^' marks bold runs, which a plain title cannot show: "^Chicken^ pie" becomes "Chicken pie -
    // Label".
    std::erase(name, '^');
    return name + " - Label";
}

}  // namespace almanor::reports::label
