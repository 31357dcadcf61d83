// The message and caption texts of the ingredient screens.
#pragma once

#include <QString>

namespace almanor::ingredients {

// Rename dialog.
inline const QString CS_CHANGENAME = QStringLiteral("Change Name");
inline const QString CS_USENEWNAME = QStringLiteral("Do you want to use the new name?");
inline const QString CS_NAMEEMPTY = QStringLiteral("Please enter a name.");

// findItem dialog.
inline const QString CS_FIND = QStringLiteral("Find ");
inline const QString CS_FINDINGREDIENT = QStringLiteral("Ingredient");
inline const QString CS_FINDRECIPE = QStringLiteral("Recipe");

// Ingredient tree.
inline const QString CS_NDATACAPTION = QStringLiteral("Nutrition Data");
inline const QString CS_NAMECANNOTBEUSED =
    QStringLiteral("That name is already used at this level and cannot be used here.");
inline const QString CS_NAMEEXISTSELSEWHERE = QStringLiteral(
    "That name already exists at another level. Do you want to use it here as well?");
inline const QString CS_NAMETOOLONG =
    QStringLiteral("That name is too long: at most %1 characters fit.");
inline const QString CS_NOTSAVEDYET = QStringLiteral(
    "This ingredient has changes that are not saved yet. Save the changes to "
    "the tree first?");
inline const QString CS_SAVETREE = QStringLiteral("Do you want to save the changes to the tree?");
inline const QString CS_SAVEFAILED =
    QStringLiteral("The changes could not be saved. They are kept: you can try again or cancel.");
inline const QString CS_SAVECONFLICT = QStringLiteral(
    "Another user has changed some of the same entries since you opened the tree. Nothing was "
    "saved; your changes are kept. Cancel them and reopen the tree to see the other changes.");
inline const QString CS_INGREDIENTUSED = QStringLiteral("This ingredient is used in recipes.");
inline const QString CS_SEEUSAGE = QStringLiteral("The Usage button shows where.");
inline const QString CS_CONFIRMDELETE = QStringLiteral("Do you really want to delete it?");
inline const QString CS_DELETECAPTION = QStringLiteral("Delete");
inline const QString CS_GROUPINUSE =
    QStringLiteral("This group holds ingredients and cannot be deleted.");
inline const QString CS_DELETEINGREDIENTSFIRST =
    QStringLiteral("Delete or move its ingredients first.");
inline const QString CS_DELETEPROBLEM = QStringLiteral("Cannot Delete");
inline const QString CS_NODELETEWHILEEDITING =
    QStringLiteral("Nothing can be deleted while the recipe editor is open.");
inline const QString CS_DISCARDCHANGES =
    QStringLiteral("Do you want to discard the changes to the tree?");
inline const QString CS_ORPHANEDITEM = QStringLiteral("Orphaned Item");
inline const QString CS_MISSINGITEM = QStringLiteral("Missing Item");

// Tooltips of the tree window's buttons.
inline const QString CS_TIPADD = QStringLiteral("Add a group or an ingredient");
inline const QString CS_TIPDELETE = QStringLiteral("Delete the selected entry");
inline const QString CS_TIPEDIT = QStringLiteral("Edit the selected ingredient");
inline const QString CS_TIPFIND = QStringLiteral("Find an ingredient by name");
inline const QString CS_TIPDECS = QStringLiteral("Declarations of the selected ingredient");
inline const QString CS_TIPCLEAN = QStringLiteral("Collapse the whole tree");
inline const QString CS_TIPCANCEL = QStringLiteral("Close without saving");
inline const QString CS_TIPCLOSE = QStringLiteral("Close, asking to save changes");
inline const QString CS_TIPMW = QStringLiteral("Open the M&W reference data");
inline const QString CS_TIPUPDATE = QStringLiteral("Save all changes now");
inline const QString CS_TIPALLERGENS = QStringLiteral("Allergens of the selected ingredient");
inline const QString CS_TIPUSAGE = QStringLiteral("Recipes that use the selected ingredient");

}  // namespace almanor::ingredients
