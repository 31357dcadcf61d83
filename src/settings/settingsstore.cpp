/*
 * Maps registry-style hives, key paths and values onto QSettings stores. Opening a key path yields
 * a number that stands for nothing more than a hive and a list of levels; reads, writes and
 * listings turn it into a freshly built QSettings object and a group name inside it. Changes go
 * through setValue or remove, then sync, then a check of the file's permissions, and the QSettings
 * status decides the result. Value names are escaped when stored and unescaped when listed.
 * Between calls a store object keeps only its location, the table of open handles and the next
 * handle number.
 */
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <utility>

namespace almanor::settings {

namespace {

// Hidden value that keeps an empty key alive in INI files. Escaped value names
// never contain a bare "%", so no real value can carry this name.
const QString kKeyMarker = QStringLiteral("%key");
const QString kDefaultValueKey = QStringLiteral("Default");

#ifdef Q_OS_WIN
// Used by keyExists to match a key's last level: here "app" finds an existing "App", elsewhere the
// two are different keys.
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseSensitive;
#endif

// Names a key by its path alone, so it can outlive the key: another handle may delete the key
// while this reference is still in the table.
struct KeyRef {
    long hive = 0;
    QStringList path;  // key levels below the hive
};

// Also serves as the test for a predefined hive: an empty result means the number is not one, and
// openKey and closeKey branch on that.
QString hiveName(long hive) {
    if (hive == kHkeyCurrentUser) {
        return QStringLiteral("HKEY_CURRENT_USER");
    }
    if (hive == kHkeyLocalMachine) {
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

// Text up to the first NUL, as the registry functions see a NUL-terminated string.
QString cutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// Empty parts are dropped, so leading, trailing and doubled separators add no levels:
// "\Software\\Org/App\" gives Software, Org, App. Blanks are trimmed only at the ends of the whole
// path, not around each level.
QStringList splitKeyPath(const QString& keyPath) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return cutAtNul(keyPath).trimmed().split(separators, Qt::SkipEmptyParts);
}

bool isDefaultName(const QString& name) {
    return name.compare(kDefaultValueKey, Qt::CaseInsensitive) == 0 || name == u".";
}

// Keeps a value name within one QSettings level, since a bare slash would start a subgroup:
// "50%/a" becomes "50%25%2Fa". The percent sign must be escaped too, or a value really named "%2F"
// would be listed as "/".
QString escapeValueName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%') {
            out += QStringLiteral("%25");
        } else if (c == u'/') {
            out += QStringLiteral("%2F");
        } else if (c == u'\\') {
            out += QStringLiteral("%5C");
        } else {
            out += c;
        }
    }
    // QSettings reads "Default" and "." as the unnamed value; keep real names apart.
    if (isDefaultName(out)) {
        // Escaping the first character is enough to break the match, and unescapeValueName undoes
        // it like any other escape: "Default" is stored as "%44efault" and "." as "%2E".
        out = u'%' + QString::number(out.at(0).unicode(), 16).toUpper().rightJustified(2, u'0') +
              out.mid(1);
    }
    return out;
}

QString unescapeValueName(const QString& stored) {
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Needs two characters after the percent sign. A shorter tail, or one that is not
        // hexadecimal, is copied unchanged, so a stored "100%" is listed as "100%".
        if (stored.at(i) == u'%' && i + 2 < stored.size()) {
            bool ok = false;
            const ushort code = stored.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += stored.at(i);
    }
    return out;
}

// Builds the full QSettings key from a plain name: group "1.0" with name "a/b" gives "1.0/a%2Fb",
// and an empty name gives "1.0/Default". Pass names as callers know them; one that is already
// escaped would be escaped twice.
QString settingsKey(const QString& group, const QString& valueName) {
    const QString name =
        cutAtNul(valueName).isEmpty() ? kDefaultValueKey : escapeValueName(cutAtNul(valueName));
    return group.isEmpty() ? name : group + u'/' + name;
}

QString joinGroup(const QString& group, const QString& child) {
    return group.isEmpty() ? child : group + u'/' + child;
}

long statusCode(const QSettings& settings) {
    switch (settings.status()) {
        case QSettings::NoError:
            return kRegSuccess;
        case QSettings::AccessError:
            return kRegAccessDenied;
        case QSettings::FormatError:
            return kRegBadStore;
    }
    return kRegBadStore;
}

// Enters a group for the child listings and leaves it again.
class GroupScope {
  public:
    GroupScope(QSettings& settings, const QString& group) : settings_(settings) {
        settings_.beginGroup(group);
    }
    ~GroupScope() { settings_.endGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

  private:
    QSettings& settings_;
};

QStringList childGroups(QSettings& settings, const QString& group) {
    const GroupScope scope(settings, group);
    return settings.childGroups();
}

QStringList childValues(QSettings& settings, const QString& group) {
    const GroupScope scope(settings, group);
    QStringList names = settings.childKeys();
    names.removeIf([](const QString& n) { return n == kKeyMarker; });
    return names;
}

// QSettings has no direct test for a group, so this lists the parent's children and looks for the
// last level: for "1.0/a" it searches the children of "1.0".
bool keyExists(QSettings& settings, const QString& group) {
    if (group.isEmpty()) {
        return true;  // the root of a store always exists
    }
    const qsizetype slash = group.lastIndexOf(u'/');
    const QString parent = slash < 0 ? QString() : group.left(slash);
    const QString leaf = slash < 0 ? group : group.mid(slash + 1);
    return childGroups(settings, parent).contains(leaf, kKeyCase);
}

// Creates every missing level of `group`, as the registry does for a new key.
void createKey(QSettings& settings, const QString& group) {
    QString prefix;
    for (const QString& level : group.split(u'/', Qt::SkipEmptyParts)) {
        prefix = joinGroup(prefix, level);
        // For "1.0/a/b" this checks "1.0", then "1.0/a", then "1.0/a/b". Only missing levels get a
        // marker, so existing keys stay as they are. The markers are pending until the caller
        // syncs.
        if (!keyExists(settings, prefix)) {
            settings.setValue(prefix + u'/' + kKeyMarker, QString());
        }
    }
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// Gives any stored variant a registry type and a text form. Binary data is not cut at a NUL,
// unlike strings, so its length survives. Callers that must tell a missing value from an empty
// string test isValid first.
void toRegistryString(const QVariant& value, long& type, QString& data) {
    if (value.typeId() == QMetaType::QByteArray) {
        type = kRegBinary;
        data = QString::fromLatin1(value.toByteArray());
    } else if (isNumber(value)) {
        type = kRegDword;
        data = QString::number(value.toLongLong());
    } else if (value.typeId() == QMetaType::QStringList) {
        // An unquoted "a,b" in a hand-edited INI file reads as a list.
        type = kRegSz;
        data = cutAtNul(value.toStringList().join(u','));
    } else {
        type = kRegSz;
        data = cutAtNul(value.toString());
    }
}

// Accepts a bare group as well as a full key from allKeys, since it compares each level:
// "1.0/PassPhrase/Default" matches through its middle level, in any letter case.
bool isSecretKey(const QString& key) {
    const QStringList parts = key.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.compare(kSecretKeyName, Qt::CaseInsensitive) == 0;
    });
}

// The file behind a store, when it is one (not the Windows registry).
QString storeFile(const QSettings& settings) {
#ifdef Q_OS_WIN
    if (settings.format() != QSettings::IniFormat) {
        return {};
    }
#endif
    return settings.fileName();
}

// On Unix this is mode 0600.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser;

// A file that is to hold a secret is owner-only before the secret reaches it.
void prepareSecretFile(const QSettings& settings) {
    const QString file = storeFile(settings);
    if (file.isEmpty()) {
        return;
    }
    // A missing file is created empty and restricted here, so the data that QSettings later writes
    // goes to a file whose permissions are already set.
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile created(file);
        if (created.open(QIODevice::WriteOnly)) {
            created.setPermissions(kOwnerOnly);
            created.close();
        }
        return;
    }
    QFile::setPermissions(file, kOwnerOnly);
}

// A settings file that holds a secret stays owner-only whatever was written.
void keepSecretsPrivate(const QSettings& settings) {
    const QString file = storeFile(settings);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        return;
    }
    // Looks at the whole file, not just the key that was changed, because an unrelated write can
    // rewrite a file that holds a secret elsewhere. No group may be entered here, since allKeys
    // lists only what lies below the current one.
    const QStringList keys = settings.allKeys();
    if (std::any_of(keys.begin(), keys.end(), isSecretKey)) {
        QFile::setPermissions(file, kOwnerOnly);
    }
}

}  // namespace

bool settingsFileIsPrivate(const QString& file) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    return (QFile::permissions(file) & others) == 0;
}

bool makeSettingsFilePrivate(const QString& file) {
    // The permissions are read back after they are set, so the result tells what the file now has,
    // not merely that the call succeeded.
    return QFile::setPermissions(file, kOwnerOnly) && settingsFileIsPrivate(file);
}

// Holds the handle table and turns handles into QSettings objects. Handle numbers only count up
// from 1, so a closed number is not given out again and cannot meet the negative hive values.
struct SettingsStore::Impl {
    SettingsLocation location;
    std::map<long, KeyRef> open;
    long nextHandle = 1;

    // The settings store that holds `ref`, and the group of the key inside it.
    std::unique_ptr<QSettings> store(const KeyRef& ref, QString& group) const {
        const QString hive = hiveName(ref.hive);
        if (hive.isEmpty()) {
            return nullptr;
        }
        // The hive becomes the first level, so both hives can share one file: HKEY_CURRENT_USER
        // with "Software\Org" gives the group "HKEY_CURRENT_USER/Software/Org".
        if (!location.settingsFile.isEmpty()) {
            group = (QStringList{hive} + ref.path).join(u'/');
            return std::make_unique<QSettings>(location.settingsFile, QSettings::IniFormat);
        }
#ifdef Q_OS_WIN
        // The 32-bit view, where the earlier 32-bit programs kept HKEY_LOCAL_MACHINE keys.
        group = ref.path.join(u'/');
        return std::make_unique<QSettings>(hive, QSettings::Registry32Format);
#else
        // The first three levels choose the file and the rest is the group:
        // "Software\Org\App\1.0\x" opens application App of Org with the group "1.0/x". With
        // exactly three levels the group is empty and means the root; with fewer there is no file
        // to choose.
        if (ref.path.size() < 3 ||
            ref.path.at(0).compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
        group = ref.path.mid(3).join(u'/');
        const auto scope =
            ref.hive == kHkeyLocalMachine ? QSettings::SystemScope : QSettings::UserScope;
        auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, ref.path.at(1),
                                                    ref.path.at(2));
        // With fallbacks on, QSettings would also return values from the organisation-wide and
        // system files, and keys would seem to exist where this store does not hold them.
        settings->setFallbacksEnabled(false);
        return settings;
#endif
    }

    // The store behind an open key handle, or the result code why there is
    // none. Writers need the key itself to exist; readers only its store.
    std::unique_ptr<QSettings> openKey(long key, QString& group, long& failure,
                                       bool forWriting) const {
        const KeyRef* ref = find(key);
        if (ref == nullptr) {
            failure = kRegInvalidHandle;
            return nullptr;
        }
        auto settings = store(*ref, group);
        // The enumerating methods ask for an existing key as well, so a handle whose key was
        // deleted gives them kRegKeyDeleted rather than an empty list. `failure` is set only when
        // null is returned.
        if (!settings || (forWriting && !keyExists(*settings, group))) {
            failure = forWriting ? kRegKeyDeleted : kRegNotFound;
            return nullptr;
        }
        return settings;
    }

    // Predefined hives are not in the table, so methods that look up a handle here answer
    // kRegInvalidHandle for a hive. The pointer is valid until that entry is erased.
    const KeyRef* find(long handle) const {
        const auto it = open.find(handle);
        return it == open.end() ? nullptr : &it->second;
    }
};

SettingsStore::SettingsStore(SettingsLocation location)
    : location_(std::move(location)), d_(std::make_unique<Impl>()) {
    d_->location = location_;
}

// These members are defined here because unique_ptr needs the complete Impl to destroy it. A store
// that has been moved from has no Impl and may only be assigned to or destroyed.
SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

// Answers from the path alone: neither the key nor the file has to exist. A path that maps to no
// store also gives an empty string.
QString SettingsStore::fileOf(long hive, const QString& keyPath) const {
    KeyRef ref;
    ref.hive = hive;
    ref.path = splitKeyPath(keyPath);
    QString group;
    const auto settings = d_->store(ref, group);
    return settings ? storeFile(*settings) : QString();
}

// Every failure comes back as kInvalidKey without a reason. An empty `keyPath` below an open key
// gives a second, independent handle to that same key.
long SettingsStore::openKey(long parent, const QString& keyPath, bool create) {
    KeyRef ref;
    if (!hiveName(parent).isEmpty()) {
        ref.hive = parent;
    } else if (const KeyRef* base = d_->find(parent)) {
        ref = *base;
    } else {
        return kInvalidKey;
    }
    ref.path += splitKeyPath(keyPath);

    QString group;
    const auto settings = d_->store(ref, group);
    if (!settings || settings->status() != QSettings::NoError) {
        return kInvalidKey;
    }
    if (!keyExists(*settings, group)) {
        if (!create) {
            return kInvalidKey;
        }
        createKey(*settings, group);
        // Syncing now brings write errors to light before a handle is given out.
        settings->sync();
        keepSecretsPrivate(*settings);
        keepSecretsPrivate(*settings);
        if (settings->status() != QSettings::NoError) {
            return kInvalidKey;
        }
    }
    const long handle = d_->nextHandle++;
    d_->open.emplace(handle, std::move(ref));
    return handle;
}

long SettingsStore::closeKey(long key) {
    if (!hiveName(key).isEmpty()) {
        return kRegSuccess;  // predefined hives are never really open
    }
    return d_->open.erase(key) > 0 ? kRegSuccess : kRegInvalidHandle;
}

long SettingsStore::deleteKey(long key, const QString& subKey) {
    const KeyRef* ref = d_->find(key);
    if (ref == nullptr) {
        return kRegInvalidHandle;
    }
    const QStringList sub = splitKeyPath(subKey);
    // Without this check the target would be `key` itself. It also keeps `group` from being empty
    // at the remove call below, where QSettings would take an empty name to mean the whole store.
    if (sub.isEmpty()) {
        return kRegInvalidParameter;
    }
    KeyRef target = *ref;
    target.path += sub;
    QString parentGroup;
    QString group;
    const auto settings = d_->store(*ref, parentGroup);
    // The second store is built only to work out `group`. Both paths share the levels that choose
    // the file, so the first object can remove the target: key "Software\Org\App\1.0" with "a\b"
    // removes "1.0/a/b".
    if (!settings || !d_->store(target, group)) {
        return kRegNotFound;
    }
    if (!keyExists(*settings, group)) {
        return kRegNotFound;
    }
    if (!childGroups(*settings, group).isEmpty()) {
        return kRegAccessDenied;  // as deleteKey: subkeys must go first
    }
    createKey(*settings, parentGroup);  // the parent stays even when it empties
    settings->remove(group);
    settings->sync();
    keepSecretsPrivate(*settings);
    return statusCode(*settings);
}

// On failure `type` and `data` are left as they were. A key that has since been deleted simply
// reads as kRegNotFound.
long SettingsStore::readValue(long key, const QString& valueName, long& type, QString& data) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, false);
    if (!settings) {
        return failure;
    }
    const QVariant value = settings->value(settingsKey(group, valueName));
    if (!value.isValid()) {
        return kRegNotFound;
    }
    toRegistryString(value, type, data);
    return kRegSuccess;
}

long SettingsStore::writeValue(long key, const QString& valueName, const QString& data) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, true);
    if (!settings) {
        return failure;
    }
    if (isSecretKey(group)) {
        // This must come before setValue, because QSettings may write pending changes by itself,
        // not only at the sync call.
        prepareSecretFile(*settings);
    }
    settings->setValue(settingsKey(group, valueName), cutAtNul(data.trimmed()));
    settings->sync();
    keepSecretsPrivate(*settings);
    return statusCode(*settings);
}

long SettingsStore::deleteValue(long key, const QString& valueName) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, false);
    if (!settings) {
        return failure;
    }
    const QString name = settingsKey(group, valueName);
    // QSettings::remove reports nothing for a name that is absent, so the check is what yields
    // kRegNotFound.
    if (!settings->contains(name)) {
        return kRegNotFound;
    }
    createKey(*settings, group);  // the key outlives its last value
    settings->remove(name);
    settings->sync();
    keepSecretsPrivate(*settings);
    return statusCode(*settings);
}

long SettingsStore::writeBinary(long key, const QString& valueName, const QByteArray& data) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, true);
    if (!settings) {
        return failure;
    }
    // Stored as a byte array, not text, so it reads back as kRegBinary with any NUL bytes intact.
    settings->setValue(settingsKey(group, valueName), data);
    settings->sync();
    keepSecretsPrivate(*settings);
    return statusCode(*settings);
}

long SettingsStore::readBinary(long key, const QString& valueName, QByteArray& data) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, false);
    if (!settings) {
        return failure;
    }
    const QVariant value = settings->value(settingsKey(group, valueName));
    if (!value.isValid()) {
        return kRegNotFound;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        data = value.toByteArray();
    } else if (isNumber(value)) {
        // Numbers come back as four bytes, lowest first, as a registry DWORD is laid out: 258
        // gives 02 01 00 00. Only the low 32 bits are kept.
        const quint32 le = qToLittleEndian(static_cast<quint32>(value.toLongLong()));
        data = QByteArray(reinterpret_cast<const char*>(&le), sizeof le);
    } else {
        long type = kRegNone;
        QString text;
        toRegistryString(value, type, text);
        data = text.toUtf8();
    }
    return kRegSuccess;
}

// Each call lists the keys afresh, so changes between calls shift the indexes: with a, b and c,
// deleting a after index 0 makes index 1 return c and skips b.
long SettingsStore::keyAt(long key, long index, QString& name) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, true);
    if (!settings) {
        return failure;
    }
    const QStringList keys = childGroups(*settings, group);
    if (index < 0 || index >= keys.size()) {
        return kRegNoMoreItems;
    }
    name = keys.at(index);
    return kRegSuccess;
}

long SettingsStore::valueAt(long key, long index, QString& name, QString& data, long& type) {
    QString group;
    long failure = kRegSuccess;
    const auto settings = d_->openKey(key, group, failure, true);
    if (!settings) {
        return failure;
    }
    const QStringList values = childValues(*settings, group);
    if (index < 0 || index >= values.size()) {
        return kRegNoMoreItems;
    }
    const QString& stored = values.at(index);
    const bool unnamed = stored.isEmpty() || stored == kDefaultValueKey;
    name = unnamed ? QString() : unescapeValueName(stored);
    // The lookup uses the stored form, not the unescaped name. Sending it through settingsKey
    // would escape it again, turning "a%2Fb" into "a%252Fb", which is not there.
    toRegistryString(
        settings->value(unnamed ? settingsKey(group, QString()) : joinGroup(group, stored)), type,
        data);
    return kRegSuccess;
}

// Gives numbers and binary data as text too, and drops the type. `data` is changed only when the
// result is true.
bool SettingsStore::peekString(long hive, const QString& keyPath, const QString& valueName,
                               QString& data) const {
    KeyRef ref;
    ref.hive = hive;
    ref.path = splitKeyPath(keyPath);
    QString group;
    const auto settings = d_->store(ref, group);
    if (!settings || settings->status() != QSettings::NoError || !keyExists(*settings, group)) {
        return false;
    }
    const QVariant value = settings->value(settingsKey(group, valueName));
    if (!value.isValid()) {
        return false;
    }
    long type = kRegNone;
    toRegistryString(value, type, data);
    return true;
}

}  // namespace almanor::settings
