// The settings store: one pair of read and write operations per setting, each a
// key below the application key `appKey` in HKEY_CURRENT_USER (see registry.h for
// where that lives on each platform). Window positions can go to "corvane.ini".
//
// Every operation opens its key, works and closes it again; no handle stays open.
// Readers answer true when the value was read; writers answer a result code
// (kRegSuccess = 0). Reading a setting whose key is missing creates the key.
#pragma once

#include "settings/settingsstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace almanor::settings {

inline const QString kAlmanorAppKey = QStringLiteral("Software\\Corvane\\Almabase\\1.0\\");
// The sibling label program's key: the class default and the machine-wide key.
inline const QString kTessaprintAppKey = QStringLiteral("Software\\Corvane\\Tessaprint\\1.0\\");

// Results of the INI operations besides kIniOk; failures of the file itself come
// as registry result codes (e.g. kRegAccessDenied), which are never negative.
inline constexpr long kIniOk = 0;
inline constexpr long kIniEntryMissing = -1;       // nothing read: no such entry, or it is empty
inline constexpr long kIniSectionUnreadable = -2;  // no such section, or it has no entries

inline const QString kWindowPosIniFile = QStringLiteral("corvane.ini");
inline const QString kWindowPosIniSection = QStringLiteral("windowpos");
// Stands for the system's own INI file when an INI operation names no file.
inline const QString kSystemIniFile = QStringLiteral("win.ini");

// The countries the recipe editor's serving panel (and the labels) know.
inline const QString kCountryUk = QStringLiteral("UK");
inline const QString kCountryUsa = QStringLiteral("USA");

class Settings : public SettingsStore {
  public:
    explicit Settings(SettingsLocation location = {});

    QString appKey = kTessaprintAppKey;  // always ends with a backslash
    bool windowPositionsInIni = false;   // window positions in "corvane.ini"

    using SettingsStore::openKey;
    using SettingsStore::readValue;
    // Opens HKEY_CURRENT_USER\appKey\keyName.
    long openKey(const QString& keyName, bool create);
    // Opens HKEY_LOCAL_MACHINE\Software\Corvane\Tessaprint\1.0\keyName.
    long openMachineKey(const QString& keyName, bool create);
    // Queries with the type preset to string.
    long readValue(long key, const QString& valueName, QString& data);

    bool readDataDirectory(QString& value);
    long writeDataDirectory(const QString& value);
    // Window positions: "top,left,height,width", each never negative.
    bool readWindowPosition(const QString& name, QString& value);
    long writeWindowPosition(int top, int left, int height, int width, const QString& name);
    bool removeWindowPosition(const QString& name);
    bool readTutorialDirectory(QString& value);
    long writeTutorialDirectory(const QString& value);
    // The default value of any key below appKey (e.g. "referenceFolder"); the reader never
    // creates the key.
    bool readKeyValue(const QString& key, QString& value);
    long writeKeyValue(const QString& key, const QString& value);

    long writeDefaultId(const QString& fileName, long id);
    bool readDefaultId(const QString& fileName, long& id);  // id 0 when absent
    bool removeDefaultId(const QString& fileName);

    // The percentage readers never create their key.
    QString percents();  // falls back to preferencePercents() when its key is missing
    long writePercents(const QString& value);
    QString preferencePercents();  // "TFT" when its key is missing
    long writePreferencePercents(const QString& value);
    QString tsPreferencePercents();  // "TFT" when its key is missing
    long writeTsPreferencePercents(const QString& value);

    // The market the recipe book serves: kCountryUk (the default, and what any
    // other stored text means) or kCountryUsa. Reading never creates the key.
    QString country();
    long writeCountry(const QString& value);

    bool readDefaultImport(QString& value);
    long writeDefaultImport(const QString& value);
    bool readImports(const QString& fileName, QByteArray& data);
    long writeImports(const QString& fileName, const QByteArray& data);
    bool readPlistPrinter(QString& value);
    long writePlistPrinter(const QString& value);
    bool readProdPrinter(QString& value);
    long writeProdPrinter(const QString& value);
    long writeProdFileSortOrder(const QString& fileName, const QString& field);
    QString readProdFileSortOrder(const QString& fileName);  // null when absent
    bool readLanguage(QString& value);
    bool readBackupFileLocation(QString& value);
    long writeBackupFileLocation(const QString& value);
    bool readSaRoute(QString& value);
    long writeSaRoute(const QString& value);

    // The pass phrase of the encryption library: the default value of key "passPhrase"
    // below appKey when one was put there, otherwise the built-in default.
    QString passPhrase() const;
    // Stores a pass phrase of the user's own; the settings file that holds it
    // is owner-only from before it is written.
    long writePassPhrase(const QString& value);
    // The settings file that holds a stored pass phrase; "" when none is
    // stored or the store is no file.
    QString passPhraseFile() const;

    // INI files. A file name without a folder lies in iniFolder(); an empty one means
    // the system's own INI file. A null `entry` asks for the section's entry names,
    // NUL-separated. Values have no length limit.
    bool loadIniFunctions();
    long readIniEntry(QString& value, const QString& section, const QString& entry = QString(),
                      const QString& file = QString());
    long writeIniEntry(const QString& value, const QString& section, const QString& entry,
                       const QString& file);
    long removeIniEntry(const QString& section, const QString& entry, const QString& file);
    long readIniSection(QStringList& entries, const QString& section, const QString& file);
    // The folder that stands for the system's default folder of INI files.
    QString iniFolder() const;

  private:
    long openSetting(const QString& keyName);  // without, then with creation
    bool readString(const QString& keyName, const QString& valueName, QString& value);
    long writeString(const QString& keyName, const QString& valueName, const QString& value);
    bool removeValue(const QString& keyName, const QString& valueName);
    std::optional<QString> readPercents(const QString& keyName);
    QString iniPath(const QString& file) const;

    bool iniFuncsLoaded_ = false;
};

}  // namespace almanor::settings
