// The program's message and caption texts.
#pragma once

#include <QString>

namespace almanor::app {

// Titles.
inline const QString CS_AMPROBLEM = QStringLiteral("Almanor Problem");
inline const QString CS_ALMANOR = QStringLiteral("Almanor");
inline const QString CS_DATAPROBLEM = QStringLiteral("Data Problem");
inline const QString CS_DATAERROR = QStringLiteral("Data Error");
inline const QString CS_FILEOPENFAILURE = QStringLiteral("File Open Failure");
inline const QString CS_FATALTITLE = QStringLiteral("Fatal Error Encountered");

// start-up.
inline const QString CS_MAINCAPTION = QStringLiteral("Almanor Nutritional Data Management");
inline const QString CS_REPAIRMODE = QStringLiteral("Repair Mode Only");
inline const QString CS_NOFLL = QStringLiteral("FLL Library not found");
inline const QString CS_ALREADYRUNNING =
    QStringLiteral("Almanor is already running in this machine");
inline const QString CS_NODRIVE =
    QStringLiteral("The drive of the data directory is not available:\n%1");
inline const QString CS_NODIRECTORY = QStringLiteral("The data directory was not found:\n%1");
inline const QString CS_NODATABASE =
    QStringLiteral("The data directory does not hold the Almanor database:\n%1");
inline const QString CS_NOOPENDB = QStringLiteral("Could not open database. Error: ");
inline const QString CS_DATADIRUNREADABLE =
    QStringLiteral("The data directory cannot be read (permission denied):\n%1");
inline const QString CS_NOSTRUCTUREUPDATE = QStringLiteral("Could not update table structures");
inline const QString CS_NOOPENALMANORDB = QStringLiteral("Could not open the Almanor Database");
inline const QString CS_STRUCTUREVERSION =
    QStringLiteral("The database is of version %1; this program needs version %2.");
inline const QString CS_BADDATADIRARG =
    QStringLiteral("The folder given with --data-directory is not an Almanor data directory:\n%1");

// Main window.
inline const QString CS_NODATADIR = QStringLiteral(
    "There is no data directory. Choose one with File > Change Data Directory... to work "
    "with your data.");
// While the program has no data directory screen: what there is instead.
inline const QString CS_NODATADIRNOSCREEN = QStringLiteral(
    "There is no data directory. To work with your data, start Almanor with "
    "--data-directory FOLDER, naming the folder that holds your data (nutri.dbc). To make a new "
    "data directory, run almanor-cli init FOLDER first.");
inline const QString CS_DATADIRNOACCESS = QStringLiteral("The data directory is not accessible:");
inline const QString CS_QUITQUESTION = QStringLiteral("Do you want to quit Almanor?");
inline const QString CS_NOPRINTERS = QStringLiteral("No Printers found");
inline const QString CS_NOTAVAILABLE =
    QStringLiteral("%1 is not available yet in this version of Almanor.");
inline const QString CS_INSERTDISK =
    QStringLiteral("Please insert the tutorial disk into drive %1.");
inline const QString CS_WHERETUTORIAL = QStringLiteral("Where is the Almanor tutorial?");
inline const QString CS_NOTTUTORIAL =
    QStringLiteral("That folder does not hold the tutorial. Do you want to try another folder?");
inline const QString CS_TUTORIALFAILED = QStringLiteral("The tutorial could not be started.");
inline const QString CS_HELPFAILED = QStringLiteral("The help page could not be opened:\n%1");

// The reference folder.
inline const QString CS_MWDATACAPTION = QStringLiteral("M&W Data");
inline const QString CS_MWCURRENTDATA = QStringLiteral("Cannot select current data");
inline const QString CS_MWNOVALIDDATA = QStringLiteral("No Valid data in selected folder");
inline const QString CS_MWDIRECTORYKEY = QStringLiteral("MWDirectory");

// Base form.
inline const QString CS_FORMNODATADIR =
    QStringLiteral("There is no data directory, so this screen cannot open.");
inline const QString CS_FORMNODATABASE = QStringLiteral("Opening the database failed.");
inline const QString CS_FORMNOACCESS = QStringLiteral("The data is not accessible");
inline const QString CS_FILEINACCESSIBLE = QStringLiteral("A file is inaccessible");

// Secrets.
inline const QString CS_SETTINGSEXPOSED = QStringLiteral(
    "The settings file %1 holds the pass phrase of your data, and other users of this computer "
    "could read it. It has been made readable by you only.");
inline const QString CS_SETTINGSSTILLEXPOSED = QStringLiteral(
    "The settings file %1 holds the pass phrase of your data, and other users of this computer "
    "can read it. Make it readable by you only (chmod 600).");

// Tooltips.
inline const QString CS_TIPNUTRITION = QStringLiteral("Nutrition Data");
inline const QString CS_TIPRECIPES = QStringLiteral("Recipe Data");
inline const QString CS_TIPTUTORIAL = QStringLiteral("Show Tutorial");
inline const QString CS_TIPHELP = QStringLiteral("Help");
inline const QString CS_TIPQUIT = QStringLiteral("Quit");

}  // namespace almanor::app
