// Nutrient value texts as food composition tables publish them, and the
// conversion of their amounts between units.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/message.h"

namespace almanor::reference {

enum class Unit { None, Gram, Milligram, Microgram, KiloJoule, KiloCalorie };

// "g", "mg", "µg" (micro sign or Greek mu), "ug", "mcg", "kJ", "kcal", in any
// letter case; "" is None. nullopt for anything else.
std::optional<Unit> parseUnit(std::string_view text);
std::string_view unitName(Unit unit);  // as the catalogue writes it ("ug" for micrograms)
// Masses convert among themselves, energies among themselves; None only to None.
bool convertible(Unit from, Unit to);

// The unit that the catalogue gives a `nutridat` field (its comment's UNIT=
// entry); None for a field without one. nullopt when the field is not a
// nutrient value field.
std::optional<Unit> fieldUnit(std::string_view field);

// A factor by which a table's number is multiplied before it is stored:
// `numerator / denominator` (0.3 is 3/10, tryptophan/60 is 1/60).
struct Scale {
    std::uint64_t numerator = 1;
    std::uint64_t denominator = 1;
    bool identity() const { return numerator == denominator; }
};
// "0.3", "1/60", "60" (digits with at most one point, or two such numbers
// divided); nullopt for anything else, zero or more than 9 digits each.
std::optional<Scale> parseScale(std::string_view text);
Scale times(Scale a, Scale b);

// What a nutrient field's unit text means for that field: "IU" converts to
// micrograms for retinol (1 IU = 0.3 ug) and vitamin D (1 IU = 0.025 ug).
struct FieldUnit {
    Unit unit = Unit::None;
    Scale scale;
};
std::optional<FieldUnit> parseFieldUnit(std::string_view field, std::string_view text);

// How a table writes its values beyond the forms kept as published.
struct ValueOptions {
    bool decimalComma = false;  // "12,3" is 12.3
    bool lessThan = false;      // "< 0.5" is stored as <0.5>
    // The table's own words (compared in any letter case, blanks around
    // removed) and the text stored for each: "Tr", "N", "0" or "" (no value).
    std::map<std::string, std::string> words;
};

// A cell's text as it is stored: blanks around it removed; "" stays empty.
// Accepted as published: a number (digits with at most one point, or in
// exponent form: "6.4e-7"), "N", "Tr", a number in parentheses, a number in
// angle brackets. The number is multiplied by `scale` (rounded half up to
// the decimals published plus those the factor needs) and converted from
// `from` to `to`: masses exactly by moving the point, energies by 4.184 kJ
// per kcal rounded half up to the published number of decimals. A number
// written in exponent form or scaled is rounded to fit the width.
struct ValueResult {
    bool accepted = false;
    std::string text;       // the value to store
    std::string reason;     // when refused: the English wording of `wording`
    data::Message wording;  // when refused: why, as a translatable text
};
ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width);
ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width, Scale scale,
                         const ValueOptions& options);

}  // namespace almanor::reference
