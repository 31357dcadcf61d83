// The texts of the shell's own screens (the data directory screen).
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::app::texts {

// Gives the wording of the data directory screen's titles, prompts and error lines, each looked up
// by translate() under the context "almanor::app" when it is called, so a translator installed
// later takes effect at the next call. Context and English text together are the key into a
// translation, so changing either loses the existing translation until the catalogues follow. Both
// stay plain literals in the call, as Qt's lupdate finds them there. The functions keep no state
// and can be called in any order.
inline QString setDataDirectory() {
    return QCoreApplication::translate("almanor::app", "Set Data Directory");
}
inline QString currentDataDirectory() {
    return QCoreApplication::translate("almanor::app", "Current Data Directory is:");
}
// The text ends in a colon and has no %1, so a folder has to be joined on behind it; arg() would
// find no place for it. The same holds for the other messages here that end in a colon.
inline QString noValidData() {
    return QCoreApplication::translate("almanor::app",
                                       "This folder does not hold valid Almanor data:");
}
inline QString databaseAccessDenied() {
    return QCoreApplication::translate(
        "almanor::app", "Access to the database was denied; another program may be using it:");
}
inline QString databaseDamaged() {
    return QCoreApplication::translate("almanor::app", "The database is damaged:");
}
inline QString databaseWrongPassPhrase() {
    return QCoreApplication::translate(
        "almanor::app", "The database does not open with this program's pass phrase:");
}
// Goes with dataSourceWarning() in the question takeDataDirectoryArgument asks about a folder with
// the sample marker.
inline QString sampleWarning() {
    return QCoreApplication::translate(
        "almanor::app",
        "This appears to be sample data and should not be used for production.\n"
        "Are you sure you wish to use this data");
}
inline QString serverConnectionWarning() {
    return QCoreApplication::translate("almanor::app", "Server Connection Warning");
}
inline QString dataSourceWarning() {
    return QCoreApplication::translate("almanor::app", "Data Source Warning");
}
inline QString driveMissing() {
    return QCoreApplication::translate("almanor::app",
                                       "The drive of this folder is not available:");
}
inline QString folderMissing() {
    return QCoreApplication::translate("almanor::app", "This folder does not exist:");
}
inline QString notAFolder() {
    return QCoreApplication::translate("almanor::app", "This is a file, not a folder:");
}
inline QString folderUnreadable() {
    return QCoreApplication::translate("almanor::app", "This folder cannot be read:");
}
inline QString settingNotStored() {
    return QCoreApplication::translate("almanor::app",
                                       "The data directory could not be stored in the settings:");
}
inline QString newDataDirectoryFailed() {
    return QCoreApplication::translate("almanor::app",
                                       "No data directory could be made in this folder:");
}
inline QString chooseDataDirectory() {
    return QCoreApplication::translate("almanor::app", "Choose the data directory");
}
inline QString chooseNewDataDirectory() {
    return QCoreApplication::translate("almanor::app",
                                       "Choose an empty folder for the new data directory");
}
inline QString chooseSampleDirectory() {
    return QCoreApplication::translate("almanor::app",
                                       "Choose an empty folder for the sample data directory");
}

}  // namespace almanor::app::texts
