// The message and caption texts of the reference data's screens.
#pragma once

#include <QString>

namespace almanor::reference {

// The reference tree.
inline const QString CS_MWCAPTION = QStringLiteral("McCance & Widdowson's V6");
// These constants are inline, so the files including this header share one object each.
// Initialisers of globals elsewhere should not read them, as the order between source files is not
// fixed.
inline const QString CS_TIPMWFIND = QStringLiteral("Find a reference food by name");
inline const QString CS_TIPMWDETAIL = QStringLiteral("Show the food's nutrient values");
inline const QString CS_TIPMWDESC =
    QStringLiteral("Show the food's description, comments and notes");
inline const QString CS_TIPMWCLOSE = QStringLiteral("Close the reference data");
inline const QString CS_MWMISSINGFOOD = QStringLiteral("That reference food is no longer there.");

// The description screen.
inline const QString CS_MWDESCPREFIX = QStringLiteral("M&W:");
inline const QString CS_PAGEDESCRIPTION = QStringLiteral("Description");
inline const QString CS_PAGECOMMENTS = QStringLiteral("Comments");
inline const QString CS_PAGEELEMENTNOTES = QStringLiteral("Element Notes");

// The import dialog.
inline const QString CS_IMPORTCAPTION = QStringLiteral("Import Reference Food");
// Labels the check box whose state tells ReferenceImport whether to copy the reference groups or
// use the drop target's group.
inline const QString CS_PRESERVETREE = QStringLiteral("Preserve M&W Tree Structure");
// Keep the %1: addIngredient replaces it with the database error's description after reverting the
// new row.
inline const QString CS_IMPORTFAILED = QStringLiteral("The food could not be taken over: %1");

}  // namespace almanor::reference
