// The end of a restore: the staged files moved into the data directory, the
// database last; and the completion, by whoever opens the directory next, of
// a restore that was interrupted.
#include <algorithm>

#include "data/archive.h"
#include "data/archive_common.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/uselock.h"

namespace almanor::data {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// Removes entries of `folder` named like `name` in another letter case.
void removeOtherCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    std::vector<fs::path> others;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other != name && sameFileName(other, name) && it->is_regular_file(ec)) {
            others.push_back(it->path());
        }
    }
    for (const auto& path : others) {
        removeQuietly(path);
    }
}

Result<std::vector<std::string>> stagedFiles(const fs::path& staging) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            names.push_back(it->path().filename().string());
        }
    }
    if (ec) {
        return makeError(ErrorCode::Io, message(ALMANOR_TEXT("almanor::data", "cannot read %1: %2"),
                                                {staging.string(), ec.message()}));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Moves the staged files in, the database last: the old database's journal
// files go before the new database takes its name, so that none of them is
// ever applied to it.
Status moveStagedFiles(const fs::path& directory, const fs::path& staging,
                       const ArchiveTestHook& hook) {
    auto names = stagedFiles(staging);
    if (!names) {
        return names.error();
    }
    std::error_code ec;
    std::optional<std::string> database;
    for (const auto& name : *names) {
        if (sameFileName(name, kDatabaseFileName)) {
            database = name;
            continue;
        }
        fs::rename(staging / name, directory / name, ec);
        if (ec) {
            return makeError(
                ErrorCode::Io,
                message(ALMANOR_TEXT("almanor::data", "cannot move %1: %2"), {name, ec.message()}));
        }
        removeOtherCase(directory, name);
        hookAt(hook, "restore:moved");
    }
    for (const auto& side : sideFilesOf(directory, kDatabaseFileName)) {
        fs::remove(directory / side, ec);
        if (ec) {
            return makeError(ErrorCode::Io,
                             message(ALMANOR_TEXT("almanor::data", "cannot remove %1: %2"),
                                     {side, ec.message()}));
        }
    }
    hookAt(hook, "restore:journals-removed");
    if (database) {
        fs::rename(staging / *database, directory / kDatabaseFileName, ec);
        if (ec) {
            return makeError(ErrorCode::Io,
                             message(ALMANOR_TEXT("almanor::data", "cannot move the database: %1"),
                                     {ec.message()}));
        }
        removeOtherCase(directory, std::string(kDatabaseFileName));
    }
    hookAt(hook, "restore:swapped");
    return {};
}

}  // namespace

namespace detail {

Status rollForward(const fs::path& directory, const ArchiveTestHook& hook) {
    const fs::path staging = directory / kRestoreStagingFolder;
    std::error_code ec;
    if (fs::is_directory(staging, ec)) {
        ALMANOR_TRY(moveStagedFiles(directory, staging, hook));
        ALMANOR_TRY(syncPath(directory, true));
        fs::remove_all(staging, ec);
    }
    fs::remove(directory / kCommitMarker, ec);
    if (ec) {
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data", "cannot finish the restore: %1"),
                                 {ec.message()}));
    }
    return syncPath(directory, true);
}

}  // namespace detail

Status recoverInterruptedRestore(const fs::path& directory) {
    std::error_code ec;
    if (fs::exists(directory / kCommitMarker, ec)) {
        return rollForward(directory, {});
    }
    const fs::path staging = directory / kRestoreStagingFolder;
    if (fs::exists(staging, ec)) {
        fs::remove_all(staging, ec);
        if (ec) {
            return makeError(ErrorCode::Io,
                             message(ALMANOR_TEXT("almanor::data", "cannot remove %1: %2"),
                                     {staging.string(), ec.message()}));
        }
    }
    return {};
}

bool restoreLeftWork(const fs::path& directory) {
    std::error_code ec;
    return fs::exists(directory / kCommitMarker, ec) ||
           fs::exists(directory / kRestoreStagingFolder, ec);
}

Status completeInterruptedRestore(const fs::path& directory) {
    if (!restoreLeftWork(directory)) {
        return {};
    }
    const std::string folder = "\"" + directory.string() + "\"";
    auto lock = UseLock::acquire(directory, "", UseMode::Exclusive);
    if (!lock) {
        if (lock.error().code == ErrorCode::InUse) {
            return makeError(ErrorCode::InUse,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "the data directory %1 is being restored, or a "
                                                  "restore into it was interrupted and cannot be "
                                                  "completed while another user or program uses "
                                                  "it (%2); close every program that uses it and "
                                                  "try again"),
                                     {folder, std::string(kRestoreStagingFolder)}));
        }
        return makeError(lock.error().code,
                         message(ALMANOR_TEXT("almanor::data",
                                              "a restore into the data directory %1 was "
                                              "interrupted and cannot be completed: %2"),
                                 {folder, lock.error().describe()}),
                         lock.error().engineCode);
    }
    auto recovered = recoverInterruptedRestore(directory);
    if (!recovered) {
        return makeError(recovered.error().code,
                         message(ALMANOR_TEXT("almanor::data",
                                              "a restore into the data directory %1 was "
                                              "interrupted and cannot be completed (%2)"),
                                 {folder, recovered.error().message}),
                         recovered.error().engineCode);
    }
    return {};
}

}  // namespace almanor::data
