// The US label as the label window shows it when opened from the recipe
// editor: the recipe as the editor holds it (its lines, serving size weight
// and household measure, saved or not) through the editor's own
// calculation, as the pack label's EditorLabel does. Once the editor has
// closed or holds another recipe, the label is the stored recipe's again.
// The editor's changes make the window's labels again through EditorLabel.
#pragma once

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "reports/label/us_stored_label.h"

namespace almanor::recipes {

class RecipeEditorRules;

class EditorUsLabel final : public reports::label::UsLabelSource {
  public:
    EditorUsLabel(RecipeEditorRules& editor, std::unique_ptr<reports::label::UsStoredLabel> stored);

    const reports::label::LabelRecipe& recipe() const override;
    reports::label::UsLabelOutcome make(const std::optional<reports::label::Exact>& servingGrams,
                                        bool exactValues) override;
    std::string note() const override;

  private:
    bool live() const;
    reports::label::LabelRecipe editorRow() const;

    QPointer<RecipeEditorRules> editor_;
    std::unique_ptr<reports::label::UsStoredLabel> stored_;
    mutable reports::label::LabelRecipe row_;
};

}  // namespace almanor::recipes
