// The rules of the recipe tree (the `recipetree` control), without pixels:
// loading every heading and recipe into a TreeNodes store, the name rule,
// adding, renaming, moving and deleting, making a recipe ready for editing,
// finding one, and saving or discarding every pending change together. It
// works on the tables of a workspace and changes nothing in the database
// until commitChanges, which stores `recipegroup`, `recipelist` and
// `Alookup` in one transaction.
//
// The window (recipetreewindow.h) calls it for every event; tests drive it directly.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/workspace.h"
#include "tree/treenodes.h"
#include "tree/treerules.h"
#include "ui/datagateway.h"

namespace almanor::recipes {

using ingredients::TreeNode;
using ingredients::TreeNodes;

// `image` of recipegroup.
enum RecipeImage : int {
    kImageHeading = 1,
    kImageRecipe = 2,
};

// What the add dialog adds.
enum class AddKind {
    Heading,     // at the level of the selected heading
    SubHeading,  // under the selected heading
    Recipe,      // under the selected heading (or the selected recipe's)
};

class RecipeTreeRules : public ingredients::TreeRules {
  public:
    static constexpr int kNameWidth = 70;
    static inline const QString kTopLevelKey = QStringLiteral("A0000");

    // What the tree asks of the program around it (the fatal error, the open
    // recipe editor's suggestUpdate, the rename dialog, the interaction);
    // each may be left empty.
    using Neighbours = ingredients::TreeNeighbours;

    // The aliases of the tree's cursors in its workspace.
    static inline const std::string kRecipes = "recipegroup";
    static inline const std::string kLines = "recipelist";
    static inline const std::string kAllergenLinks = "Alookup";

    RecipeTreeRules(data::Workspace& workspace, TreeNodes& nodes, Neighbours neighbours = {});

    // Loads the whole tree at once; then puts `recipegroup` in `id` order.
    void load();

    // The name rule: false when `name` may not be used under the parent
    // (a key "A"+id; kTopLevelKey for the top level).
    bool isValidBranchLocation(const QString& name, const QString& parentKey);

    // Adds what the add dialog asks for under the selected node (`selectedKey`,
    // "" when none); the new node's key, or "" when refused.
    QString add(AddKind kind, const QString& name, const QString& selectedKey);

    void renameNode(const QString& key);
    bool writeChange(const QString& key, const QString& newName);

    // A drop of a node of a tree with `sourceTreeId` on the highlighted node.
    void dropNode(const QString& sourceTreeId, const QString& key);

    // Deletes the selected node (with the questions of each kind).
    void deleteNode();
    bool confirmDeleteIfUsed(const QString& key);
    // Whether `node`, a later sibling, or anything below them is a recipe.
    bool holdsRecipes(const TreeNode* node) const;
    // Whether a live recipe lies under the heading or any heading below it,
    // in the rows as this tree holds them or, for rows without pending
    // changes here, as stored now. True after a failed read.
    bool subtreeHoldsRecipes(std::int64_t headingId);
    void clearHeadings(std::int64_t headingId);

    // Whether the recipe (the current row when `key` is empty) may be opened
    // or used: a new or deleted-marked record is saved first, after asking.
    bool isOkToEdit(const QString& key = {});
    // Stores `recipegroup`, `recipelist` and `Alookup` together
    // (TreeRules::saveAll).
    bool commitChanges(bool closing, bool force);

    // Selects the heading or recipe; false (after a message) when it is gone.
    bool selectItem(std::int64_t id);

    // The recipe editor stored the `recipegroup` row `recno`: the tree's
    // row follows what is stored.
    void recipeStored(std::int64_t recno) { followStored(*recipes_, recno); }

    // Positions `recipegroup` on the record; false when it is not there.
    bool findRecord(std::int64_t id);
    // The record's name (trimmed of trailing blanks), "" when there is none.
    QString recordName(std::int64_t id);

    // The fields the tree reads the lines with: which recipe uses which item.
    static std::vector<std::string> lineFields() {
        return {"id", "recipeid", "itemid", "itemisrecipe"};
    }

    static QString headingKey(std::int64_t id) { return QStringLiteral("A%1").arg(id); }
    static QString recipeKey(std::int64_t id) { return QStringLiteral("R%1").arg(id); }

    data::Cursor& recipes() const { return *recipes_; }
    data::Cursor& lines() const { return *lines_; }

  private:
    using Record = ingredients::TreeRow;
    std::vector<Record> readRecords() const;
    QString keyOf(const Record& record) const;
    bool deleteLines(std::int64_t recipeId);

    data::Cursor* recipes_ = nullptr;
    data::Cursor* lines_ = nullptr;
    data::Cursor* allergenLinks_ = nullptr;  // may be absent
};

}  // namespace almanor::recipes
