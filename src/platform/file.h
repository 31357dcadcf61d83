// An open file, read and written at given offsets, flushed to disk and locked
// by byte ranges, the same on every system the program runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace almanor::platform {

enum class OpenMode {
    Read,             // an existing file, for reading
    ReadWrite,        // an existing file, for reading and writing
    ReadWriteCreate,  // for reading and writing, made when missing
    CreateNew,        // made for writing; refused when the name exists
    CreateTruncate,   // made for writing, or emptied when it exists
};

enum class RangeLock { Shared, Exclusive };

// Whether a symbolic link at the path is followed or refused (ELOOP).
enum class Links { Follow, Refuse };

// One open file. Errors come back as system error codes (errno on POSIX, the
// system's error number on Windows); their message() is the system's text.
// The handle is not inherited by started programs. Locks are owned by the
// open file, not by the process: two Files on one path conflict also inside
// one process, and every lock of a File goes when it is closed.
class File {
  public:
    static File open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec,
                     Links links = Links::Follow);

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    bool isOpen() const { return handle_ != kNoHandle; }
    void close();

    std::uint64_t size(std::error_code& ec) const;
    // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
    std::size_t readAt(std::uint64_t offset, void* into, std::size_t size,
                       std::error_code& ec) const;
    // Writes all `size` bytes at `offset`; the file's position is not used.
    std::error_code writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Makes what was written durable (fsync, FlushFileBuffers).
    std::error_code sync();

    // Takes a lock without waiting; `taken` is false when another File's lock
    // conflicts. Ranges of one File must not overlap.
    std::error_code tryLock(std::uint64_t offset, std::uint64_t length, RangeLock kind,
                            bool& taken);
    // Waits in the kernel until the lock is granted.
    std::error_code lock(std::uint64_t offset, std::uint64_t length, RangeLock kind);
    std::error_code unlock(std::uint64_t offset, std::uint64_t length);

  private:
    // A file descriptor on POSIX, a HANDLE on Windows; -1 is "none" on both
    // (INVALID_HANDLE_VALUE).
    static constexpr std::intptr_t kNoHandle = -1;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = kNoHandle;
};

}  // namespace almanor::platform
