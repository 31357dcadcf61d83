// The reference lists every new data directory gets: the mandated allergens
// and the allergen formatting words of the declarations.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace almanor::data {

// A row of `allergenlookup`: action 0 marks `in` bold, 1 appends `out` after
// it, 2 replaces it by `out`.
struct AllergenWord {
    std::string in;
    int action;
    std::string out;
};

// The 14 allergens that must be declared, as the allergen list shows them.
const std::vector<std::string>& mandatedAllergens();
// The US names of the mandated allergens that have one, by their name above:
// the major food allergens as US labels name them. "Cereals containing
// gluten" has none (wheat must be named where it is present).
const std::vector<std::pair<std::string, std::string>>& usAllergenNames();
// The US name of a mandated allergen (its name as above); "" when it has none.
std::string_view usAllergenName(std::string_view mandatedName);
// The formatting words: `in` words in lower case, in word order.
const std::vector<AllergenWord>& allergenWords();

}  // namespace almanor::data
