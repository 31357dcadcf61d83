// The tree control of the reference tree: the ingredient tree's control
// over the reference tables, with renaming and drops off and drags of foods
// only.
#pragma once

#include "ingredients/ingredienttreewindow.h"
#include "tree/tree_drag.h"
#include "tree/treenodes.h"

namespace almanor::reference {

// The tree control of the reference tree ("MWNT").
class ReferenceTreeView : public ingredients::IngredientTreeView {
    Q_OBJECT
  public:
    ReferenceTreeView(ingredients::IngredientTreeRules& logic, QWidget* parent = nullptr);

    // Labels cannot be edited, by no button and no key.
    void changeName(ingredients::TreeNode* node) override;
    // Nothing can be dropped onto the reference tree.
    void handleDrop(const ingredients::TreeDragPayload& source) override;
    // Drags start on foods only.
    bool canDrag(const ingredients::TreeNode& node) const override;
};

}  // namespace almanor::reference
