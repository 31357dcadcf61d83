// Taking a reference food over into the user's ingredient tree: the drop of a
// food of the reference tree onto the user's tree (`dropFood`) and the
// re-creation of the reference groups above it (`copyGroups`). Everything is
// written as pending changes of the user's tree, saved or discarded with its
// other changes; the reference data is only read.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "ingredients/ingredienttreerules.h"
#include "reference/referencetreerules.h"
#include "ui/datagateway.h"
#include "ui/interaction.h"

namespace almanor::reference {

// What the import dialog answered: no choice when the user cancelled, else
// whether to keep the reference groups, with the name chosen.
struct ImportAnswer {
    std::optional<bool> preserve;
    QString name;
};
// Asks the import dialog with (name, maximum length, last preserve choice).
using AskImport = std::function<ImportAnswer(const QString& name, int maxLength, bool preserve)>;

class ReferenceImport {
  public:
    ReferenceImport(ingredients::IngredientTreeRules& target, ReferenceTreeRules& source,
                    AskImport ask, app::Interaction* interaction = nullptr,
                    app::WorkspaceNotifier* notifier = nullptr);

    // The drop of the node `key` of the tree `sourceTreeId` onto the user's
    // tree, at its drop-highlight node. False when refused (a group, or a
    // tree other than the reference tree): the caller beeps. Cancelling and
    // the name check's refusals are no refusals of the drop.
    bool dropFood(const QString& sourceTreeId, const QString& key);

    // Makes sure the chain of groups from the top down to the reference
    // group `referenceGroupKey` exists in the user's groups and tree, found
    // by exact trimmed name and parent; the id of the user's group that
    // matches the reference group (0 when the key is not in the tree).
    std::int64_t copyGroups(const QString& referenceGroupKey);

    // The key of the ingredient node the last drop added ("" none).
    const QString& added() const { return added_; }

  private:
    // Appends the user's row for the food under `groupId` and its node.
    bool addIngredient(const NodeData& data, const QString& name, std::int64_t groupId);
    app::Interaction& ui() const;

    ingredients::IngredientTreeRules& target_;
    ReferenceTreeRules& source_;
    AskImport ask_;
    app::Interaction* interaction_;
    app::WorkspaceNotifier* notifier_;
    QString added_;
};

}  // namespace almanor::reference
