/*
 * Takes shared or exclusive locks on byte ranges of a lock file, which is made on first use. A
 * lock is obtained through open(), which settles one of three states that tryLock(), lock() and
 * unlock() then go by: a handle open for writing, a handle open for reading only, or no handle at
 * all (inert), where requests are answered without asking the system. Failures come back as Io
 * errors naming the file or its folder; a range that is merely taken is not an error in tryLock().
 */
#include "data/filelock.h"

#include <string>
#include <system_error>
#include <utility>

#include "data/message.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace {

Error lockFileError(const std::filesystem::path& file, std::string_view what,
                    const std::error_code& ec) {
    return makeError(ErrorCode::Io, std::string(what) + " " + file.string() + ": " + ec.message(),
                     ec.value());
}

Error linkRefused(const std::filesystem::path& file) {
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the lock file %1 is a symbolic link; remove it (the "
                                          "program makes the lock file itself)"),
                             {"\"" + file.string() + "\""}));
}

// Names the folder, not the file: here the lock file does not exist, and what is lacking is the
// right to make it.
Error exclusiveRefused(const std::filesystem::path& file) {
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data",
                                          "no write access to the folder %1: exclusive use is not "
                                          "possible"),
                             {"\"" + file.parent_path().string() + "\""}));
}

platform::RangeLock rangeLock(LockKind kind) {
    return kind == LockKind::Exclusive ? platform::RangeLock::Exclusive
                                       : platform::RangeLock::Shared;
}

}  // namespace

// The flags are reset in the source because isOpen() is true for an inert lock even without a
// handle; a moved-from object must not go on granting locks.
FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::move(other.handle_)),
      inert_(std::exchange(other.inert_, false)),
      readOnly_(std::exchange(other.readOnly_, false)),
      file_(std::move(other.file_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // Gives up the handle held so far before the other one is taken over.
        close();
        handle_ = std::move(other.handle_);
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
    return inert_ || handle_.isOpen();
}

Result<FileLock> FileLock::open(const std::filesystem::path& file) {
    FileLock lock;
    lock.file_ = file;
    std::error_code linkError;
    // A missing file is no link, so a first run passes on to the creation below; linkError is not
    // looked at.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError))) {
        return linkRefused(file);
    }
    // Never through a link, which would make a file wherever it points.
    constexpr auto kNoLinks = platform::Links::Refuse;
    std::error_code openError;
    lock.handle_ =
        platform::File::open(file, platform::OpenMode::ReadWriteCreate, openError, kNoLinks);
    if (openError) {
        // Only a lack of write access leads to the second attempt, for reading; other errors go
        // straight to the checks below.
        if (platform::isAccessDenied(openError) || platform::isReadOnlyVolume(openError)) {
            std::error_code readError;
            lock.handle_ =
                platform::File::open(file, platform::OpenMode::Read, readError, kNoLinks);
            if (!readError) {
                lock.readOnly_ = true;
            } else if (platform::isMissing(readError)) {
                // Nobody who may only read can make the lock file, and a
                // reader needs none: shared locks are granted, exclusive
                // ones refused.
                lock.inert_ = true;
                // Without write permission this is true and exclusive requests are refused. On a
                // read-only volume it is false, so tryLock() and lock() grant exclusive requests
                // too.
                lock.readOnly_ = !platform::isReadOnlyVolume(openError);
                return lock;
            }
        }
        // Asked again because a link may have appeared since the first check; the caller then gets
        // the message about the link instead of a general open error.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError))) {
            return linkRefused(file);
        }
        // The handle is open here when the attempt for reading worked. Otherwise the first error
        // is reported, as it tells why writing failed.
        if (!lock.handle_.isOpen()) {
            return lockFileError(file, "cannot open the lock file", openError);
        }
    }
    return lock;
}

void FileLock::close() {
    handle_.close();
    inert_ = false;
    readOnly_ = false;
}

Result<bool> FileLock::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        if (readOnly_ && kind == LockKind::Exclusive) {
            return exclusiveRefused(file_);
        }
        return true;
    }
    bool taken = false;
    // An error means the request itself failed; a range held elsewhere gives no error and leaves
    // `taken` false.
    if (auto ec = handle_.tryLock(offset, length, rangeLock(kind), taken)) {
        if (readOnly_ && platform::isNotOpenForWriting(ec)) {
            return makeError(ErrorCode::Io,
                             "no write access to the lock file " + file_.string() +
                                 ": exclusive use is not possible",
                             ec.value());
        }
        return lockFileError(file_, "cannot lock", ec);
    }
    return taken;
}

Status FileLock::lock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    if (inert_) {
        if (readOnly_ && kind == LockKind::Exclusive) {
            return exclusiveRefused(file_);
        }
        return {};
    }
    // Has no "taken" result, unlike tryLock(): the outcome is either the lock or an error.
    if (auto ec = handle_.lock(offset, length, rangeLock(kind))) {
        if (readOnly_ && platform::isNotOpenForWriting(ec)) {
            return makeError(ErrorCode::Io, "no write access to the lock file " + file_.string(),
                             ec.value());
        }
        return lockFileError(file_, "cannot lock", ec);
    }
    return {};
}

Status FileLock::unlock(std::uint64_t offset, std::uint64_t length) {
    if (inert_) {
        // Nothing was locked in the system for an inert lock, so there is nothing to release.
        return {};
    }
    if (auto ec = handle_.unlock(offset, length)) {
        return lockFileError(file_, "cannot unlock", ec);
    }
    return {};
}

}  // namespace almanor::data
