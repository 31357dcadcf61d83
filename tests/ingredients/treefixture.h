// Data for the ingredient tree's tests: a plain database in a temporary
// folder with the groups, ingredients and recipe lines a test names, and the
// tree's workspace over it with the cursors the window opens.
#pragma once

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreerules.h"

namespace almanor::ingredients::testing {

// A parent of 0 puts the group on the top level; otherwise it is the id of another group. {1, 0,
// "Dairy"} and {2, 1, "Cheese"} give Dairy > Cheese, with the tree keys A1 and A2.
struct GroupRow {
    std::int64_t id;
    std::int64_t parent;
    std::string name;
    int image = kImageUserGroup;
};
// The parent is the id of a group, not of another ingredient. Ingredients and groups are stored in
// different tables and their keys start with different letters (I10, A2), so an id may occur in
// both.
struct IngredientRow {
    std::int64_t id;
    std::int64_t parent;
    std::string name;
    int image = kImageUserIngredient;
};
// A recipe `recipe` with a line of ingredient `item`.
struct UseRow {
    // Rows may repeat a recipe id to give that recipe several lines. The recipe's name is then
    // taken from the first of them, and only if the recipe is not stored yet.
    std::int64_t recipe;
    std::string recipeName;
    std::int64_t item;
};

// Without buffering a replace needs no commit afterwards. fill() relies on this: it ends without
// saving, and workspaces opened later still find its rows.
inline constexpr data::CursorOptions kDirect{false, data::Buffering::None, ""};

class TreeData {
  public:
    TreeData(const std::vector<GroupRow>& groups, const std::vector<IngredientRow>& ingredients,
             const std::vector<UseRow>& uses = {}) {
        directory_ = std::filesystem::path(dir_.path().toStdString());
        auto database = data::Database::create(directory_, std::nullopt);
        // qFatal ends the whole test program, so no test goes on with a half-made fixture.
        if (!database) {
            qFatal("cannot create the test database: %s", database.error().describe().c_str());
        }
        fill(directory_, groups, ingredients, uses);
    }

    const std::filesystem::path& directory() const { return directory_; }

    // A workspace with the cursors of the tree window.
    std::unique_ptr<data::Workspace> treeWorkspace() const {
        // Each call opens a workspace of its own, which the caller owns. It must be gone before
        // this object, whose temporary folder holds the files.
        auto ws = data::Workspace::open(directory_, std::nullopt);
        if (!ws) {
            qFatal("cannot open the workspace");
        }
        // Edits through the table-buffered cursors (nutridat, foodgroups, alookup) stay in this
        // workspace until they are committed. The tests use this to tell pending changes from
        // saved ones.
        data::CursorOptions buffered{false, data::Buffering::OptimisticTable, "name"};
        (void)(*ws)->use(
            "nutridat", "nutridat",
            {false, data::Buffering::OptimisticTable, "name", IngredientTreeRules::nodeFields()});
        (void)(*ws)->use("foodgroups", "foodgroups", buffered);
        (void)(*ws)->use("keys", "keys", {false, data::Buffering::None, "table"});
        (void)(*ws)->use("allergens", "Allergens", {false, data::Buffering::None, "name"});
        (void)(*ws)->use("alookup", "Alookup", {false, data::Buffering::OptimisticTable, ""});
        // The workspace sits in the result object as a unique_ptr, which cannot be copied, so it
        // has to be moved out.
        return std::move(*ws);
    }

    // A second user's workspace with unbuffered cursors.
    std::unique_ptr<data::Workspace> otherUser() const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        (void)(*ws)->use("nutridat", "", kDirect);
        (void)(*ws)->use("foodgroups", "", kDirect);
        (void)(*ws)->use("alookup", "", kDirect);
        return std::move(*ws);
    }

    // What is stored now: a field of a row by id, read from the file.
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return data::valueText(c->value(field));
    }
    bool storedDeleted(const std::string& table, std::int64_t id) const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        // Deleted rows have to be made visible first, or locate() would pass over the very row in
        // question.
        c->setShowDeleted(true);
        // The order matters: deleted() tells about the row the pointer stands on, so it is asked
        // only after locate() has found the id. A row that is missing altogether gives false.
        return c->locate([id](const data::Cursor& row) { return row.integer("id") == id; }) &&
               c->deleted();
    }

    // Adds the rows to the database of an existing data directory.
    static void fill(const std::filesystem::path& directory, const std::vector<GroupRow>& groups,
                     const std::vector<IngredientRow>& ingredients,
                     const std::vector<UseRow>& uses = {}) {
        auto ws = data::Workspace::open(directory, std::nullopt);
        auto* g = *(*ws)->use("foodgroups", "", kDirect);
        auto* n = *(*ws)->use("nutridat", "", kDirect);
        auto* r = *(*ws)->use("recipegroup", "", kDirect);
        auto* l = *(*ws)->use("recipelist", "", kDirect);
        for (const GroupRow& row : groups) {
            add(*g, {{"id", data::Value(row.id)},
                     {"parentid", data::Value(static_cast<double>(row.parent))},
                     {"name", data::Value(row.name)},
                     {"image", data::Value(static_cast<double>(row.image))}});
        }
        for (const IngredientRow& row : ingredients) {
            add(*n, {{"id", data::Value(row.id)},
                     {"parentid", data::Value(static_cast<double>(row.parent))},
                     {"name", data::Value(row.name)},
                     {"image", data::Value(static_cast<double>(row.image))}});
        }
        for (const UseRow& use : uses) {
            // A recipe is added once, but every use adds a line. Two rows {101, "Soup", 20} give
            // one recipe Soup with two lines of ingredient 20.
            if (!r->locate([&](const data::Cursor& c) { return c.integer("id") == use.recipe; })) {
                add(*r, {{"id", data::Value(use.recipe)}, {"name", data::Value(use.recipeName)}});
            }
            add(*l, {{"recipeid", data::Value(use.recipe)}, {"itemid", data::Value(use.item)}});
        }
    }

    // append() makes the new row the current one, and the replaces then fill it. A failure ends
    // the program, because a partly filled row would make later checks misleading.
    static void add(data::Cursor& cursor,
                    const std::vector<std::pair<std::string, data::Value>>& fields) {
        if (!cursor.append()) {
            qFatal("append failed");
        }
        for (const auto& [name, value] : fields) {
            if (!cursor.replace(name, value)) {
                qFatal("replace of %s failed", name.c_str());
            }
        }
    }

  private:
    // The folder is removed with this object, so the database lives exactly as long as the
    // fixture. Declare a TreeData before whatever opens workspaces on it.
    QTemporaryDir dir_;
    std::filesystem::path directory_;
};

// The children's texts of a node ("" = the top level).
inline QStringList childTexts(const TreeNodes& nodes, const QString& key = {}) {
    // An unknown key gives an empty list, just as a node without children does, so an empty result
    // does not prove that the node exists.
    QStringList texts;
    const TreeNode* node = key.isEmpty() ? nodes.root() : nodes.node(key);
    if (node != nullptr) {
        for (const TreeNode* child : node->children) {
            texts << child->text;
        }
    }
    return texts;
}

}  // namespace almanor::ingredients::testing
