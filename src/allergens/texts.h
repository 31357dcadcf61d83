// The message and caption texts of the allergen and declaration screens.
#pragma once

#include <QString>

namespace almanor::allergens {

// Allergen list.
inline const QString CS_ALLERGENSLIST = QStringLiteral("Allergens List");
inline const QString CS_SAVECHANGES = QStringLiteral("Save Changes");
inline const QString CS_SAVEALLERGENCHANGES = QStringLiteral("Save Allergen Changes?");
inline const QString CS_CANCELCHANGES = QStringLiteral("CancelChanges");
inline const QString CS_CANCELALLERGENCHANGES = QStringLiteral("Cancel Allergens Changes?");
// This tells the user that the changes are still there, so it fits only where a failed save leaves
// them pending.
inline const QString CS_SAVEFAILED =
    QStringLiteral("The changes could not be saved. They are kept; try again or cancel them.");

// Allergen choice.
inline const QString CS_RECIPE = QStringLiteral("Recipe");
inline const QString CS_INGREDIENT = QStringLiteral("Ingredient");

// Declarations.
inline const QString CS_DECLARATIONS = QStringLiteral("Declarations");
// The name the recipe window is registered under. While open it shows "Declarations" and the
// item's name instead, and Unload puts this text back so that the main window can find the screen.
inline const QString CS_RECIPEDECLARATIONS = QStringLiteral("Recipe Declarations");
// The same for a window whose table name does not begin with "R".
inline const QString CS_INGREDIENTDECLARATIONS = QStringLiteral("Ingredient Declarations");

// Allergen formatting.
inline const QString CS_ALLERGENFORMATTING = QStringLiteral("Allergen Formatting");
// A yes-or-no question, so the dialog showing it needs buttons that answer it.
inline const QString CS_SAVEFORMATTING =
    QStringLiteral("Do you want to save the changes to the allergen formatting?");
inline const QString CS_WORDREFUSED = QStringLiteral("This word cannot be added");

}  // namespace almanor::allergens
