// The message and caption texts of the recipe screens.
#pragma once

#include <QString>

namespace almanor::recipes {

// Recipe tree.
inline const QString RECIPETREE_CAPTION = QStringLiteral("Recipe List");
// Shown by validbranchlocation under the name of the existing record; there is no choice, and the
// add or rename ends.
inline const QString CVBASETREE_CANNOTUSE =
    QStringLiteral("That name is already used at this level and cannot be used here.");
// A yes/no question. The path of the other entry may follow in brackets after an empty line, so
// the text must make sense with and without it.
inline const QString CVBASETREE_NAMEATOTHERLEVEL = QStringLiteral(
    "That name already exists at another level. Do you want to use it here as well?");
// The test is made on the trimmed name, so a name of blanks only leads here too.
inline const QString CS_NAMEEMPTY = QStringLiteral("Please enter a name.");
// The placeholder is filled with kNameWidth, 70, and must stay in the text. A heading's leading
// blank uses one of these characters.
inline const QString CS_NAMETOOLONG =
    QStringLiteral("That name is too long: at most %1 characters fit.");
inline const QString RECIPEADD_ADDRECIPEINFO = QStringLiteral("Add Recipe Information");
// Takes the place of the selected entry's text in the add dialog's title when nothing is selected,
// giving "Add Recipe Information:Top Level".
inline const QString RECIPEADD_TOPLEVELITEM = QStringLiteral("Top Level");
// The code adds a blank, the recipe's name and a question mark, as in "Delete Tomato Soup?", so
// this word carries no blank of its own.
inline const QString CS_DELETE = QStringLiteral("Delete");
// Tells the user what deleteLines will do: the lines in other recipes are removed along with the
// recipe. The confirming question below follows after an empty line.
inline const QString RECIPETREE_MSG_INGREDIENT_USED =
    QStringLiteral("This recipe is used in other recipes; its lines there go too.");
inline const QString RECIPETREE_MSG_CONFIRM_DELETE = QStringLiteral("Delete it anyway?");
// Shown together with the next text, each on its own line, when a recipe is found anywhere below
// the heading.
inline const QString RECIPETREE_MSG_CANT_DELETE_USED_NODE =
    QStringLiteral("This heading holds recipes and cannot be deleted.");
inline const QString RECIPETREE_MSG_DELETE_INGREDS_FIRST =
    QStringLiteral("Delete or move its recipes first.");
inline const QString CS_CANNOTDELETE =
    QStringLiteral("Nothing can be deleted while the recipe editor is open.");
inline const QString CS_DELETEPROBLEM = QStringLiteral("Cannot Delete");
// Handed over by isoktoedit; the wording covers saving the whole list, not just the one record.
inline const QString CVBASETREE_SAVERECIPENOW = QStringLiteral(
    "This recipe is not saved yet. The recipe list must be saved before the recipe can be "
    "used. Save the recipe list now?");
// This and the next three texts are passed to the tree's saving code by saveTexts, where their
// order is title, question, conflict, failed write, which is not the order here.
inline const QString RECIPETREE_SAVECHANGES = QStringLiteral("Save Recipe Tree/Decs changes");
inline const QString RECIPETREE_CHANGESTITLE = QStringLiteral("Recipe Tree Changes");
inline const QString RECIPETREE_COULDNOTWRITE = QStringLiteral("Could not write changes");
inline const QString RECIPETREE_CONFLICT = QStringLiteral(
    "Another user has changed some of the same entries since you opened the recipe list. "
    "Nothing was saved; your changes are kept. Cancel them and reopen the list to see the "
    "other changes.");
// Used by jumptoitem both for a record that is not found and for one that has no node in the tree.
inline const QString RECIPETREE_RECIPE_NOT_AVAILABLE =
    QStringLiteral("That recipe is not available: it has been deleted.");
inline const QString CS_PROBLEM = QStringLiteral("Problem");
inline const QString CS_CANCEL = QStringLiteral("Cancel");
inline const QString RECIPETREE_WANTTOCANCEL =
    QStringLiteral("Do you want to discard the changes to the recipe list and the open recipe?");

// Tooltips of the tree window's buttons.
inline const QString RECIPETREE_ADD_TT = QStringLiteral("Add a heading or a recipe");
inline const QString RECIPETREE_DELETE_TT = QStringLiteral("Delete the selected entry");
inline const QString RECIPETREE_EDIT_TT = QStringLiteral("Edit the selected recipe");
inline const QString RECIPETREE_FIND_TT = QStringLiteral("Find a recipe by name");
inline const QString RECIPETREE_CANCEL_TT = QStringLiteral("Close without saving");
inline const QString RECIPETREE_CLOSE_TT = QStringLiteral("Close, asking to save changes");
inline const QString RECIPETREE_UPDATE_TT = QStringLiteral("Save all changes now");
inline const QString RECIPETREE_DECS_TT = QStringLiteral("Declarations of the selected recipe");

// Recipe editor.
inline const QString RECIPEEDIT_DEFAULTCAPTION = QStringLiteral("Recipe Edit");
// Ends in a blank, so that a name can follow directly; the same goes for the next text.
inline const QString RECIPEEDIT_CAPTION = QStringLiteral("Recipe: ");
inline const QString CS_SAVECHANGESTO = QStringLiteral("Save changes to ");
inline const QString RECIPEEDIT_CHANGESTITLE = QStringLiteral("Recipe Changes");
// Has no closing full stop, unlike most full sentences here, and neither has the conflict text
// below; code that appends to them has to allow for that.
inline const QString RECIPEEDIT_COULDNOTWRITE =
    QStringLiteral("The changes to the recipe were not written; they are kept");
inline const QString RECIPEEDIT_CONFLICTWRITE = QStringLiteral(
    "The changes to the recipe were not written because another user has stored recipe lines "
    "that would make it contain itself; they are kept. Please remove the line that closes "
    "the loop");
inline const QString RECIPEEDIT_GONE = QStringLiteral(
    "That recipe is no longer there: another user has deleted it. Please reopen the recipe "
    "list.");
inline const QString RECIPEEDIT_INVALIDADD = QStringLiteral("Invalid Addition");
// The only one of these sentence pieces that ends in a blank. The others have none at either end,
// so the code that joins them must supply it.
inline const QString RECIPEEDIT_CANNOTADD = QStringLiteral("Cannot add ");
inline const QString RECIPEEDIT_TOITSELF = QStringLiteral("to itself.");
inline const QString RECIPEEDIT_ISCOMPOF = QStringLiteral("is a component of");
inline const QString RECIPEEDIT_ITSELFACOMPOF = QStringLiteral("which is itself a component of");
inline const QString CS_INFO = QStringLiteral("Information");
inline const QString RECIPEEDIT_ALREADYHERE = QStringLiteral("is already in the recipe.");
inline const QString RECIPEEDIT_SHOWVALUE = QStringLiteral("Show Value");
inline const QString RECIPEEDIT_BACK = QStringLiteral("Back");
inline const QString RECIPEEDIT_RECIPESUSING = QStringLiteral("List Recipes using this Recipe");
inline const QString RECIPEEDIT_SHOWPERCENT = QStringLiteral("Show %");
inline const QString CS_PRINT = QStringLiteral("Print...");
// Shared by the percentage window and the add dialog, so a change of wording shows in both.
inline const QString CS_CLOSE = QStringLiteral("Close");
inline const QString RECIPEEDIT_GRAMMES = QStringLiteral("Grammes");
inline const QString RECIPEEDIT_PORTIONS = QStringLiteral("Portions");
inline const QString RECIPEEDIT_BADAMOUNT = QStringLiteral("Invalid Amount");
// The example must stay in the form the sentence asks for, with a point and not a comma.
inline const QString RECIPEEDIT_AMOUNTNOTNUMBER = QStringLiteral(
    "Please type the amount as a number, with a point before the decimals (for example 12.5).");
inline const QString RECIPEEDIT_AMOUNTNEGATIVE = QStringLiteral("An amount cannot be below zero.");
// The limit is written out here instead of being filled in as in CS_NAMETOOLONG, so changing the
// limit means changing this text as well.
inline const QString RECIPEEDIT_AMOUNTTOOLARGE =
    QStringLiteral("An amount can be at most 99999.99.");
inline const QString RECIPEEDIT_AMOUNTDECIMALS =
    QStringLiteral("An amount can have at most two decimals.");
inline const QString RECIPEEDIT_CALCWARNING = QStringLiteral("Recipe Calculation");
// This label and the product type label bring their own colon.
inline const QString SERVINGIZELABEL = QStringLiteral("Portions per Recipe:");
inline const QString RECIPEEDIT_PRODTYPE = QStringLiteral("Product Type:");
inline const QString RECIPEEDIT_EACH = QStringLiteral("Each");
inline const QString RECIPEEDIT_CONTAINS = QStringLiteral("contains");
inline const QString RECIPEEDIT_FOOD = QStringLiteral("Food");
inline const QString RECIPEEDIT_DRINK = QStringLiteral("Drink");
inline const QString RECIPEEDIT_LOADINGDATA = QStringLiteral("Loading Nutritional Data");

// The list of users and the result windows.
inline const QString CHILDRECIPES_CAPTION = QStringLiteral("Recipes using ");
// SetCaption adds a colon, a blank and the recipe's name, as in "Ingredient Percentages: Tomato
// Soup".
inline const QString PERCENTFORM_CAPTION = QStringLiteral("Ingredient Percentages");
inline const QString TOTALSFORM_CAPTION = QStringLiteral("Total Values for Recipe");

}  // namespace almanor::recipes
