// The message and caption texts of the ui layer and the shell.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::app {

// The setting that holds the reference folder (a stored key, not a text).
inline const QString kReferenceFolderSetting = QStringLiteral("MWDirectory");

// Every text is translated when it is asked for (scope "almanor::app").
namespace texts {

// Titles.
inline QString almanorProblem() {
    // The scope and the English text together are the lookup key. Changing either one loses the
    // existing translations, and the English text is shown until they are updated. Both stay
    // string literals so that Qt's lupdate can collect them.
    return QCoreApplication::translate("almanor::app", "Almanor Problem");
}
inline QString almanor() {
    return QCoreApplication::translate("almanor::app", "Almanor");
}
inline QString dataProblem() {
    return QCoreApplication::translate("almanor::app", "Data Problem");
}
inline QString dataError() {
    return QCoreApplication::translate("almanor::app", "Data Error");
}
inline QString fileOpenFailure() {
    return QCoreApplication::translate("almanor::app", "File Open Failure");
}
inline QString fatalErrorTitle() {
    return QCoreApplication::translate("almanor::app", "Fatal Error Encountered");
}

// start-up.
inline QString mainCaption() {
    return QCoreApplication::translate("almanor::app", "Almanor Nutritional Data Management");
}
inline QString repairMode() {
    return QCoreApplication::translate("almanor::app", "Repair Mode Only");
}
inline QString cipherLibraryMissing() {
    return QCoreApplication::translate("almanor::app", "FLL Library not found");
}
inline QString alreadyRunning() {
    return QCoreApplication::translate("almanor::app",
                                       "Almanor is already running on this machine");
}
inline QString dataDriveMissing() {
    // The placeholder comes back unfilled; the caller puts the path in with QString::arg.
    // Translations have to keep %1, or the path is lost.
    return QCoreApplication::translate("almanor::app",
                                       "The drive of the data directory is not available:\n%1");
}
inline QString dataDirectoryMissing() {
    return QCoreApplication::translate("almanor::app", "The data directory was not found:\n%1");
}
inline QString noDatabaseInDataDirectory() {
    // For a folder that exists but lacks the database, as opposed to dataDirectoryMissing(), where
    // the folder itself was not found.
    return QCoreApplication::translate(
        "almanor::app", "The data directory does not hold the Almanor database:\n%1");
}
inline QString couldNotOpenDatabase() {
    // Ends in a colon and a space because the error is appended to it; there is no placeholder, so
    // arg() would have no effect but a warning.
    return QCoreApplication::translate("almanor::app", "Could not open database. Error: ");
}
inline QString dataDirectoryUnreadable() {
    return QCoreApplication::translate(
        "almanor::app", "The data directory cannot be read (permission denied):\n%1");
}
inline QString couldNotUpdateStructures() {
    return QCoreApplication::translate("almanor::app", "Could not update table structures");
}
inline QString couldNotOpenAlmanorDatabase() {
    return QCoreApplication::translate("almanor::app", "Could not open the Almanor Database");
}
inline QString structureVersionMismatch() {
    // %1 is the version found and %2 the one needed: arg("4.0", "4.2") gives "The database is of
    // version 4.0; this program needs version 4.2." The numbers, not the positions, decide, so a
    // translation may swap them.
    return QCoreApplication::translate(
        "almanor::app", "The database is of version %1; this program needs version %2.");
}
inline QString badDataDirectoryArgument() {
    // The option name is typed by users and must stay as it is in translations.
    return QCoreApplication::translate(
        "almanor::app",
        "The folder given with --data-directory is not an Almanor data directory:\n%1");
}

// Main window.
inline QString noDataDirectory() {
    // Names a menu path, so it has to change along with the captions of that menu, in translations
    // too.
    return QCoreApplication::translate(
        "almanor::app",
        "There is no data directory. Choose one with File > Change Data Directory... to work "
        "with your data.");
}
// While the program has no data directory screen: what there is instead.
inline QString noDataDirectoryNoScreen() {
    // The adjacent literals are joined into one string before the lookup, so where the lines break
    // does not affect the key. The option, the file name and the command are to be kept literally
    // in translations.
    return QCoreApplication::translate(
        "almanor::app",
        "There is no data directory. To work with your data, start Almanor with "
        "--data-directory FOLDER, naming the folder that holds your data (nutri.dbc). To make a "
        "new "
        "data directory, run almanor-cli init FOLDER first.");
}
inline QString dataDirectoryNotAccessible() {
    // Ends in a bare colon, without a space, line break or placeholder, so whatever follows needs
    // its own separator.
    return QCoreApplication::translate("almanor::app", "The data directory is not accessible:");
}
inline QString quitQuestion() {
    return QCoreApplication::translate("almanor::app", "Do you want to quit Almanor?");
}
inline QString noPrinters() {
    return QCoreApplication::translate("almanor::app", "No Printers found");
}
inline QString notAvailableYet() {
    // The filled-in name opens the sentence, so it should read well there, as in "Help is not
    // available yet in this version of Almanor."
    return QCoreApplication::translate("almanor::app",
                                       "%1 is not available yet in this version of Almanor.");
}
inline QString helpFailed() {
    return QCoreApplication::translate("almanor::app", "The help page could not be opened:\n%1");
}

// The reference folder.
inline QString referenceFolderCaption() {
    // Fit for a window title, where the ampersand is shown as it is. In a menu or button text Qt
    // would take it as the mark of an access key, and it would have to be doubled.
    return QCoreApplication::translate("almanor::app", "M&W Data");
}
inline QString referenceIsCurrentData() {
    return QCoreApplication::translate("almanor::app", "Cannot select current data");
}
inline QString referenceHasNoData() {
    return QCoreApplication::translate("almanor::app", "No Valid data in selected folder");
}

// Base form.
inline QString screenNoDataDirectory() {
    // Speaks for a single screen that cannot open, while noDataDirectory() also tells the user how
    // to choose a folder.
    return QCoreApplication::translate("almanor::app",
                                       "There is no data directory, so this screen cannot open.");
}
inline QString screenDatabaseFailed() {
    return QCoreApplication::translate("almanor::app", "Opening the database failed.");
}
inline QString screenDataNotAccessible() {
    return QCoreApplication::translate("almanor::app", "The data is not accessible");
}
inline QString fileInaccessible() {
    return QCoreApplication::translate("almanor::app", "A file is inaccessible");
}

// Secrets.
inline QString settingsExposed() {
    // States that the permissions have already been changed, so it may be shown only after that
    // succeeded; otherwise settingsStillExposed() applies.
    return QCoreApplication::translate(
        "almanor::app",
        "The settings file %1 holds the pass phrase of your data, and other users of this computer "
        "could read it. It has been made readable by you only.");
}
inline QString settingsStillExposed() {
    // Leaves the change to the user: mode 600 lets the owner read and write the file and gives
    // others no access. %1 should be the full path, so that the user can find the file.
    return QCoreApplication::translate(
        "almanor::app",
        "The settings file %1 holds the pass phrase of your data, and other users of this computer "
        "can read it. Make it readable by you only (chmod 600).");
}

// Tooltips.
inline QString tipNutrition() {
    // A widget keeps the string it was given, so a tooltip has to be set again after a change of
    // language.
    return QCoreApplication::translate("almanor::app", "Nutrition Data");
}
inline QString tipRecipes() {
    return QCoreApplication::translate("almanor::app", "Recipe Data");
}
inline QString tipTutorial() {
    return QCoreApplication::translate("almanor::app", "Show Tutorial");
}
inline QString tipHelp() {
    return QCoreApplication::translate("almanor::app", "Help");
}
inline QString tipQuit() {
    return QCoreApplication::translate("almanor::app", "Quit");
}

}  // namespace texts
}  // namespace almanor::app
