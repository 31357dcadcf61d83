// The label source that feeds the label window from the recipe editor: the
// label of the recipe as the editor holds it, its lines and serving panel,
// saved or not, through the editor's own calculation (as its totals and its
// reports are), so that label and totals agree. Once the editor has closed or
// holds another recipe, the label is the stored recipe's again.
#pragma once

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "reports/label/stored_label.h"

namespace almanor::reports {
class LabelWindow;
}

namespace almanor::recipes {

class RecipeEditorRules;

class EditorLabel final : public reports::label::LabelSource {
  public:
    // Every change in the editor makes the window's label again, once the
    // change is complete.
    EditorLabel(RecipeEditorRules& editor, std::unique_ptr<reports::label::StoredLabel> stored,
                reports::LabelWindow& window);
    EditorLabel(const EditorLabel&) = delete;
    EditorLabel& operator=(const EditorLabel&) = delete;
    ~EditorLabel() override;

    const reports::label::LabelRecipe& recipe() const override;
    reports::label::LabelOutcome make(const reports::label::LabelRequest& request) override;
    std::string note() const override;
    // The US label of the same lines while the editor holds the recipe.
    std::unique_ptr<reports::label::UsLabelSource> usSource(
        std::unique_ptr<reports::label::UsStoredLabel> stored) override;

  private:
    bool live() const;
    reports::label::LabelRecipe editorRow() const;

    QPointer<RecipeEditorRules> editor_;
    std::unique_ptr<reports::label::StoredLabel> stored_;
    mutable reports::label::LabelRecipe row_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace almanor::recipes
