// The settings store: handle-based access to keys and values laid out as in the
// Windows registry (hives, key paths, default values), kept on QSettings so that
// it runs on every platform and finds the settings earlier installations wrote.
//
// Where the keys live:
// - Windows: the native registry. HKEY_CURRENT_USER\<key path> is exactly that
//   registry key (e.g. HKEY_CURRENT_USER\Software\Corvane\Almabase\1.0\).
// - Elsewhere: the platform's native settings files. A key path must start with
//   "Software\<organisation>\<application>"; the rest of the path is a group in
//   that application's file (QSettings organisation/application). So
//   "Software\Corvane\Almabase\1.0\dataDirectory" is group "1.0/dataDirectory" of
//   ~/.config/Corvane/Almabase.conf on Linux. HKEY_LOCAL_MACHINE uses the system
//   scope (e.g. /etc/xdg/Corvane/Tessaprint.conf), which a user normally cannot
//   write. Key names are case sensitive there, unlike on Windows.
// - With SettingsLocation::settingsFile set: that one INI file holds every hive;
//   the group is the hive name followed by the full key path.
//
// A key's unnamed (default) value is the QSettings key "Default". Value names are
// stored with "%", "/" and "\" percent-encoded, so file names can be value names.
// Every key created here holds a hidden marker value so that an empty key still
// exists in INI files, as it would in the registry; enumeration never shows it.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace almanor::settings {

// Where settings live; the default is the native place.
struct SettingsLocation {
    QString settingsFile;  // non-empty: use this INI-format file instead (tests)
    QString iniFolder;     // non-empty: folder that holds "corvane.ini" (tests)
};

// Result codes. 0 is success; the others carry the numbers Windows uses.
inline constexpr long kRegSuccess = 0;
inline constexpr long kRegNotFound = 2;           // key or value not there
inline constexpr long kRegAccessDenied = 5;       // store not writable, or key has subkeys
inline constexpr long kRegInvalidHandle = 6;      // handle not open
inline constexpr long kRegInvalidParameter = 87;  // e.g. a reserved or empty name
inline constexpr long kRegMoreData = 234;         // defined for callers; buffers here always grow
inline constexpr long kRegNoMoreItems = 259;      // enumeration index past the end
inline constexpr long kRegBadStore = 1009;        // settings file cannot be parsed
inline constexpr long kRegKeyDeleted = 1018;      // key removed while its handle was open

// Value types as Windows numbers them.
inline constexpr long kRegNone = 0;
inline constexpr long kRegSz = 1;
inline constexpr long kRegBinary = 3;
inline constexpr long kRegDword = 4;

// Predefined hive handles (the values Windows gives them as signed 32-bit numbers).
inline constexpr long kHkeyCurrentUser = -2147483647L;
inline constexpr long kHkeyLocalMachine = -2147483646L;

// Handles of opened keys are small positive numbers; -1 reports a failed open.
inline constexpr long kInvalidKey = -1;

// Secrets: a key of this name (at any level) holds one, e.g. the pass phrase.
// A settings file is made owner-only before a secret is written to it, and
// kept so after every write while it holds one.
inline const QString kSecretKeyName = QStringLiteral("PassPhrase");

// Whether only the owner may read and write `file`.
bool settingsFileIsPrivate(const QString& file);
// Makes `file` owner-only; whether it now is.
bool makeSettingsFilePrivate(const QString& file);

class SettingsStore {
  public:
    explicit SettingsStore(SettingsLocation location = {});
    virtual ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;

    // Opens (or, with `create`, creates) `keyPath` below `parent`, a hive handle or an
    // opened key. The path is trimmed; "\" and "/" both separate levels.
    long openKey(long parent, const QString& keyPath, bool create);
    long closeKey(long key);
    // Deletes `subKey` below `key` with its values; fails (access denied) when it has subkeys.
    long deleteKey(long key, const QString& subKey);

    // Reads a value; an empty name is the key's default value. `type` receives the
    // value's type. Strings are cut at their first NUL; binary data comes back one
    // character per byte (Latin-1), numbers in decimal. No length limit.
    long readValue(long key, const QString& valueName, long& type, QString& data);
    // Writes a string value: the data trimmed of blanks and cut at its first NUL.
    long writeValue(long key, const QString& valueName, const QString& data);
    long deleteValue(long key, const QString& valueName);
    long writeBinary(long key, const QString& valueName, const QByteArray& data);
    // Reads a value as bytes: binary data as is, strings as UTF-8.
    long readBinary(long key, const QString& valueName, QByteArray& data);

    // Enumerates subkeys and values by index; kRegNoMoreItems past the end.
    long keyAt(long key, long index, QString& name);
    long valueAt(long key, long index, QString& name, QString& data, long& type);

    // The settings file that holds hive\keyPath; "" where the store is no
    // file (the Windows registry).
    QString fileOf(long hive, const QString& keyPath) const;

  protected:
    const SettingsLocation& location() const { return location_; }

    // Reads a string value of hive\keyPath without opening a handle and without
    // creating anything (for const readers).
    bool peekString(long hive, const QString& keyPath, const QString& valueName,
                    QString& data) const;

  private:
    struct Impl;
    SettingsLocation location_;
    std::unique_ptr<Impl> d_;
};

}  // namespace almanor::settings
