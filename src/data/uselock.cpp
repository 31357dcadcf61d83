/*
 * Turns table names into fixed byte offsets and locks those offsets, in the directory's lock file
 * or on the server the directory names. A use first claims the database offset, then the table's
 * own, and gives up at once with an InUse error on a conflict; id allocation claims one offset in
 * a separate region and waits for it. What was taken is moved into the returned object's hold_, so
 * the lock lasts until that object is released or destroyed.
 */
#include "data/uselock.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/server_config.h"

namespace almanor::data {

std::uint64_t tableNameHash(std::string_view table) {
    // ASCII upper case by hand: the C library's depends on the locale, and
    // every process must agree.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : table) {
        // Without the unsigned cast, a byte above 127 could be sign-extended and change the upper
        // bits of the hash, so builds with signed and unsigned char would lock different offsets.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<unsigned char>(byte - ('a' - 'A'));
        }
        hash ^= byte;
        // The multiplication wraps modulo 2^64, which is defined for unsigned integers and part of
        // the hash.
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::uint64_t useLockOffset(std::string_view table) {
    if (table.empty()) {
        return kDatabaseLockOffset;
    }
    // The remainder keeps table offsets from 2^28 up to just below 2^29, clear of the database's
    // offset 0 and of the key ranges that start at 2^29. Two names that fall on the same slot
    // share a lock: they may refuse each other needlessly, but never miss a conflict.
    return kUseLockBase + tableNameHash(table) % kTableLockSlots;
}

std::uint64_t keyLockOffset(std::string_view table) {
    return kKeyLockBase + tableNameHash(table) % kTableLockSlots;
}

Error useRefused(std::string_view table) {
    if (table.empty()) {
        return makeError(
            ErrorCode::InUse,
            message(ALMANOR_TEXT("almanor::data",
                                 "the database is in use by another user or program")));
    }
    return makeError(
        ErrorCode::InUse,
        message(ALMANOR_TEXT("almanor::data", "%1 is in use by another user or program"),
                {std::string(table)}));
}

namespace {

template <typename Hold>
bool holds(const Hold& hold) {
    return std::visit(
        [](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<Held, FileLock>) {
                // A file enters hold_ only after its ranges are locked, so an open file here means
                // a held lock.
                return held.isOpen();
            } else {
                return held.held();
            }
        },
        hold);
}

}  // namespace

bool UseLock::held() const {
    return holds(hold_);
}

bool KeyLock::held() const {
    return holds(hold_);
}

Result<UseLock> UseLock::acquire(const std::filesystem::path& dataDirectory, std::string_view table,
                                 UseMode mode) {
    const bool wholeDatabase = table.empty();
    const LockKind tableKind = mode == UseMode::Exclusive ? LockKind::Exclusive : LockKind::Shared;
    // Every use holds the database range, shared, so that exclusive use of
    // the database conflicts with all of them.
    const LockKind databaseKind = wholeDatabase ? tableKind : LockKind::Shared;
    UseLock lock;
    lock.table_ = std::string(table);
    lock.mode_ = mode;

    if (namesServer(dataDirectory)) {
        std::vector<ServerRange> ranges{{kDatabaseLockOffset, databaseKind, ""}};
        if (!wholeDatabase) {
            ranges.push_back({useLockOffset(table), tableKind, std::string(table)});
        }
        auto hold = ServerUseHold::tryTake(dataDirectory, std::move(ranges));
        if (!hold) {
            return hold.error();
        }
        // Two levels of failure: an error above means the attempt itself failed, while an empty
        // optional here means that another holder conflicts.
        if (!*hold) {
            return useRefused(table);
        }
        lock.hold_ = std::move(**hold);
        return lock;
    }

    auto file = FileLock::open(dataDirectory / kLockFileName);
    if (!file) {
        return file.error();
    }
    auto database = file->tryLock(kDatabaseLockOffset, 1, databaseKind);
    if (!database) {
        return database.error();
    }
    if (!*database) {
        return useRefused(table);
    }
    if (!wholeDatabase) {
        auto taken = file->tryLock(useLockOffset(table), 1, tableKind);
        if (!taken) {
            return taken.error();
        }
        if (!*taken) {
            return useRefused(table);  // closing the file drops the database range again
        }
    }
    // Until this move the local file owns the locks, so each earlier return gives them up.
    lock.hold_ = std::move(*file);
    return lock;
}

Result<KeyLock> KeyLock::acquire(const std::filesystem::path& dataDirectory,
                                 std::string_view table) {
    KeyLock lock;
    if (namesServer(dataDirectory)) {
        auto hold = ServerKeyHold::acquire(dataDirectory, keyLockOffset(table));
        if (!hold) {
            return hold.error();
        }
        lock.hold_ = std::move(*hold);
        return lock;
    }
    auto file = FileLock::open(dataDirectory / kLockFileName);
    if (!file) {
        return file.error();
    }
    // Unlike the tryLock calls of UseLock, this waits for the current holder instead of refusing.
    ALMANOR_TRY(file->lock(keyLockOffset(table), 1, LockKind::Exclusive));
    lock.hold_ = std::move(*file);
    return lock;
}

}  // namespace almanor::data
