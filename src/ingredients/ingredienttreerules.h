// The rules of the ingredient tree (the `ndatatree` control), without
// pixels: loading the groups and, lazily, their ingredients into a TreeNodes
// store; renaming, moving and deleting with their checks; finding an
// ingredient; and saving or discarding every pending change together. It
// works on the tables of a workspace and changes nothing in the database
// until commitchanges, which stores `nutridat`, `foodgroups` and `Alookup`
// in one transaction.
//
// The window (ndatatree.h) calls it for every event; tests drive it directly.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/datagateway.h"
#include "ui/interaction.h"
#include "data/cursor.h"
#include "data/workspace.h"
#include "tree/treerules.h"
#include "tree/treenodes.h"

namespace almanor::ingredients {

// Images of the nodes.
enum TreeImage : int {
    kImageReferenceFood = 1,  // taken over from the reference data
    kImageReferenceEdited = 2,
    kImageUserIngredient = 3,
    kImageReferenceGroup = 4,
    kImageUserGroup = 5,
};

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
    bool lpreservetree = false;

    using Neighbours = IngredientTreeNeighbours;

    // The aliases of the tree's cursors in its workspace.
    static inline const std::string kIngredients = "nutridat";
    static inline const std::string kGroups = "foodgroups";
    static inline const std::string kAllergenLinks = "Alookup";

    IngredientTreeRules(data::Workspace& workspace, TreeNodes& nodes, Neighbours neighbours = {});

    // Loads every group at once and marks those with ingredients as not yet
    // loaded; then puts both tables in `id` order.
    void load();
    void addsinglelevelchildren(std::int64_t groupId);

    // The tree view's events.
    void expand(const QString& key);
    void collapse(const QString& key);
    // A click on a node: `nutridat` goes to the ingredient's row.
    void nodeclick(const QString& key);

    void changename(const QString& key);
    bool writechange(const QString& key, const QString& newName);
    bool validitemlocation(const QString& name, std::int64_t parentId);
    bool validbranchlocation(const QString& name, std::int64_t parentId);

    // A drop of a node of a tree with `sourceTreeId`.
    void handledrop(const QString& sourceTreeId, const QString& key);
    void handleinternaldrop(const QString& key);
    bool handlemwdrop(const QString& sourceTreeId, const QString& key);

    void deletenode();
    bool checkusageandconfirmdelete(const QString& key);
    bool nodecontainsingredients(const TreeNode* node) const;
    void clearnodes(std::int64_t groupId);

    // Whether editing may go on for the ingredient (the current row when
    // `key` is empty): asks to save a new or deleted-marked row first.
    bool isoktoedit(const QString& key = {});
    // Stores `nutridat`, `foodgroups` and `Alookup` together (TreeRules::saveAll).
    bool commitchanges(bool closing, bool force);
    // Whether `nutridat` or `foodgroups` has pending changes.
    bool hasTreeChanges() const;

    // Selects the ingredient, loading its group; false when it is not shown.
    bool jumptoitem(std::int64_t ingredientId);
    // The selected ingredient's fields except `id` and `parentid`.
    std::vector<std::pair<std::string, data::Value>> getnodedata();
    // Finds or creates the chain of groups named from the top down; the id
    // of the last one.
    std::int64_t copytree(const QStringList& namesFromTop);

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

    std::function<bool(const QString& sourceTreeId, const QString& key)> importDrop_;
    data::Cursor* ingredients_ = nullptr;
    data::Cursor* groups_ = nullptr;
    data::Cursor* allergenLinks_ = nullptr;  // may be absent
};

}  // namespace almanor::ingredients
