// The rules of the ingredient tree (the `ndatatree` control), without
// pixels: loading the groups and, lazily, their ingredients into a TreeNodes
// store; renaming, moving and deleting with their checks; finding an
// ingredient; and saving or discarding every pending change together. It
// works on the tables of a workspace and changes nothing in the database
// until commitChanges, which stores `nutridat`, `foodgroups` and `Alookup`
// in one transaction.
//
// The window (ingredienttreewindow.h) calls it for every event; tests drive it directly.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/cursor.h"
#include "data/workspace.h"
#include "tree/treenodes.h"
#include "tree/treerules.h"
#include "ui/datagateway.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

// Images of the nodes (the numbers `image` stores).
inline constexpr int kImageReferenceFood = 1;  // taken over from the reference data
inline constexpr int kImageReferenceEdited = 2;
inline constexpr int kImageUserIngredient = 3;
inline constexpr int kImageReferenceGroup = 4;
inline constexpr int kImageUserGroup = 5;

// What the tree asks of the program around it beside what every tree asks
// (TreeNeighbours: the fatal error, suggestUpdate, the rename dialog, the
// interaction); each may be left empty.
struct IngredientTreeNeighbours : TreeNeighbours {
    // A drop from another tree (the reference foods' import); true when
    // taken. Without it such drops beep and are refused.
    std::function<bool(const QString& sourceTreeId, const QString& key)> importDrop;
};

class IngredientTreeRules : public TreeRules {
  public:
    static constexpr int kIngredientNameWidth = 70;
    static constexpr int kGroupNameWidth = 40;

    // The user's last choice of keeping the reference data's groups when
    // importing a reference food, offered again at the next drop.
    bool preserveReferenceGroups = false;

    using Neighbours = IngredientTreeNeighbours;

    // The aliases of the tree's cursors in its workspace.
    static inline const std::string kIngredients = "nutridat";
    static inline const std::string kGroups = "foodgroups";
    static inline const std::string kAllergenLinks = "Alookup";

    IngredientTreeRules(data::Workspace& workspace, TreeNodes& nodes, Neighbours neighbours = {});

    // Loads every group at once and marks those with ingredients as not yet
    // loaded; then puts both tables in `id` order.
    void load();
    void addGroupLevels(std::int64_t groupId);

    // The tree view's events.
    void expand(const QString& key);
    void collapse(const QString& key);
    // A click on a node: `nutridat` goes to the ingredient's row.
    void nodeClicked(const QString& key);

    void renameNode(const QString& key);
    bool writeChange(const QString& key, const QString& newName);
    bool isValidItemLocation(const QString& name, std::int64_t parentId);
    bool isValidBranchLocation(const QString& name, std::int64_t parentId);

    // A drop of a node of a tree with `sourceTreeId`.
    void dropNode(const QString& sourceTreeId, const QString& key);
    void moveDroppedNode(const QString& key);
    bool importDroppedNode(const QString& sourceTreeId, const QString& key);

    void deleteNode();
    bool confirmDeleteIfUsed(const QString& key);
    bool holdsIngredients(const TreeNode* node) const;
    void clearGroups(std::int64_t groupId);

    // Whether editing may go on for the ingredient (the current row when
    // `key` is empty): asks to save a new or deleted-marked row first.
    bool isOkToEdit(const QString& key = {});
    // Stores `nutridat`, `foodgroups` and `Alookup` together (TreeRules::saveAll).
    bool commitChanges(bool closing, bool force);
    // Whether `nutridat` or `foodgroups` has pending changes.
    bool hasTreeChanges() const;

    // Loads the ingredients of every group not loaded yet (the tree's filter
    // looks through all names).
    void loadAllIngredients();
    // Selects the ingredient, loading its group; false when it is not shown.
    bool selectItem(std::int64_t ingredientId);
    // The selected ingredient's fields except `id` and `parentid`.
    std::vector<std::pair<std::string, data::Value>> selectedIngredientFields();
    // Finds or creates the chain of groups named from the top down; the id
    // of the last one.
    std::int64_t createGroupPath(const QStringList& namesFromTop);

    // Positions `nutridat` on the ingredient; false when it is not there.
    bool findIngredient(std::int64_t id);
    bool findGroup(std::int64_t id);

    static QString groupKey(std::int64_t id) { return QStringLiteral("A%1").arg(id); }
    static QString ingredientKey(std::int64_t id) { return QStringLiteral("I%1").arg(id); }

    data::Cursor& ingredients() const { return *ingredients_; }
    data::Cursor& groups() const { return *groups_; }

  private:
    std::vector<TreeRow> readGroups() const;
    std::vector<TreeRow> readIngredients(std::optional<std::int64_t> parentId) const;
    void loadIngredients(TreeNode* group);
    // Whether the groups of the subtree hold any ingredient, in this
    // workspace's pending rows or in what others have stored meanwhile.
    bool subtreeHoldsIngredients(std::int64_t groupId);
    bool nameFits(const QString& name, int width, const QString& title);
    // Writes the field of the cursor's current row; a failure goes to the
    // fatal-error routine as `method` (false).
    bool write(data::Cursor& cursor, const char* field, const data::Value& value,
               const char* method);
    // After a look for the name `wanted`: refused (with a warning) when it
    // clashes at its level; asked when it is used at another level (the node
    // `elsewhereKey`, "" none).
    bool nameAllowed(const QString& wanted, const QString& clash, const QString& elsewhereKey);

    std::function<bool(const QString& sourceTreeId, const QString& key)> importDrop_;
    data::Cursor* ingredients_ = nullptr;
    data::Cursor* groups_ = nullptr;
    data::Cursor* allergenLinks_ = nullptr;  // may be absent
};

}  // namespace almanor::ingredients
