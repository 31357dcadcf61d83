// Nutrient value texts as food composition tables publish them, and the
// conversion of their amounts between units.
#pragma once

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

// A cell's text as it is stored: blanks around it removed; "" stays empty.
// Accepted as published: a number (digits with at most one point), "N", "Tr",
// a number in parentheses, a number in angle brackets. The number is converted
// from `from` to `to`: masses exactly by moving the point, energies by 4.184
// kJ per kcal rounded half up to the published number of decimals.
struct ValueResult {
    bool accepted = false;
    std::string text;       // the value to store
    std::string reason;     // when refused: the English wording of `wording`
    data::Message wording;  // when refused: why, as a translatable text
};
ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width);

}  // namespace almanor::reference
