// The POSIX side of File (Linux: open file description locks).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file.h"

#ifndef F_OFD_SETLK
#error "open file description locks (F_OFD_SETLK) are required"
#endif

namespace almanor::platform {

namespace {

// Call this directly after the failed system call, since a later library call may overwrite errno.
std::error_code lastError() {
    return {errno, std::system_category()};
}

// The two Create modes open for writing only, so readAt on such a File fails with EBADF.
int flagsOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return O_RDONLY;
        case OpenMode::ReadWrite:
            return O_RDWR;
        case OpenMode::ReadWriteCreate:
            return O_RDWR | O_CREAT;
        case OpenMode::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL;
        case OpenMode::CreateTruncate:
            return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

int fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// A length of 0 means "to the end of the file, however far it grows". Offset 100 with length 10
// covers bytes 100 to 109.
struct flock rangeOf(std::uint64_t offset, std::uint64_t length, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open file description locks
    return fl;
}

// fcntl wants a descriptor open for reading for a shared lock and one open for writing for an
// exclusive lock; otherwise it fails with EBADF.
short typeOf(RangeLock kind) {
    return static_cast<short>(kind == RangeLock::Exclusive ? F_WRLCK : F_RDLCK);
}

}  // namespace

File File::open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec,
                Links links) {
    ec.clear();
    int opened = -1;
    // O_NOFOLLOW concerns only the last part of the path; links in the folders above it are still
    // followed.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    do {
        // The mode 0666 counts only when a file is created, and the process's umask reduces it.
        opened = ::open(path.c_str(), flagsOf(mode) | O_CLOEXEC | noFollow, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        ec = lastError();
        return {};
    }
    return File(opened);
}

// The source is left without a handle, so only one of the two closes the descriptor.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the very file it is meant to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

File::~File() {
    close();
}

void File::close() {
    if (handle_ != kNoHandle) {
        // Closing the last descriptor of the open file releases its locks.
        ::close(fd(handle_));
        handle_ = kNoHandle;
    }
}

// An empty file and a failure both return 0; only `ec` tells them apart.
std::uint64_t File::size(std::error_code& ec) const {
    ec.clear();
    struct stat st {};
    if (::fstat(fd(handle_), &st) != 0) {
        ec = lastError();
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t File::readAt(std::uint64_t offset, void* into, std::size_t size,
                         std::error_code& ec) const {
    ec.clear();
    auto* at = static_cast<char*>(into);
    std::size_t done = 0;
    // pread may return less than asked. For 100 bytes of which 60 come first, the next round asks
    // for 40 at `offset` + 60; if that gives 0, the file has ended and 60 is returned with `ec`
    // clear.
    while (done < size) {
        const ssize_t got =
            ::pread(fd(handle_), at + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ec = lastError();
            break;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// On an error the pieces already written stay in the file, and their number is not reported.
std::error_code File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put =
            ::pwrite(fd(handle_), at + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return lastError();
        }
        // Without this a write that makes no progress would loop forever.
        if (put == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

// This covers the file's contents, not its name in the folder; syncFolder is for that.
std::error_code File::sync() {
    return ::fsync(fd(handle_)) == 0 ? std::error_code() : lastError();
}

std::error_code File::tryLock(std::uint64_t offset, std::uint64_t length, RangeLock kind,
                              bool& taken) {
    taken = false;
    struct flock fl = rangeOf(offset, length, typeOf(kind));
    while (::fcntl(fd(handle_), F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        if (err == EINTR) {
            continue;
        }
        // POSIX allows either code for a conflicting lock. It is no error here: `taken` stays
        // false and the returned code is empty.
        if (err == EAGAIN || err == EACCES) {
            return {};
        }
        return {err, std::system_category()};
    }
    taken = true;
    return {};
}

std::error_code File::lock(std::uint64_t offset, std::uint64_t length, RangeLock kind) {
    // F_OFD_SETLKW sleeps in the kernel until the lock is granted.
    struct flock fl = rangeOf(offset, length, typeOf(kind));
    // A signal only interrupts the wait, which then starts again. The kernel does not detect
    // deadlocks between these locks, so two Files waiting for each other wait forever.
    while (::fcntl(fd(handle_), F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) {
            return lastError();
        }
    }
    return {};
}

std::error_code File::unlock(std::uint64_t offset, std::uint64_t length) {
    struct flock fl = rangeOf(offset, length, static_cast<short>(F_UNLCK));
    while (::fcntl(fd(handle_), F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) {
            return lastError();
        }
    }
    return {};
}

}  // namespace almanor::platform
