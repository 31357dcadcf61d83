#include "data/uselock.h"

#include <utility>

#include "data/database.h"

namespace almanor::data {

std::uint64_t tableNameHash(std::string_view table) {
    // ASCII upper case by hand: the C library's depends on the locale, and
    // every process must agree.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : table) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<unsigned char>(byte - ('a' - 'A'));
        }
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::uint64_t useLockOffset(std::string_view table) {
    if (table.empty()) {
        return kDatabaseLockOffset;
    }
    return kUseLockBase + tableNameHash(table) % kTableLockSlots;
}

std::uint64_t keyLockOffset(std::string_view table) {
    return kKeyLockBase + tableNameHash(table) % kTableLockSlots;
}

Result<UseLock> UseLock::acquire(const std::filesystem::path& dataDirectory, std::string_view table,
                                 UseMode mode) {
    auto file = FileLock::open(dataDirectory / kLockFileName);
    if (!file) {
        return file.error();
    }
    const bool wholeDatabase = table.empty();
    const LockKind tableKind = mode == UseMode::Exclusive ? LockKind::Exclusive : LockKind::Shared;
    auto inUse = [&] {
        if (wholeDatabase) {
            return makeError(ErrorCode::InUse,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "the database is in use by another user or "
                                                  "program")));
        }
        return makeError(
            ErrorCode::InUse,
            message(ALMANOR_TEXT("almanor::data", "%1 is in use by another user or program"),
                    {std::string(table)}));
    };

    // Every use holds the database range, shared, so that exclusive use of
    // the database conflicts with all of them.
    auto database =
        file->tryLock(kDatabaseLockOffset, 1, wholeDatabase ? tableKind : LockKind::Shared);
    if (!database) {
        return database.error();
    }
    if (!*database) {
        return inUse();
    }
    if (!wholeDatabase) {
        auto taken = file->tryLock(useLockOffset(table), 1, tableKind);
        if (!taken) {
            return taken.error();
        }
        if (!*taken) {
            return inUse();  // closing the file drops the database range again
        }
    }
    UseLock lock;
    lock.file_ = std::move(*file);
    lock.table_ = std::string(table);
    lock.mode_ = mode;
    return lock;
}

Result<KeyLock> KeyLock::acquire(const std::filesystem::path& dataDirectory,
                                 std::string_view table) {
    auto file = FileLock::open(dataDirectory / kLockFileName);
    if (!file) {
        return file.error();
    }
    ALMANOR_TRY(file->lock(keyLockOffset(table), 1, LockKind::Exclusive));
    KeyLock lock;
    lock.file_ = std::move(*file);
    return lock;
}

}  // namespace almanor::data
