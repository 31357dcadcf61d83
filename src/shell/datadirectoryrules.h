// The rules of the data directory screen: points the program at another data
// directory, or makes a new one (empty or with the sample data), and takes it
// into use only once its database opened and passed the structure
// verification; on any failure everything goes back to the directory in use.
#pragma once

#include <QString>

#include "ui/datagateway.h"

namespace almanor::app {

class Application;
class Interaction;

inline const QString CS_SETDATADIR = QStringLiteral("Set Data Directory");
inline const QString CS_CURRENTDATADIR = QStringLiteral("Current Data Directory is:");
inline const QString CS_NOVALIDDATA =
    QStringLiteral("This folder does not hold valid Almanor data:");
inline const QString CS_DBACCESSDENIED =
    QStringLiteral("Access to the database was denied; another program may be using it:");
inline const QString CS_DBDAMAGED = QStringLiteral("The database is damaged:");
inline const QString CS_DBWRONGPASSPHRASE =
    QStringLiteral("The database does not open with this program's pass phrase:");
inline const QString CS_SAMPLEWARNING = QStringLiteral(
    "This appears to be sample data and should not be used for production\n"
    "Are you sure you wish to use this data");
inline const QString CS_DATASOURCEWARNING = QStringLiteral("Data Source Warning");
inline const QString CS_DRIVEMISSING = QStringLiteral("The drive of this folder is not available:");
inline const QString CS_FOLDERMISSING = QStringLiteral("This folder does not exist:");
inline const QString CS_NOTAFOLDER = QStringLiteral("This is a file, not a folder:");
inline const QString CS_FOLDERUNREADABLE = QStringLiteral("This folder cannot be read:");
inline const QString CS_SETTINGNOTSTORED =
    QStringLiteral("The data directory could not be stored in the settings:");
inline const QString CS_NEWDATADIRFAILED =
    QStringLiteral("No data directory could be made in this folder:");
inline const QString CS_CHOOSEDATADIR = QStringLiteral("Choose the data directory");
inline const QString CS_CHOOSENEWDATADIR =
    QStringLiteral("Choose an empty folder for the new data directory");
inline const QString CS_CHOOSESAMPLEDIR =
    QStringLiteral("Choose an empty folder for the sample data directory");

// The rules of the screen, without widgets: tests drive it directly.
class DataDirectoryRules {
  public:
    DataDirectoryRules(Application& application, DataGateway& gateway, Interaction& ui);

    bool newIsOk = false;
    QString oldDataDirectory;
    bool openError = false;
    // The directory the screen shows: the one in use, or the one just chosen.
    QString shownDirectory;

    // The state when the screen opens.
    void open();
    // The change button after the folder dialog ("" = cancelled): checks
    // the folder, warns of sample data, and takes it into use. Returns
    // whether a new directory is in use now.
    bool change(const QString& folder);
    // Takes the directory in the application's dataDirectory into use;
    // on failure everything goes back to `previous`, the directory in use
    // before this attempt (setting and registration included).
    bool verifyOwner(const QString& previous);
    // "New..." and "Sample...": makes the folder a new data directory as
    // almanor-cli init does, then takes it into use.
    bool createAndUse(const QString& folder, bool sample);
    // Back to the directory in use when the screen opened, in full.
    void cancel();
    bool canClose() const { return newIsOk; }

    // Absolute, with one trailing separator; "" stays "".
    static QString normalizedFolder(const QString& folder);
    // Whether two folders are the same once normalised (letter case ignored
    // where the file system ignores it).
    static bool sameFolder(const QString& a, const QString& b);

  private:
    bool checkFolder(const QString& folder);
    bool takeIntoUse(const QString& folder, bool askAboutSample);
    void dataError(const QString& text, const QString& folder);
    void registerDirectory(const QString& directory);
    void unregisterDirectory(const QString& directory);

    Application& app_;
    DataGateway& gateway_;
    Interaction& ui_;
};

}  // namespace almanor::app
