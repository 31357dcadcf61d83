#include "reference/referenceimport.h"

#include <utility>

#include "data/cursor.h"
#include "reference/texts.h"
#include "tree/keepposition.h"
#include "ui/errorreport.h"

namespace almanor::reference {

namespace {

using ingredients::IngredientTreeRules;
using ingredients::TreeNode;

using ingredients::withoutTrailingBlanks;

}  // namespace

ReferenceImport::ReferenceImport(IngredientTreeRules& target, ReferenceTreeRules& source,
                                 AskImport ask, app::Interaction* interaction,
                                 app::WorkspaceNotifier* notifier)
    : target_(target),
      source_(source),
      ask_(std::move(ask)),
      interaction_(interaction),
      notifier_(notifier) {}

app::Interaction& ReferenceImport::ui() const {
    return interaction_ != nullptr ? *interaction_ : app::ui();
}

bool ReferenceImport::dropFood(const QString& sourceTreeId, const QString& key) {
    added_.clear();
    ingredients::TreeNodes& nodes = target_.nodes();
    const TreeNode* highlight = nodes.dropHighlight();
    if (highlight == nullptr) {
        return true;
    }
    // The target is taken now: the dialog takes the focus from the tree,
    // which clears its highlight.
    const QString targetKey = highlight->key;
    if (!key.startsWith(QLatin1Char('I')) || sourceTreeId != ReferenceTreeRules::kTreeId) {
        nodes.setDropHighlight({});
        return false;
    }
    const std::int64_t foodId = IngredientTreeRules::keyId(key);
    NodeData data = source_.nodeData(foodId);
    if (data.empty()) {
        nodes.setDropHighlight({});
        return false;
    }
    QString offered;
    for (const auto& [field, value] : data) {
        if (field == "name") {
            offered = QString::fromStdString(data::valueText(value));
        }
    }
    const ImportAnswer answer = ask_ ? ask_(offered, IngredientTreeRules::kIngredientNameWidth,
                                            target_.preserveReferenceGroups)
                                     : ImportAnswer{std::nullopt, offered};
    if (!answer.preserve) {
        nodes.setDropHighlight({});
        return true;
    }
    target_.preserveReferenceGroups = *answer.preserve;
    // A blank answer keeps the reference food's own name.
    const QString name = answer.name.trimmed().isEmpty() ? offered : answer.name;

    std::int64_t groupId = 0;
    const QString referenceGroup = source_.parentGroup(key);
    if (*answer.preserve && !referenceGroup.isEmpty()) {
        // The reference groups above the food, found or made; no name check.
        groupId = copyGroups(referenceGroup);
        if (groupId == 0) {
            nodes.setDropHighlight({});
            return true;
        }
    } else {
        // Into the drop target's group; a food without a reference group
        // goes there too, as the user's tree has no foods at the top.
        const TreeNode* group = nodes.node(targetKey);
        if (group != nullptr && group->isIngredient()) {
            group = group->parent;
        }
        if (group == nullptr || group == nodes.root() || !group->isHeading()) {
            nodes.setDropHighlight({});
            return false;
        }
        groupId = IngredientTreeRules::keyId(group->key);
        if (!target_.isValidItemLocation(name, groupId)) {
            nodes.setDropHighlight({});
            return true;
        }
    }
    // The group's own foods are loaded before the new row exists, so that
    // the expansion does not load the new food a second time.
    target_.expand(IngredientTreeRules::groupKey(groupId));
    if (addIngredient(data, name, groupId)) {
        target_.findIngredient(IngredientTreeRules::keyId(added_));
    }
    nodes.setDropHighlight({});
    return true;
}

bool ReferenceImport::addIngredient(const NodeData& data, const QString& name,
                                    std::int64_t groupId) {
    data::Cursor& foods = target_.ingredients();
    auto refuse = [&](const data::Error& error) {
        // A value of the reference row that the user's table cannot hold:
        // nothing is taken over.
        foods.revert();
        ui().beep();
        ui().warning(texts::importCaption(),
                     texts::importFailed().arg(QString::fromStdString(error.describe())));
        return false;
    };
    if (auto status = foods.append(); !status) {
        app::fatalError(status.error().engineCode != 0 ? status.error().engineCode : 1,
                        QString::fromStdString(status.error().describe()), 0,
                        QStringLiteral("ReferenceImport.addIngredient"));
        return false;
    }
    for (const auto& [field, value] : data) {
        if (foods.fieldIndex(field) < 0) {
            continue;  // a field the user's table does not have
        }
        const data::Value written = field == "name" ? data::Value(name.toStdString()) : value;
        if (auto status = foods.replace(field, written); !status) {
            return refuse(status.error());
        }
    }
    if (auto status = foods.replace("parentid", data::Value(static_cast<double>(groupId)));
        !status) {
        return refuse(status.error());
    }
    const std::int64_t id = foods.integer("id");
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(foods.alias()), foods.recno());
    }
    added_ = IngredientTreeRules::ingredientKey(id);
    ingredients::TreeNodes& nodes = target_.nodes();
    nodes.add(
        IngredientTreeRules::groupKey(groupId),
        {added_, withoutTrailingBlanks(name), ingredients::kImageReferenceFood, false, false});
    nodes.setSelected(added_);
    return true;
}

std::int64_t ReferenceImport::copyGroups(const QString& referenceGroupKey) {
    if (source_.nodes().node(referenceGroupKey) == nullptr) {
        return 0;
    }
    QStringList names = source_.groupPath(referenceGroupKey);
    names << source_.nodes().node(referenceGroupKey)->text;
    // The tree announces each group it adds.
    return target_.createGroupPath(names);
}

}  // namespace almanor::reference
