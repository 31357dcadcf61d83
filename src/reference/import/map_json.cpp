/*
 * Checks entries of a map's parsed JSON and turns them into ImportMap values, stopping at the
 * first wrong entry with an error that names the map and the key. The text function is the type
 * check that headings, unitAndScale, parseValues and parseLong build on. For each nutrient,
 * parseLong calls fieldNamed first, which sets the field's own unit, and then unitAndScale for an
 * object entry, which tests the map's unit against that one. No changeable state is kept between
 * calls: results are returned or written to the ImportMap or FieldColumn passed in.
 */
#include "reference/import/map_json.h"

#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "data/schema.h"
#include "reference/import/import_text.h"

namespace almanor::reference::map_json {

using data::ErrorCode;
using data::makeError;

// A refusal of the map `source`; the text names it as %1 and `more` as %2 onwards.
data::Error bad(const std::string& source, data::TextSource text, std::vector<std::string> more) {
    std::vector<std::string> arguments = {source};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return makeError(ErrorCode::InvalidArgument, data::Message{text, std::move(arguments)});
}

// Tests the type alone: a number is refused, not converted, and an empty string passes, so a
// caller that needs a non-empty text must test for that itself.
data::Result<std::string> text(const json& value, const std::string& source,
                               const std::string& key) {
    if (!value.is_string()) {
        return bad(source,
                   ALMANOR_TEXT("almanor::reference",
                                "the map %1: \"%2\" must be a text (a column heading)"),
                   {key});
    }
    return value.get<std::string>();
}

data::Result<std::size_t> row(const json& value, const std::string& source,
                              const std::string& key) {
    // The type is tested first because get<long long> throws on a string or an object. 1.0 is
    // refused too, as JSON holds it as a float. A result is never 0, which ImportMap uses for a
    // row that is not given.
    if (!value.is_number_integer() || value.get<long long>() < 1 ||
        value.get<long long>() > 1048576) {
        return bad(
            source,
            ALMANOR_TEXT("almanor::reference", "the map %1: \"%2\" must be a row number from 1"),
            {key});
    }
    return static_cast<std::size_t>(value.get<long long>());
}

// The unit and scale keys of a field's entry ("fields.prot" or "long.nutrients.1003").
data::Status unitAndScale(const json& value, const std::string& source, const std::string& key,
                          FieldColumn& f) {
    // On entry f.unit must be the field's own unit, as fieldNamed leaves it; the unit in the map
    // is accepted only if it converts to this one.
    const Unit own = f.unit;
    if (value.contains("unit")) {
        auto unitText = text(value["unit"], source, key + ".unit");
        if (!unitText) {
            return unitText.error();
        }
        // The field goes along with the text because not every unit fits every field: IU is for
        // ret and vitd.
        auto unit = parseFieldUnit(f.field, *unitText);
        if (!unit) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"%2.unit\": \"%3\" is not a "
                                    "unit (g, mg, ug, kJ, kcal; IU for ret and vitd)"),
                       {key, *unitText});
        }
        if (!convertible(unit->unit, own)) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"%2.unit\": %3 does not convert to %4"),
                       {key, *unitText,
                        unitName(own).empty()
                            ? english(ALMANOR_TEXT("almanor::reference", "a field without a unit"))
                            : std::string(unitName(own))});
        }
        // The unit replaces the scale instead of multiplying it, so this must come before "scale"
        // is read below. unitScale keeps the unit's own factor apart from the one the map adds.
        f.unit = unit->unit;
        f.scale = unit->scale;
        f.unitScale = unit->scale;
        f.unitGiven = true;
    }
    if (value.contains("scale")) {
        const json& v = value["scale"];
        // Stays empty for a wrong type, for zero or a negative number, and for a text that
        // parseScale does not accept; one refusal below answers them all.
        std::optional<Scale> scale;
        if (v.is_string()) {
            scale = parseScale(v.get<std::string>());
        } else if (v.is_number() && v.get<double>() > 0) {
            // A JSON number is written out as text so that parseScale reads both spellings.
            std::ostringstream number;
            number << v.get<double>();
            scale = parseScale(number.str());
        }
        if (!scale) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"%2.scale\" must be a positive number or a "
                                    "fraction such as \"1/60\""),
                       {key});
        }
        // Multiplied onto the unit's factor: with "unit": "g" and "scale": "1/60", f.scale becomes
        // the factor of g times 1/60, while unitScale remains the factor of g alone.
        f.scale = times(f.scale, *scale);
    }
    return {};
}

// A list of column headings, or one.
data::Result<std::vector<std::string>> headings(const json& value, const std::string& source,
                                                const std::string& key) {
    std::vector<std::string> out;
    // An empty array falls through to text below, which refuses it as not being a string, so a
    // successful result holds at least one heading.
    if (value.is_array() && !value.empty()) {
        for (const auto& each : value) {
            auto t = text(each, source, key);
            if (!t) {
                return t.error();
            }
            out.push_back(*t);
        }
        return out;
    }
    auto t = text(value, source, key);
    if (!t) {
        return t.error();
    }
    out.push_back(*t);
    return out;
}

// The field a key of the map names, with its unit.
data::Result<FieldColumn> fieldNamed(const std::string& name, const std::string& source,
                                     const std::string& key) {
    // The name is matched in lower case, so "PROT" gives the field "prot", but a refusal quotes it
    // as the map wrote it. unitGiven stays false, as the unit set here is only the field's own and
    // the map has not stated one.
    FieldColumn f;
    f.field = data::toLower(name);
    auto own = fieldUnit(f.field);
    if (!own) {
        return bad(source,
                   ALMANOR_TEXT("almanor::reference",
                                "the map %1: \"%2\": %3 is not a nutrient field of "
                                "the reference table"),
                   {key, name});
    }
    f.unit = *own;
    return f;
}

// Writes into map.values key by key, so after a refusal the map may be partly filled and should be
// dropped. Keys that are absent leave their defaults as they were.
data::Status parseValues(const json& v, const std::string& source, ImportMap& map) {
    if (!v.is_object()) {
        return bad(source,
                   ALMANOR_TEXT("almanor::reference", "the map %1: \"values\" must be an object"));
    }
    for (const auto& [key, value] : v.items()) {
        if (key == "decimalComma" || key == "lessThan") {
            if (!value.is_boolean()) {
                return bad(source,
                           ALMANOR_TEXT("almanor::reference",
                                        "the map %1: \"values.%2\" must be true or false"),
                           {key});
            }
            (key == "decimalComma" ? map.values.decimalComma : map.values.lessThan) =
                value.get<bool>();
        } else if (key == "words") {
            if (!value.is_object()) {
                return bad(source, ALMANOR_TEXT("almanor::reference",
                                                "the map %1: \"values.words\" must map the "
                                                "table's words to Tr, N, 0 or \"\""));
            }
            for (const auto& [word, meaning] : value.items()) {
                auto t = text(meaning, source, "values.words." + word);
                if (!t) {
                    return t.error();
                }
                // The empty string is a valid meaning (no value), so it must pass here and not
                // count as a missing entry.
                if (*t != "Tr" && *t != "N" && *t != "0" && !t->empty()) {
                    return bad(source,
                               ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"values.words.%2\" must be Tr, N, 0 "
                                            "or \"\" (no value)"),
                               {word});
                }
                // The key is trimmed and lower-cased, so " Traces" and "traces" share one entry
                // and the one read later wins. A lookup has to fold the cell's text in the same
                // way to find it.
                map.values.words[data::toLower(trim(word))] = *t;
            }
        } else {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference", "the map %1: unknown key \"values.%2\""),
                       {key});
        }
    }
    return {};
}

data::Status parseLong(const json& l, const std::string& source, ImportMap& map) {
    if (!l.is_object()) {
        return bad(source,
                   ALMANOR_TEXT("almanor::reference", "the map %1: \"long\" must be an object"));
    }
    LongLayout layout;
    // Unknown keys are looked for before missing ones, so a misspelt "nutrent" is reported as the
    // unknown key "long.nutrent" and not as a missing "long.nutrient".
    static const std::set<std::string> known = {"file", "food",  "nutrient", "value",
                                                "unit", "units", "nutrients"};
    for (const auto& [key, value] : l.items()) {
        if (known.count(key) == 0) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference", "the map %1: unknown key \"long.%2\""),
                       {key});
        }
    }
    for (auto [key, target] :
         {std::pair{"file", &layout.file}, std::pair{"food", &layout.food},
          std::pair{"nutrient", &layout.nutrient}, std::pair{"value", &layout.value}}) {
        // This test must come before l[key]: on a const JSON object, operator[] must not be given
        // a key that is absent.
        if (!l.contains(key)) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference", "the map %1: \"long.%2\" is missing"),
                       {key});
        }
        auto t = text(l[key], source, std::string("long.") + key);
        if (!t) {
            return t.error();
        }
        *target = *t;
    }
    // The one optional text of the layout; without it layout.unit stays "", which means no unit
    // column.
    if (l.contains("unit")) {
        auto t = text(l["unit"], source, "long.unit");
        if (!t) {
            return t.error();
        }
        layout.unit = *t;
    }
    // The table of units is optional as a whole, but once "units" is given, its file, code and
    // unit are all required.
    if (l.contains("units")) {
        const json& u = l["units"];
        if (!u.is_object()) {
            return bad(source, ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"long.units\" must be an object"));
        }
        for (auto [key, target] :
             {std::pair{"file", &layout.unitsFile}, std::pair{"code", &layout.unitsCode},
              std::pair{"unit", &layout.unitsUnit}}) {
            if (!u.contains(key)) {
                return bad(
                    source,
                    ALMANOR_TEXT("almanor::reference", "the map %1: \"long.units.%2\" is missing"),
                    {key});
            }
            auto t = text(u[key], source, std::string("long.units.") + key);
            if (!t) {
                return t.error();
            }
            *target = *t;
        }
    }
    if (!l.contains("nutrients") || !l["nutrients"].is_object()) {
        return bad(source, ALMANOR_TEXT("almanor::reference",
                                        "the map %1: \"long.nutrients\" must map nutrient "
                                        "codes to fields"));
    }
    for (const auto& [code, value] : l["nutrients"].items()) {
        const std::string key = "long.nutrients." + code;
        std::string fieldName;
        if (value.is_string()) {
            fieldName = value.get<std::string>();
        } else if (value.is_object() && value.contains("field")) {
            // Other keys are refused here because unitAndScale looks only at "unit" and "scale"
            // and would pass over a misspelt one.
            for (const auto& [k, v] : value.items()) {
                if (k != "field" && k != "unit" && k != "scale") {
                    return bad(
                        source,
                        ALMANOR_TEXT("almanor::reference", "the map %1: unknown key \"%2.%3\""),
                        {key, k});
                }
            }
            auto t = text(value["field"], source, key + ".field");
            if (!t) {
                return t.error();
            }
            fieldName = *t;
        } else {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"%2\" must be a field name or "
                                    "{\"field\", \"unit\"}"),
                       {key});
        }
        auto f = fieldNamed(fieldName, source, key);
        if (!f) {
            return f.error();
        }
        // For long values the column is the nutrient's code, not a heading: "1003": "prot" gives
        // the field prot with the column "1003".
        f->column = trim(code);
        // An entry that is a plain field name has no unit or scale to read and keeps the field's
        // own unit, with unitGiven false.
        if (value.is_object()) {
            ALMANOR_TRY(unitAndScale(value, source, key, *f));
        }
        layout.nutrients.push_back(std::move(*f));
    }
    map.longLayout = std::move(layout);
    return {};
}

}  // namespace almanor::reference::map_json
