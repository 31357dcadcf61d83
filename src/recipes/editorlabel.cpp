/*
 * Supplies the pack label from one of two sources, chosen afresh at each call: while live() holds,
 * recipe() and make() read the editor; otherwise they pass to the owned stored label. The
 * constructor ties the editor's change signals to the window's refreshLabel(), and the destructor
 * unties them. Because nothing remembers the choice, an editor that closes or loads another recipe
 * needs no switch here.
 */
#include "recipes/editorlabel.h"

#include "data/cursorguard.h"
#include "recipes/editoruslabel.h"
#include "recipes/recipeeditorrules.h"
#include "recipes/texts.h"
#include "reports/label/recipe_label.h"
#include "reports/labelwindow/labelwindow.h"

namespace almanor::recipes {

// Members initialise in header order, so row_ reads stored_ after the move into it; `stored` must
// not be null.
EditorLabel::EditorLabel(RecipeEditorRules& editor,
                         std::unique_ptr<reports::label::StoredLabel> stored,
                         reports::LabelWindow& window)
    : editor_(&editor), stored_(std::move(stored)), row_(stored_->recipe()) {
    const auto refresh = [target = &window] { target->refreshLabel(); };
    // Queued, so the refresh runs once the emitting method has returned: readRecipe() emits
    // recipeLoaded before loadRecord() applies the tree's text, yet the label gets the final name.
    // After `destroyed`, editor_ is null by then and live() is false.
    connections_ = {
        QObject::connect(&editor, &RecipeEditorRules::lineChanged, &window, refresh,
                         Qt::QueuedConnection),
        QObject::connect(&editor, &RecipeEditorRules::linesReset, &window, refresh,
                         Qt::QueuedConnection),
        QObject::connect(&editor, &RecipeEditorRules::recipeLoaded, &window, refresh,
                         Qt::QueuedConnection),
        QObject::connect(&editor, &RecipeEditorRules::servingChanged, &window, refresh,
                         Qt::QueuedConnection),
        QObject::connect(&editor, &QObject::destroyed, &window, refresh, Qt::QueuedConnection),
    };
}

EditorLabel::~EditorLabel() {
    for (const QMetaObject::Connection& c : connections_) {
        QObject::disconnect(c);
    }
}

const reports::label::LabelRecipe& EditorLabel::recipe() const {
    if (live()) {
        // Callers get a reference to row_, so the next recipe() or make() rewrites what they hold.
        row_ = editorRow();
        return row_;
    }
    return stored_->recipe();
}

reports::label::LabelOutcome EditorLabel::make(const reports::label::LabelRequest& request) {
    if (!live()) {
        return stored_->make(request);
    }
    row_ = editorRow();
    // The editor's calcValues first, as its reports do: the values read
    // afresh and the totals window in step with what the label shows.
    const data::CursorGuard keep(editor_->lines());
    editor_->calcValues();
    reports::label::LabelOutcome outcome =
        reports::label::makeLabel(editor_->dataSource(), editor_->recipe(), row_, request);
    // Tested after makeLabel(), which reads through the same source: rows that failed to read
    // count as absent, so the outcome could pass for a label without them.
    if (data::Status stored = editor_->storedReads(); !stored) {
        reports::label::LabelOutcome failed;
        failed.refusal =
            stored.error().message.empty() ? stored.error().describe() : stored.error().message;
        return failed;
    }
    return outcome;
}

std::string EditorLabel::note() const {
    if (live() && editor_->hasPendingChanges()) {
        return texts::labelHasChanges().toStdString();
    }
    return {};
}

std::unique_ptr<reports::label::UsLabelSource> EditorLabel::usSource(
    std::unique_ptr<reports::label::UsStoredLabel> stored) {
    // A null test is enough, since EditorUsLabel decides between editor and stored recipe at each
    // call.
    if (editor_.isNull()) {
        return stored;
    }
    return std::make_unique<EditorUsLabel>(*editor_, std::move(stored));
}

bool EditorLabel::live() const {
    // For a label of recipe 12, walking into 15 makes this false and going back to 12 makes it
    // true again.
    return !editor_.isNull() && editor_->loadedId() == stored_->recipe().id;
}

reports::label::LabelRecipe EditorLabel::editorRow() const {
    reports::label::LabelRecipe row;
    row.id = editor_->loadedId();
    row.name = editor_->recipeName().toStdString();
    row.servings = reports::label::exactFromStored(editor_->servings());
    row.productType = editor_->prodType();
    return row;
}

}  // namespace almanor::recipes
