// The Windows side of File (CreateFileW, ReadFile and WriteFile at an
// OVERLAPPED offset, FlushFileBuffers, LockFileEx).
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#include "platform/windows_api.h"

#include <algorithm>
#include <utility>

#include "platform/file.h"

namespace almanor::platform {

namespace {

// kNoHandle, -1, becomes INVALID_HANDLE_VALUE here, so calls on a closed File fail.
HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Windows takes the offset as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
OVERLAPPED overlappedAt(std::uint64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

// The lock calls take a length in halves as well: 5 GiB is 1073741824 here and 1 from high().
DWORD low(std::uint64_t value) {
    return static_cast<DWORD>(value & 0xFFFFFFFFu);
}

DWORD high(std::uint64_t value) {
    return static_cast<DWORD>(value >> 32);
}

// The largest piece one ReadFile or WriteFile call moves.
constexpr std::size_t kPiece = 1u << 30;

}  // namespace

File File::open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec,
                Links links) {
    ec.clear();
    // The starting values are those of OpenMode::Read, which is why its case changes nothing.
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case OpenMode::Read:
            break;
        case OpenMode::ReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        case OpenMode::ReadWriteCreate:
            access = GENERIC_READ | GENERIC_WRITE;
            // OPEN_ALWAYS keeps the contents of an existing file, whereas CREATE_ALWAYS below
            // empties it.
            disposition = OPEN_ALWAYS;
            break;
        case OpenMode::CreateNew:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
        case OpenMode::CreateTruncate:
            access = GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
    }
    // Others may read, write, rename and remove the file while it is open,
    // as on POSIX. The handle is not inheritable.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // A link refused is opened as itself, never its target.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(path.c_str(), access, kShare, nullptr, disposition, flags, nullptr);
    // CreateFileW reports failure with this value, not with a null handle.
    if (h == INVALID_HANDLE_VALUE) {
        ec = lastError();
        return {};
    }
    return File(reinterpret_cast<std::intptr_t>(h));
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
    // A self-move must not reach close(), which would drop the handle before it is taken over.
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
        // Closing the handle releases its locks.
        CloseHandle(handleOf(handle_));
        // Forgetting the handle makes a second close(), such as the destructor's, do nothing.
        handle_ = kNoHandle;
    }
}

// 0 is also the result of a failure, so look at `ec` before using it.
std::uint64_t File::size(std::error_code& ec) const {
    ec.clear();
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(handleOf(handle_), &bytes)) {
        ec = lastError();
        return 0;
    }
    return static_cast<std::uint64_t>(bytes.QuadPart);
}

std::size_t File::readAt(std::uint64_t offset, void* into, std::size_t size,
                         std::error_code& ec) const {
    ec.clear();
    auto* at = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        // The structure is made anew each round because the offset has moved on. On a synchronous
        // handle it only sets the position; the call still waits for its result.
        OVERLAPPED ov = overlappedAt(offset + done);
        // The byte count of one call is a 32-bit DWORD, so larger requests are split: 3 GiB takes
        // at least three rounds of 1 GiB.
        const auto piece = static_cast<DWORD>(std::min(size - done, kPiece));
        DWORD got = 0;
        if (!ReadFile(handleOf(handle_), at + done, piece, &got, &ov)) {
            // A read that starts at or past the end fails with this code when an OVERLAPPED is
            // given. It is the normal end of the file, so `ec` stays clear and the bytes read so
            // far are returned.
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            ec = lastError();
            break;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// A failure in a later piece leaves the earlier ones written.
std::error_code File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED ov = overlappedAt(offset + done);
        const auto piece = static_cast<DWORD>(std::min(size - done, kPiece));
        DWORD put = 0;
        if (!WriteFile(handleOf(handle_), at + done, piece, &put, &ov)) {
            return lastError();
        }
        // A call that succeeds but writes nothing would otherwise repeat without end.
        if (put == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        done += put;
    }
    return {};
}

// FlushFileBuffers needs write access, so a File opened with OpenMode::Read gets an error here.
std::error_code File::sync() {
    return FlushFileBuffers(handleOf(handle_)) ? std::error_code() : lastError();
}

std::error_code File::tryLock(std::uint64_t offset, std::uint64_t length, RangeLock kind,
                              bool& taken) {
    taken = false;
    OVERLAPPED ov = overlappedAt(offset);
    // Without this flag LockFileEx would wait for the other lock, as lock() does.
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (kind == RangeLock::Exclusive) {
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    }
    // Windows enforces these locks: an exclusive range also stops reads and writes through other
    // handles, while the POSIX locks bind only those who ask for them.
    if (LockFileEx(handleOf(handle_), flags, 0, low(length), high(length), &ov)) {
        taken = true;
        return {};
    }
    const DWORD err = GetLastError();
    // Both codes mean that the range is held elsewhere, so the caller sees `taken` false and no
    // error.
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
        return {};
    }
    return {static_cast<int>(err), std::system_category()};
}

std::error_code File::lock(std::uint64_t offset, std::uint64_t length, RangeLock kind) {
    // A synchronous handle: LockFileEx waits in the kernel until granted.
    OVERLAPPED ov = overlappedAt(offset);
    // Flags of 0 ask for a shared lock and waiting.
    const DWORD flags = kind == RangeLock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!LockFileEx(handleOf(handle_), flags, 0, low(length), high(length), &ov)) {
        return lastError();
    }
    return {};
}

// The range must be exactly one that was locked: a lock on bytes 0 to 99 cannot be released for 0
// to 49 alone. POSIX allows that, so shared code should pass the same offset and length to both
// calls.
std::error_code File::unlock(std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED ov = overlappedAt(offset);
    if (!UnlockFileEx(handleOf(handle_), 0, low(length), high(length), &ov)) {
        return lastError();
    }
    return {};
}

}  // namespace almanor::platform
