// The message and caption texts of the reference data's screens, translated
// when they are asked for (scope "almanor::reference").
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::reference::texts {

// The reference tree.
inline QString referenceTreeCaption() {
    // The first argument is the translation context and has to match the one in the translation
    // files. Where no installed translator knows the text, Qt returns the English source text
    // itself.
    return QCoreApplication::translate("almanor::reference", "McCance & Widdowson's V6");
}
inline QString findButton() {
    // The English text doubles as the lookup key, so rewording it here loses its existing
    // translations until they are keyed to the new wording.
    return QCoreApplication::translate("almanor::reference", "Find...");
}
inline QString detailButton() {
    return QCoreApplication::translate("almanor::reference", "Detail");
}
inline QString descriptionButton() {
    return QCoreApplication::translate("almanor::reference", "Desc, etc.");
}
inline QString closeButton() {
    return QCoreApplication::translate("almanor::reference", "Close");
}
inline QString tipFind() {
    return QCoreApplication::translate("almanor::reference", "Find a reference food by name");
}
inline QString tipDetail() {
    return QCoreApplication::translate("almanor::reference", "Show the food's nutrient values");
}
inline QString tipDescription() {
    return QCoreApplication::translate("almanor::reference",
                                       "Show the food's description, comments and notes");
}
inline QString tipClose() {
    return QCoreApplication::translate("almanor::reference", "Close the reference data");
}
inline QString foodMissing() {
    return QCoreApplication::translate("almanor::reference",
                                       "That reference food is no longer there.");
}

// The description screen.
inline QString descriptionCaptionPrefix() {
    // Only the front of a caption: it ends at the colon without a blank, so the caller adds the
    // separator and whatever follows.
    return QCoreApplication::translate("almanor::reference", "M&W:");
}
inline QString descriptionPage() {
    return QCoreApplication::translate("almanor::reference", "Description");
}
inline QString commentsPage() {
    return QCoreApplication::translate("almanor::reference", "Comments");
}
inline QString elementNotesPage() {
    return QCoreApplication::translate("almanor::reference", "Element Notes");
}
// Above the pages: the food's code in the table it was imported from.
inline QString foodCodeLine(const QString& code) {
    // The code is put in after the lookup, so one translation serves all foods and may place %1
    // elsewhere in the line. The code "12-345" gives "Food code: 12-345".
    return QCoreApplication::translate("almanor::reference", "Food code: %1").arg(code);
}

// The import dialog.
inline QString importCaption() {
    return QCoreApplication::translate("almanor::reference", "Import Reference Food");
}
inline QString preserveTree() {
    return QCoreApplication::translate("almanor::reference", "Preserve M&W Tree Structure");
}
inline QString importFailed() {
    // Returned with %1 still in it, unlike foodCodeLine: the caller has to fill in the reason with
    // arg().
    return QCoreApplication::translate("almanor::reference",
                                       "The food could not be taken over: %1");
}

}  // namespace almanor::reference::texts
