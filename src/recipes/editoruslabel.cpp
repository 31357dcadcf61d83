/*
 * Supplies the US label either from the open editor or from the owned stored label, as live()
 * decides at each call. With the editor, make() recalculates, hands the editor's data to the
 * stored label's makeOf(), and then turns a failed read into a refusal. It connects no signals
 * itself, so a new label appears when the window asks for one.
 */
#include "recipes/editoruslabel.h"

#include "data/cursorguard.h"
#include "recipes/recipeeditorrules.h"
#include "recipes/texts.h"
#include "reports/label/stored_label.h"

namespace almanor::recipes {

EditorUsLabel::EditorUsLabel(RecipeEditorRules& editor,
                             std::unique_ptr<reports::label::UsStoredLabel> stored)
    : editor_(&editor), stored_(std::move(stored)), row_(stored_->recipe()) {}

const reports::label::LabelRecipe& EditorUsLabel::recipe() const {
    // The editor's row is copied into row_ at each call, so an unsaved name or serving count shows
    // at once.
    if (live()) {
        row_ = editorRow();
        return row_;
    }
    return stored_->recipe();
}

reports::label::UsLabelOutcome EditorUsLabel::make(
    const std::optional<reports::label::Exact>& servingGrams, bool exactValues) {
    if (!live()) {
        return stored_->make(servingGrams, exactValues);
    }
    row_ = editorRow();
    // The editor's calcValues first, as its reports do: the values read
    // afresh and the totals window in step with what the label shows.
    const data::CursorGuard keep(editor_->lines());
    editor_->calcValues();
    // The stored label still does the making, but over the editor's data source, recipe and row;
    // the household measure comes trimmed from the serving panel.
    reports::label::UsLabelOutcome outcome =
        stored_->makeOf(editor_->dataSource(), editor_->recipe(), row_,
                        editor_->servText().trimmed().toStdString(), servingGrams, exactValues);
    // This has to follow makeOf(), whose own reads can fail too; the outcome is then dropped for
    // the error's message, or its description when the message is empty.
    if (data::Status stored = editor_->storedReads(); !stored) {
        reports::label::UsLabelOutcome failed;
        failed.refusal =
            stored.error().message.empty() ? stored.error().describe() : stored.error().message;
        return failed;
    }
    return outcome;
}

std::string EditorUsLabel::note() const {
    if (live() && editor_->hasPendingChanges()) {
        return texts::labelHasChanges().toStdString();
    }
    return {};
}

bool EditorUsLabel::live() const {
    return !editor_.isNull() && editor_->loadedId() == stored_->recipe().id;
}

reports::label::LabelRecipe EditorUsLabel::editorRow() const {
    reports::label::LabelRecipe row;
    row.id = editor_->loadedId();
    row.name = editor_->recipeName().toStdString();
    row.servings = reports::label::exactFromStored(editor_->servings());
    row.productType = editor_->prodType();
    return row;
}

}  // namespace almanor::recipes
