// The texts of the report screens and runs.
#pragma once

#include <QString>

namespace almanor::reports {

// Inline gives the whole program one object per text, however many sources include this header.
inline const QString CS_AMPROBLEM = QStringLiteral("Almanor Problem");
inline const QString CS_ALMANOR = QStringLiteral("Almanor");
// The empty line in the middle sets the finding apart from the advice below it.
inline const QString CS_NOPRINTERS =
    QStringLiteral("No Printers found.\n\nThe report can still be saved as a PDF file.");
inline const QString SELECTREPORT_CAPTION = QStringLiteral("Select Report");
inline const QString REPPARAMS_CAPTION = QStringLiteral("Report Footer Data");
inline const QString REPPARAMS_SAVECHANGES = QStringLiteral("Save Changes");
inline const QString REPPARAMS_COULDNOTUPDATE = QStringLiteral("Could not update data");
inline const QString PRINTERCHOICE_CAPTION = QStringLiteral("Print Report");
inline const QString REPORTPREVIEW_CAPTION = QStringLiteral("Print Preview");
inline const QString REPORT_SAVEPDF = QStringLiteral("Save Report as PDF");
// Follows Qt's file filter syntax, where the parentheses hold the pattern; rewording the label
// must leave "(*.pdf)" intact.
inline const QString REPORT_PDFFILTER = QStringLiteral("PDF files (*.pdf)");
inline const QString REPORT_NOFOOTER =
    QStringLiteral("The footer texts could not be read; the report is printed without them.");
inline const QString REPORT_NOTPRINTED = QStringLiteral("The report was not printed.");

}  // namespace almanor::reports
