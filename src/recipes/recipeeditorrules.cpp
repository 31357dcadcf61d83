// The recipe editor's rules: opening over a workspace, loading a recipe and
// walking into sub-recipes and back.
#include "recipes/recipeeditorrules.h"

#include "recipes/cursor_place.h"
#include "recipes/texts.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"

namespace almanor::recipes {

// Leaves the cursors, source_ and recipe_ null; open() fills them before anyone gets the object.
RecipeEditorRules::RecipeEditorRules(data::Workspace& workspace, Neighbours neighbours)
    : workspace_(workspace), neighbours_(std::move(neighbours)) {}

RecipeEditorRules::~RecipeEditorRules() = default;

// Each failure returns an error and the unique_ptr drops the half-built editor, so callers get a
// complete one or none.
data::Result<std::unique_ptr<RecipeEditorRules>> RecipeEditorRules::open(data::Workspace& workspace,
                                                                         Neighbours neighbours) {
    std::unique_ptr<RecipeEditorRules> editor(
        new RecipeEditorRules(workspace, std::move(neighbours)));
    editor->recipes_ = workspace.cursor(kRecipes);
    editor->lines_ = workspace.cursor(kLines);
    if (editor->recipes_ == nullptr || editor->lines_ == nullptr) {
        return data::makeError(data::ErrorCode::NotFound,
                               "the recipe editor needs RecipeGroup and recipeedit");
    }
    // positionRecipe() seeks by id, which works only in this order.
    if (editor->recipes_->order() != "id") {
        ALMANOR_TRY(editor->recipes_->setOrder("id"));
    }
    // Deleted lines stay in the grid with their mark until the save.
    editor->lines_->setShowDeleted(true);
    // The totals row is a new row that is never stored: nothing here ever
    // writes the totals cursor to its table.
    editor->totals_ = workspace.cursor(kTotals);
    // A workspace without the totals cursor is accepted; totals_ then stays null. The record
    // number is kept so that the row can be found again.
    if (editor->totals_ != nullptr) {
        ALMANOR_TRY(editor->totals_->append());
        editor->totalsRow_ = editor->totals_->recno();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, kLines);
    if (!source) {
        return source.error();
    }
    // The source comes first because recipe_ is built over it; the header's member order also
    // destroys recipe_ before source_.
    editor->source_ = std::move(*source);
    editor->recipe_ = std::make_unique<calc::Recipe>(*editor->source_);
    return editor;
}

void RecipeEditorRules::fail(const data::Error& error, const char* method) {
    // The engine's own number wins. Without one, the code is shifted by 1, so that a code of value
    // 0 is reported as 1 and not as no error.
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QStringLiteral("RecipeEditor.") + QLatin1String(method));
}

void RecipeEditorRules::announceLine() {
    // Past the last row there is no current line, so neither the notifier nor the signal reports
    // one.
    if (notifier_ != nullptr && !lines_->eof()) {
        notifier_->announceRowChanged(QString::fromStdString(lines_->alias()), lines_->recno());
    }
    if (!lines_->eof()) {
        emit lineChanged(lines_->recno());
    }
}

void RecipeEditorRules::announceLines() {
    // Both aliases are reset because a load requeries both cursors.
    if (notifier_ != nullptr) {
        notifier_->announceRowsReset(QString::fromStdString(lines_->alias()));
        notifier_->announceRowsReset(QString::fromStdString(recipes_->alias()));
    }
    emit linesReset();
}

void RecipeEditorRules::setResultsShown(bool totals, bool percents) {
    totalsShown_ = totals;
    percentsShown_ = percents;
}

// ------------------------------------------------------------------ loading and the stack

bool RecipeEditorRules::positionRecipe() {
    // An id of 0 means no recipe is loaded, so there is nothing to seek.
    return loadedId_ != 0 && recipes_->seek(data::Value(loadedId_));
}

void RecipeEditorRules::changeName(const QString& name) {
    // Changes the name in memory only; nothing is written to the table here.
    recipeName_ = withoutTrailingBlanks(name);
    emit nameChanged(recipeName_);
}

bool RecipeEditorRules::readRecipe(std::int64_t id) {
    if (!recipeExists(id)) {
        // Deleted by another user meanwhile: new lines would be orphans.
        app::ui().warning(texts::problemTitle(), texts::recipeGone());
        return false;
    }
    // Asked before anything is touched: if the user stays or the save is refused, the old recipe
    // remains loaded with its changes.
    if (loadedId_ != 0 && !unloadRecord()) {
        return false;
    }
    calcIsValid = false;
    // Taken before reading, so that a change made meanwhile counts as new.
    auto mark = workspace_.database().connection().changeMark();
    if (!mark) {
        fail(mark.error(), "InternalLoadRecord");
        return false;
    }
    readMark_ = *mark;
    if (auto status = recipes_->requery(); !status) {
        fail(status.error(), "InternalLoadRecord");
        return false;
    }
    // Set before positionRecipe(), which seeks loadedId_. If the row vanished between the first
    // test and the requery, it goes back to 0, so a label source no longer takes the editor as
    // holding a recipe.
    loadedId_ = id;
    if (!positionRecipe()) {
        app::ui().warning(texts::problemTitle(), texts::recipeGone());
        loadedId_ = 0;
        return false;
    }
    changeName(QString::fromStdString(recipes_->text("name")));
    // The parameter must be in place before the requery, or the lines would be read for the
    // previous recipe.
    workspace_.setParameter("theid", data::Value(id));
    if (auto status = lines_->requery(); !status) {
        fail(status.error(), "InternalLoadRecord");
        return false;
    }
    // Warnings are remembered per loaded recipe, so a new load may show them again.
    warned_.clear();
    // Listeners are told only now, when both cursors, the name and the id belong to the new
    // recipe.
    announceLines();
    fillUsers();
    emit recipeLoaded();
    return true;
}

bool RecipeEditorRules::loadRecord(const QString& key, const QString& text) {
    // Drops the key's one leading character: "X12" gives 12.
    const std::int64_t id = key.mid(1).toLongLong();
    // Choosing the loaded recipe again rereads nothing, so its pending changes stay.
    if (id == loadedId_) {
        return true;
    }
    if (!readRecipe(id)) {
        return false;
    }
    // The tree's text: a rename there not saved yet shows here too.
    if (!text.trimmed().isEmpty()) {
        changeName(text);
    }
    // A recipe chosen in the tree starts a new path, so the way back through earlier sub-recipes
    // is dropped.
    updateThisRecipe();
    return true;
}

bool RecipeEditorRules::loadRecipe(std::int64_t id) {
    if (!readRecipe(id)) {
        return false;
    }
    // The stack is left to the callers: walkInto() adds to it and back() takes from it, each after
    // this succeeds.
    refreshOpenResults();
    return true;
}

void RecipeEditorRules::updateThisRecipe() {
    announceLines();
    clearStack();
    fillUsers();
    // Cleared before the refresh, so that open result windows do not rely on old results.
    calcIsValid = false;
    refreshOpenResults();
}

void RecipeEditorRules::clearStack() {
    drillDown_.clear();
    emit stackChanged();
}

void RecipeEditorRules::walkInto(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    // Read before any load, because loading requeries the lines cursor and this row is gone. The
    // id names a recipe or an ingredient depending on `itemisrecipe`.
    const std::int64_t item = lines_->integer("itemid");
    if (!lines_->logical("itemisrecipe")) {
        // Calling an empty std::function throws, and neighbours may be left empty.
        if (neighbours_.showIngredient) {
            neighbours_.showIngredient(item);
        }
        return;
    }
    // Kept now because the load overwrites loadedId_, and pushed only on success. From 5 into 8
    // and then 13, the stack is 5, 8.
    const std::int64_t from = loadedId_;
    if (loadRecipe(item)) {
        drillDown_.push_back(from);
        emit stackChanged();
    }
}

bool RecipeEditorRules::back() {
    if (drillDown_.empty()) {
        return false;
    }
    // The entry is popped only after its recipe has loaded: with 5, 8 on the stack, a refused load
    // of 8 keeps both, and a successful one leaves 5.
    if (!loadRecipe(drillDown_.back())) {
        return false;
    }
    drillDown_.pop_back();
    emit stackChanged();
    return true;
}

}  // namespace almanor::recipes
