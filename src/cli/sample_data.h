// The sample data set that `almanor-cli init --sample` writes, and the
// reference lists that every new data directory gets (the mandated allergens
// and the allergen formatting words).
//
// Pure data: storing it is the caller's business. Ingredient values are texts
// per 100 g in the form the entry boxes accept; field names are those of
// data::kNutrientFields.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace almanor::cli::sample {

// A row of `foodgroups`; parentId 0 is the top level.
struct Group {
    int id;
    int parentId;
    std::string name;
};

// A row of `nutridat`, with its allergen assignments by allergen name.
struct Ingredient {
    int id;
    int groupId;
    std::string name;                                         // at most 70 characters
    std::vector<std::pair<std::string, std::string>> values;  // field name -> value text
    std::string shortdec, fulldec;                            // with ^bold^ marks
    std::vector<std::string> allergens;                       // names from mandatedAllergens()
};

// A heading of `recipegroup`. The name is stored with one leading blank; it is
// given here without it.
struct RecipeHeading {
    int id;
    int parentId;
    std::string name;
};

// A row of `recipelist`. `quan` is grams, or whole sub-recipes when `portion`.
struct RecipeLine {
    int itemId;
    bool itemIsRecipe;
    std::string quan;
    bool portion;
    bool expandThis;
};

// A recipe of `recipegroup` with its lines and its own allergen assignments.
struct Recipe {
    int id;
    int headingId;
    std::string name;
    int servings;
    std::string servText;
    int prodType;  // 1 Food, 2 Drink
    std::string shortdec, fulldec;
    std::vector<std::string> allergens;
    std::vector<RecipeLine> lines;
};

// A row of `allergenlookup`: action 0 marks `in` bold, 1 appends `out` after
// it, 2 replaces it by `out`.
struct AllergenWord {
    std::string in;
    int action;
    std::string out;
};

// Sample data. Headings and recipes share one id space (both are rows of
// `recipegroup`).
const std::vector<Group>& groups();
const std::vector<Ingredient>& ingredients();
const std::vector<RecipeHeading>& recipeHeadings();
const std::vector<Recipe>& recipes();

// Reference lists for every new data directory.
const std::vector<std::string>& mandatedAllergens();  // the 14 allergens that must be declared
const std::vector<AllergenWord>& allergenWords();     // `in` words in lower case, in word order

}  // namespace almanor::cli::sample
