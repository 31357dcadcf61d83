// The sample data set that `almanor-cli init --sample` writes. The reference
// lists every new data directory gets live in the core (data/reference_lists.h).
//
// Pure data: storing it is the caller's business. Ingredient values are texts
// per 100 g in the form the entry boxes accept; field names are those of
// data::kNutrientFields.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/reference_lists.h"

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

using data::AllergenWord;
using data::allergenWords;
using data::mandatedAllergens;

// Sample data. Headings and recipes share one id space (both are rows of
// `recipegroup`).
const std::vector<Group>& groups();
const std::vector<Ingredient>& ingredients();
const std::vector<RecipeHeading>& recipeHeadings();
const std::vector<Recipe>& recipes();

}  // namespace almanor::cli::sample
