/*
 * Binds the ingredient tree's control to the reference tree's id, turns off drops and renaming
 * with a flag and empty overrides, and lets a drag start just on nodes that ReferenceTreeRules
 * counts as foods.
 */
#include "reference/referencetreeview.h"

#include "reference/referencetreerules.h"

namespace almanor::reference {

using ingredients::IngredientTreeRules;
using ingredients::TreeNode;

ReferenceTreeView::ReferenceTreeView(IngredientTreeRules& logic, QWidget* parent)
    : IngredientTreeView(ReferenceTreeRules::kTreeId, logic, parent) {
    setObjectName(QStringLiteral("MWTree"));
    allowDrop = false;
}

void ReferenceTreeView::changeName(TreeNode* /*node*/) {}

void ReferenceTreeView::handleDrop(const ingredients::TreeDragPayload& /*source*/) {}

bool ReferenceTreeView::canDrag(const TreeNode& node) const {
    return ReferenceTreeRules::isFood(node);
}

}  // namespace almanor::reference
