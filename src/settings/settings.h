// The settings store: one pair of read and write operations per setting, each a
// key below the application key `cAppKey` in HKEY_CURRENT_USER (see registry.h for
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

class Settings : public SettingsStore {
  public:
    explicit Settings(SettingsLocation location = {});

    QString cAppKey = kTessaprintAppKey;  // always ends with a backslash
    bool UseInis = false;                 // window positions in "corvane.ini"

    using SettingsStore::RegOpenKey;
    using SettingsStore::RegQueryValueEx;
    // Opens HKEY_CURRENT_USER\cAppKey\keyName.
    long RegOpenKey(const QString& keyName, bool create);
    // Opens HKEY_LOCAL_MACHINE\Software\Corvane\Tessaprint\1.0\keyName.
    long OpenMachineKey(const QString& keyName, bool create);
    // Queries with the type preset to string.
    long RegQueryValueEx(long key, const QString& valueName, QString& data);

    bool GetDataDirectory(QString& value);
    long SetDataDirectory(const QString& value);
    // Window positions: "top,left,height,width", each never negative.
    bool GetWindowPos(const QString& name, QString& value);
    long saveWindowPosition(int top, int left, int height, int width, const QString& name);
    bool RemoveWindowPos(const QString& name);
    bool GetTutorDirectory(QString& value);
    long SetTutorialDirectory(const QString& value);
    // The default value of any key below cAppKey (e.g. "referenceFolder"); the reader never
    // creates the key.
    bool GetValueForKey(const QString& key, QString& value);
    long PutValueForKey(const QString& key, const QString& value);

    long SaveDefaultId(const QString& fileName, long id);
    bool GetDefaultId(const QString& fileName, long& id);  // id 0 when absent
    bool RemoveDefaultId(const QString& fileName);

    // The percentage readers never create their key.
    QString Percents();  // falls back to PreferencePercents() when its key is missing
    long SetPercents(const QString& value);
    QString PreferencePercents();  // "TFT" when its key is missing
    long SetPreferencePercents(const QString& value);
    QString TSPreferencePercents();  // "TFT" when its key is missing
    long SetTSPreferencePercents(const QString& value);

    bool ReadDefaultImport(QString& value);
    long WriteDefaultImport(const QString& value);
    bool RegGetImports(const QString& fileName, QByteArray& data);
    long RegSaveImports(const QString& fileName, const QByteArray& data);
    bool ReadPlistPrinter(QString& value);
    long WritePlistPrinter(const QString& value);
    bool ReadProdPrinter(QString& value);
    long WriteProdPrinter(const QString& value);
    long WriteProdFileSortOrder(const QString& fileName, const QString& field);
    QString ReadProdFileSortOrder(const QString& fileName);  // null when absent
    bool ReadLanguage(QString& value);
    bool ReadBackupFileLocation(QString& value);
    long WriteBackupFileLocation(const QString& value);
    bool GetSaRoute(QString& value);
    long SetSaRoute(const QString& value);

    // The pass phrase of the encryption library: the default value of key "PassPhrase"
    // below cAppKey when one was put there, otherwise the built-in default.
    QString PassPhrase() const;
    // Stores a pass phrase of the user's own; the settings file that holds it
    // is owner-only from before it is written.
    long SetPassPhrase(const QString& value);
    // The settings file that holds a stored pass phrase; "" when none is
    // stored or the store is no file.
    QString PassPhraseFile() const;

    // INI files. A file name without a folder lies in iniFolder(); an empty one means
    // the system's own INI file. A null `entry` asks for the section's entry names,
    // NUL-separated. Values have no length limit.
    bool LoadIniFuncs();
    long GetIniEntry(QString& value, const QString& section, const QString& entry = QString(),
                     const QString& file = QString());
    long WriteIniEntry(const QString& value, const QString& section, const QString& entry,
                       const QString& file);
    long RemoveIniEntry(const QString& section, const QString& entry, const QString& file);
    long GetIniSection(QStringList& entries, const QString& section, const QString& file);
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
