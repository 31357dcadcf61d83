#include "settings/settings.h"

#include "data/passphrase.h"
#include "settings/inifile.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace almanor::settings {

namespace {

const QString kDataDirectoryKey = QStringLiteral("DataDirectory");
const QString kWindowPositionsKey = QStringLiteral("WindowPositions");
const QString kTutorialDirectoryKey = QStringLiteral("TutorialDirectory");
const QString kDefaultIdsKey = QStringLiteral("DefaultIds");
const QString kPercentsKey = QStringLiteral("Percents");
const QString kPreferencePercentsKey = QStringLiteral("Preferences\\Percents");
const QString kTSPreferencePercentsKey = QStringLiteral("Preferences\\TS Percents");
const QString kDefaultImportKey = QStringLiteral("DefaultImport");
const QString kImportDefaultsKey = QStringLiteral("ImportDefaults");
const QString kPlistPrinterKey = QStringLiteral("PlistP");
const QString kProdPrinterKey = QStringLiteral("ProdP");
const QString kProdSortOrdersKey = QStringLiteral("ProdSortOrders");
const QString kLanguageFontKey = QStringLiteral("LanguageFont");
const QString kBackupFileLocationKey = QStringLiteral("BFileLoc");
const QString kSaRouteKey = QStringLiteral("SARoute");
const QString kPassPhraseKey = QStringLiteral("PassPhrase");

const QString kDefaultPreferencePercents = QStringLiteral("TFT");

// The key path of a setting; the separator keeps an application key without its
// trailing backslash working.
QString below(const QString& appKey, const QString& keyName) {
    return appKey + u'\\' + keyName;
}

}  // namespace

Settings::Settings(SettingsLocation location) : SettingsStore(std::move(location)) {}

long Settings::RegOpenKey(const QString& keyName, bool create) {
    return SettingsStore::RegOpenKey(kHkeyCurrentUser, below(cAppKey, keyName), create);
}

long Settings::OpenMachineKey(const QString& keyName, bool create) {
    return SettingsStore::RegOpenKey(kHkeyLocalMachine, below(kTessaprintAppKey, keyName), create);
}

long Settings::RegQueryValueEx(long key, const QString& valueName, QString& data) {
    long type = kRegSz;
    return SettingsStore::RegQueryValueEx(key, valueName, type, data);
}

long Settings::openSetting(const QString& keyName) {
    const long key = RegOpenKey(keyName, false);
    return key != kInvalidKey ? key : RegOpenKey(keyName, true);
}

bool Settings::readString(const QString& keyName, const QString& valueName, QString& value) {
    const long key = openSetting(keyName);
    long rc = kRegNotFound;
    if (key != kInvalidKey) {
        rc = RegQueryValueEx(key, valueName, value);
        RegCloseKey(key);
    }
    if (rc != kRegSuccess) {
        value.clear();
    }
    return rc == kRegSuccess;
}

long Settings::writeString(const QString& keyName, const QString& valueName,
                             const QString& value) {
    const long key = openSetting(keyName);
    if (key == kInvalidKey) {
        return kRegAccessDenied;  // the key could be neither opened nor created
    }
    const long rc = RegSetValueEx(key, valueName, value);
    RegCloseKey(key);
    return rc;
}

bool Settings::removeValue(const QString& keyName, const QString& valueName) {
    const long key = openSetting(keyName);
    if (key == kInvalidKey) {
        return false;
    }
    const long rc = RegDeleteValue(key, valueName);
    RegCloseKey(key);
    return rc == kRegSuccess;
}

bool Settings::GetDataDirectory(QString& value) {
    return readString(kDataDirectoryKey, QString(), value);
}

long Settings::SetDataDirectory(const QString& value) {
    return writeString(kDataDirectoryKey, QString(), value);
}

bool Settings::GetWindowPos(const QString& name, QString& value) {
    if (UseInis) {
        return GetIniEntry(value, kWindowPosIniSection, name.trimmed(), kWindowPosIniFile) ==
               kIniOk;
    }
    return readString(kWindowPositionsKey, name.trimmed(), value);
}

long Settings::saveWindowPosition(int top, int left, int height, int width, const QString& name) {
    // A window pushed past the top or left edge is stored at the edge.
    const QString value = QStringLiteral("%1,%2,%3,%4")
                              .arg(std::max(top, 0))
                              .arg(std::max(left, 0))
                              .arg(std::max(height, 0))
                              .arg(std::max(width, 0));
    if (UseInis) {
        return WriteIniEntry(value, kWindowPosIniSection, name.trimmed(), kWindowPosIniFile);
    }
    return writeString(kWindowPositionsKey, name.trimmed(), value);
}

bool Settings::RemoveWindowPos(const QString& name) {
    if (UseInis) {
        return RemoveIniEntry(kWindowPosIniSection, name.trimmed(), kWindowPosIniFile) == kIniOk;
    }
    return removeValue(kWindowPositionsKey, name.trimmed());
}

bool Settings::GetTutorDirectory(QString& value) {
    return readString(kTutorialDirectoryKey, QString(), value);
}

long Settings::SetTutorialDirectory(const QString& value) {
    return writeString(kTutorialDirectoryKey, QString(), value);
}

bool Settings::GetValueForKey(const QString& key, QString& value) {
    long handle = RegOpenKey(key, false);
    if (handle == kInvalidKey) {
        handle = RegOpenKey(key, false);  // another copy may just have created it
    }
    long rc = kRegNotFound;
    if (handle != kInvalidKey) {
        rc = RegQueryValueEx(handle, QString(), value);
        RegCloseKey(handle);
    }
    if (rc != kRegSuccess) {
        value.clear();
    }
    return rc == kRegSuccess;
}

long Settings::PutValueForKey(const QString& key, const QString& value) {
    return writeString(key, QString(), value);
}

long Settings::SaveDefaultId(const QString& fileName, long id) {
    return writeString(kDefaultIdsKey, fileName, QString::number(id));
}

bool Settings::GetDefaultId(const QString& fileName, long& id) {
    id = 0;
    QString text;
    if (!readString(kDefaultIdsKey, fileName, text)) {
        return false;
    }
    bool ok = false;
    const long stored = text.trimmed().toLong(&ok);
    if (ok) {
        id = stored;
    }
    return ok;
}

bool Settings::RemoveDefaultId(const QString& fileName) {
    return removeValue(kDefaultIdsKey, fileName);
}

// Reads a percentage setting without creating its key; nullopt when the key is missing.
std::optional<QString> Settings::readPercents(const QString& keyName) {
    const long key = RegOpenKey(keyName, false);
    if (key == kInvalidKey) {
        return std::nullopt;
    }
    QString value;
    if (RegQueryValueEx(key, QString(), value) != kRegSuccess) {
        value = QStringLiteral("");  // the key is there without a value
    }
    RegCloseKey(key);
    return value;
}

QString Settings::Percents() {
    if (auto value = readPercents(kPercentsKey)) {
        return *value;
    }
    return PreferencePercents();
}

long Settings::SetPercents(const QString& value) {
    return writeString(kPercentsKey, QString(), value);
}

QString Settings::PreferencePercents() {
    return readPercents(kPreferencePercentsKey).value_or(kDefaultPreferencePercents);
}

long Settings::SetPreferencePercents(const QString& value) {
    return writeString(kPreferencePercentsKey, QString(), value);
}

QString Settings::TSPreferencePercents() {
    return readPercents(kTSPreferencePercentsKey).value_or(kDefaultPreferencePercents);
}

long Settings::SetTSPreferencePercents(const QString& value) {
    return writeString(kTSPreferencePercentsKey, QString(), value);
}

bool Settings::ReadDefaultImport(QString& value) {
    return readString(kDefaultImportKey, QString(), value);
}

long Settings::WriteDefaultImport(const QString& value) {
    return writeString(kDefaultImportKey, QString(), value);
}

bool Settings::RegGetImports(const QString& fileName, QByteArray& data) {
    const long key = openSetting(kImportDefaultsKey);
    long rc = kRegNotFound;
    if (key != kInvalidKey) {
        rc = RegGetBinary(key, fileName, data);
        RegCloseKey(key);
    }
    if (rc != kRegSuccess) {
        data.clear();
    }
    return rc == kRegSuccess;
}

long Settings::RegSaveImports(const QString& fileName, const QByteArray& data) {
    const long key = openSetting(kImportDefaultsKey);
    if (key == kInvalidKey) {
        return kRegAccessDenied;
    }
    const long rc = RegSetBinary(key, fileName, data);
    RegCloseKey(key);
    return rc;
}

bool Settings::ReadPlistPrinter(QString& value) {
    return readString(kPlistPrinterKey, QString(), value);
}

long Settings::WritePlistPrinter(const QString& value) {
    return writeString(kPlistPrinterKey, QString(), value);
}

bool Settings::ReadProdPrinter(QString& value) {
    return readString(kProdPrinterKey, QString(), value);
}

long Settings::WriteProdPrinter(const QString& value) {
    return writeString(kProdPrinterKey, QString(), value);
}

long Settings::WriteProdFileSortOrder(const QString& fileName, const QString& field) {
    return writeString(kProdSortOrdersKey, fileName, field);
}

QString Settings::ReadProdFileSortOrder(const QString& fileName) {
    QString value;
    return readString(kProdSortOrdersKey, fileName, value) ? value : QString();
}

bool Settings::ReadLanguage(QString& value) {
    return readString(kLanguageFontKey, QString(), value);
}

bool Settings::ReadBackupFileLocation(QString& value) {
    return readString(kBackupFileLocationKey, QString(), value);
}

long Settings::WriteBackupFileLocation(const QString& value) {
    return writeString(kBackupFileLocationKey, QString(), value);
}

bool Settings::GetSaRoute(QString& value) {
    return readString(kSaRouteKey, QString(), value);
}

long Settings::SetSaRoute(const QString& value) {
    return writeString(kSaRouteKey, QString(), value);
}

QString Settings::PassPhrase() const {
    QString stored;
    if (peekString(kHkeyCurrentUser, below(cAppKey, kPassPhraseKey), QString(), stored) &&
        !stored.trimmed().isEmpty()) {
        return stored;
    }
    return QString::fromLatin1(data::kDefaultPassPhrase.data(),
                               static_cast<qsizetype>(data::kDefaultPassPhrase.size()));
}

long Settings::SetPassPhrase(const QString& value) {
    return writeString(kPassPhraseKey, QString(), value);
}

QString Settings::PassPhraseFile() const {
    QString stored;
    if (!peekString(kHkeyCurrentUser, below(cAppKey, kPassPhraseKey), QString(), stored) ||
        stored.trimmed().isEmpty()) {
        return {};
    }
    const QString file = fileOf(kHkeyCurrentUser, below(cAppKey, kPassPhraseKey));
    return QFileInfo::exists(file) ? file : QString();
}

bool Settings::LoadIniFuncs() {
    // The INI functions here are the program's own; what remains is to know the folder.
    if (!iniFuncsLoaded_) {
        iniFuncsLoaded_ = !iniFolder().isEmpty();
    }
    return iniFuncsLoaded_;
}

QString Settings::iniFolder() const {
    if (!location().iniFolder.isEmpty()) {
        return location().iniFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString Settings::iniPath(const QString& file) const {
    const QString name = file.trimmed().isEmpty() ? kSystemIniFile : file.trimmed();
    return QFileInfo(name).isAbsolute() ? name : QDir(iniFolder()).filePath(name);
}

long Settings::GetIniEntry(QString& value, const QString& section, const QString& entry,
                             const QString& file) {
    value.clear();
    if (!LoadIniFuncs()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    if (entry.isNull()) {
        value = ini.entries(section).value_or(QStringList()).join(QChar(u'\0'));
    } else {
        value = ini.value(section, entry).value_or(QString());
    }
    return value.isEmpty() ? kIniEntryMissing : kIniOk;
}

long Settings::WriteIniEntry(const QString& value, const QString& section, const QString& entry,
                               const QString& file) {
    if (section.trimmed().isEmpty() || entry.trimmed().isEmpty()) {
        return kRegInvalidParameter;
    }
    if (!LoadIniFuncs()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    ini.setValue(section, entry, value);
    return ini.save();
}

long Settings::RemoveIniEntry(const QString& section, const QString& entry, const QString& file) {
    if (!LoadIniFuncs()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    if (!ini.removeValue(section, entry)) {
        return kIniEntryMissing;
    }
    return ini.save();
}

long Settings::GetIniSection(QStringList& entries, const QString& section, const QString& file) {
    entries.clear();
    QString list;
    const long rc = GetIniEntry(list, section, QString(), file);
    if (rc == kIniEntryMissing) {
        return kIniSectionUnreadable;
    }
    if (rc != kIniOk) {
        return rc;
    }
    entries = list.split(QChar(u'\0'));
    return kIniOk;
}

}  // namespace almanor::settings
