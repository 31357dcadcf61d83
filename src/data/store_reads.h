// The store's named reads: what the screens, the command line tool and the
// reference import ask of the stored rows beyond a cursor's own table (who
// uses a recipe, names by id, an ingredient's allergens, a food's notes, the
// tables' row counts), and the one bulk write that fills a new database.
// With the row store (rowstore.h) this is the home of every statement on
// stored rows: callers outside src/data write no SQL and never see the
// hidden columns. Unless a read says otherwise it gives live rows only (not
// marked deleted), in the order they were stored, and texts as stored (with
// their trailing blanks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/result.h"
#include "data/value.h"

namespace almanor::data {

class Database;

struct IdName {
    std::int64_t id = 0;
    std::string name;

    bool operator==(const IdName&) const = default;
};

struct IdParent {
    std::int64_t id = 0;
    std::int64_t parentId = 0;

    bool operator==(const IdParent&) const = default;
};

// ------------------------------------------------------------ the recipe graph
// The live recipes that use `recipeId` as a sub-recipe on a live line, in the
// order of those lines (a recipe once for each such line).
Result<std::vector<std::int64_t>> recipeUsers(Database& database, std::int64_t recipeId);
// The live recipes on the live lines of `recipeId`, in line order.
Result<std::vector<std::int64_t>> childRecipes(Database& database, std::int64_t recipeId);
// The ingredient ids on the live lines of `recipeId`, in line order, whether
// or not the ingredient is still there.
Result<std::vector<std::int64_t>> childIngredients(Database& database, std::int64_t recipeId);
// The stored name of a live recipe (or heading) and of a live ingredient;
// none when there is no such row.
Result<std::optional<std::string>> recipeName(Database& database, std::int64_t id);
Result<std::optional<std::string>> ingredientName(Database& database, std::int64_t id);

// ------------------------------------------------------------ an ingredient's uses
// The live recipes with a live line of the ingredient, each once, ordered by
// their stored names (byte order), then by id.
Result<std::vector<IdName>> ingredientUses(Database& database, std::int64_t ingredientId);
// Whether any live recipe has a live line of the ingredient.
Result<bool> ingredientUsed(Database& database, std::int64_t ingredientId);

// ------------------------------------------------------------ trees
// Every live ingredient (nutridat) and every live recipe or heading
// (recipegroup), with its stored name.
Result<std::vector<IdName>> ingredientNames(Database& database);
Result<std::vector<IdName>> recipeNames(Database& database);
// Every live food group (foodgroups) and ingredient (nutridat) with the id
// of its parent, as stored now.
Result<std::vector<IdParent>> groupParents(Database& database);
Result<std::vector<IdParent>> ingredientParents(Database& database);
// Every live heading and recipe (recipegroup) with the id of its parent, as
// stored now; `recipes` picks the recipes (image 2), else the headings.
Result<std::vector<IdParent>> recipeParents(Database& database, bool recipes);

// ------------------------------------------------------------ allergens
// The names of the live allergens that the ingredient's live links (alookup)
// name, in link order.
Result<std::vector<std::string>> ingredientAllergenNames(Database& database,
                                                         std::int64_t ingredientId);

// Every live allergen of the list with the name it has in the US, in record
// order. `usName` is "" where the entry has none (or the database's list is
// of a structure without US names).
struct AllergenNames {
    std::int64_t id = 0;
    std::string name;
    std::string usName;

    bool operator==(const AllergenNames&) const = default;
};
Result<std::vector<AllergenNames>> allergenUsNames(Database& database);

// ------------------------------------------------------------ reference foods
struct FoodNote {
    std::string kind;          // ndacro: "DESC", "COMM" or a nutrient's code
    std::string content;       // the note's text
    std::string nutrientName;  // the name nlookup gives the code; "" when none

    bool operator==(const FoodNote&) const = default;
};
// A reference food's notes (ndnotes) in stored order, each with the name of
// the first live nutrient (nlookup) whose code is the note's kind, trailing
// blanks aside. None when the database has no notes table; no names when it
// has no nutrient table.
Result<std::vector<FoodNote>> foodNotes(Database& database, std::int64_t foodId);
// The codes of a reference folder's live foods (nutridat.foodcode) that have
// one, trailing blanks aside; of the food `foodId` alone when given. None when
// the folder's foods have no code field.
Result<std::vector<IdName>> foodCodes(Database& database,
                                      std::optional<std::int64_t> foodId = std::nullopt);

// ------------------------------------------------------------ counts
struct TableCount {
    std::string table;
    std::int64_t live = 0;
    std::int64_t deleted = 0;  // marked deleted, not yet removed by the cleanup

    bool operator==(const TableCount&) const = default;
};
// Every table of the database's catalogue (in `Database::tableNames` order)
// with its live and its deleted rows.
Result<std::vector<TableCount>> tableCounts(Database& database);

// ------------------------------------------------------------ filling a new database
// Rows for one table: `count` rows of the values of `fields`, each given by
// `fill` (the row's index and its values, one per field, to overwrite;
// types as the fields store them, already conformed to their widths).
struct NewRows {
    std::string table;
    std::vector<std::string> fields;
    std::size_t count = 0;
    std::function<Status(std::size_t row, std::vector<Value>& values)> fill;
};
// Adds the rows of every table, as live rows numbered in the order given, in
// one transaction (the connection's own when one is open): all rows or none.
// For filling a database that nobody else uses yet (a reference folder being
// built); it does not take ids and does not check what is stored.
Status appendRows(Database& database, const std::vector<NewRows>& tables);

}  // namespace almanor::data
