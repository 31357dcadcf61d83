/*
 * Maps each setting to a key below appKey and moves its text through a few shared helpers:
 * readString, writeString and removeValue open the key, do one operation and close it. Most
 * settings are the unnamed default value of their own key; those kept per file or window use the
 * name as value name. Percentages and the country go through readPercents, which tells a missing
 * key from an empty one. The INI operations load the whole file afresh for each call, and window
 * positions take that path when windowPositionsInIni is set.
 */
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
// The backslash makes this a key nested below "Preferences", apart from the plain "Percents" key
// that percents() tries first.
const QString kPreferencePercentsKey = QStringLiteral("Preferences\\Percents");
const QString kTSPreferencePercentsKey = QStringLiteral("Preferences\\TS Percents");
const QString kCountryKey = QStringLiteral("Preferences\\Country");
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

long Settings::openKey(const QString& keyName, bool create) {
    return SettingsStore::openKey(kHkeyCurrentUser, below(appKey, keyName), create);
}

// Built on kTessaprintAppKey instead of appKey, so giving appKey another value does not move the
// machine-wide key.
long Settings::openMachineKey(const QString& keyName, bool create) {
    return SettingsStore::openKey(kHkeyLocalMachine, below(kTessaprintAppKey, keyName), create);
}

long Settings::readValue(long key, const QString& valueName, QString& data) {
    long type = kRegSz;
    return SettingsStore::readValue(key, valueName, type, data);
}

// Because of the second attempt even a read or a removal can create the key. Readers that must not
// do so call openKey with `create` false themselves.
long Settings::openSetting(const QString& keyName) {
    const long key = openKey(keyName, false);
    return key != kInvalidKey ? key : openKey(keyName, true);
}

// `value` is emptied on failure, so a caller that ignores the answer does not go on with its old
// text. An empty string that was stored still counts as read.
bool Settings::readString(const QString& keyName, const QString& valueName, QString& value) {
    const long key = openSetting(keyName);
    // Stands as the result when the key could not be opened at all.
    long rc = kRegNotFound;
    if (key != kInvalidKey) {
        rc = readValue(key, valueName, value);
        closeKey(key);
    }
    if (rc != kRegSuccess) {
        value.clear();
    }
    return rc == kRegSuccess;
}

long Settings::writeString(const QString& keyName, const QString& valueName, const QString& value) {
    const long key = openSetting(keyName);
    if (key == kInvalidKey) {
        return kRegAccessDenied;  // the key could be neither opened nor created
    }
    const long rc = writeValue(key, valueName, value);
    closeKey(key);
    return rc;
}

// Answers true only when deleteValue succeeds. The key itself stays, even when its last value is
// gone.
bool Settings::removeValue(const QString& keyName, const QString& valueName) {
    const long key = openSetting(keyName);
    if (key == kInvalidKey) {
        return false;
    }
    const long rc = deleteValue(key, valueName);
    closeKey(key);
    return rc == kRegSuccess;
}

bool Settings::readDataDirectory(QString& value) {
    return readString(kDataDirectoryKey, QString(), value);
}

long Settings::writeDataDirectory(const QString& value) {
    return writeString(kDataDirectoryKey, QString(), value);
}

// The name is trimmed here as in the write and remove operations, so all three meet the same
// entry. In the INI file an empty entry counts as not read, because readIniEntry reports it as
// missing.
bool Settings::readWindowPosition(const QString& name, QString& value) {
    if (windowPositionsInIni) {
        return readIniEntry(value, kWindowPosIniSection, name.trimmed(), kWindowPosIniFile) ==
               kIniOk;
    }
    return readString(kWindowPositionsKey, name.trimmed(), value);
}

// The order is top, left, height, width, with height before width. A window at top -8, left 20,
// 600 high and 800 wide is stored as "0,20,600,800".
long Settings::writeWindowPosition(int top, int left, int height, int width, const QString& name) {
    // A window pushed past the top or left edge is stored at the edge.
    const QString value = QStringLiteral("%1,%2,%3,%4")
                              .arg(std::max(top, 0))
                              .arg(std::max(left, 0))
                              .arg(std::max(height, 0))
                              .arg(std::max(width, 0));
    if (windowPositionsInIni) {
        return writeIniEntry(value, kWindowPosIniSection, name.trimmed(), kWindowPosIniFile);
    }
    return writeString(kWindowPositionsKey, name.trimmed(), value);
}

bool Settings::removeWindowPosition(const QString& name) {
    if (windowPositionsInIni) {
        return removeIniEntry(kWindowPosIniSection, name.trimmed(), kWindowPosIniFile) == kIniOk;
    }
    return removeValue(kWindowPositionsKey, name.trimmed());
}

bool Settings::readTutorialDirectory(QString& value) {
    return readString(kTutorialDirectoryKey, QString(), value);
}

long Settings::writeTutorialDirectory(const QString& value) {
    return writeString(kTutorialDirectoryKey, QString(), value);
}

// Does not use readString, since openSetting would create a missing key.
bool Settings::readKeyValue(const QString& key, QString& value) {
    long handle = openKey(key, false);
    if (handle == kInvalidKey) {
        handle = openKey(key, false);  // another copy may just have created it
    }
    long rc = kRegNotFound;
    if (handle != kInvalidKey) {
        rc = readValue(handle, QString(), value);
        closeKey(handle);
    }
    if (rc != kRegSuccess) {
        value.clear();
    }
    return rc == kRegSuccess;
}

long Settings::writeKeyValue(const QString& key, const QString& value) {
    return writeString(key, QString(), value);
}

// The id is stored as decimal text under the file name, which readDefaultId parses back.
long Settings::writeDefaultId(const QString& fileName, long id) {
    return writeString(kDefaultIdsKey, fileName, QString::number(id));
}

bool Settings::readDefaultId(const QString& fileName, long& id) {
    // Set before anything can fail, so each false answer leaves 0 in `id`. The text " 42 " gives
    // 42 and true, while "abc" gives 0 and false.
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

bool Settings::removeDefaultId(const QString& fileName) {
    return removeValue(kDefaultIdsKey, fileName);
}

// Reads a percentage setting without creating its key; nullopt when the key is missing.
std::optional<QString> Settings::readPercents(const QString& keyName) {
    const long key = openKey(keyName, false);
    if (key == kInvalidKey) {
        return std::nullopt;
    }
    QString value;
    if (readValue(key, QString(), value) != kRegSuccess) {
        // An empty string instead of nullopt, so callers do not fall back to their default when
        // the key exists.
        value = QStringLiteral("");  // the key is there without a value
    }
    closeKey(key);
    return value;
}

// The order is the "Percents" key, then the preference, then "TFT". A "Percents" key without a
// value ends the search with an empty string, as only a missing key leads on to the preference.
QString Settings::percents() {
    if (auto value = readPercents(kPercentsKey)) {
        return *value;
    }
    return preferencePercents();
}

long Settings::writePercents(const QString& value) {
    return writeString(kPercentsKey, QString(), value);
}

QString Settings::preferencePercents() {
    return readPercents(kPreferencePercentsKey).value_or(kDefaultPreferencePercents);
}

long Settings::writePreferencePercents(const QString& value) {
    return writeString(kPreferencePercentsKey, QString(), value);
}

QString Settings::tsPreferencePercents() {
    return readPercents(kTSPreferencePercentsKey).value_or(kDefaultPreferencePercents);
}

long Settings::writeTsPreferencePercents(const QString& value) {
    return writeString(kTSPreferencePercentsKey, QString(), value);
}

// Surrounding blanks and letter case are ignored, so " usa " reads as kCountryUsa. A missing key,
// an empty value and any other text give kCountryUk.
QString Settings::country() {
    const auto stored = readPercents(kCountryKey);
    return stored && stored->trimmed().compare(kCountryUsa, Qt::CaseInsensitive) == 0 ? kCountryUsa
                                                                                      : kCountryUk;
}

// The comparison is exact here, and whatever differs from kCountryUsa is stored as kCountryUk, so
// this writer puts only those two texts into the key.
long Settings::writeCountry(const QString& value) {
    return writeString(kCountryKey, QString(), value == kCountryUsa ? kCountryUsa : kCountryUk);
}

bool Settings::readDefaultImport(QString& value) {
    return readString(kDefaultImportKey, QString(), value);
}

long Settings::writeDefaultImport(const QString& value) {
    return writeString(kDefaultImportKey, QString(), value);
}

// The binary counterpart of readString, with one value per file name below a shared key. It too
// can create the key, and empties `data` on failure.
bool Settings::readImports(const QString& fileName, QByteArray& data) {
    const long key = openSetting(kImportDefaultsKey);
    long rc = kRegNotFound;
    if (key != kInvalidKey) {
        rc = readBinary(key, fileName, data);
        closeKey(key);
    }
    if (rc != kRegSuccess) {
        data.clear();
    }
    return rc == kRegSuccess;
}

long Settings::writeImports(const QString& fileName, const QByteArray& data) {
    const long key = openSetting(kImportDefaultsKey);
    if (key == kInvalidKey) {
        return kRegAccessDenied;
    }
    const long rc = writeBinary(key, fileName, data);
    closeKey(key);
    return rc;
}

bool Settings::readPlistPrinter(QString& value) {
    return readString(kPlistPrinterKey, QString(), value);
}

long Settings::writePlistPrinter(const QString& value) {
    return writeString(kPlistPrinterKey, QString(), value);
}

bool Settings::readProdPrinter(QString& value) {
    return readString(kProdPrinterKey, QString(), value);
}

long Settings::writeProdPrinter(const QString& value) {
    return writeString(kProdPrinterKey, QString(), value);
}

long Settings::writeProdFileSortOrder(const QString& fileName, const QString& field) {
    return writeString(kProdSortOrdersKey, fileName, field);
}

// The file name is the value name and has to be given just as it was to writeProdFileSortOrder, as
// neither side trims it.
QString Settings::readProdFileSortOrder(const QString& fileName) {
    QString value;
    return readString(kProdSortOrdersKey, fileName, value) ? value : QString();
}

bool Settings::readLanguage(QString& value) {
    return readString(kLanguageFontKey, QString(), value);
}

bool Settings::readBackupFileLocation(QString& value) {
    return readString(kBackupFileLocationKey, QString(), value);
}

long Settings::writeBackupFileLocation(const QString& value) {
    return writeString(kBackupFileLocationKey, QString(), value);
}

bool Settings::readSaRoute(QString& value) {
    return readString(kSaRouteKey, QString(), value);
}

long Settings::writeSaRoute(const QString& value) {
    return writeString(kSaRouteKey, QString(), value);
}

// A stored phrase of blanks only counts as none and gives the built-in one. Otherwise the phrase
// is returned untrimmed, since blanks at its ends belong to it.
QString Settings::passPhrase() const {
    QString stored;
    if (peekString(kHkeyCurrentUser, below(appKey, kPassPhraseKey), QString(), stored) &&
        !stored.trimmed().isEmpty()) {
        return stored;
    }
    // The length is passed along, so the conversion does not depend on a terminating zero.
    return QString::fromLatin1(data::kDefaultPassPhrase.data(),
                               static_cast<qsizetype>(data::kDefaultPassPhrase.size()));
}

long Settings::writePassPhrase(const QString& value) {
    return writeString(kPassPhraseKey, QString(), value);
}

QString Settings::passPhraseFile() const {
    QString stored;
    // The same test as in passPhrase(): when that one answers with the built-in phrase, no file is
    // named here.
    if (!peekString(kHkeyCurrentUser, below(appKey, kPassPhraseKey), QString(), stored) ||
        stored.trimmed().isEmpty()) {
        return {};
    }
    const QString file = fileOf(kHkeyCurrentUser, below(appKey, kPassPhraseKey));
    // What fileOf answers is passed on only if it exists on disk, so the caller gets either a real
    // path or an empty string.
    return QFileInfo::exists(file) ? file : QString();
}

bool Settings::loadIniFunctions() {
    // The INI functions here are the program's own; what remains is to know the folder.
    if (!iniFuncsLoaded_) {
        iniFuncsLoaded_ = !iniFolder().isEmpty();
    }
    return iniFuncsLoaded_;
}

// A folder given in the location comes first, otherwise the platform's shared configuration folder
// is used. The result can be empty when the platform names none, which loadIniFunctions reports as
// false.
QString Settings::iniFolder() const {
    if (!location().iniFolder.isEmpty()) {
        return location().iniFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// A relative name is placed in iniFolder(), an absolute path is used as it stands, and a blank
// name becomes kSystemIniFile in iniFolder().
QString Settings::iniPath(const QString& file) const {
    const QString name = file.trimmed().isEmpty() ? kSystemIniFile : file.trimmed();
    return QFileInfo(name).isAbsolute() ? name : QDir(iniFolder()).filePath(name);
}

long Settings::readIniEntry(QString& value, const QString& section, const QString& entry,
                            const QString& file) {
    value.clear();
    if (!loadIniFunctions()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    // Null and empty differ here: a null entry lists the section's names, while an empty one is
    // looked up as a name and never matches, because a line without a name before "=" is no entry.
    if (entry.isNull()) {
        value = ini.entries(section).value_or(QStringList()).join(QChar(u'\0'));
    } else {
        value = ini.value(section, entry).value_or(QString());
    }
    // A missing file, section or entry and an entry without text all end in the same code, so
    // callers cannot tell them apart.
    return value.isEmpty() ? kIniEntryMissing : kIniOk;
}

long Settings::writeIniEntry(const QString& value, const QString& section, const QString& entry,
                             const QString& file) {
    // Checked before the file is touched: a blank entry name would produce a line such as "=5",
    // which could not be read back as an entry.
    if (section.trimmed().isEmpty() || entry.trimmed().isEmpty()) {
        return kRegInvalidParameter;
    }
    if (!loadIniFunctions()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    // Stopping here matters: saving after a failed load would replace the file with just the one
    // new entry. A missing file loads as empty and is created by save().
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    ini.setValue(section, entry, value);
    return ini.save();
}

long Settings::removeIniEntry(const QString& section, const QString& entry, const QString& file) {
    if (!loadIniFunctions()) {
        return kRegNotFound;
    }
    IniFile ini(iniPath(file));
    if (const long rc = ini.load(); rc != kRegSuccess) {
        return rc;
    }
    // Nothing was changed, so the file is not written again.
    if (!ini.removeValue(section, entry)) {
        return kIniEntryMissing;
    }
    return ini.save();
}

long Settings::readIniSection(QStringList& entries, const QString& section, const QString& file) {
    entries.clear();
    // The null entry makes readIniEntry return all names of the section, joined with NUL
    // characters.
    QString list;
    const long rc = readIniEntry(list, section, QString(), file);
    // For a list of names, "missing" means that the section is absent or holds no entries, hence
    // the section's own code.
    if (rc == kIniEntryMissing) {
        return kIniSectionUnreadable;
    }
    if (rc != kIniOk) {
        return rc;
    }
    // The list is not empty at this point. Splitting an empty text would give one empty name
    // instead of none.
    entries = list.split(QChar(u'\0'));
    return kIniOk;
}

}  // namespace almanor::settings
