#include "reference/referencetreerules.h"

#include "data/database.h"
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
    FoodNotes notes;
    if (!database.hasTable("ndnotes")) {
        return notes;
    }
    const bool lookup = database.hasTable("nlookup");
    // In the order the notes were stored; the nutrient's name by its code.
    const std::string sql =
        lookup ? "SELECT n.ndacro, n.content, (SELECT l.name FROM nlookup l WHERE l._deleted = 0 "
                 "AND rtrim(l.acro) = rtrim(n.ndacro) ORDER BY l._recno LIMIT 1) "
                 "FROM ndnotes n WHERE n._deleted = 0 AND n.ndid = ?1 ORDER BY n._recno"
               : "SELECT n.ndacro, n.content, NULL FROM ndnotes n WHERE n._deleted = 0 AND "
                 "n.ndid = ?1 ORDER BY n._recno";
    auto statement = database.connection().prepare(sql);
    if (!statement) {
        return statement.error();
    }
    ALMANOR_TRY(statement->bind(1, foodId));
    ALMANOR_TRY(statement->forEachRow([&notes](data::Statement& row) {
        const QString kind = withoutTrailingBlanks(QString::fromStdString(row.columnText(0)));
        const QString content = QString::fromStdString(row.columnText(1));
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
            notes.elementNotes +=
                withoutTrailingBlanks(QString::fromStdString(row.columnText(2)).toUpper()) +
                QLatin1Char(':') + content + QStringLiteral("\r\n");
        }
    }));
    return notes;
}

ReferenceTreeRules::ReferenceTreeRules(data::Workspace& workspace, ingredients::TreeNodes& nodes,
                                       app::Interaction* interaction)
    : workspace_(workspace), nodes_(nodes), tree_(workspace, nodes, readOnly(interaction)) {}

void ReferenceTreeRules::load() {
    tree_.load();
}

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

NodeData ReferenceTreeRules::nodeData(std::int64_t foodId) {
    if (!tree_.findIngredient(foodId)) {
        return {};
    }
    data::Cursor& foods = tree_.ingredients();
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
    for (const ingredients::TreeNode* group = node->parent;
         group != nullptr && group != nodes_.root(); group = group->parent) {
        names.prepend(group->text);
    }
    return names;
}

}  // namespace almanor::reference
