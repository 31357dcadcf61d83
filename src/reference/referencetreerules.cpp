#include "reference/referencetreerules.h"

#include "data/store_reads.h"
#include "data/workspace.h"
#include "tree/keepposition.h"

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
            notes.elementNotes +=
                withoutTrailingBlanks(QString::fromStdString(note.nutrientName).toUpper()) +
                QLatin1Char(':') + content + QStringLiteral("\r\n");
        }
    }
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
    return ingredients::fieldsWithoutKeys(tree_.ingredients());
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
