// The message and caption texts of the ingredient editor, its detail windows
// and the add, usage and print options dialogs.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::ingredients::texts {

// Every text is translated when it is asked for (scope "almanor::ingredients").

// Ingredient editor.
inline QString ingredientCaption() {
    // The bare word; setCaptionName puts ": " between it and the name.
    return QCoreApplication::translate("almanor::ingredients", "Ingredient");
}
inline QString recipeCaption() {
    return QCoreApplication::translate("almanor::ingredients", "Recipe");
}
// The blank at the end belongs to the text, because the name is appended directly; a translation
// has to keep it.
inline QString referenceCaption() {
    return QCoreApplication::translate("almanor::ingredients", "M&W: ");
}
// Starts with a blank because it directly follows the name, as in "Ingredient: Flour (Per 100g)".
inline QString per100g() {
    return QCoreApplication::translate("almanor::ingredients", " (Per 100g)");
}
// First piece of a recipe's caption. showRecipe adds a blank, the weight, gramsOf, another blank
// and the name: "Total values for 250g of Soup".
inline QString totalValuesFor() {
    return QCoreApplication::translate("almanor::ingredients", "Total values for");
}
// Follows the number with no blank between, giving "250g of".
inline QString gramsOf() {
    return QCoreApplication::translate("almanor::ingredients", "g of");
}
inline QString saveChangesTo() {
    return QCoreApplication::translate("almanor::ingredients", "Save changes to :");
}
inline QString updateTitle() {
    return QCoreApplication::translate("almanor::ingredients", "Nutritional Data Update");
}
inline QString writeFailed() {
    return QCoreApplication::translate("almanor::ingredients", "Couldn't write changes");
}
// The recipe's name is appended directly, so the blank at the end is needed.
inline QString unquantifiedFor() {
    return QCoreApplication::translate("almanor::ingredients", "Unquantified for: ");
}
inline QString unquantifiedExplanation() {
    // The adjacent literals join into one string before the lookup, so the translation key is the
    // whole sentence and changing either part changes the key.
    return QCoreApplication::translate(
        "almanor::ingredients",
        "These items of the recipe have no quantity or only an estimated one; the totals leave "
        "them out or rest on the estimate:");
}

// Add dialog.
inline QString addDialogTitle() {
    return QCoreApplication::translate("almanor::ingredients", "Add Nutritional Information");
}
inline QString addTo() {
    return QCoreApplication::translate("almanor::ingredients", "Add to");
}

// Usage window.
inline QString isUsedIn() {
    return QCoreApplication::translate("almanor::ingredients", "is used in:");
}
inline QString isNotUsed() {
    return QCoreApplication::translate("almanor::ingredients",
                                       "is not currently used in any recipe.");
}

// Print options dialog.
inline QString printOptionsFor() {
    return QCoreApplication::translate("almanor::ingredients", "Print options for");
}

}  // namespace almanor::ingredients::texts
