/*
 * Keeps the fixed allergen lists as function-local statics, built on the first call and handed out
 * by reference. The names in mandatedAllergens are also the keys of usAllergenNames, which
 * usAllergenName searches, so a name must be spelled the same in both lists. The formatting words
 * are a separate list that the lookup does not touch.
 */
#include "data/reference_lists.h"

namespace almanor::data {

// Callers may keep the reference, as the static list lives until the program ends.
const std::vector<std::string>& mandatedAllergens() {
    static const std::vector<std::string> names = {"Celery",
                                                   "Cereals containing gluten",
                                                   "Crustaceans",
                                                   "Eggs",
                                                   "Fish",
                                                   "Lupin",
                                                   "Milk",
                                                   "Molluscs",
                                                   "Mustard",
                                                   "Peanuts",
                                                   "Sesame",
                                                   "Soya",
                                                   "Sulphur dioxide and sulphites",
                                                   "Tree nuts"};
    return names;
}

// Eight of the fourteen mandated names have an entry here; the other six get an empty result from
// usAllergenName.
const std::vector<std::pair<std::string, std::string>>& usAllergenNames() {
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"Crustaceans", "crustacean shellfish"},
        {"Eggs", "egg"},
        {"Fish", "fish"},
        {"Milk", "milk"},
        {"Peanuts", "peanuts"},
        {"Sesame", "sesame"},
        {"Soya", "soy"},
        {"Tree nuts", "tree nuts"}};
    return names;
}

// Compares exactly, including case: "Soya" gives "soy", but "soya" gives an empty view. The view
// returned points into the static list and so stays valid after the call.
std::string_view usAllergenName(std::string_view mandatedName) {
    for (const auto& [name, usName] : usAllergenNames()) {
        if (name == mandatedName) {
            return usName;
        }
    }
    // Stands both for a mandated allergen without a US name and for a name that is not in the list
    // at all; the caller cannot tell them apart.
    return {};
}

// Rows with action 0 leave `out` empty. For action 1 `out` begins with a space, because it goes
// straight behind the word: "casein" becomes "casein (^milk^)". For action 2 it is the whole new
// text, so "e221" becomes "sodium ^sulphite^". "anchovies" has a row of its own since dropping its
// "s" gives "anchovie", not "anchovy". Insert new words in lower case at their place in the order.
const std::vector<AllergenWord>& allergenWords() {
    // Plurals ending in "s" are found through their singular, so only the
    // singular is listed; irregular plurals are listed as they are written.
    static const std::vector<AllergenWord> words = {
        {"almond", 0, ""},
        {"anchovies", 0, ""},
        {"anchovy", 0, ""},
        {"arachis", 1, " (^peanut^)"},
        {"barley", 0, ""},
        {"butter", 0, ""},
        {"buttermilk", 0, ""},
        {"casein", 1, " (^milk^)"},
        {"cashew", 0, ""},
        {"celeriac", 0, ""},
        {"celery", 0, ""},
        {"cheese", 0, ""},
        {"clam", 0, ""},
        {"cod", 0, ""},
        {"crab", 0, ""},
        {"crayfish", 0, ""},
        {"cream", 0, ""},
        {"crustacean", 0, ""},
        {"e220", 2, "^sulphur dioxide^"},
        {"e221", 2, "sodium ^sulphite^"},
        {"e222", 2, "sodium hydrogen ^sulphite^"},
        {"e223", 2, "sodium ^metabisulphite^"},
        {"e224", 2, "potassium ^metabisulphite^"},
        {"e226", 2, "calcium ^sulphite^"},
        {"e227", 2, "calcium hydrogen ^sulphite^"},
        {"e228", 2, "potassium hydrogen ^sulphite^"},
        {"egg", 0, ""},
        {"fish", 0, ""},
        {"ghee", 1, " (^milk^)"},
        {"groundnut", 0, ""},
        {"haddock", 0, ""},
        {"hazelnut", 0, ""},
        {"kamut", 1, " (^wheat^)"},
        {"lactose", 1, " (^milk^)"},
        {"langoustine", 0, ""},
        {"lobster", 0, ""},
        {"lupin", 0, ""},
        {"macadamia", 0, ""},
        {"mackerel", 0, ""},
        {"metabisulphite", 0, ""},
        {"milk", 0, ""},
        {"mollusc", 0, ""},
        {"mussel", 0, ""},
        {"mustard", 0, ""},
        {"oat", 0, ""},
        {"octopus", 0, ""},
        {"oyster", 0, ""},
        {"peanut", 0, ""},
        {"pecan", 0, ""},
        {"pistachio", 0, ""},
        {"plaice", 0, ""},
        {"prawn", 0, ""},
        {"rye", 0, ""},
        {"salmon", 0, ""},
        {"sardine", 0, ""},
        {"scallop", 0, ""},
        {"sesame", 0, ""},
        {"shrimp", 0, ""},
        {"soy", 0, ""},
        {"soya", 0, ""},
        {"soybean", 0, ""},
        {"spelt", 1, " (^wheat^)"},
        {"squid", 0, ""},
        {"sulphite", 0, ""},
        {"tahini", 1, " (^sesame^)"},
        {"tofu", 1, " (^soya^)"},
        {"trout", 0, ""},
        {"tuna", 0, ""},
        {"walnut", 0, ""},
        {"wheat", 0, ""},
        {"whey", 1, " (^milk^)"},
        {"yoghurt", 0, ""},
        {"yogurt", 0, ""},
    };
    return words;
}

}  // namespace almanor::data
