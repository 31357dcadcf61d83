// The message and caption texts of the ingredient screens.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::ingredients::texts {

// Every text is translated when it is asked for (scope "almanor::ingredients").

// Names.
inline QString nameEmpty() {
    // The first argument is the translation context, the second both the lookup key and the
    // fallback: without a matching entry translate() returns the English text itself. Rewording a
    // text here therefore cuts it off from its existing translations until the catalogues carry
    // the new wording.
    return QCoreApplication::translate("almanor::ingredients", "Please enter a name.");
}

// Ingredient tree.
inline QString nutritionDataTitle() {
    return QCoreApplication::translate("almanor::ingredients", "Nutrition Data");
}
// A plain refusal with nothing to answer, unlike nameUsedAtAnotherLevel, which asks and so needs a
// box with a yes and a no.
inline QString nameUsedAtThisLevel() {
    return QCoreApplication::translate(
        "almanor::ingredients", "That name is already used at this level and cannot be used here.");
}
inline QString nameUsedAtAnotherLevel() {
    return QCoreApplication::translate(
        "almanor::ingredients",
        "That name already exists at another level. Do you want to use it here as well?");
}
// The marker %1 is still in the returned text, and the caller fills it with arg() after the
// lookup, so a translation can put the number where its grammar wants it. With a limit of 40,
// nameTooLong().arg(40) ends in "at most 40 characters fit."
inline QString nameTooLong() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "That name is too long: at most %1 characters fit.");
}
// The question starts from one ingredient but offers to save the whole tree, so a yes has to save
// the tree's other pending changes too.
inline QString ingredientNotSavedYet() {
    return QCoreApplication::translate(
        "almanor::ingredients",
        "This ingredient has changes that are not saved yet. Save the changes to the tree first?");
}
inline QString saveTreeChanges() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Do you want to save the changes to the tree?");
}
// The text promises that the changes are kept, so it fits only where the pending changes survive
// the failed save.
inline QString saveFailed() {
    return QCoreApplication::translate(
        "almanor::ingredients",
        "The changes could not be saved. They are kept: you can try again or cancel.");
}
// The compiler joins the adjacent literals into one key before the lookup. The space that ends a
// piece belongs to that key; dropping it would run two words together and miss the translation.
inline QString saveConflict() {
    return QCoreApplication::translate(
        "almanor::ingredients",
        "Another user has changed some of the same entries since you opened the tree. Nothing was "
        "saved; your changes are kept. Cancel them and reopen the tree to see the other changes.");
}
inline QString ingredientUsedInRecipes() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "This ingredient is used in recipes.");
}
inline QString usageShowsWhere() {
    return QCoreApplication::translate("almanor::ingredients", "The Usage button shows where.");
}
inline QString confirmDelete() {
    return QCoreApplication::translate("almanor::ingredients", "Do you really want to delete it?");
}
inline QString deleteTitle() {
    return QCoreApplication::translate("almanor::ingredients", "Delete");
}
inline QString groupHoldsIngredients() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "This group holds ingredients and cannot be deleted.");
}
// "Its" points back to the group named in groupHoldsIngredients, so this sentence needs that one
// before it. Neither text brings a separating space; whoever joins them adds it.
inline QString deleteIngredientsFirst() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Delete or move its ingredients first.");
}
inline QString cannotDeleteTitle() {
    return QCoreApplication::translate("almanor::ingredients", "Cannot Delete");
}
inline QString noDeleteWhileRecipeEditorOpen() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Nothing can be deleted while the recipe editor is open.");
}
// Here a yes drops the changes, while in saveTreeChanges a yes keeps them. Swapping the two texts
// without swapping the handling of the answer would lose edits.
inline QString discardTreeChanges() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Do you want to discard the changes to the tree?");
}
inline QString orphanedItem() {
    return QCoreApplication::translate("almanor::ingredients", "Orphaned Item");
}
inline QString missingItem() {
    return QCoreApplication::translate("almanor::ingredients", "Missing Item");
}

// Tooltips of the tree window's buttons.
inline QString addTip() {
    // The tip is a finished string in the language installed at the time of the call. A widget
    // goes on showing the old one after a language change until its tooltip is set again.
    return QCoreApplication::translate("almanor::ingredients", "Add a group or an ingredient");
}
inline QString deleteTip() {
    return QCoreApplication::translate("almanor::ingredients", "Delete the selected entry");
}
inline QString editTip() {
    return QCoreApplication::translate("almanor::ingredients", "Edit the selected ingredient");
}
inline QString findTip() {
    return QCoreApplication::translate("almanor::ingredients", "Find an ingredient by name");
}
inline QString declarationsTip() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Declarations of the selected ingredient");
}
inline QString cleanTip() {
    return QCoreApplication::translate("almanor::ingredients", "Collapse the whole tree");
}
inline QString cancelTip() {
    return QCoreApplication::translate("almanor::ingredients", "Close without saving");
}
inline QString closeTip() {
    return QCoreApplication::translate("almanor::ingredients", "Close, asking to save changes");
}
inline QString referenceTip() {
    // The ampersand is meant for a tooltip, which shows it as it stands. As the text of a button
    // or menu entry it would mark W as the shortcut letter and vanish, unless doubled.
    return QCoreApplication::translate("almanor::ingredients", "Open the M&W reference data");
}
inline QString updateTip() {
    return QCoreApplication::translate("almanor::ingredients", "Save all changes now");
}
inline QString allergensTip() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Allergens of the selected ingredient");
}
inline QString usageTip() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "Recipes that use the selected ingredient");
}

}  // namespace almanor::ingredients::texts
