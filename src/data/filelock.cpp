/*
 * Grants and releases byte-range locks through one open handle, with a Windows half built on
 * LockFileEx and a POSIX half built on open file description locks. A holder starts in open(),
 * which settles on read-write, read-only or inert, and the lock calls then work on that state. An
 * inert holder has no handle, so each lock call answers success before touching it. Moving hands
 * the handle over, and the destructor closes whatever is left. A lock conflict is an ordinary
 * false from tryLock(), while system failures come back as errors.
 */
#include "data/filelock.h"

#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace almanor::data {

namespace {

// The system category turns the code into text on both platforms: a Win32 error on Windows, an
// errno value elsewhere. The caller must capture the code before making another system call.
Error lockFileError(const std::filesystem::path& file, std::string_view what, int code) {
    return makeError(
        ErrorCode::Io,
        std::string(what) + " " + file.string() + ": " + std::system_category().message(code),
        code);
}

}  // namespace

// The source is left with the invalid handle, so its destructor closes nothing and the locks live
// on in the new object.
FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, invalidHandle())),
      inert_(std::exchange(other.inert_, false)),
      readOnly_(std::exchange(other.readOnly_, false)),
      file_(std::move(other.file_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test a self-assignment would close the handle and drop the locks it holds.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalidHandle());
        inert_ = std::exchange(other.inert_, false);
        readOnly_ = std::exchange(other.readOnly_, false);
        file_ = std::move(other.file_);
    }
    return *this;
}

FileLock::~FileLock() {
    close();
}

bool FileLock::isOpen() const {
    // An inert holder counts as open although it has no handle.
    return inert_ || handle_ != invalidHandle();
}

#ifdef _WIN32

// ---------------------------------------------------------------- Windows

FileLock::Handle FileLock::invalidHandle() {
    return INVALID_HANDLE_VALUE;
}

Result<FileLock> FileLock::open(const std::filesystem::path& file) {
    FileLock lock;
    lock.file_ = file;
    // Full sharing lets other holders open the same file at the same time; exclusion comes from
    // the byte ranges alone, not from the open.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Kept now because the second CreateFileW overwrites the last error, and the failure below
        // reports the first cause.
        DWORD openError = GetLastError();
        if (openError == ERROR_ACCESS_DENIED || openError == ERROR_WRITE_PROTECT) {
            h = CreateFileW(file.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                lock.readOnly_ = true;
            } else if (openError == ERROR_WRITE_PROTECT && GetLastError() == ERROR_FILE_NOT_FOUND) {
                // Reached only when the volume is write-protected and the file is absent. A plain
                // access denial does not qualify, since somebody with more rights could still
                // create the file and lock it.
                lock.inert_ = true;
                return lock;
            }
        }
        if (h == INVALID_HANDLE_VALUE) {
            return lockFileError(file, "cannot open the lock file", static_cast<int>(openError));
        }
    }
    lock.handle_ = h;
    return lock;
}

void FileLock::close() {
    // The handle is reset after closing, so a later close(), or the destructor, finds nothing to
    // do.
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    inert_ = false;
}

namespace {

// LockFileEx takes the start of the range in two 32-bit halves: offset 0x100000005 becomes Offset
// 5 and OffsetHigh 1.
OVERLAPPED overlappedAt(std::uint64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

}  // namespace

Result<bool> FileLock::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        return true;
    }
    OVERLAPPED ov = overlappedAt(offset);
    // Without the exclusive flag LockFileEx takes a shared lock; the fail-immediately flag is what
    // keeps this call from waiting.
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (kind == LockKind::Exclusive) {
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    }
    if (LockFileEx(handle_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                   static_cast<DWORD>(length >> 32), &ov)) {
        return true;
    }
    DWORD err = GetLastError();
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
        return false;
    }
    return lockFileError(file_, "cannot lock", static_cast<int>(err));
}

Status FileLock::lock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        return {};
    }
    // A synchronous handle: LockFileEx waits in the kernel until granted.
    OVERLAPPED ov = overlappedAt(offset);
    DWORD flags = kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!LockFileEx(handle_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                    static_cast<DWORD>(length >> 32), &ov)) {
        return lockFileError(file_, "cannot lock", static_cast<int>(GetLastError()));
    }
    return {};
}

Status FileLock::unlock(std::uint64_t offset, std::uint64_t length) {
    if (inert_) {
        return {};
    }
    OVERLAPPED ov = overlappedAt(offset);
    // Windows releases a range only when offset and length equal those of the lock; part of a
    // locked range cannot be given back.
    if (!UnlockFileEx(handle_, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                      static_cast<DWORD>(length >> 32), &ov)) {
        return lockFileError(file_, "cannot unlock", static_cast<int>(GetLastError()));
    }
    return {};
}

#else

// ---------------------------------------------------------------- POSIX

#ifndef F_OFD_SETLK
#error "open file description locks (F_OFD_SETLK) are required"
#endif

Result<FileLock> FileLock::open(const std::filesystem::path& file) {
    FileLock lock;
    lock.file_ = file;
    // O_CLOEXEC keeps the descriptor out of programs started by exec. An inherited copy would hold
    // the same open file description, and with it the locks, after this holder had closed.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        int openError = errno;
        if (openError == EACCES || openError == EROFS || openError == EPERM) {
            fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                lock.readOnly_ = true;
            } else if (openError == EROFS && errno == ENOENT) {
                // Needs both a read-only file system and a missing file. With EACCES or EPERM the
                // missing file stays an error, because another user may be able to create it.
                lock.inert_ = true;
                return lock;
            }
        }
        if (fd < 0) {
            return lockFileError(file, "cannot open the lock file", openError);
        }
    }
    lock.handle_ = fd;
    return lock;
}

void FileLock::close() {
    if (handle_ >= 0) {
        // Closing the last descriptor of the open file releases its locks.
        ::close(handle_);
        handle_ = -1;
    }
    inert_ = false;
}

namespace {

// Offsets count from the start of the file. A length of 0 means "to the end of the file, however
// far it grows" to fcntl, not an empty range.
struct flock rangeLock(std::uint64_t offset, std::uint64_t length, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open file description locks
    return fl;
}

short lockType(LockKind kind) {
    return static_cast<short>(kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK);
}

}  // namespace

Result<bool> FileLock::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        return true;
    }
    struct flock fl = rangeLock(offset, length, lockType(kind));
    while (::fcntl(handle_, F_OFD_SETLK, &fl) != 0) {
        int err = errno;
        if (err == EINTR) {
            continue;
        }
        // POSIX lets a conflict be reported as either code, so both mean "held by another".
        if (err == EAGAIN || err == EACCES) {
            return false;
        }
        // fcntl answers EBADF when a write lock is asked of a descriptor opened for reading; the
        // message names that cause instead of a bad descriptor.
        if (err == EBADF && readOnly_) {
            return makeError(ErrorCode::Io,
                             "no write access to the lock file " + file_.string() +
                                 ": exclusive use is not possible",
                             err);
        }
        return lockFileError(file_, "cannot lock", err);
    }
    return true;
}

Status FileLock::lock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        return {};
    }
    // F_OFD_SETLKW sleeps in the kernel until the lock is granted.
    struct flock fl = rangeLock(offset, length, lockType(kind));
    while (::fcntl(handle_, F_OFD_SETLKW, &fl) != 0) {
        int err = errno;
        // A signal can break the wait before the lock is granted, so the request is made again;
        // signals therefore cannot be used to cancel it.
        if (err == EINTR) {
            continue;
        }
        if (err == EBADF && readOnly_) {
            return makeError(ErrorCode::Io, "no write access to the lock file " + file_.string(),
                             err);
        }
        return lockFileError(file_, "cannot lock", err);
    }
    return {};
}

Status FileLock::unlock(std::uint64_t offset, std::uint64_t length) {
    if (inert_) {
        return {};
    }
    struct flock fl = rangeLock(offset, length, static_cast<short>(F_UNLCK));
    // Unlocking bytes that are not locked succeeds here, so an error means the call itself failed.
    while (::fcntl(handle_, F_OFD_SETLK, &fl) != 0) {
        int err = errno;
        if (err != EINTR) {
            return lockFileError(file_, "cannot unlock", err);
        }
    }
    return {};
}

#endif

}  // namespace almanor::data
