// A data directory's book as three CSV files for spreadsheets:
// "ingredients.csv" (group path, name, every value field headed by its
// caption and unit), "recipes.csv" (heading path, name, servings, product
// type) and "recipe-lines.csv" (each recipe's lines in order: the item's kind,
// path and name, quantity, grams or portions, expand). Only live rows are
// written; paths join the names from the top down with " / ".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::exchange {

inline constexpr std::string_view kIngredientsCsv = "ingredients.csv";
inline constexpr std::string_view kRecipesCsv = "recipes.csv";
inline constexpr std::string_view kRecipeLinesCsv = "recipe-lines.csv";
inline constexpr std::string_view kPathSeparator = " / ";

// What goes out: the whole book, or the chosen ingredients and recipes. A
// chosen recipe brings every recipe and ingredient its lines use, at any
// depth, so its lines can be read in the sheet.
struct CsvSelection {
    bool wholeBook = true;
    std::vector<std::int64_t> ingredients;
    std::vector<std::int64_t> recipes;
};

// The three files' texts, each starting with the byte order mark.
struct CsvBook {
    std::string ingredients;
    std::string recipes;
    std::string recipeLines;
    std::size_t ingredientCount = 0;
    std::size_t recipeCount = 0;
    std::size_t lineCount = 0;
};

// A live recipe of `recipegroup` with its heading path.
struct RecipeEntry {
    std::int64_t id = 0;
    std::string path;
    std::string name;
    double servings = 0;
};

// Every live recipe in the order of the recipe tree (heading path, then name;
// letter case ignored).
data::Result<std::vector<RecipeEntry>> listRecipes(data::Workspace& workspace);

// Reads the stored rows of `nutridat`, `foodgroups`, `recipegroup` and
// `recipelist` through cursors of `workspace` (opened under aliases of their
// own and closed again) and writes the texts.
data::Result<CsvBook> buildCsvBook(data::Workspace& workspace, const CsvSelection& selection);

// Writes the three files into `folder` (made when missing; its parent must
// exist), each through the output rule: written beside, flushed, renamed over
// the old file; nothing is replaced before all three are written. A folder
// that is one of `keptFolders`, or a file there that is not an earlier
// output, is refused.
data::Status writeCsvBook(const CsvBook& book, const std::filesystem::path& folder,
                          const std::vector<std::filesystem::path>& keptFolders);

}  // namespace almanor::exchange
