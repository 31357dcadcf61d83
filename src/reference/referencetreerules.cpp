/*
 * Answers questions about the reference tree by wrapping an ingredient tree over the same
 * workspace and node set. load() fills the nodes; the selection and path methods then read those
 * nodes alone, while nodeData() goes to the table through the tree's cursor. The two free
 * functions work on a database directly: one sorts a food's notes into description, comments and
 * the rest, the other joins food codes to the find rows.
 */
#include "reference/referencetreerules.h"

#include <unordered_map>

#include "data/store_reads.h"
#include "data/workspace.h"
#include "tree/keepposition.h"
#include "ui/errorreport.h"

namespace almanor::reference {

namespace {

using ingredients::withoutTrailingBlanks;

ingredients::IngredientTreeRules::Neighbours readOnly(app::Interaction* interaction) {
    ingredients::IngredientTreeRules::Neighbours neighbours;
    neighbours.interaction = interaction;
    // No rename and no import: the tree takes nothing from its user.
    return neighbours;
}

}  // namespace

data::Result<FoodNotes> readFoodNotes(data::Database& database, std::int64_t foodId) {
    auto stored = data::foodNotes(database, foodId);
    if (!stored) {
        return stored.error();
    }
    FoodNotes notes;
    // The first DESC and the first COMM note win; later ones of the same kind are dropped, not
    // appended.
    for (const data::FoodNote& note : *stored) {
        const QString kind = withoutTrailingBlanks(QString::fromStdString(note.kind));
        const QString content = QString::fromStdString(note.content);
        if (kind == QStringLiteral("DESC")) {
            if (!notes.hasDescription) {
                notes.description = content;
                notes.hasDescription = true;
            }
        } else if (kind == QStringLiteral("COMM")) {
            if (!notes.hasComments) {
                notes.comments = content;
                notes.hasComments = true;
            }
        } else {
            // A note "Good source" on "Iron  " becomes "IRON:Good source" plus the line end.
            notes.elementNotes +=
                withoutTrailingBlanks(QString::fromStdString(note.nutrientName).toUpper()) +
                QLatin1Char(':') + content + QStringLiteral("\r\n");
        }
    }
    return notes;
}

// Rows and codes are joined by food id; a food without a code keeps its row unchanged.
std::vector<ingredients::FindRow> findRowsWithCodes(data::Database& database) {
    std::vector<ingredients::FindRow> rows =
        ingredients::loadFindRows(database, QStringLiteral("IM"));
    auto codes = data::foodCodes(database);
    if (!codes) {
        app::fatalError(codes.error().engineCode != 0 ? codes.error().engineCode : 1,
                        QString::fromStdString(codes.error().describe()), 0,
                        QStringLiteral("nutrifind.Init"));
        return {};
    }
    std::unordered_map<std::int64_t, QString> byId;
    // emplace keeps the first code if an id comes twice.
    for (const data::IdName& code : *codes) {
        byId.emplace(code.id, QString::fromStdString(code.name));
    }
    for (ingredients::FindRow& row : rows) {
        if (auto it = byId.find(row.id); it != byId.end()) {
            row.code = it->second;
        }
    }
    return rows;
}

ReferenceTreeRules::ReferenceTreeRules(data::Workspace& workspace, ingredients::TreeNodes& nodes,
                                       app::Interaction* interaction)
    : workspace_(workspace), nodes_(nodes), tree_(workspace, nodes, readOnly(interaction)) {}

void ReferenceTreeRules::load() {
    tree_.load();
}

// The two methods below call this first, which lets them dereference nodes_.selected() without a
// null check of their own.
bool ReferenceTreeRules::foodSelected() const {
    const ingredients::TreeNode* node = nodes_.selected();
    return node != nullptr && node->isIngredient() && isFood(*node);
}

std::int64_t ReferenceTreeRules::selectedFood() const {
    return foodSelected() ? ingredients::IngredientTreeRules::keyId(nodes_.selected()->key) : 0;
}

QString ReferenceTreeRules::selectedName() const {
    return foodSelected() ? nodes_.selected()->text.trimmed() : QString();
}

// Moves the foods cursor to the row. An empty result stands both for a missing food and for a
// failed read, and dropFood() refuses either.
NodeData ReferenceTreeRules::nodeData(std::int64_t foodId) {
    if (!tree_.findIngredient(foodId)) {
        return {};
    }
    data::Cursor& foods = tree_.ingredients();
    // The window opens this table with a field list, so the whole row is fetched before its fields
    // are copied.
    if (auto status = foods.readWhole(foods.recno()); !status) {
        app::fatalError(status.error().engineCode != 0 ? status.error().engineCode : 1,
                        QString::fromStdString(status.error().describe()), 0,
                        QStringLiteral("ReferenceTree.nodeData"));
        return {};
    }
    return ingredients::fieldsWithoutKeys(foods);
}

QString ReferenceTreeRules::parentGroup(const QString& key) const {
    const ingredients::TreeNode* node = nodes_.node(key);
    if (node == nullptr || node->parent == nullptr || node->parent == nodes_.root()) {
        return {};
    }
    return node->parent->key;
}

QStringList ReferenceTreeRules::groupPath(const QString& key) const {
    QStringList names;
    const ingredients::TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return names;
    }
    // The walk goes upwards and prepends, so a food in Citrus under Fruit gives "Fruit", "Citrus".
    // The root and the node itself are left out, which is why copyGroups() adds the node's own
    // text.
    for (const ingredients::TreeNode* group = node->parent;
         group != nullptr && group != nodes_.root(); group = group->parent) {
        names.prepend(group->text);
    }
    return names;
}

}  // namespace almanor::reference
