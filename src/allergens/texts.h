// The message and caption texts of the allergen and declaration screens, in
// the user's language.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::allergens::texts {

// Allergen list.
inline QString allergensList() {
    // Looked up at each call and not kept in a static, so the text follows a translator installed
    // later. Without a translation the English text itself comes back.
    return QCoreApplication::translate("almanor::allergens", "Allergens List");
}
inline QString enterName() {
    return QCoreApplication::translate("almanor::allergens", "Please enter a name.");
}
inline QString saveChanges() {
    return QCoreApplication::translate("almanor::allergens", "Save Changes");
}
inline QString saveAllergenChanges() {
    return QCoreApplication::translate("almanor::allergens", "Save Allergen Changes?");
}
// The English text, here written as one word, is also the lookup key: changed here alone, it no
// longer finds its translation.
inline QString cancelChanges() {
    return QCoreApplication::translate("almanor::allergens", "CancelChanges");
}
inline QString cancelAllergenChanges() {
    return QCoreApplication::translate("almanor::allergens", "Cancel Allergens Changes?");
}
// saveFailedText puts a blank line and the store's reason after this text, so it ends as a full
// sentence without a line break of its own.
inline QString saveFailed() {
    return QCoreApplication::translate(
        "almanor::allergens",
        "The changes could not be saved. They are kept; try again or cancel them.");
}

// Allergen choice.
inline QString recipeAllergensList() {
    return QCoreApplication::translate("almanor::allergens", "Recipe Allergens List");
}
inline QString ingredientAllergensList() {
    return QCoreApplication::translate("almanor::allergens", "Ingredient Allergens List");
}

// Declarations: the caption is followed by the item's name.
inline QString declarationsOf(const QString& name) {
    // The name goes in after the lookup, so a translation can place %1 where its grammar needs it,
    // but must keep it or the name is lost. The name "Bread" gives "Declarations Bread" in
    // English.
    return QCoreApplication::translate("almanor::allergens", "Declarations %1").arg(name);
}
inline QString recipeDeclarations() {
    return QCoreApplication::translate("almanor::allergens", "Recipe Declarations");
}
inline QString ingredientDeclarations() {
    return QCoreApplication::translate("almanor::allergens", "Ingredient Declarations");
}

// Allergen formatting.
inline QString allergenFormatting() {
    return QCoreApplication::translate("almanor::allergens", "Allergen Formatting");
}
inline QString saveFormatting() {
    return QCoreApplication::translate(
        "almanor::allergens", "Do you want to save the changes to the allergen formatting?");
}
inline QString wordRefused() {
    return QCoreApplication::translate("almanor::allergens", "This word cannot be added");
}

}  // namespace almanor::allergens::texts
