/*
 * Turns a column heading of a food table into the nutrient field it names, the unit its numbers
 * are in and the factor they need. fieldForHeading cuts the heading into a tag and an optional
 * bracketed unit, looks the tag up first in kTagnames, then as tryptophan, then as a field name of
 * the catalogue, and lets a stated unit replace the usual one. A heading that fails one of these
 * steps yields nullopt, which means that it names no field.
 */
#include "reference/import/tagnames.h"

#include "data/schema.h"
#include "reference/import/import_text.h"

namespace almanor::reference {

namespace {

struct Tagname {
    std::string_view tag;
    std::string_view field;
    Unit unit;
};

// Tags stand here in upper case, because the heading's tag is upper-cased before the exact
// comparison. Several tags may lead to one field, as FOL, FOLSUM and FOLDFE do. The unit is that
// of the table's numbers, which need not be the field's own.
constexpr Tagname kTagnames[] = {
    {"PROCNT", "prot", Unit::Gram},
    {"PROT", "prot", Unit::Gram},
    {"FAT", "fat", Unit::Gram},
    {"FATCE", "fat", Unit::Gram},
    {"CHOAVL", "cho", Unit::Gram},
    {"CHOAVLM", "cho", Unit::Gram},
    {"CHO", "cho", Unit::Gram},
    {"SUGAR", "totsug", Unit::Gram},
    {"SUGAD", "addsug", Unit::Gram},
    {"STARCH", "star", Unit::Gram},
    {"PSACNS", "engfib", Unit::Gram},
    {"FIBTG", "aoacfib", Unit::Gram},
    {"FAMS", "monofod", Unit::Gram},
    {"FAPU", "polyfod", Unit::Gram},
    {"FASAT", "satfod", Unit::Gram},
    {"FATRN", "transfat", Unit::Gram},
    {"CHOLE", "chol", Unit::Milligram},
    {"CHOLC", "chol", Unit::Milligram},
    {"ENERC", "kj", Unit::KiloJoule},
    {"ENERC_KJ", "kj", Unit::KiloJoule},
    {"ENERC_KCAL", "kcals", Unit::KiloCalorie},
    {"VITD", "vitd", Unit::Microgram},
    {"RIBF", "ribo", Unit::Milligram},
    {"VITB12", "vitb12", Unit::Microgram},
    {"BIOT", "biot", Unit::Microgram},
    {"CARTBEQ", "carequ", Unit::Microgram},
    {"RETOL", "ret", Unit::Microgram},
    {"VITE", "vite", Unit::Milligram},
    {"THIA", "thia", Unit::Milligram},
    {"NIA", "niac", Unit::Milligram},
    {"VITB6", "vitb6", Unit::Milligram},
    {"VITB6A", "vitb6", Unit::Milligram},
    {"VITB6C", "vitb6", Unit::Milligram},
    {"FOL", "folt", Unit::Microgram},
    {"FOLSUM", "folt", Unit::Microgram},
    {"FOLDFE", "folt", Unit::Microgram},
    {"PANTAC", "panto", Unit::Milligram},
    {"VITK1", "vitk1", Unit::Microgram},
    {"VITC", "vitc", Unit::Milligram},
    {"NA", "na", Unit::Milligram},
    {"K", "k", Unit::Milligram},
    {"CA", "ca", Unit::Milligram},
    {"MG", "mg", Unit::Milligram},
    {"P", "p", Unit::Milligram},
    {"FE", "fe", Unit::Milligram},
    {"CU", "cu", Unit::Milligram},
    {"ZN", "zn", Unit::Milligram},
    {"CLD", "cl", Unit::Milligram},
    {"MN", "mn", Unit::Milligram},
    {"SE", "se", Unit::Microgram},
    {"ID", "i", Unit::Microgram},
    {"WATER", "water", Unit::Gram},
    {"NT", "totnit", Unit::Gram},
    {"ALC", "alco", Unit::Gram},
    {"GLUS", "gluc", Unit::Gram},
    {"FRUS", "fruct", Unit::Gram},
    {"SUCS", "sucr", Unit::Gram},
    {"MALS", "malt", Unit::Gram},
    {"LACS", "lact", Unit::Gram},
    {"CARTA", "acar", Unit::Microgram},
    {"CARTB", "bcar", Unit::Microgram},
    {"CRYPXB", "crypt", Unit::Microgram},
    {"CRYPX", "crypt", Unit::Microgram},
    {"TOCPHA", "atoph", Unit::Milligram},
    {"TOCPHB", "btoph", Unit::Milligram},
    {"TOCPHG", "gtoph", Unit::Milligram},
    {"TOCPHD", "dtoph", Unit::Milligram},
};

}  // namespace

std::optional<TagnameField> fieldForHeading(std::string_view heading) {
    auto semicolon = heading.rfind(';');
    // The last semicolon counts, so "Sodium; salt; NA" is read as "NA".
    if (semicolon != std::string_view::npos) {
        heading = heading.substr(semicolon + 1);
    }
    const std::string trimmed = trim(heading);
    std::string_view h = trimmed;
    std::size_t end = 0;
    // The tag ends at the first character that is not an ASCII letter, digit or underscore, so
    // "ENERC[kcal]" splits without a blank between.
    while (end < h.size() &&
           ((h[end] >= 'A' && h[end] <= 'Z') || (h[end] >= 'a' && h[end] <= 'z') ||
            (h[end] >= '0' && h[end] <= '9') || h[end] == '_')) {
        ++end;
    }
    if (end == 0) {
        return std::nullopt;
    }
    const std::string tag = data::toUpper(h.substr(0, end));
    const std::string rest = trim(h.substr(end));
    std::optional<Unit> stated;
    // Whatever follows the tag must be a known unit in matching brackets: "NA (mg)" passes, while
    // "FAT total" and "FAT (raw)" name no field instead of being taken for fat.
    if (!rest.empty()) {
        if (rest.size() < 2 || !((rest.front() == '(' && rest.back() == ')') ||
                                 (rest.front() == '[' && rest.back() == ']'))) {
            return std::nullopt;
        }
        stated = parseUnit(trim(rest.substr(1, rest.size() - 2)));
        if (!stated) {
            return std::nullopt;
        }
    }
    std::optional<TagnameField> found;
    for (const auto& t : kTagnames) {
        if (t.tag == tag) {
            found = TagnameField{std::string(t.field), t.unit, Scale{}};
            break;
        }
    }
    // Tryptophan stands outside the table because a Tagname has no scale. With 1/60, a published
    // 120 is stored as 2.00.
    if (!found && tag == "TRP") {
        found = TagnameField{"tryp60", Unit::Milligram, Scale{1, 60}};
    }
    if (!found) {
        // A field name of the catalogue, in its own unit.
        std::string field = data::toLower(tag);
        auto unit = fieldUnit(field);
        if (!unit) {
            return std::nullopt;
        }
        found = TagnameField{field, *unit, Scale{}};
    }
    // Only the unit changes, not the field: "ENERC (kcal)" still names kj, with numbers in kcal
    // that have to be converted. A unit of another kind, as in "NA (kcal)", makes the whole
    // heading name nothing.
    if (stated) {
        if (!convertible(*stated, found->unit)) {
            return std::nullopt;
        }
        found->unit = *stated;
        found->stated = true;
    }
    return found;
}

}  // namespace almanor::reference
