// The message and caption texts of the recipe screens, translated where they
// are used (context "almanor::recipes").
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::recipes::texts {

// The English literal is both the lookup key and the fallback: Qt returns it unchanged when no
// translator has an entry for it. The lookup runs on each call, so a text fetched after a change
// of language comes out in the new one, while a string already handed to a widget stays as it was.
// Editing a literal, even its punctuation, makes a new key that existing translations no longer
// match.
inline QString translate(const char* text) {
    return QCoreApplication::translate("almanor::recipes", text);
}

// ------------------------------------------------------------------ shared words

inline QString deleteCaption() {
    return translate("Delete");
}
inline QString cancelCaption() {
    return translate("Cancel");
}
inline QString closeCaption() {
    return translate("Close");
}
inline QString printCaption() {
    return translate("Print...");
}
inline QString problemTitle() {
    return translate("Problem");
}
inline QString informationTitle() {
    return translate("Information");
}

// ------------------------------------------------------------------ the recipe tree

inline QString recipeListCaption() {
    return translate("Recipe List");
}
inline QString nameUsedAtThisLevel() {
    return translate("That name is already used at this level and cannot be used here.");
}
// Worded as a question, unlike nameUsedAtThisLevel, which refuses: repeating a name at another
// level is left to the user, so this text needs a yes and a no to go with it.
inline QString nameAtOtherLevel() {
    return translate(
        "That name already exists at another level. Do you want to use it here as well?");
}
inline QString enterName() {
    return translate("Please enter a name.");
}
// The number goes in after the lookup, so one key serves every width, and a translation has to
// keep %1 for the limit to show. A width of 40 gives "at most 40 characters fit".
inline QString nameTooLong(int width) {
    return translate("That name is too long: at most %1 characters fit.").arg(width);
}
// The add dialog's caption over the selected heading ("" for the top level).
inline QString addRecipeCaption(const QString& selected) {
    // An empty heading is replaced by the translated words for the top level, while a real heading
    // goes in untranslated. No space follows the colon: "Soups" gives "Add Recipe
    // Information:Soups".
    return translate("Add Recipe Information:%1")
        .arg(selected.isEmpty() ? translate("Top Level") : selected);
}
inline QString deleteQuestion(const QString& name) {
    return translate("Delete %1?").arg(name);
}
inline QString recipeUsedElsewhere() {
    return translate("This recipe is used in other recipes; its lines there go too.");
}
inline QString deleteAnyway() {
    return translate("Delete it anyway?");
}
inline QString headingHoldsRecipes() {
    return translate("This heading holds recipes and cannot be deleted.");
}
inline QString deleteRecipesFirst() {
    return translate("Delete or move its recipes first.");
}
inline QString cannotDeleteWhileEditing() {
    return translate("Nothing can be deleted while the recipe editor is open.");
}
inline QString cannotDeleteTitle() {
    return translate("Cannot Delete");
}
inline QString saveListBeforeEditing() {
    // Adjacent literals are joined before the lookup, so they form one key; the space that ends
    // each part but the last keeps the words apart across the joins.
    return translate(
        "This recipe is not saved yet. The recipe list must be saved before the recipe can be "
        "used. Save the recipe list now?");
}
inline QString saveTreeChanges() {
    return translate("Save Recipe Tree/Decs changes");
}
inline QString treeChangesTitle() {
    return translate("Recipe Tree Changes");
}
inline QString treeCouldNotWrite() {
    return translate("Could not write changes");
}
// Tells the user that the save was dropped whole and the edits are still held, so it fits only
// where both are true.
inline QString treeConflict() {
    return translate(
        "Another user has changed some of the same entries since you opened the recipe list. "
        "Nothing was saved; your changes are kept. Cancel them and reopen the list to see the "
        "other changes.");
}
inline QString recipeNotAvailable() {
    return translate("That recipe is not available: it has been deleted.");
}
inline QString discardTreeAndRecipe() {
    return translate("Do you want to discard the changes to the recipe list and the open recipe?");
}

// Tooltips of the tree window's buttons.
inline QString addTip() {
    return translate("Add a heading or a recipe");
}
inline QString deleteTip() {
    return translate("Delete the selected entry");
}
inline QString editTip() {
    return translate("Edit the selected recipe");
}
inline QString findTip() {
    return translate("Find a recipe by name");
}
inline QString cancelTip() {
    return translate("Close without saving");
}
inline QString closeTip() {
    return translate("Close, asking to save changes");
}
inline QString updateTip() {
    return translate("Save all changes now");
}
inline QString decsTip() {
    return translate("Declarations of the selected recipe");
}

// ------------------------------------------------------------------ the recipe editor

inline QString recipeEditCaption() {
    return translate("Recipe Edit");
}
inline QString recipeCaption(const QString& name) {
    return translate("Recipe: %1").arg(name);
}
inline QString saveChangesTo(const QString& name) {
    return translate("Save changes to %1?").arg(name);
}
inline QString recipeChangesTitle() {
    return translate("Recipe Changes");
}
// Ends without a full stop because recipeCouldNotWrite appends the error number to it; a stop
// added here would land in the middle of that message.
inline QString recipeNotWritten() {
    return translate("The changes to the recipe were not written; they are kept");
}
// With the number of the error that stopped the writing.
inline QString recipeCouldNotWrite(int number) {
    // The number is added outside the translated text, so translations hold no placeholder for it.
    // Number 5 gives "...; they are kept (5)".
    return recipeNotWritten() + QStringLiteral(" (%1)").arg(number);
}
inline QString recipeConflictWrite() {
    return translate(
        "The changes to the recipe were not written because another user has stored recipe lines "
        "that would make it contain itself; they are kept. Please remove the line that closes "
        "the loop");
}
inline QString recipeGone() {
    return translate(
        "That recipe is no longer there: another user has deleted it. Please reopen the recipe "
        "list.");
}
inline QString invalidAddition() {
    return translate("Invalid Addition");
}
inline QString cannotAdd(const QString& name) {
    return translate("Cannot add %1").arg(name);
}
inline QString cannotAddToItself(const QString& name) {
    return translate("Cannot add %1 to itself.").arg(name);
}
// "<recipe> is a component of <user>", and when the user is reached through
// the added recipe, "... which is itself a component of <added>".
inline QString componentOf(const QString& recipe, const QString& user) {
    // Both names go in with a single call of arg, which replaces the markers in one pass. Chained
    // calls would also search the name already inserted, so a recipe called "Mix %2" would have
    // part of its name replaced.
    return translate("%1 is a component of %2").arg(recipe, user);
}
inline QString componentOfThrough(const QString& recipe, const QString& user,
                                  const QString& added) {
    // The chain reads from the inside out: Stock, Soup and Menu give "Stock is a component of Soup
    // which is itself a component of Menu". All three parameters are strings, so swapping two of
    // them still compiles but states the wrong relation.
    return translate("%1 is a component of %2 which is itself a component of %3")
        .arg(recipe, user, added);
}
inline QString alreadyInRecipe(const QString& name) {
    return translate("%1 is already in the recipe.").arg(name);
}
inline QString showValueCaption() {
    return translate("Show Value");
}
inline QString backCaption() {
    return translate("Back");
}
inline QString recipesUsingThis() {
    return translate("List Recipes using this Recipe");
}
inline QString showPercentCaption() {
    return translate("Show %");
}
inline QString labelCaption() {
    return translate("Label...");
}
inline QString grammes() {
    return translate("Grammes");
}
inline QString portions() {
    return translate("Portions");
}
inline QString badAmountTitle() {
    return translate("Invalid Amount");
}
inline QString amountNotNumber() {
    // Asks for a decimal point rather than following the locale, so a translation should keep 12.5
    // as the example and not turn it into 12,5.
    return translate(
        "Please type the amount as a number, with a point before the decimals (for example "
        "12.5).");
}
inline QString amountNegative() {
    return translate("An amount cannot be below zero.");
}
// The limit is written into the key, not passed in, so a change of the accepted range needs a new
// literal here and new translations. servingWeightTooLarge carries the same figure in its own
// text.
inline QString amountTooLarge() {
    return translate("An amount can be at most 99999.99.");
}
inline QString amountDecimals() {
    return translate("An amount can have at most two decimals.");
}
inline QString calcWarningTitle(const QString& name) {
    return translate("Recipe Calculation: %1").arg(name);
}
inline QString servingSizeLabel() {
    return translate("Portions per Recipe:");
}
inline QString prodTypeLabel() {
    return translate("Product Type:");
}
inline QString eachLabel() {
    return translate("Each");
}
inline QString containsLabel() {
    return translate("contains");
}
inline QString servingWeightLabel() {
    return translate("Serving size weight");
}
inline QString servingDescriptionLabel() {
    // Opens with the unit, so it reads on from a weight in grams before it names the next field.
    return translate("g.   Serving Description:");
}
inline QString badServingWeightTitle() {
    return translate("Invalid Serving Size");
}
inline QString servingWeightNotNumber() {
    return translate(
        "Please type the serving size weight in grams as a number, with a point before the "
        "decimals (for example 55 or 27.5).");
}
// Zero is refused here along with negative weights, whereas amountNegative speaks only of amounts
// below zero.
inline QString servingWeightNotAboveZero() {
    return translate("The serving size weight must be more than 0 g.");
}
inline QString servingWeightTooLarge() {
    return translate("The serving size weight can be at most 99999.99 g.");
}
inline QString servingWeightDecimals() {
    return translate("The serving size weight can have at most two decimals.");
}
inline QString food() {
    return translate("Food");
}
inline QString drink() {
    return translate("Drink");
}
inline QString loadingData() {
    return translate("Loading Nutritional Data");
}
inline QString labelHasChanges() {
    return translate(
        "The label shows the recipe as it is in the recipe editor, with changes not saved yet.");
}

// ------------------------------------------------------------------ the list of users and results

inline QString usersCaption(const QString& name) {
    return translate("Recipes using %1").arg(name);
}
inline QString percentagesCaption(const QString& name) {
    return translate("Ingredient Percentages: %1").arg(name);
}

}  // namespace almanor::recipes::texts
