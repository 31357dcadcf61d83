// Shared and exclusive use of a data directory's tables and of the whole
// database, and the lock that serialises id allocation, all as byte-range
// locks on the directory's lock file "nutri.lck". Every process on every
// machine that shares the directory sees the same ranges. A directory that
// names a server holds the same ranges on that server (data/server_locks.h)
// and has no lock file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "data/filelock.h"
#include "data/result.h"
#include "data/server_locks.h"

namespace almanor::data {

enum class UseMode { Shared, Exclusive };

// The lock file layout. A table's ranges come from a hash of its upper-cased
// name, so no registry of tables is needed and every version agrees.
inline constexpr std::uint64_t kDatabaseLockOffset = 0;
inline constexpr std::uint64_t kTableLockSlots = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kUseLockBase = kTableLockSlots;      // table use ranges
inline constexpr std::uint64_t kKeyLockBase = 2 * kTableLockSlots;  // id allocation ranges

// 64-bit FNV-1a of the upper-cased (ASCII) name.
std::uint64_t tableNameHash(std::string_view table);
// The one-byte ranges of a table ("" for the use range: the whole database).
std::uint64_t useLockOffset(std::string_view table);
std::uint64_t keyLockOffset(std::string_view table);

// The InUse error of a refused use of a table ("" for the database).
Error useRefused(std::string_view table);

// The use of a table or of the database by one holder (a cursor, a screen).
// Using a table, shared or exclusive, also uses the database shared; exclusive
// use of the database ("" as table) excludes every other use. Holders conflict
// whether they are in this process or in another. isReleased on destruction.
class UseLock {
  public:
    // Does not wait: a conflicting use elsewhere gives ErrorCode::InUse.
    static Result<UseLock> acquire(const std::filesystem::path& dataDirectory,
                                   std::string_view table, UseMode mode);

    UseLock() = default;  // holds nothing
    UseLock(UseLock&&) noexcept = default;
    UseLock& operator=(UseLock&&) noexcept = default;

    bool held() const;
    const std::string& table() const { return table_; }  // "" for the database
    UseMode mode() const { return mode_; }
    void release() { hold_ = std::monostate{}; }

  private:
    std::variant<std::monostate, FileLock, ServerUseHold> hold_;
    std::string table_;
    UseMode mode_ = UseMode::Shared;
};

// Exclusive hold on a table's id allocation. Acquiring waits, asleep, as long
// as another holder has it. It does not conflict with any UseLock. Never take
// a second KeyLock of the same table while holding one: it would wait forever.
// On a server it excludes the other holders of this process; other processes
// are kept out by the writer lock of the exclusive transaction that id
// allocation runs in (see ServerKeyHold).
class KeyLock {
  public:
    static Result<KeyLock> acquire(const std::filesystem::path& dataDirectory,
                                   std::string_view table);

    KeyLock() = default;
    KeyLock(KeyLock&&) noexcept = default;
    KeyLock& operator=(KeyLock&&) noexcept = default;

    bool held() const;
    void release() { hold_ = std::monostate{}; }

  private:
    std::variant<std::monostate, FileLock, ServerKeyHold> hold_;
};

}  // namespace almanor::data
