// The recipe editor's rules, saving: the save question, writing the lines
// and the serving data together, and abandoning them.
#include "recipes/recipeeditorrules.h"

#include "recipes/cursor_place.h"
#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

// Lines and serving data count together, as save writes them together.
bool RecipeEditorRules::hasPendingChanges() const {
    return lines_->hasPendingChanges() || recipes_->hasPendingChanges();
}

// Both cursors are reverted before the recipe is looked up again, so the signals go out with the
// stored data in place. The window reads its serving panel again on recipeLoaded.
void RecipeEditorRules::discard() {
    lines_->revert(true);
    recipes_->revert(true);
    positionRecipe();
    calcIsValid = false;
    announceLines();
    emit recipeLoaded();
}

// True means the caller may go on to another recipe or close. After a fatal error no question is
// asked and the preset answer No discards the changes. On Yes, a save that is refused also holds
// the caller back.
bool RecipeEditorRules::unloadRecord() {
    if (!hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::No;
    if (!(neighbours_.hadFatalError && neighbours_.hadFatalError())) {
        answer = app::ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNoCancel,
                                texts::recipeChangesTitle(),
                                texts::saveChangesTo(recipeName_.trimmed())});
    }
    switch (answer) {
        case app::Answer::Cancel:
            return false;
        case app::Answer::No:
            discard();
            return true;
        default:
            return save();
    }
}

bool RecipeEditorRules::save() {
    // The cycle test of the drop used the stored lines of that moment; test
    // again with what is stored now, just before writing.
    std::vector<std::int64_t> added;
    {
        data::CursorGuard keep(*lines_, kWholePlace);
        forEachRow(*lines_, [&](const data::Cursor& c) {
            // Unchanged lines are already part of the stored graph, so only added or changed
            // recipe lines can close a new loop. Their ids are collected first, because the search
            // that follows reads the store.
            if (!c.deleted() && c.logical("itemisrecipe") &&
                c.rowState() != data::RowState::Unchanged) {
                added.push_back(c.integer("itemid"));
            }
        });
    }
    for (std::int64_t sub : added) {
        if (sub == loadedId_ || storedPathExists(sub, loadedId_)) {
            app::ui().beep();
            app::ui().warning(texts::problemTitle(), texts::recipeConflictWrite());
            return false;
        }
    }
    // The rollback comes before the message, so the transaction does not stay open while the user
    // reads it. Without an engine code the number shown is the error code plus one, so a code of 0
    // appears as 1.
    auto refuse = [this](const data::Error& error) {
        workspace_.rollback();
        app::ui().beep();
        const int number =
            error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1;
        app::ui().warning(texts::problemTitle(), texts::recipeCouldNotWrite(number));
        return false;
    };
    // Lines and serving data in one transaction: both or neither.
    const std::vector<std::int64_t> storedRecipes = recipes_->pendingRecords();
    if (auto status = workspace_.beginTransaction(); !status) {
        return refuse(status.error());
    }
    // The lines are written before the recipe data, and a cursor without changes is skipped. The
    // first failure leaves through refuse, which rolls back both.
    for (data::Cursor* cursor : {lines_, recipes_}) {
        if (!cursor->hasPendingChanges()) {
            continue;
        }
        if (auto status = cursor->tableUpdate(true, true); !status) {
            return refuse(status.error());
        }
    }
    if (auto status = workspace_.endTransaction(); !status) {
        return refuse(status.error());
    }
    positionRecipe();
    announceLines();
    // These record numbers were noted before the update, while the rows still counted as pending.
    // They are announced only now, after the transaction has ended, so no listener hears of a
    // recipe that was rolled back.
    for (std::int64_t recno : storedRecipes) {
        emit recipeStored(recno);
    }
    return true;
}

}  // namespace almanor::recipes
