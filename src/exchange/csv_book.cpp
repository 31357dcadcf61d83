/*
 * Exports the book as three CSV sheets: ingredients, recipes and recipe lines. buildCsvBook reads
 * four tables, widens a partial selection to everything its recipes use, and renders the sheets as
 * text with their row counts. writeCsvBook then puts those texts into a folder, writing temporary
 * files first and committing them afterwards. listRecipes returns the recipes alone, with their
 * paths and in the same order as the recipe sheet. Both readers resolve parents through Paths and
 * sort by sortKey, and both collect all rows before asking for a path.
 */
#include "exchange/csv_book.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <unordered_map>

#include "data/cursor.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "data/output_target.h"
#include "data/store_reads.h"
#include "data/text.h"
#include "data/value.h"
#include "data/workspace.h"
#include "exchange/csv_writer.h"

namespace almanor::exchange {

namespace fs = std::filesystem;
using data::ErrorCode;

namespace {

// The image value that marks a row of recipegroup as a recipe; rows with another value serve just
// as headings in paths. It is a double because it is compared with valueNumber's result.
constexpr double kRecipeImage = 2.0;

// One entry of a tree. A parent of 0 means the node stands at the top.
struct Node {
    std::int64_t parent = 0;
    std::string name;
};

// A tree's names by id, and the path of a node's parents from the top down.
class Paths {
  public:
    // A second row with the same id overwrites the first.
    void add(std::int64_t id, std::int64_t parent, std::string name) {
        nodes_[id] = Node{parent, std::move(name)};
    }
    // An unknown id gives 0, the same answer as for a node at the top, so its path comes out
    // empty.
    std::int64_t parentOf(std::int64_t id) const {
        auto found = nodes_.find(id);
        return found == nodes_.end() ? 0 : found->second.parent;
    }
    // The null result tells an unknown id from a node whose name is empty. The pointer refers into
    // the map and stays valid while the Paths object lives, even when more nodes are added.
    const std::string* name(std::int64_t id) const {
        auto found = nodes_.find(id);
        return found == nodes_.end() ? nullptr : &found->second.name;
    }
    // The names above `parent` joined from the top; a missing parent ends
    // the path, a cycle in damaged data too.
    std::string pathOf(std::int64_t parent) const {
        std::vector<const std::string*> names;
        std::set<std::int64_t> seen;
        // A parent already seen fails the insert and ends the walk, so two nodes that name each
        // other as parent give a finite path.
        while (parent != 0 && seen.insert(parent).second) {
            auto found = nodes_.find(parent);
            if (found == nodes_.end()) {
                break;
            }
            names.push_back(&found->second.name);
            parent = found->second.parent;
        }
        std::string path;
        // The walk went from the nearest parent upwards, so the names are joined in reverse. If 5
        // is "Rye" under 3 and 3 is "Bread" at the top, pathOf(5) collects Rye, Bread and returns
        // "Bread", the separator, "Rye".
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!path.empty()) {
                path += kPathSeparator;
            }
            path += **it;
        }
        return path;
    }

  private:
    std::unordered_map<std::int64_t, Node> nodes_;
};

std::string trimmed(const data::Value& value) {
    return std::string(data::trimBlanks(data::valueText(value)));
}

// A stored number as a sheet reads it: integers without a point.
std::string numberText(const data::Value& value) {
    return std::string(data::trimBlanks(data::valueText(value)));
}

// Opens `table` under an alias of its own for reading and closes it when done.
class TableRead {
  public:
    // A constructor has no result to return, so a failed opening is kept in error_. Callers must
    // look at error() before cursor(), which dereferences a pointer that is null after a failure.
    TableRead(data::Workspace& workspace, std::string_view table)
        : workspace_(workspace), alias_("csv_" + std::string(table)) {
        auto opened = workspace.use(table, alias_, data::CursorOptions::unbuffered());
        if (opened) {
            cursor_ = *opened;
        } else {
            error_ = opened.error();
        }
    }
    ~TableRead() {
        if (cursor_ != nullptr) {
            workspace_.close(alias_);
        }
    }
    // A copy would close the same alias a second time, so copying is ruled out.
    TableRead(const TableRead&) = delete;
    TableRead& operator=(const TableRead&) = delete;

    const std::optional<data::Error>& error() const { return error_; }
    data::Cursor& cursor() { return *cursor_; }

  private:
    data::Workspace& workspace_;
    std::string alias_;
    data::Cursor* cursor_ = nullptr;
    std::optional<data::Error> error_;
};

// A row of recipelist in memory. `item` is an id in recipegroup when itemIsRecipe is set and an id
// in nutridat otherwise. The quantity stays text, as it is printed and not calculated with.
struct Line {
    std::int64_t id = 0;
    std::int64_t recipe = 0;
    std::int64_t item = 0;
    bool itemIsRecipe = false;
    std::string quantity;
    bool portion = false;
    bool expand = false;
};

// The path is filled in after all rows of recipegroup have been read, because a parent's row may
// come later than the recipe's.
struct Recipe {
    std::int64_t id = 0;
    std::int64_t parent = 0;
    std::string name;
    std::string servings;
    std::string productType;
    std::string path;
};

// Case-blind order of the trees (letter case ignored, by code point).
std::string sortKey(std::string_view path, std::string_view name) {
    std::string key(path);
    // The \x01 sorts below every printable character, so a group stays together ahead of groups
    // whose names extend its own: "bread\x01rye" comes before "bread rolls\x01bun", though a space
    // would sort before the letters.
    key += '\x01';
    key += name;
    // Just A to Z are folded, so "Rye" and "rye" get equal keys. The bytes of other letters are
    // compared as they stand.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return key;
}

// The chosen recipes with every recipe their lines reach, and the ingredients
// of all of them with the chosen ones.
void closeSelection(const std::vector<Line>& lines, std::set<std::int64_t>& recipes,
                    std::set<std::int64_t>& ingredients) {
    // The lists point into `lines`, which must not change while they are in use.
    std::unordered_map<std::int64_t, std::vector<const Line*>> byRecipe;
    for (const Line& line : lines) {
        byRecipe[line.recipe].push_back(&line);
    }
    // Recipes still to be looked through, starting with the chosen ones. If recipe 1 is chosen,
    // has a line for recipe 2, and that has a line for ingredient 7, the sets end with recipes 1
    // and 2 and ingredient 7.
    std::vector<std::int64_t> pending(recipes.begin(), recipes.end());
    while (!pending.empty()) {
        const std::int64_t recipe = pending.back();
        pending.pop_back();
        for (const Line* line : byRecipe[recipe]) {
            if (line->itemIsRecipe) {
                // A recipe is queued just when it is new to the set. Each one is therefore looked
                // through once, and recipes that contain each other do not loop.
                if (recipes.insert(line->item).second) {
                    pending.push_back(line->item);
                }
            } else {
                ingredients.insert(line->item);
            }
        }
    }
}

data::Status writeFile(const fs::path& file, const std::string& text) {
    // Binary mode keeps the line ends exactly as they are in the text.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing before the test flushes the buffer, so an error that shows up only at that point,
    // such as a full disk, is reported too.
    out.close();
    if (!out) {
        return data::makeError(ErrorCode::Io, "\"" + file.string() + "\" could not be written");
    }
    return {};
}

}  // namespace

data::Result<CsvBook> buildCsvBook(data::Workspace& workspace, const CsvSelection& selection) {
    TableRead groupsRead(workspace, "foodgroups");
    TableRead foodsRead(workspace, "nutridat");
    TableRead recipesRead(workspace, "recipegroup");
    TableRead linesRead(workspace, "recipelist");
    // All four tables are checked before the first cursor is touched. On an early return the
    // destructors close those that did open.
    for (const TableRead* read : {&groupsRead, &foodsRead, &recipesRead, &linesRead}) {
        if (read->error()) {
            return *read->error();
        }
    }

    Paths groups;
    for (std::int64_t recno : groupsRead.cursor().visibleRecords()) {
        auto row = groupsRead.cursor().row(recno);
        groups.add(data::valueInteger(row->value("id")), data::valueInteger(row->value("parentid")),
                   trimmed(row->value("name")));
    }

    // Headings and recipes share recipegroup; headings make the paths.
    Paths headings;
    std::vector<Recipe> recipes;
    data::Cursor& recipeCursor = recipesRead.cursor();
    for (std::int64_t recno : recipeCursor.visibleRecords()) {
        auto row = recipeCursor.row(recno);
        const std::int64_t id = data::valueInteger(row->value("id"));
        const std::int64_t parent = data::valueInteger(row->value("parentid"));
        // Recipes are added as well as headings, because the line sheet looks up by id the name
        // and path of a recipe used as an item.
        headings.add(id, parent, trimmed(row->value("name")));
        if (data::valueNumber(row->value("image")) == kRecipeImage) {
            Recipe recipe;
            recipe.id = id;
            recipe.parent = parent;
            recipe.name = trimmed(row->value("name"));
            recipe.servings = numberText(row->value("servings"));
            // A table without this column is accepted; the product type then stays empty and the
            // sheet keeps its column.
            if (recipeCursor.fieldIndex("prodtype") >= 0) {
                recipe.productType = numberText(row->value("prodtype"));
            }
            recipes.push_back(std::move(recipe));
        }
    }
    for (Recipe& recipe : recipes) {
        recipe.path = headings.pathOf(recipe.parent);
    }

    std::vector<Line> lines;
    data::Cursor& lineCursor = linesRead.cursor();
    // Looked up once for the whole table. Without the column every line counts as not expanded,
    // and the field is not read.
    const bool linesExpand = lineCursor.fieldIndex("expandthis") >= 0;
    for (std::int64_t recno : lineCursor.visibleRecords()) {
        auto row = lineCursor.row(recno);
        Line line;
        line.id = data::valueInteger(row->value("id"));
        line.recipe = data::valueInteger(row->value("recipeid"));
        line.item = data::valueInteger(row->value("itemid"));
        line.itemIsRecipe = data::valueLogical(row->value("itemisrecipe"));
        line.quantity = numberText(row->value("quan"));
        line.portion = data::valueLogical(row->value("portion"));
        line.expand = linesExpand && data::valueLogical(row->value("expandthis"));
        lines.push_back(std::move(line));
    }
    // A recipe's lines in line id order, as the recipe editor shows them.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.recipe != b.recipe ? a.recipe < b.recipe : a.id < b.id;
    });

    std::set<std::int64_t> chosenRecipes(selection.recipes.begin(), selection.recipes.end());
    std::set<std::int64_t> chosenIngredients(selection.ingredients.begin(),
                                             selection.ingredients.end());
    // For the whole book the sets are left as they are, since the filters below test wholeBook
    // first and let every row through.
    if (!selection.wholeBook) {
        closeSelection(lines, chosenRecipes, chosenIngredients);
    }

    CsvBook book;
    data::Cursor& foods = foodsRead.cursor();
    // The nutrient columns this table really has, in the order of kNutrientFields. Heading and
    // rows both run over this list, which keeps each value under its caption.
    std::vector<const data::NutrientField*> fields;
    for (const data::NutrientField& field : data::kNutrientFields) {
        if (foods.fieldIndex(field.name) >= 0) {
            fields.push_back(&field);
        }
    }
    // The catalogue's unit of a field ("UNIT=g" in its comment), as the
    // ingredient editor labels its boxes.
    const data::TableDef* foodTable = workspace.database().table("nutridat");
    auto unitOf = [foodTable](std::string_view field) {
        const data::FieldDef* def = foodTable != nullptr ? foodTable->field(field) : nullptr;
        constexpr std::string_view kUnit = "UNIT=";
        // A missing table, field or "UNIT=" all end up as npos and give an empty unit.
        const std::size_t at = def != nullptr ? def->comment.find(kUnit) : std::string::npos;
        if (at == std::string::npos) {
            return std::string();
        }
        std::string_view unit = std::string_view(def->comment).substr(at + kUnit.size());
        // The unit ends at a semicolon or line break, or at the end of the comment: "UNIT=g;x"
        // gives "g". When no such character is found, substr takes all that is left.
        unit = unit.substr(0, unit.find_first_of(";\r\n"));
        return std::string(data::trimBlanks(unit));
    };
    {
        CsvWriter sheet;
        std::vector<std::string> heading{"Id", "Group", "Name"};
        for (const data::NutrientField* field : fields) {
            std::string caption = workspace.database().fieldCaption("nutridat", field->name);
            // The caption from the database comes first; the built-in one steps in when that is
            // empty.
            if (caption.empty()) {
                caption = std::string(field->caption);
            }
            heading.push_back(columnHeading(caption, unitOf(field->name)));
        }
        sheet.addRow(heading);
        // Holds the finished sort key, so paths are not built again in each comparison. The row
        // itself is read again by its record number when it is printed.
        struct Food {
            std::string key;
            std::int64_t recno = 0;
        };
        std::vector<Food> order;
        for (std::int64_t recno : foods.visibleRecords()) {
            auto row = foods.row(recno);
            const std::int64_t id = data::valueInteger(row->value("id"));
            if (!selection.wholeBook && !chosenIngredients.contains(id)) {
                continue;
            }
            order.push_back({sortKey(groups.pathOf(data::valueInteger(row->value("parentid"))),
                                     trimmed(row->value("name"))),
                             recno});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const Food& a, const Food& b) { return a.key < b.key; });
        for (const Food& food : order) {
            auto row = foods.row(food.recno);
            std::vector<std::string> cells{
                std::to_string(data::valueInteger(row->value("id"))),
                groups.pathOf(data::valueInteger(row->value("parentid"))),
                trimmed(row->value("name"))};
            for (const data::NutrientField* field : fields) {
                cells.push_back(trimmed(row->value(field->name)));
            }
            sheet.addRow(cells);
        }
        book.ingredientCount = order.size();
        book.ingredients = sheet.text();
    }

    // Filtering waits until here because the path and name lookups need the unchosen rows too.
    // `headings` still holds them all.
    std::erase_if(recipes, [&](const Recipe& recipe) {
        return !selection.wholeBook && !chosenRecipes.contains(recipe.id);
    });
    std::stable_sort(recipes.begin(), recipes.end(), [](const Recipe& a, const Recipe& b) {
        return sortKey(a.path, a.name) < sortKey(b.path, b.name);
    });
    {
        CsvWriter sheet;
        sheet.addRow({"Id", "Heading", "Name", "Servings", "Product Type"});
        for (const Recipe& recipe : recipes) {
            sheet.addRow({std::to_string(recipe.id), recipe.path, recipe.name, recipe.servings,
                          recipe.productType});
        }
        book.recipeCount = recipes.size();
        book.recipes = sheet.text();
    }

    // Holds ingredient names by id, with parents that are ids of food groups. Paths are therefore
    // taken from `groups` and never from this object.
    Paths foodNames;
    for (std::int64_t recno : foods.visibleRecords()) {
        auto row = foods.row(recno);
        foodNames.add(data::valueInteger(row->value("id")),
                      data::valueInteger(row->value("parentid")), trimmed(row->value("name")));
    }
    {
        CsvWriter sheet;
        sheet.addRow({"Recipe Id", "Recipe Heading", "Recipe", "Line", "Item Kind", "Item Id",
                      "Item Path", "Item", "Quantity", "Amount In", "Expand"});
        // The lines were sorted by recipe and line id, and filling the lists in that order keeps
        // each recipe's lines sorted.
        std::unordered_map<std::int64_t, std::vector<const Line*>> byRecipe;
        for (const Line& line : lines) {
            byRecipe[line.recipe].push_back(&line);
        }
        for (const Recipe& recipe : recipes) {
            int order = 0;
            for (const Line* line : byRecipe[recipe.id]) {
                // `items` finds the item itself, `parents` the tree above it. For a recipe both
                // are the same tree; an ingredient lies in one table and its groups in another.
                const Paths& items = line->itemIsRecipe ? headings : foodNames;
                const Paths& parents = line->itemIsRecipe ? headings : groups;
                std::string itemPath;
                std::string itemName;
                // An item whose row is not found still gets its line, with its id but with an
                // empty name and path.
                if (const std::string* name = items.name(line->item)) {
                    itemName = *name;
                    itemPath = parents.pathOf(items.parentOf(line->item));
                }
                // The line number is counted afresh for each recipe: lines with ids 12, 15 and 20
                // are printed as 1, 2 and 3.
                sheet.addRow({std::to_string(recipe.id), recipe.path, recipe.name,
                              std::to_string(++order), line->itemIsRecipe ? "recipe" : "ingredient",
                              std::to_string(line->item), itemPath, itemName, line->quantity,
                              line->portion ? "portions" : "grams", line->expand ? "yes" : "no"});
                ++book.lineCount;
            }
        }
        book.recipeLines = sheet.text();
    }
    return book;
}

data::Result<std::vector<RecipeEntry>> listRecipes(data::Workspace& workspace) {
    TableRead read(workspace, "recipegroup");
    if (read.error()) {
        return *read.error();
    }
    Paths headings;
    std::vector<RecipeEntry> recipes;
    // Runs parallel to `recipes`, as the entries carry no parent id. The paths must be set before
    // the sort, which reorders the recipes but not this list.
    std::vector<std::int64_t> parents;
    for (std::int64_t recno : read.cursor().visibleRecords()) {
        auto row = read.cursor().row(recno);
        const std::int64_t id = data::valueInteger(row->value("id"));
        const std::int64_t parent = data::valueInteger(row->value("parentid"));
        headings.add(id, parent, trimmed(row->value("name")));
        if (data::valueNumber(row->value("image")) == kRecipeImage) {
            recipes.push_back(
                {id, {}, trimmed(row->value("name")), data::valueNumber(row->value("servings"))});
            parents.push_back(parent);
        }
    }
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        recipes[i].path = headings.pathOf(parents[i]);
    }
    std::stable_sort(recipes.begin(), recipes.end(),
                     [](const RecipeEntry& a, const RecipeEntry& b) {
                         return sortKey(a.path, a.name) < sortKey(b.path, b.name);
                     });
    return recipes;
}

data::Status writeCsvBook(const CsvBook& book, const fs::path& folder,
                          const std::vector<fs::path>& keptFolders) {
    std::error_code ec;
    if (folder.empty()) {
        return data::makeError(ErrorCode::InvalidArgument, "no folder was given for the CSV files");
    }
    for (const fs::path& kept : keptFolders) {
        // Compares the folders themselves and not their spelling, so a relative path or a link to
        // a kept folder is recognised. The call gives false on an error, so a folder that does not
        // exist yet passes on to be created.
        if (fs::equivalent(folder, kept, ec)) {
            return data::makeError(ErrorCode::InvalidArgument,
                                   "the CSV files cannot be written into the data directory \"" +
                                       folder.string() + "\"");
        }
    }
    if (!fs::exists(folder, ec)) {
        // Makes just the last level of the path; the folder above it has to exist.
        if (!fs::create_directory(folder, ec)) {
            return data::makeError(ErrorCode::Io, "the folder \"" + folder.string() +
                                                      "\" could not be made: " + ec.message());
        }
    } else if (!fs::is_directory(folder, ec)) {
        return data::makeError(ErrorCode::InvalidArgument,
                               "\"" + folder.string() + "\" is a file, not a folder");
    }
    const std::pair<std::string_view, const std::string*> files[] = {
        {kIngredientsCsv, &book.ingredients},
        {kRecipesCsv, &book.recipes},
        {kRecipeLinesCsv, &book.recipeLines}};
    // Collects the finished temporaries. All three are written before the first commit, so a
    // failed write returns before any file has been committed.
    std::vector<data::OutputFile> outputs;
    for (const auto& [name, text] : files) {
        auto output = data::OutputFile::begin(folder / name, keptFolders);
        if (!output) {
            return output.error();
        }
        ALMANOR_TRY(writeFile(output->temporary(), *text));
        outputs.push_back(std::move(*output));
    }
    for (data::OutputFile& output : outputs) {
        ALMANOR_TRY(output.commit());
    }
    return {};
}

}  // namespace almanor::exchange
