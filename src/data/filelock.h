// Byte-range locks on a lock file, owned per open file (not per process), so
// that two holders inside one process conflict just as two processes do.
#pragma once

#include <cstdint>
#include <filesystem>

#include "data/result.h"
#include "platform/file.h"

namespace almanor::data {

enum class LockKind { Shared, Exclusive };

// One open description of a lock file. Every lock taken through it is
// released when it is closed or destroyed. Locks of one FileLock never
// conflict with each other; locks of two FileLocks on the same file do, in
// this process and in any other on any machine sharing the file.
class FileLock {
  public:
    // Opens the lock file, creating it when it does not exist; a symbolic link
    // there is refused, never followed. On a read-only folder the file is
    // opened for reading (shared locks only); a read-only folder without a
    // lock file grants shared locks without taking one (whoever may only read
    // needs none) and refuses exclusive ones, and on a read-only file system
    // without a lock file nobody can change anything, so the holder grants
    // every lock without taking one.
    static Result<FileLock> open(const std::filesystem::path& file);

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    bool isOpen() const;
    // Releases every lock of this holder and closes the file.
    void close();

    // Takes a lock without waiting: true when taken, false when another
    // holder's lock conflicts. Ranges of one holder must not overlap.
    Result<bool> tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind);
    // Waits until the lock can be taken (sleeping in the kernel, not polling).
    Status lock(std::uint64_t offset, std::uint64_t length, LockKind kind);
    Status unlock(std::uint64_t offset, std::uint64_t length);

    const std::filesystem::path& file() const { return file_; }

  private:
    platform::File handle_;
    bool inert_ = false;     // no lock file to take: grants without locking
    bool readOnly_ = false;  // opened for reading (or inert on a read-only folder): shared only
    std::filesystem::path file_;
};

}  // namespace almanor::data
