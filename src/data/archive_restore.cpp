// The restore of a data directory from a zip archive: the archive is checked
// as a whole, its entries extracted into a staging folder inside the
// destination, the database there opened, and only then are the files moved
// in (archive_recovery.cpp).
#include <ctime>
#include <future>

#include "data/archive.h"
#include "data/archive_check.h"
#include "data/archive_common.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/registrationpause.h"
#include "data/server_config.h"
#include "data/store_copy.h"
#include "data/uselock.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// The destination of a restore, and what the restore made there so far.
struct Destination {
    fs::path folder;
    fs::path staging;
    bool created = false;      // the restore made the folder
    bool hadLockFile = false;  // the folder had its lock file before
    bool stagingMade = false;
    UseLock lock;  // exclusive use, from its preparation to the end of the swap
};

fs::path destinationFolder(const fs::path& destination) {
    std::error_code ec;
    fs::path folder = fs::absolute(destination, ec).lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path();
    }
    return folder;
}

StepFailure prepareDestination(Destination& dest) {
    std::error_code ec;
    dest.staging = dest.folder / kRestoreStagingFolder;
    // The database is checked in the staging folder: its path must be one the
    // engine opens, or the archive would be blamed.
    if ((dest.staging / kDatabaseFileName).native().size() > kMaxDatabasePathLength) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The path of the folder %1 is too long for a "
                                            "restore: the database engine opens files of at "
                                            "most %2 characters; nothing was restored."),
                               {dest.folder.string(), std::to_string(kMaxDatabasePathLength)}));
    }
    dest.created = !fs::exists(dest.folder, ec);
    if (dest.created) {
        fs::create_directories(dest.folder, ec);
        if (ec) {
            return failure(
                ArchiveOutcome::WriteFailed,
                message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be created: %2"),
                        {dest.folder.string(), ec.message()}));
        }
    } else if (!fs::is_directory(dest.folder, ec)) {
        return failure(
            ArchiveOutcome::WriteFailed,
            message(ALMANOR_TEXT("almanor::data", "%1 is no folder."), {dest.folder.string()}));
    }
    dest.hadLockFile = fs::exists(dest.folder / kLockFileName, ec);
    return std::nullopt;
}

// Leaves the destination as it was before the restore.
void undoRestore(Destination& dest) {
    std::error_code ec;
    if (dest.stagingMade) {
        fs::remove_all(dest.staging, ec);
    }
    dest.lock.release();
    if (dest.created) {
        fs::remove_all(dest.folder, ec);
    } else if (!dest.hadLockFile) {
        fs::remove(dest.folder / kLockFileName, ec);
    }
}

StepFailure makeStaging(Destination& dest) {
    std::error_code ec;
    fs::create_directory(dest.staging, ec);
    if (ec) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be written: %2"),
                               {dest.folder.string(), ec.message()}));
    }
    dest.stagingMade = true;
    return std::nullopt;
}

// The bytes extracted so far, as a percentage told to the observer.
struct ExtractProgress {
    const ArchiveObserver* observer = nullptr;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    int lastPercent = -1;
    std::vector<char> buffer = std::vector<char>(kCopyBufferSize);

    void add(std::uint64_t bytes) {
        done += bytes;
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent != lastPercent) {
            lastPercent = percent;
            notifyPercent(*observer, percent);
        }
    }
};

// Copies an entry into an open file, checking that it holds what it claims.
StepFailure copyEntry(zip_file_t* in, platform::File& out, const ArchiveEntry& entry,
                      ExtractProgress& progress) {
    std::uint64_t written = 0;
    while (true) {
        zip_int64_t got = zip_fread(in, progress.buffer.data(), progress.buffer.size());
        if (got < 0) {
            const int why = zip_error_code_zip(zip_file_get_error(in));
            const ArchiveOutcome outcome =
                (why == ZIP_ER_EOF || why == ZIP_ER_READ || why == ZIP_ER_INCONS)
                    ? ArchiveOutcome::PrematureEnd
                    : ArchiveOutcome::Damaged;
            return failure(outcome, message(ALMANOR_TEXT("almanor::data",
                                                         "The entry \"%1\" is damaged: %2; "
                                                         "nothing was restored."),
                                            {entry.name, zipErrorText(why)}));
        }
        if (got == 0) {
            break;
        }
        const std::uint64_t at = written;
        written += static_cast<std::uint64_t>(got);
        if (written > entry.size) {
            return failure(ArchiveOutcome::TooLarge,
                           message(ALMANOR_TEXT("almanor::data",
                                                "The entry \"%1\" holds more than it claims; "
                                                "nothing was restored."),
                                   {entry.name}));
        }
        if (auto ec = out.writeAt(at, progress.buffer.data(), static_cast<std::size_t>(got))) {
            return failure(
                ArchiveOutcome::WriteFailed,
                message(ALMANOR_TEXT("almanor::data", "Cannot write %1: %2; nothing was restored."),
                        {entry.name, ec.message()}));
        }
        progress.add(static_cast<std::uint64_t>(got));
    }
    if (written != entry.size) {
        return failure(ArchiveOutcome::PrematureEnd,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The entry \"%1\" is shorter than it claims; nothing "
                                            "was restored."),
                               {entry.name}));
    }
    return std::nullopt;
}

StepFailure extractEntry(zip_t* zip, const ArchiveEntry& entry, const fs::path& staging,
                         ExtractProgress& progress) {
    ZipFilePtr in(zip_fopen_index(zip, entry.index, 0));
    if (!in) {
        return failure(ArchiveOutcome::Damaged,
                       message(ALMANOR_TEXT("almanor::data", "The entry \"%1\" cannot be read: %2"),
                               {entry.name, zip_error_strerror(zip_get_error(zip))}));
    }
    const fs::path outPath = staging / entry.name;
    std::error_code ec;
    platform::File out = platform::File::open(outPath, platform::OpenMode::CreateNew, ec);
    if (ec) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "Cannot write %1: %2"),
                               {entry.name, ec.message()}));
    }
    return copyEntry(in.get(), out, entry, progress);
}

// Flushes the staged files that hold anything to disk (an empty file has
// nothing to flush; its name is made durable with the staging folder's). It
// runs on a thread of its own while the database is checked; a file that the
// check removed meanwhile (a settled journal) needs no flushing.
StepFailure flushStagedFiles(const fs::path& staging, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        std::error_code ec;
        platform::File file =
            platform::File::open(staging / name, platform::OpenMode::ReadWrite, ec);
        if (!ec) {
            ec = file.sync();
        }
        if (ec && !platform::isMissing(ec)) {
            return failure(ArchiveOutcome::WriteFailed,
                           message(ALMANOR_TEXT("almanor::data", "Cannot write %1 to disk: %2"),
                                   {name, ec.message()}));
        }
    }
    return std::nullopt;
}

StepFailure extractEntries(const CheckedArchive& checked, const fs::path& staging,
                           const RestoreOptions& options, RestoreReport& report) {
    ExtractProgress progress;
    progress.observer = &options.observer;
    progress.total = checked.totalSize;
    for (const auto& entry : checked.entries) {
        // Which server a directory names is the target's own: never taken
        // from an archive.
        if (sameFileName(entry.name, kServerConfigFileName)) {
            continue;
        }
        notify(options.observer, makeEvent(ArchiveEvent::Kind::File, entry.name));
        if (auto failed = extractEntry(checked.zip.get(), entry, staging, progress)) {
            return failed;
        }
        report.files.push_back(entry.name);
        hookAt(options.testHook, "restore:extracted");
    }
    return std::nullopt;
}

// The restored database opens under the cipher, is a data directory's (a
// reference folder's archive would replace the user's data by a food
// composition table) and, when asked, reads in every page.
StepFailure checkDatabaseOpens(const fs::path& staging, const RestoreOptions& options) {
    auto opened = Database::open(staging, options.cipher);
    if (!opened) {
        if (opened.error().code == ErrorCode::WrongKey) {
            return failure(ArchiveOutcome::BadDatabase,
                           message(ALMANOR_TEXT("almanor::data",
                                                "The database in the archive does not open with "
                                                "the pass phrase; nothing was restored.")));
        }
        return failure(ArchiveOutcome::BadDatabase,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The database in the archive does not open (%1); "
                                            "nothing was restored."),
                               {opened.error().message}));
    }
    if (!requireDataDirectory(**opened)) {
        return failure(ArchiveOutcome::BadDatabase,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The archive holds reference data (a food "
                                            "composition table), not a data directory; nothing "
                                            "was restored.")));
    }
    if (options.checkPages) {
        auto sound = (*opened)->connection().checkIntegrity();
        if (!sound || !*sound) {
            return failure(ArchiveOutcome::BadDatabase,
                           message(ALMANOR_TEXT("almanor::data",
                                                "The database in the archive is damaged; nothing "
                                                "was restored.")));
        }
    }
    return std::nullopt;
}

// The staged database under its own name; `flushed` gets the names of the
// staged files that hold anything.
StepFailure nameStagedDatabase(const CheckedArchive& checked, const fs::path& staging,
                               std::vector<std::string>& flushed) {
    std::string databaseName;
    for (const auto& entry : checked.entries) {
        if (sameFileName(entry.name, kDatabaseFileName)) {
            databaseName = entry.name;
        }
    }
    for (const auto& entry : checked.entries) {
        if (entry.size > 0 && !sameFileName(entry.name, kServerConfigFileName)) {
            flushed.push_back(entry.name == databaseName ? std::string(kDatabaseFileName)
                                                         : entry.name);
        }
    }
    if (databaseName != kDatabaseFileName) {
        std::error_code ec;
        fs::rename(staging / databaseName, staging / kDatabaseFileName, ec);
        if (ec) {
            return failure(ArchiveOutcome::WriteFailed,
                           message(ALMANOR_TEXT("almanor::data", "Cannot stage the database: %1"),
                                   {ec.message()}));
        }
    }
    return std::nullopt;
}

// The staged database opens, is sound and has no journal left.
StepFailure checkStagedDatabaseFiles(const fs::path& staging, const RestoreOptions& options) {
    if (auto failed = checkDatabaseOpens(staging, options)) {
        return failed;
    }
    // What the engine would do on opening: a hot journal rolled back, one that
    // was never written removed.
    if (auto settled = settleJournal(staging, options.cipher); !settled) {
        return failure(ArchiveOutcome::BadDatabase,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The journal of the database in the archive "
                                            "cannot be settled (%1); nothing was restored."),
                               {settled.error().message}));
    }
    for (const auto& side : sideFilesOf(staging, kDatabaseFileName)) {
        if (!endsWithNoCase(side, "-shm")) {
            return failure(ArchiveOutcome::BadDatabase,
                           message(ALMANOR_TEXT("almanor::data",
                                                "The journal of the database in the archive "
                                                "cannot be settled; nothing was restored.")));
        }
        removeQuietly(staging / side);
    }
    return std::nullopt;
}

// The staged database opened (which settles a journal the archive held) and
// checked before it replaces anything, while the staged files are flushed
// to disk beside it; then the staging folder flushed.
StepFailure checkStagedDatabase(const fs::path& staging, const std::vector<std::string>& flushed,
                                const RestoreOptions& options) {
    auto flushing = std::async(std::launch::async,
                               [&staging, &flushed] { return flushStagedFiles(staging, flushed); });
    StepFailure checkedDatabase = checkStagedDatabaseFiles(staging, options);
    StepFailure flushFailure = flushing.get();
    if (checkedDatabase) {
        return checkedDatabase;
    }
    if (flushFailure) {
        return flushFailure;
    }
    if (auto synced = syncPath(staging, true); !synced) {
        return failure(ArchiveOutcome::WriteFailed, synced.error().describe());
    }
    return std::nullopt;
}

// Replaces every table and row of the server the destination names by the
// staged database's, in one transaction on the server, and takes the staged
// database out of the files still to be moved in. On failure the server keeps
// its data.
StepFailure replaceServerData(const Destination& dest, const RestoreOptions& options) {
    auto staged = Database::open(dest.staging, options.cipher);
    if (!staged) {
        return failure(ArchiveOutcome::BadDatabase, staged.error().describe());
    }
    CopyObserver observer;
    observer.testPoint = options.testHook;
    if (auto copied = replaceServerStore(**staged, dest.folder, observer); !copied) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The data could not be written to the server (%1); "
                                            "nothing was restored."),
                               {copied.error().message}));
    }
    staged->reset();
    for (const auto& side : sideFilesOf(dest.staging, kDatabaseFileName)) {
        removeQuietly(dest.staging / side);
    }
    removeQuietly(dest.staging / kDatabaseFileName);
    return std::nullopt;
}

// The local date and time in a form a folder name may hold.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    return text;
}

// The commit point: from here an interrupted restore is completed. The mark
// records where the old folder's other files go and what the restore puts in
// place, so that the completion after an interruption does the same.
StepFailure writeCommitMark(const fs::path& folder, const std::vector<std::string>& restored,
                            std::string& setAside) {
    auto aside = setAsideFolderFor(folder, restored, timeStamp());
    if (!aside) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be read."),
                               {folder.string()}));
    }
    setAside = *aside;
    const std::string record = commitRecordText(setAside, restored);
    const fs::path mark = folder / kCommitMarker;
    std::error_code ec;
    platform::File written = platform::File::open(mark, platform::OpenMode::CreateTruncate, ec);
    if (!ec) {
        ec = written.writeAt(0, record.data(), record.size());
    }
    if (!ec) {
        ec = written.sync();
    }
    written.close();
    if (ec) {
        removeQuietly(mark);
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "Cannot write to %1: %2"),
                               {folder.string(), ec.message()}));
    }
    (void)syncPath(folder, true);
    return std::nullopt;
}

}  // namespace

RestoreReport restore(const fs::path& archive, const fs::path& destination,
                      const RestoreOptions& options) {
    RestoreReport report;
    auto fail = [&](const ArchiveFailure& failure) {
        setFailure(report, failure);
        return report;
    };
    Destination dest;
    dest.folder = destinationFolder(destination);

    // The archive is checked as a whole before anything is touched.
    CheckedArchive checked;
    if (auto failed = checkArchive(archive, dest.folder, options.reserveBytes, checked)) {
        return fail(*failed);
    }
    if (auto failed = prepareDestination(dest)) {
        return fail(*failed);
    }
    auto undo = [&](const ArchiveFailure& failure) {
        undoRestore(dest);
        return fail(failure);
    };
    if (auto failed = takeExclusiveUse(dest.folder, dest.lock)) {
        return undo(*failed);
    }
    RegistrationPause pause(options.registry, dest.folder);
    if (auto failed = makeStaging(dest)) {
        return undo(*failed);
    }
    if (auto failed = extractEntries(checked, dest.staging, options, report)) {
        return undo(*failed);
    }
    checked.zip.reset();
    std::vector<std::string> flushed;
    if (auto failed = nameStagedDatabase(checked, dest.staging, flushed)) {
        return undo(*failed);
    }
    if (auto failed = checkStagedDatabase(dest.staging, flushed, options)) {
        return undo(*failed);
    }
    const bool server = namesServer(dest.folder);
    if (!server) {
        // The old database's journal is removed with it.
        (void)settleJournal(dest.folder, options.cipher);
    }
    hookAt(options.testHook, "restore:checked");
    if (server) {
        // The data goes to the server at once; the files beside it follow.
        if (auto failed = replaceServerData(dest, options)) {
            return undo(*failed);
        }
        hookAt(options.testHook, "restore:server-replaced");
    }
    std::vector<std::string> restored = report.files;
    restored.emplace_back(kDatabaseFileName);
    if (auto failed = writeCommitMark(dest.folder, restored, report.setAside)) {
        return undo(*failed);
    }
    hookAt(options.testHook, "restore:committed");

    if (auto swapped = rollForward(dest.folder, options.testHook); !swapped) {
        return fail(failure(ArchiveOutcome::WriteFailed,
                            message(ALMANOR_TEXT("almanor::data",
                                                 "The restore could not be completed (%1); it is "
                                                 "completed when the folder is next opened."),
                                    {swapped.error().message})));
    }
    pause.end();
    dest.lock.release();
    notifyCompleted(options.observer, checked.entryCount, static_cast<int>(report.files.size()), 0);

    if (options.verify) {
        report.structureValid = options.verify(dest.folder);
    }
    return report;
}

}  // namespace almanor::data
