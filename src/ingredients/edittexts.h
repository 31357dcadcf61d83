// The message and caption texts of the ingredient editor, its detail windows
// and the add, usage and print options dialogs.
#pragma once

#include <QString>

namespace almanor::ingredients {

// Ingredient editor.
inline const QString NDATAEDIT_INGREDIENT = QStringLiteral("Ingredient");
inline const QString NDATAEDIT_RECIPE = QStringLiteral("Recipe");
// Colon and blank are part of this text; for the ingredient and recipe words setcaption adds them.
// A food named Apple gives "M&W: Apple (Per 100g)".
inline const QString NDATAEDIT_REFERENCE = QStringLiteral("M&W: ");
// The leading blank lets it follow the name directly. Recipe captions go without it, since they
// show totals.
inline const QString NDATAEDIT_PER100G = QStringLiteral(" (Per 100g)");
inline const QString NDATAEDIT_TOTALVALUESFOR = QStringLiteral("Total values for");
// Follows the number without a blank: 250 grams of Soup reads "Total values for 250g of Soup".
inline const QString NDATAEDIT_GOF = QStringLiteral("g of");
inline const QString NDATAEDIT_SAVECHANGES = QStringLiteral("Save changes to :");
inline const QString NDATAEDIT_UPDATETITLE = QStringLiteral("Nutrional Data Update");
inline const QString NDATAEDIT_WRITEFAILED = QStringLiteral("Couldn't write changes");
inline const QString NDATAEDIT_NOPRINTERS =
    QStringLiteral("No printer is installed on this computer, so nothing can be printed.");
// Ends in a blank because unquantifiedCaption appends the trimmed recipe name directly.
inline const QString NDATAEDIT_UNQUANTIFIEDFOR = QStringLiteral("Unquantified for: ");
inline const QString NDATAEDIT_UNQUANTIFIEDLABEL = QStringLiteral(
    "These items of the recipe have no quantity or only an estimated one; the totals leave "
    "them out or rest on the estimate:");

// Add dialog.
inline const QString TREEADD_CAPTION = QStringLiteral("Add Nutrional Information");
inline const QString TREEADD_ADDTO = QStringLiteral("Add to");

// Usage window.
inline const QString INGREDUSE_USEDIN = QStringLiteral("is used in:");
// A whole ending for a sentence that starts with the ingredient, like INGREDUSE_USEDIN.
inline const QString INGREDUSE_NOTUSED = QStringLiteral("is not currently used in any recipe.");

// Print options dialog.
inline const QString INGREDOPTIONS_CAPTION = QStringLiteral("Print options for");

}  // namespace almanor::ingredients
