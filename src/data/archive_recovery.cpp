// The end of a restore: the staged files moved into the data directory, the
// database last; and the completion, by whoever opens the directory next, of
// a restore that was interrupted.
#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "data/archive.h"
#include "data/archive_common.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/server_config.h"
#include "data/uselock.h"

namespace almanor::data {

namespace fs = std::filesystem;
using namespace detail;

namespace {

std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The regular files of a folder by their name in lower case, read once.
using FilesByName = std::unordered_map<std::string, std::vector<std::string>>;

// One key can hold several spellings, as a case-sensitive file system may have "A.dat" beside
// "a.dat". Sub-folders are left out, so the staging folder and earlier set-aside folders do not
// appear among the files.
Result<FilesByName> filesByName(const fs::path& folder) {
    std::error_code ec;
    FilesByName files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that one file whose type cannot be read is skipped without ending
        // the loop.
        std::error_code kind;
        if (it->is_regular_file(kind)) {
            const std::string name = it->path().filename().string();
            files[lowerName(name)].push_back(name);
        }
    }
    // An error midway would leave a partial list, and files missing from it would be overlooked by
    // the moves; so it is reported instead.
    if (ec) {
        return makeError(ErrorCode::Io, message(ALMANOR_TEXT("almanor::data", "cannot read %1: %2"),
                                                {folder.string(), ec.message()}));
    }
    return files;
}

// Removes files of the directory named like `name` in another letter case.
void removeOtherCase(const fs::path& folder, const FilesByName& before, const std::string& name) {
    auto found = before.find(lowerName(name));
    if (found == before.end()) {
        return;
    }
    for (const auto& other : found->second) {
        // The spelling equal to `name` is the restored file itself by now and must stay.
        if (other != name) {
            removeQuietly(folder / other);
        }
    }
}

// Sorted because the map has no fixed order; the moves then run in the same order each time.
Result<std::vector<std::string>> stagedFiles(const fs::path& staging) {
    auto found = filesByName(staging);
    if (!found) {
        return found.error();
    }
    std::vector<std::string> names;
    for (const auto& [lower, spellings] : *found) {
        names.insert(names.end(), spellings.begin(), spellings.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Moves the staged files in, the database last: the old database's journal
// files go before the new database takes its name, so that none of them is
// ever applied to it. Each file is moved once and the directory read once,
// so the time grows with the number of files, not with its square.
Status moveStagedFiles(const fs::path& directory, const fs::path& staging,
                       const ArchiveTestHook& hook) {
    auto names = stagedFiles(staging);
    if (!names) {
        return names.error();
    }
    // Read before the first move, so it lists the old spellings that removeOtherCase has to clear
    // away.
    auto before = filesByName(directory);
    if (!before) {
        return before.error();
    }
    std::error_code ec;
    // Stays empty when an earlier run was interrupted after the database had moved; the rest then
    // finishes without it.
    std::optional<std::string> database;
    for (const auto& name : *names) {
        if (sameFileName(name, kDatabaseFileName)) {
            database = name;
            continue;
        }
        // Replaces an old file of the same name. A moved file is gone from staging, so a repeated
        // run goes on with the rest.
        fs::rename(staging / name, directory / name, ec);
        if (ec) {
            return makeError(
                ErrorCode::Io,
                message(ALMANOR_TEXT("almanor::data", "cannot move %1: %2"), {name, ec.message()}));
        }
        removeOtherCase(directory, *before, name);
        hookAt(hook, "restore:moved");
    }
    for (const auto& side : sideFilesOf(directory, kDatabaseFileName)) {
        // Unlike in removeOtherCase, a failure here stops the run, and so the old database keeps
        // its name until its journals are gone.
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
        removeOtherCase(directory, *before, std::string(kDatabaseFileName));
    }
    hookAt(hook, "restore:swapped");
    return {};
}

// What the commit mark records: the sub-folder the old folder's other files
// go to ("" none) and the names the restore puts in place.
struct CommitRecord {
    std::string setAside;
    std::unordered_set<std::string> restored;  // in lower case
};

// Reads back what commitRecordText wrote: the lines "S", "a.dat" and "B.dat" give the sub-folder
// "S" and the names a.dat and b.dat. A missing or empty mark gives an empty sub-folder name, on
// which setOldFilesAside moves nothing.
CommitRecord readCommitMark(const fs::path& mark) {
    CommitRecord record;
    std::ifstream in(mark, std::ios::binary);
    std::string line;
    if (std::getline(in, line)) {
        record.setAside = line;
    }
    while (std::getline(in, line)) {
        record.restored.insert(lowerName(line));
    }
    return record;
}

// Files of the old folder that the restored folder does not hold: not the
// lock file, the server a folder names, the restore's own work files or the
// old database's journals (removed with it).
bool isKeptInPlace(const std::string& name) {
    if (sameFileName(name, kLockFileName) || sameFileName(name, kServerConfigFileName) ||
        isOwnWorkFile(name)) {
        return true;
    }
    return std::any_of(kSideFileSuffixes.begin(), kSideFileSuffixes.end(), [&](auto suffix) {
        return sameFileName(name, std::string(kDatabaseFileName) + std::string(suffix));
    });
}

// setAsideFolderFor and setOldFilesAside share this choice, so a sub-folder is named when there is
// something to move. isKeptInPlace does not spare the old database: its name must be among
// `restored`, or it would be set aside with the rest.
std::vector<std::string> filesToSetAside(const FilesByName& present,
                                         const std::unordered_set<std::string>& restored) {
    std::vector<std::string> names;
    for (const auto& [lower, spellings] : present) {
        if (restored.count(lower) != 0) {
            continue;
        }
        for (const auto& name : spellings) {
            if (!isKeptInPlace(name)) {
                names.push_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Moves the old folder's files that the archive does not hold into the
// recorded sub-folder; never deletes them. Repeated after an interruption it
// moves what is left.
Status setOldFilesAside(const fs::path& directory, const CommitRecord& record) {
    if (record.setAside.empty()) {
        return {};
    }
    auto present = filesByName(directory);
    if (!present) {
        return present.error();
    }
    const auto names = filesToSetAside(*present, record.restored);
    if (names.empty()) {
        return {};
    }
    const fs::path aside = directory / record.setAside;
    std::error_code ec;
    fs::create_directories(aside, ec);
    if (ec) {
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data", "cannot create %1: %2"),
                                 {aside.string(), ec.message()}));
    }
    for (const auto& name : names) {
        fs::rename(directory / name, aside / name, ec);
        if (ec) {
            return makeError(
                ErrorCode::Io,
                message(ALMANOR_TEXT("almanor::data", "cannot move %1: %2"), {name, ec.message()}));
        }
    }
    // Syncs the sub-folder before rollForward goes on to bring in the staged files.
    return syncPath(aside, true);
}

}  // namespace

namespace detail {

// Picks the name without creating the folder; setOldFilesAside creates it when the files move.
std::optional<std::string> setAsideFolderFor(const fs::path& directory,
                                             const std::vector<std::string>& restored,
                                             std::string_view stamp) {
    auto present = filesByName(directory);
    if (!present) {
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    for (const auto& name : restored) {
        names.insert(lowerName(name));
    }
    if (filesToSetAside(*present, names).empty()) {
        return std::string();
    }
    const std::string base = "Before restore " + std::string(stamp);
    std::string name = base;
    std::error_code ec;
    // With "Before restore S" taken, n = 2 gives "Before restore S (2)", then "(3)" and so on to
    // the first free name.
    for (int n = 2; fs::exists(directory / name, ec); ++n) {
        name = base + " (" + std::to_string(n) + ")";
    }
    return name;
}

std::string commitRecordText(const std::string& setAside,
                             const std::vector<std::string>& restored) {
    // The first line is written even when the sub-folder name is empty, or readCommitMark would
    // take the first file name for it. A name must hold no line break; entryNameProblem refuses
    // control characters in archive entries.
    std::string text = setAside + "\n";
    for (const auto& name : restored) {
        text += name + "\n";
    }
    return text;
}

// Works as a sequence that can be cut off and run again: set aside, move in, sync, drop staging,
// drop the mark. The mark goes last because recoverInterruptedRestore would, without it, delete
// staged files that have yet to be moved.
Status rollForward(const fs::path& directory, const ArchiveTestHook& hook) {
    const fs::path staging = directory / kRestoreStagingFolder;
    std::error_code ec;
    // Without a staging folder an earlier run had already got through the moves, and just the mark
    // is left to remove.
    if (fs::is_directory(staging, ec)) {
        // On a repeated run the directory may already hold some restored files; the names in the
        // mark keep them from being set aside as old ones.
        ALMANOR_TRY(setOldFilesAside(directory, readCommitMark(directory / kCommitMarker)));
        hookAt(hook, "restore:set-aside");
        ALMANOR_TRY(moveStagedFiles(directory, staging, hook));
        ALMANOR_TRY(syncPath(directory, true));
        // The result is not looked at: once the mark is gone, recoverInterruptedRestore discards a
        // staging folder that is still there.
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

// The mark decides the direction. With it the checks had passed, so the restore is finished;
// without it a staging folder belongs to a restore that did not get that far, and dropping it
// leaves the old files as they were. Exclusive use must be held: takeExclusiveUse and
// completeInterruptedRestore take the lock first.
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

// Looks without a lock, so true can also mean that a restore is running right now.
bool restoreLeftWork(const fs::path& directory) {
    std::error_code ec;
    return fs::exists(directory / kCommitMarker, ec) ||
           fs::exists(directory / kRestoreStagingFolder, ec);
}

Status completeInterruptedRestore(const fs::path& directory) {
    // Spares a directory with nothing left over the exclusive lock.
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
    // Looks at the directory again under the lock: if another program finished the restore in the
    // meantime, there is nothing to do and this succeeds.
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
