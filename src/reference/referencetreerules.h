// The rules of the reference tree (the `ndatatree` control over the tables
// of the reference folder, identity "MWNT"), without pixels: the groups at
// once and their foods lazily, as the ingredient tree loads them; which node
// is a food; a food's row as node data; the chain of groups above a node;
// and a food's notes. Nothing here writes: the reference data is read-only.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/value.h"
#include "ingredients/ingredienttreerules.h"
#include "tree/finddialog.h"
#include "tree/treenodes.h"
#include "ui/interaction.h"

namespace almanor::data {
class Database;
class Workspace;
}  // namespace almanor::data

namespace almanor::reference {

// A food's row without `id` and `parentid`: what a drop takes over.
using NodeData = std::vector<std::pair<std::string, data::Value>>;

// The notes on one food as the description screen shows them.
struct FoodNotes {
    QString description;  // the "DESC" note
    bool hasDescription = false;
    QString comments;  // the "COMM" note
    bool hasComments = false;
    // Every other note in the order read: the nutrient's name in upper case
    // without trailing blanks, ":", the note and a carriage return and line
    // feed.
    QString elementNotes;
};

// Reads the notes of the food `foodId` from a reference database. Notes whose
// table is missing count as none.
data::Result<FoodNotes> readFoodNotes(data::Database& database, std::int64_t foodId);

// The find dialog's rows of the reference foods, each with its code in its
// table where the folder keeps one; empty (after the fatal-error routine) when
// they cannot be read.
std::vector<ingredients::FindRow> findRowsWithCodes(data::Database& database);

class ReferenceTreeRules {
  public:
    static inline const QString kTreeId = QStringLiteral("MWNT");
    // Food nodes have pictures below this one, groups this one and above.
    static constexpr int kFirstGroupImage = 4;

    // `workspace` holds the reference folder's `foodgroups` and `nutridat`.
    ReferenceTreeRules(data::Workspace& workspace, ingredients::TreeNodes& nodes,
                       app::Interaction* interaction = nullptr);

    ingredients::TreeNodes& nodes() const { return nodes_; }
    // The control's rules over the reference tables: loading, expanding,
    // clicking, finding. Its rename and drops are never used.
    ingredients::IngredientTreeRules& tree() { return tree_; }
    data::Workspace& workspace() const { return workspace_; }

    // Every group, and the foods of each group when it is expanded; both
    // tables then in `id` order.
    void load();

    static bool isFood(const ingredients::TreeNode& node) { return node.image < kFirstGroupImage; }
    // The selected node is a food.
    bool foodSelected() const;
    std::int64_t selectedFood() const;
    QString selectedName() const;

    // The food's row as node data; empty when the food is not there.
    NodeData nodeData(std::int64_t foodId);
    // The texts of the groups from the top down to the node's parent group;
    // empty for a node at the top level or not in the tree.
    QStringList groupPath(const QString& key) const;
    // The key of the node's parent group ("" at the top level or when the
    // node is not in the tree).
    QString parentGroup(const QString& key) const;

  private:
    data::Workspace& workspace_;
    ingredients::TreeNodes& nodes_;
    ingredients::IngredientTreeRules tree_;
};

}  // namespace almanor::reference
