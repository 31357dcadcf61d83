// The texts of the report screens and runs, in the user's language.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::reports::texts {

// Each text is looked up again on every call, by the context "almanor::reports" together with the
// English words. Changing either breaks the match with an existing translation, and the English
// text is then shown.
inline QString noPrintersSavePdf() {
    // The two line breaks are part of the lookup key, so a translation has to be filed under the
    // text with them.
    return QCoreApplication::translate(
        "almanor::reports", "No Printers found.\n\nThe report can still be saved as a PDF file.");
}
inline QString selectReportCaption() {
    return QCoreApplication::translate("almanor::reports", "Select Report");
}
inline QString footerCaption() {
    return QCoreApplication::translate("almanor::reports", "Report Footer Data");
}
inline QString saveChanges() {
    return QCoreApplication::translate("almanor::reports", "Save Changes");
}
inline QString couldNotUpdate() {
    return QCoreApplication::translate("almanor::reports", "Could not update data");
}
inline QString printReportCaption() {
    return QCoreApplication::translate("almanor::reports", "Print Report");
}
inline QString printPreviewCaption() {
    return QCoreApplication::translate("almanor::reports", "Print Preview");
}
inline QString saveReportAsPdf() {
    return QCoreApplication::translate("almanor::reports", "Save Report as PDF");
}
// Qt file dialogs take the pattern from the parentheses, so a translation must keep "(*.pdf)"
// unchanged.
inline QString pdfFilter() {
    return QCoreApplication::translate("almanor::reports", "PDF files (*.pdf)");
}
inline QString noFooter() {
    return QCoreApplication::translate(
        "almanor::reports",
        "The footer texts could not be read; the report is printed without them.");
}
inline QString notPrinted() {
    return QCoreApplication::translate("almanor::reports", "The report was not printed.");
}

}  // namespace almanor::reports::texts
