// A recipe book in memory, as the exchange document holds it and as the store
// holds it: the trees, the ingredients, the recipes with their lines, the
// allergens and their formatting words, each item with its id and its key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace almanor::exchange {

// A group of `foodgroups` or a heading of `recipegroup`; parentId 0 is the top.
struct TreeNode {
    std::int64_t id = 0;
    std::string key;
    std::int64_t parentId = 0;
    std::string name;  // as stored (a heading's with its leading blank)
    std::int64_t image = 0;
};

struct Ingredient {
    std::int64_t id = 0;
    std::string key;
    std::int64_t parentId = 0;
    std::string name;
    std::int64_t image = 0;
    bool expand = false;
    std::vector<std::string> values;  // one per data::kNutrientFields, "" not entered
    std::string shortdec, fulldec;
    std::vector<std::int64_t> allergenIds;  // in the order of the links' ids
};

struct Line {
    std::int64_t itemId = 0;
    bool itemIsRecipe = false;
    double quan = 0;
    bool portion = false;
    bool expand = false;
};

struct Recipe {
    std::int64_t id = 0;
    std::string key;
    std::int64_t parentId = 0;  // a heading
    std::string name;
    std::int64_t image = 2;
    std::string prefs;
    std::string shortdec, fulldec;
    double servings = 0;
    std::string servtext;
    std::int64_t prodtype = 0;
    std::vector<std::int64_t> allergenIds;
    std::vector<Line> lines;  // in line order
};

struct Allergen {
    std::int64_t id = 0;
    std::string key;
    std::string name;
    std::string usname;
    bool mandated = false;
};

struct FormattingWord {
    std::string in;
    std::int64_t action = 0;
    std::string out;
};

struct Book {
    std::string structure;  // the structure version it was written from
    std::vector<TreeNode> groups;
    std::vector<Ingredient> ingredients;
    std::vector<TreeNode> headings;
    std::vector<Recipe> recipes;
    std::vector<Allergen> allergens;
    std::vector<FormattingWord> formatting;

    bool holdsNoItems() const {
        return groups.empty() && ingredients.empty() && headings.empty() && recipes.empty();
    }
};

// Positions of a book's items by id, for following references.
struct BookIndex {
    explicit BookIndex(const Book& book);
    std::map<std::int64_t, std::size_t> groups, ingredients, headings, recipes, allergens;
};

// The names from the top of the tree down to the node, "/" between (a
// heading's leading blank left out); "" for id 0.
std::string treePath(const std::vector<TreeNode>& nodes,
                     const std::map<std::int64_t, std::size_t>& index, std::int64_t id);

// The name without the blanks around it.
std::string shownName(const std::string& name);

// A new random key (a UUID of version 4, lower case).
std::string newKey();

}  // namespace almanor::exchange
