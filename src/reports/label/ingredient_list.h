// The ingredient list of a label from the calculation's percentage table, and
// the text of a list of names.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/recipe.h"

namespace almanor::reports::label {

// A component as the ingredient list writes it (views of texts held elsewhere).
struct ListedComponent {
    std::string_view name;
    std::string_view declaration;  // as stored, without the added allergen words; empty: the name
    std::span<const std::string> addedAllergens;  // written after it: "(contains ^egg^)"
    calc::Decimal percent;                        // whole per cent
    bool overflow = false;                        // no per cent is known
};

// How a component's entry reads.
struct ComponentEntry {
    std::string text;
    // The declaration lists several ingredients (a comma outside brackets)
    // without a name for the whole, so the component's name leads it.
    bool namedByComponent = false;
};

// One component: its declaration (its name when it has none) on one line,
// with unpaired bold marks closed, and its whole per cent ("<1%" for 0): after
// a plain text ("Sugar (12%)"); after the name of a compound whose list
// follows in brackets ("Syrup (60%) (sugar, water)"); after the component's
// name, which leads a bare list ("Lasagne sheets (31%) (durum wheat semolina,
// egg)"). Added allergen words follow in brackets of their own.
ComponentEntry componentEntry(const ListedComponent& component);
// The same entry appended to `out`; true when the component's name leads it
// (ComponentEntry::namedByComponent).
bool appendComponentEntry(std::string& out, const ListedComponent& component);

// "Ingredients: " and the components' entries, largest first, joined by ", ".
std::string ingredientList(std::span<const ListedComponent> components);

// The text of a name list: "a", "a and b", "a, b and c".
std::string joinNames(const std::vector<std::string_view>& names);

}  // namespace almanor::reports::label
