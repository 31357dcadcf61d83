// The reference lists every new data directory gets: the mandated allergens
// and the allergen formatting words of the declarations.
#pragma once

#include <string>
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
// The formatting words: `in` words in lower case, in word order.
const std::vector<AllergenWord>& allergenWords();

}  // namespace almanor::data
