/*
 * Packs a data directory into a zip archive and puts such an archive back, so that a crash leaves
 * either the former state or one that can be completed. backup writes a temporary file, reads it
 * back and renames it over the target. restore checks the whole archive, extracts into a staging
 * folder, tests the database there and writes a commit marker; rollForward then moves the files
 * into place. On a later run, recoverInterruptedRestore finishes the move if the marker exists and
 * drops the staging folder if not. Callers must hold exclusive use during recovery.
 */
#include "data/archive.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "data/backuplocator.h"
#include "data/database.h"
#include "data/encryption.h"
#include "data/uselock.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

// Only the existence of this file counts, not its content. While it is there a restore must be
// finished; a staging folder without it is thrown away.
constexpr std::string_view kCommitMarker = ".almanor-restore.commit";
constexpr std::string_view kTempSuffix = ".almanor-tmp";
constexpr std::array<std::string_view, 3> kSideFileSuffixes = {"-journal", "-wal", "-shm"};
// 1 MiB, the size of the buffer for reading entries both in the check of a backup and in a
// restore.
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
// Deflate cannot shrink data by more than about 1032 to 1: an entry that
// claims more is no genuine archive entry.
constexpr std::uint64_t kMaxRatio = 1100;
constexpr std::uint64_t kMaxEntries = 100000;

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    // The length is compared first, as the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() &&
           sameFileName(text.substr(text.size() - suffix.size()), suffix);
}

// Work files of backups and restores (and of libzip beside them), never archived or restored.
bool isOwnWorkFile(std::string_view name) {
    // The prefix covers the commit marker. The suffix is searched for anywhere in the name,
    // because libzip adds its own ending to the name of our temporary file.
    return name.rfind(".almanor-", 0) == 0 || name.find(kTempSuffix) != std::string_view::npos;
}

void notify(const ArchiveObserver& observer, const ArchiveEvent& event) {
    // An observer is optional, and calling an empty function object would throw.
    if (observer) {
        observer(event);
    }
}

ArchiveEvent makeEvent(ArchiveEvent::Kind kind, std::string name = {}, std::string detail = {}) {
    ArchiveEvent event;
    event.kind = kind;
    event.name = std::move(name);
    event.detail = std::move(detail);
    return event;
}

void hookAt(const ArchiveTestHook& hook, std::string_view point) {
    if (hook) {
        hook(point);
    }
}

// zip_discard frees the archive without writing it, so leaving a function early never produces a
// half-made zip. A successful zip_close frees the archive itself, and the pointer must then be
// released.
struct ZipCloser {
    void operator()(zip_t* archive) const {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const {
        if (file != nullptr) {
            zip_fclose(file);
        }
    }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string zipErrorText(int code) {
    // When zip_open fails there is no archive to ask for its error, only the code, so a temporary
    // error object supplies the text.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Unregisters a folder's files from the encryption register for a run and
// registers them again on every way out.
class RegistrationPause {
  public:
    RegistrationPause(EncryptionRegistry* registry, const fs::path& folder)
        : registry_(registry), pattern_(folder / "*.*") {
        // A folder that was not registered sets registry_ to null, which makes end() do nothing;
        // otherwise the destructor would register a folder that never was.
        if (registry_ == nullptr || !registry_->isRegistered(pattern_)) {
            registry_ = nullptr;
            return;
        }
        // The pass phrase is read before unregistering, since it has to be given again when the
        // pattern is registered anew.
        passPhrase_ = registry_->passPhraseFor(folder / kDatabaseFileName).value_or("");
        registry_->unregisterPattern(pattern_);
    }
    RegistrationPause(const RegistrationPause&) = delete;
    RegistrationPause& operator=(const RegistrationPause&) = delete;
    ~RegistrationPause() { end(); }
    // May be called early and again by the destructor: the first call clears registry_, so the
    // pattern is registered once.
    void end() {
        if (registry_ != nullptr) {
            registry_->registerPattern(pattern_, passPhrase_);
            registry_ = nullptr;
        }
    }

  private:
    EncryptionRegistry* registry_;
    fs::path pattern_;
    std::string passPhrase_;
};

// Lets SQLite settle what a crashed writer left beside the database (a hot
// journal is rolled back, a write-ahead log checkpointed) before its file is
// archived or replaced. A database that does not open is left as it is.
void settleJournal(const fs::path& folder, const std::optional<CipherSettings>& cipher) {
    const fs::path file = folder / kDatabaseFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        return;
    }
    bool sideFiles = false;
    for (auto suffix : kSideFileSuffixes) {
        sideFiles = sideFiles ||
                    fs::exists(folder / (std::string(kDatabaseFileName) + std::string(suffix)), ec);
    }
    // Without side files there is nothing to settle, and the database is not opened at all.
    if (!sideFiles) {
        return;
    }
    OpenOptions open;
    // An existing plain database is opened without the cipher even if the caller gave one, because
    // a key would not fit it.
    if (!isPlainDatabaseFile(file)) {
        open.cipher = cipher;
    }
    auto connection = Connection::open(file, open);
    // Opening lets SQLite roll a hot journal back; the checkpoint moves a write-ahead log into the
    // main file and empties it. The result is ignored, and restore looks separately for journals
    // left in its staging folder.
    if (connection) {
        (void)connection->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        connection->close();
    }
}

std::vector<std::string> sideFilesOf(const fs::path& folder, std::string_view database) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (auto suffix : kSideFileSuffixes) {
            // Compared without regard to case, so a journal restored or copied under another
            // spelling is found too. The name is returned as it stands on disk.
            if (sameFileName(name, std::string(database) + std::string(suffix))) {
                found.push_back(name);
            }
        }
    }
    return found;
}

// Whether most of a file's first block would not shrink (an enciphered
// database): such files are stored rather than deflated.
bool looksIncompressible(int fd) {
    std::vector<unsigned char> sample(64 * 1024);
    ssize_t got = ::pread(fd, sample.data(), sample.size(), 0);
    // Less than 4096 bytes is too little to judge by. A failed read gives -1 and ends here as
    // well, and the file is then deflated.
    if (got < 4096) {
        return false;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(got));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, sample.data(), static_cast<uLong>(got), 1) != Z_OK) {
        return false;
    }
    // With a full sample of 65536 bytes the limit is about 62259: a result of 63000 means the file
    // is stored, one of 40000 that it is deflated. The fastest level is enough for this estimate.
    return static_cast<double>(packedSize) > 0.95 * static_cast<double>(got);
}

struct SourceFile {
    std::string name;
    fs::path path;
    std::uint64_t size = 0;
    bool store = false;
};

// State kept between calls of onBackupProgress. The pointers refer to objects of backup(), which
// must live until zip_close returns; the last values prevent repeated events.
struct BackupProgress {
    const std::vector<std::string>* names = nullptr;
    const ArchiveObserver* observer = nullptr;
    const ArchiveTestHook* hook = nullptr;
    int lastIndex = -1;
    int lastPercent = -1;
    bool halfway = false;
};

void onBackupProgress(zip_t* /*archive*/, double done, void* state) {
    auto& progress = *static_cast<BackupProgress*>(state);
    const int count = static_cast<int>(progress.names->size());
    if (count > 0) {
        // Estimates the current file from the overall share done. With 4 names, 0.5 gives index 2,
        // and 1.0 would give 4 but is held to 3. The loop also announces names that were passed
        // over since the last call, so none is missing from the events.
        int index = std::min(count - 1, static_cast<int>(done * count));
        while (progress.lastIndex < index) {
            ++progress.lastIndex;
            notify(*progress.observer,
                   makeEvent(ArchiveEvent::Kind::File,
                             (*progress.names)[static_cast<std::size_t>(progress.lastIndex)]));
        }
    }
    int percent = static_cast<int>(done * 100.0);
    // libzip may call several times within one percent; only a changed value is passed on.
    if (percent != progress.lastPercent) {
        progress.lastPercent = percent;
        ArchiveEvent event = makeEvent(ArchiveEvent::Kind::Percent);
        event.percent = percent;
        notify(*progress.observer, event);
    }
    if (!progress.halfway && done >= 0.5) {
        // Lets the test hook fire once, in the middle of writing.
        progress.halfway = true;
        hookAt(*progress.hook, "backup:writing");
    }
}

// Reads every entry of a written archive back (libzip checks each CRC) and
// compares names and sizes with what was added.
Status readBack(const fs::path& file,
                const std::vector<std::pair<std::string, std::uint64_t>>& expected) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the directory of the archive with its entries while
    // opening.
    ZipPtr archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        return makeError(ErrorCode::Io, "the written archive does not open: " + zipErrorText(code));
    }
    if (zip_get_num_entries(archive.get(), 0) != static_cast<zip_int64_t>(expected.size())) {
        return makeError(ErrorCode::Io, "the written archive lacks entries");
    }
    std::vector<char> buffer(kCopyBuffer);
    // Entries are compared by index, so expected must be in the order in which they were added.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), i, 0, &st) != 0 || st.name == nullptr ||
            expected[i].first != st.name || st.size != expected[i].second) {
            return makeError(ErrorCode::Io, "entry " + expected[i].first +
                                                " of the written archive differs from its file");
        }
        ZipFilePtr entry(zip_fopen_index(archive.get(), i, 0));
        if (!entry) {
            return makeError(ErrorCode::Io, "entry " + expected[i].first + " does not read back");
        }
        std::uint64_t total = 0;
        // The data is thrown away: reading to the end is what makes libzip test the checksum.
        while (true) {
            zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0) {
                return makeError(ErrorCode::Io,
                                 "entry " + expected[i].first + " does not read back: " +
                                     zip_error_strerror(zip_file_get_error(entry.get())));
            }
            if (got == 0) {
                break;
            }
            total += static_cast<std::uint64_t>(got);
        }
        if (total != expected[i].second) {
            return makeError(ErrorCode::Io, "entry " + expected[i].first + " reads back short");
        }
    }
    return {};
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Removes entries of `folder` named like `name` in another letter case.
void removeOtherCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // The matches are collected first and removed afterwards, so the folder does not change while
    // it is being listed.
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

// Moves the staged files over the old ones. It may be repeated after a crash at any step: files
// already moved are gone from staging, so a new run takes only the rest. Each error returns with
// the marker still present, which keeps the restore marked as unfinished.
Status rollForward(const fs::path& directory, const ArchiveTestHook& hook) {
    const fs::path staging = directory / kRestoreStagingFolder;
    std::error_code ec;
    // The staging folder may be gone already, if an earlier run stopped between removing it and
    // removing the marker. Then only the marker is left to remove.
    if (fs::is_directory(staging, ec)) {
        std::vector<std::string> names;
        for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec)) {
                names.push_back(it->path().filename().string());
            }
        }
        if (ec) {
            return makeError(ErrorCode::Io,
                             "cannot read " + staging.string() + ": " + ec.message());
        }
        // The names are listed in full before the first move, as the moves change the folder being
        // read.
        std::sort(names.begin(), names.end());
        std::optional<std::string> database;
        for (const auto& name : names) {
            if (sameFileName(name, kDatabaseFileName)) {
                // The database is kept for last, after all other files and after the old journals
                // are gone.
                database = name;
                continue;
            }
            // Staging lies inside the destination, so this is a rename that replaces a file of the
            // same name in one step and copies no data.
            fs::rename(staging / name, directory / name, ec);
            if (ec) {
                return makeError(ErrorCode::Io, "cannot move " + name + ": " + ec.message());
            }
            // If Logo.png was restored over a folder holding logo.png, both would now exist on a
            // case-sensitive file system; the old spelling goes.
            removeOtherCase(directory, name);
            hookAt(hook, "restore:moved");
        }
        // The old database's journal files go before the new database takes
        // its name: none of them may ever be applied to it.
        for (const auto& side : sideFilesOf(directory, kDatabaseFileName)) {
            fs::remove(directory / side, ec);
            if (ec) {
                return makeError(ErrorCode::Io, "cannot remove " + side + ": " + ec.message());
            }
        }
        hookAt(hook, "restore:journals-removed");
        if (database) {
            fs::rename(staging / *database, directory / kDatabaseFileName, ec);
            if (ec) {
                return makeError(ErrorCode::Io, "cannot move the database: " + ec.message());
            }
            removeOtherCase(directory, std::string(kDatabaseFileName));
        }
        hookAt(hook, "restore:swapped");
        // The moves are synced before the staging folder and the marker go. In the other order a
        // power loss could keep the marker's removal but lose a move.
        ALMANOR_TRY(syncPath(directory, true));
        fs::remove_all(staging, ec);
    }
    // Removing the marker ends the restore. If it stays, the next recovery runs this function
    // again.
    fs::remove(directory / kCommitMarker, ec);
    if (ec) {
        return makeError(ErrorCode::Io, "cannot finish the restore: " + ec.message());
    }
    return syncPath(directory, true);
}

// Removes what killed backups to `archiveName` left beside it: our
// temporary files (".<archive>.<pid>.almanor-tmp", and libzip's own beside
// them) of processes that no longer run.
void removeStaleTemporaries(const fs::path& folder, const std::string& archiveName) {
    const std::string prefix = "." + archiveName + ".";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.find(kTempSuffix);
        // For the archive b.zip the prefix is ".b.zip.", 7 characters long. In
        // ".b.zip.4711.almanor-tmp" the suffix starts at 11, so the digits are the characters from
        // 7 to 10, "4711".
        if (name.rfind(prefix, 0) != 0 || mark == std::string::npos || mark <= prefix.size()) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), mark - prefix.size());
        // At most nine digits, so that the number fits a pid_t and stol cannot overflow. Names
        // with anything but digits there are left alone.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 9) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only tests whether the process exists. Just ESRCH proves that it is gone; a
        // permission error means it runs under another user, and its file must stay.
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
            stale.push_back(it->path());
        }
    }
    for (const auto& path : stale) {
        removeQuietly(path);
    }
}

std::uint64_t freeSpace(fs::path folder) {
    std::error_code ec;
    // A destination may not exist yet, so the nearest existing parent is measured: for /data/new/x
    // with only /data present, that is /data.
    while (!folder.empty() && !fs::exists(folder, ec)) {
        fs::path parent = folder.parent_path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    auto info = fs::space(folder.empty() ? fs::path(".") : folder, ec);
    // An unknown amount counts as 0, which makes restore refuse for lack of space instead of
    // starting blindly.
    return ec ? 0 : info.available;
}

bool startsWithLocalHeader(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    unsigned char head[4] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // The signature of a first zip entry. restore uses it to tell a zip that lost its end, where
    // the directory is, from a file that never was a zip.
    return got == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

// Why an entry name cannot be restored, or "" when it can: only plain file
// names directly in the destination are.
std::string entryNameProblem(const std::string& name, ArchiveOutcome& outcome) {
    // The usual verdict, set even when the name turns out to be usable; the caller reads it only
    // if a problem is returned.
    outcome = ArchiveOutcome::UnsafeEntry;
    if (name.empty() || name == "." || name == "..") {
        return "has an empty or reserved name";
    }
    // Backslashes and drive letters count too, as an archive may come from another system:
    // "C:data" is caught by its second character.
    if (name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':')) {
        return "names an absolute path";
    }
    std::string part;
    // The loop runs one past the last character so that the final part is tested as well: in
    // "a/.." the part ".." is complete only at the end.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..") {
                return "leaves the destination folder";
            }
            part.clear();
        } else {
            part += name[i];
        }
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == ':') {
            return "has characters that no file name may hold";
        }
    }
    // Comes after the ".." test, so "../x" is reported as leaving the folder, while "sub/x" merely
    // shows that this is another kind of archive.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        outcome = ArchiveOutcome::NotOurs;
        return "lies in a folder; an archive of a data directory holds its files directly";
    }
    if (isOwnWorkFile(name) || sameFileName(name, kRestoreStagingFolder)) {
        return "has a name that the restore uses for itself";
    }
    return {};
}

std::string megabytes(std::uint64_t bytes) {
    // Rounds up, so a small need is not shown as 0: 1 byte gives 1 MB, and 1048577 bytes give 2
    // MB.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

// ---- backup ----

ArchiveReport backup(const fs::path& sourceFolder, const fs::path& archive,
                     const BackupOptions& options) {
    ArchiveReport report;
    // Fills in the shared report and returns a copy, so names already put in skipped reach the
    // caller on failure too.
    auto fail = [&](ArchiveOutcome outcome, std::string message) {
        report.outcome = outcome;
        report.message = std::move(message);
        return report;
    };
    std::error_code ec;
    const fs::path source = fs::absolute(sourceFolder, ec).lexically_normal();
    if (!fs::is_directory(source, ec)) {
        return fail(ArchiveOutcome::SourceMissing,
                    "The folder " + sourceFolder.string() + " does not exist.");
    }
    const fs::path target = fs::absolute(archive, ec).lexically_normal();
    // A path ending in a slash has an empty file name, and an existing folder cannot be replaced
    // by a file.
    if (target.filename().empty() || fs::is_directory(target, ec)) {
        return fail(ArchiveOutcome::WriteFailed, archive.string() + " is no archive file name.");
    }
    const fs::path folder = target.parent_path();
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        return fail(ArchiveOutcome::WriteFailed,
                    "The folder " + folder.string() + " cannot be created.");
    }

    UseLock lock;
    // A folder without a database is archived without a lock. Otherwise exclusive use keeps other
    // programs from changing the files while they are read.
    if (options.holdExclusiveUse && fs::exists(source / kDatabaseFileName, ec)) {
        auto acquired = UseLock::acquire(source, "", UseMode::Exclusive);
        if (!acquired) {
            if (acquired.error().code == ErrorCode::InUse) {
                return fail(ArchiveOutcome::InUse,
                            "The database is in use by another user or program. Close every "
                            "screen and program that uses it and try again.");
            }
            return fail(ArchiveOutcome::WriteFailed, acquired.error().describe());
        }
        lock = std::move(*acquired);
        // A restore that stopped halfway is completed or dropped first, or the archive would hold
        // a mixture of old and new files. This needs the lock taken above.
        auto recovered = recoverInterruptedRestore(source);
        if (!recovered) {
            return fail(ArchiveOutcome::WriteFailed, recovered.error().describe());
        }
    }
    RegistrationPause pause(options.registry, source);
    // Must come before the files are listed, since settling may change the database and remove its
    // side files.
    settleJournal(source, options.cipher);

    // "ZSF.TXT" goes into the source folder as before each backup; the archive
    // takes its content from memory, so a read-only source still gets one.
    const std::string folderInfo = encodeText(folderInfoText(source), options.passPhrase);
    (void)writeFileAtomically(
        findNoCase(source, kFolderInfoFileName).value_or(source / kFolderInfoFileName), folderInfo);

    std::vector<SourceFile> files;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        // The folder information is left out here because it is added from memory below; taking
        // both would put the name in twice. The lock file belongs to the running programs, and the
        // target must not contain itself.
        if (sameFileName(name, kLockFileName) || sameFileName(name, kFolderInfoFileName) ||
            isOwnWorkFile(name) || samePath(it->path(), target) ||
            (!options.includeLogFiles && endsWithNoCase(name, ".log"))) {
            continue;
        }
        // Catches a target that is the same file under another path, such as a link, which a
        // comparison of paths could miss.
        if (fs::exists(target, entryError) && fs::equivalent(it->path(), target, entryError)) {
            continue;
        }
        files.push_back({name, it->path(), 0, false});
    }
    if (ec) {
        return fail(ArchiveOutcome::SourceMissing,
                    "The folder " + source.string() + " cannot be read: " + ec.message());
    }
    // Directory order is arbitrary; sorting gives entries and progress events a repeatable order.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });

    std::vector<SourceFile> readable;
    for (auto& file : files) {
        int fd = ::open(file.path.c_str(), O_RDONLY);
        struct stat st {};
        // Opening is the real test of readability. A file that fails is reported and skipped, so
        // the rest still gets archived, and the outcome becomes Incomplete at the end.
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const std::string reason = std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            report.skipped.push_back(file.name);
            notify(options.observer, makeEvent(ArchiveEvent::Kind::Skipped, file.name, reason));
            continue;
        }
        file.size = static_cast<std::uint64_t>(st.st_size);
        file.store = looksIncompressible(fd);
        ::close(fd);
        readable.push_back(file);
    }

    removeStaleTemporaries(folder, target.filename().string());
    // Placed in the target's folder because a rename is atomic only within one file system. The
    // process id keeps two backups to the same archive apart and lets removeStaleTemporaries see
    // whether the writer still runs.
    const fs::path temp = folder / ("." + target.filename().string() + "." +
                                    std::to_string(::getpid()) + std::string(kTempSuffix));
    removeQuietly(temp);
    int code = 0;
    ZipPtr zip(zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip) {
        return fail(ArchiveOutcome::WriteFailed,
                    "The archive " + target.string() + " cannot be written: " + zipErrorText(code));
    }
    std::vector<std::pair<std::string, std::uint64_t>> expected;
    std::vector<std::string> names;
    auto addFailed = [&](const std::string& name) {
        // The text belongs to the archive, so it is copied before reset() frees it.
        std::string why = zip_error_strerror(zip_get_error(zip.get()));
        zip.reset();
        removeQuietly(temp);
        return fail(ArchiveOutcome::WriteFailed, "Cannot add " + name + ": " + why);
    };
    for (const auto& file : readable) {
        // This only names the file. libzip reads the contents during zip_close, so the files must
        // stay in place until then.
        zip_source_t* data = zip_source_file(zip.get(), file.path.c_str(), 0, 0);
        if (data == nullptr) {
            return addFailed(file.name);
        }
        // On success the archive owns the source; on failure it is still ours and has to be freed.
        zip_int64_t index = zip_file_add(zip.get(), file.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return addFailed(file.name);
        }
        // Level 3: much faster than the default level for a slightly larger archive.
        if (zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index),
                                     file.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 3) != 0) {
            return addFailed(file.name);
        }
        // The size is the one measured before. A file that changes its length until zip_close has
        // read it is noticed by readBack, and the backup then fails.
        expected.emplace_back(file.name, file.size);
        names.push_back(file.name);
    }
    {
        // The last 0 tells libzip not to free the buffer, and it is not copied either: folderInfo
        // must stay unchanged until zip_close.
        zip_source_t* data = zip_source_buffer(zip.get(), folderInfo.data(), folderInfo.size(), 0);
        zip_int64_t index = data == nullptr
                                ? -1
                                : zip_file_add(zip.get(), std::string(kFolderInfoFileName).c_str(),
                                               data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            if (data != nullptr) {
                zip_source_free(data);
            }
            return addFailed(std::string(kFolderInfoFileName));
        }
        expected.emplace_back(std::string(kFolderInfoFileName), folderInfo.size());
        names.push_back(std::string(kFolderInfoFileName));
    }

    BackupProgress progress;
    progress.names = &names;
    progress.observer = &options.observer;
    progress.hook = &options.testHook;
    // Calls come at steps of about 0.001 of the work, all of them from within zip_close.
    zip_register_progress_callback_with_state(zip.get(), 0.001, onBackupProgress, nullptr,
                                              &progress);
    // All the reading, packing and writing happens here. After a failure the archive is still
    // open, so reset() discards it before the temporary file is removed.
    if (zip_close(zip.get()) != 0) {
        std::string why = zip_error_strerror(zip_get_error(zip.get()));
        zip.reset();
        removeQuietly(temp);
        return fail(ArchiveOutcome::WriteFailed,
                    "The archive " + target.string() + " could not be written: " + why);
    }
    (void)zip.release();  // closed and freed by zip_close
    hookAt(options.testHook, "backup:written");

    // Checked before the rename, so an older archive of the same name is not given up for one that
    // cannot be read.
    auto checked = readBack(temp, expected);
    if (checked) {
        checked = syncPath(temp, false);
    }
    if (!checked) {
        removeQuietly(temp);
        return fail(ArchiveOutcome::WriteFailed,
                    "The archive " + target.string() + " is not sound: " + checked.error().message);
    }
    hookAt(options.testHook, "backup:verified");
    // Replaces the target in one step; up to here a former archive is untouched.
    fs::rename(temp, target, ec);
    if (ec) {
        removeQuietly(temp);
        return fail(ArchiveOutcome::WriteFailed,
                    "The archive " + target.string() + " cannot be replaced: " + ec.message());
    }
    (void)syncPath(folder, true);
    hookAt(options.testHook, "backup:renamed");
    report.files = names;

    ArchiveEvent done = makeEvent(ArchiveEvent::Kind::Completed);
    // The additional 1 is the folder information entry. With 10 files of which 1 is unreadable,
    // total is 11, processed 10 and skipped 1.
    done.total = static_cast<int>(files.size() + 1);
    done.processed = static_cast<int>(names.size());
    done.skipped = static_cast<int>(report.skipped.size());
    notify(options.observer, done);

    // The archive stays in place with what could be read, but its location is not recorded as a
    // backup.
    if (!report.skipped.empty()) {
        return fail(ArchiveOutcome::Incomplete,
                    std::to_string(report.skipped.size()) +
                        " file(s) could not be read and are missing from the archive.");
    }
    auto recorded = writenewbackuplocation(target, source, options.passPhrase);
    if (!recorded) {
        // The archive is complete by now, so a failure to record it changes the message and not
        // the outcome.
        report.message = "The folder could not record the archive: " + recorded.error().message;
    }
    return report;
}

// ---- restore ----

std::string getoriginalsourcefolder(const fs::path& archive, std::string_view passPhrase) {
    int code = 0;
    ZipPtr zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip) {
        return std::string(kUnknownSource);
    }
    // The name is found in any letter case, and in a folder of the archive too. At most 64 KiB are
    // accepted, because the content is read into memory in one piece.
    zip_int64_t index = zip_name_locate(zip.get(), "ZSF.txt", ZIP_FL_NOCASE | ZIP_FL_NODIR);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        st.size > 64 * 1024) {
        return std::string(kUnknownSource);
    }
    ZipFilePtr entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
        return std::string(kUnknownSource);
    }
    std::string content(st.size, '\0');
    zip_int64_t got = zip_fread(entry.get(), content.data(), content.size());
    // A short read or an error, which gives a negative number, leaves the source unknown.
    if (got != static_cast<zip_int64_t>(content.size())) {
        return std::string(kUnknownSource);
    }
    return readFolderInfo(content, passPhrase).value_or(std::string(kUnknownSource));
}

Status recoverInterruptedRestore(const fs::path& directory) {
    std::error_code ec;
    // With the marker all files had been extracted and checked, so going forward is right. Without
    // it the old files have not been touched, and dropping the staging folder restores the former
    // state. The function takes no lock itself; its callers here hold exclusive use.
    if (fs::exists(directory / kCommitMarker, ec)) {
        return rollForward(directory, {});
    }
    const fs::path staging = directory / kRestoreStagingFolder;
    if (fs::exists(staging, ec)) {
        fs::remove_all(staging, ec);
        if (ec) {
            return makeError(ErrorCode::Io,
                             "cannot remove " + staging.string() + ": " + ec.message());
        }
    }
    return {};
}

bool restoreLeftWork(const fs::path& directory) {
    std::error_code ec;
    // Also true while another process is in the middle of a restore, so the answer alone does not
    // prove an interruption.
    return fs::exists(directory / kCommitMarker, ec) ||
           fs::exists(directory / kRestoreStagingFolder, ec);
}

Status completeInterruptedRestore(const fs::path& directory) {
    // Tested before locking, so a folder with nothing left over needs no exclusive use.
    if (!restoreLeftWork(directory)) {
        return {};
    }
    const std::string folder = "\"" + directory.string() + "\"";
    auto lock = UseLock::acquire(directory, "", UseMode::Exclusive);
    // A running restore holds this lock too, which is why the message for InUse names both
    // possibilities.
    if (!lock) {
        if (lock.error().code == ErrorCode::InUse) {
            return makeError(ErrorCode::InUse,
                             "the data directory " + folder +
                                 " is being restored, or a restore into it was interrupted and "
                                 "cannot be completed while another user or program uses it (" +
                                 std::string(kRestoreStagingFolder) +
                                 "); close every program that uses it and try again");
        }
        return makeError(lock.error().code,
                         "a restore into the data directory " + folder +
                             " was interrupted and cannot be completed: " + lock.error().describe(),
                         lock.error().engineCode);
    }
    auto recovered = recoverInterruptedRestore(directory);
    if (!recovered) {
        // Only the text gains context; the error code and engineCode are passed on, so callers can
        // still tell the cases apart.
        return makeError(recovered.error().code,
                         "a restore into the data directory " + folder +
                             " was interrupted and cannot be completed (" +
                             recovered.error().message + ")",
                         recovered.error().engineCode);
    }
    return {};
}

RestoreReport restore(const fs::path& archive, const fs::path& destination,
                      const RestoreOptions& options) {
    RestoreReport report;
    auto fail = [&](ArchiveOutcome outcome, std::string message) {
        report.outcome = outcome;
        report.message = std::move(message);
        return report;
    };
    std::error_code ec;
    fs::path dest = fs::absolute(destination, ec).lexically_normal();
    // "/data/new/" has an empty file name after normalising; its parent path is "/data/new", the
    // spelling without the slash.
    if (dest.filename().empty()) {
        dest = dest.parent_path();
    }

    // The archive is checked as a whole before anything is touched.
    if (!fs::is_regular_file(archive, ec)) {
        return fail(ArchiveOutcome::CannotOpen,
                    "The archive " + archive.string() + " does not exist or is no file.");
    }
    int code = 0;
    ZipPtr zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        // libzip finds an archive by the directory at its end. If that is missing but the file
        // starts with an entry, it was most likely cut short, which is worth a different message.
        if (code == ZIP_ER_NOZIP && startsWithLocalHeader(archive)) {
            return fail(ArchiveOutcome::PrematureEnd,
                        "The archive ends prematurely; it is incomplete or damaged.");
        }
        if (code == ZIP_ER_NOZIP) {
            return fail(ArchiveOutcome::CannotOpen, "The file is not a zip archive.");
        }
        if (code == ZIP_ER_INCONS || code == ZIP_ER_EOF) {
            return fail(ArchiveOutcome::PrematureEnd,
                        "The archive is damaged: " + zipErrorText(code) + ".");
        }
        return fail(ArchiveOutcome::CannotOpen,
                    "The archive cannot be opened: " + zipErrorText(code) + ".");
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0) {
        return fail(ArchiveOutcome::EmptyArchive, "The archive is empty.");
    }
    // Limits the work of the loop below before a single entry is looked at.
    if (static_cast<std::uint64_t>(count) > kMaxEntries) {
        return fail(ArchiveOutcome::TooLarge, "The archive holds far too many entries.");
    }

    struct Entry {
        zip_uint64_t index;
        std::string name;
        std::uint64_t size;
    };
    std::vector<Entry> entries;
    std::set<std::string> seen;
    std::uint64_t totalSize = 0;
    bool hasDatabase = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // Both sizes must be known, since the limits on ratio, space and extracted length depend
        // on them.
        if (zip_stat_index(zip.get(), index, 0, &st) != 0 || st.name == nullptr ||
            (st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0) {
            return fail(ArchiveOutcome::Damaged, "An entry of the archive cannot be read.");
        }
        const std::string name = st.name;
        ArchiveOutcome problemKind = ArchiveOutcome::UnsafeEntry;
        if (std::string problem = entryNameProblem(name, problemKind); !problem.empty()) {
            return fail(problemKind,
                        "The entry \"" + name + "\" " + problem + "; nothing was restored.");
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Archives made on Unix keep the file mode in the upper 16 bits. Octal 100644 is a regular
        // file and passes, while 040755 is a folder and is refused. A mode without type bits is
        // accepted as a plain file.
        if (zip_file_get_external_attributes(zip.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode)) {
                return fail(ArchiveOutcome::UnsafeEntry,
                            "The entry \"" + name + "\" is a symbolic link; nothing was restored.");
            }
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
                return fail(ArchiveOutcome::UnsafeEntry,
                            "The entry \"" + name + "\" is no plain file; nothing was restored.");
            }
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) {
            return fail(ArchiveOutcome::CannotOpen,
                        "The entry \"" + name + "\" is protected by a password.");
        }
        if ((st.valid & ZIP_STAT_COMP_METHOD) != 0 &&
            zip_compression_method_supported(st.comp_method, 0) == 0) {
            return fail(ArchiveOutcome::CannotOpen,
                        "The entry \"" + name + "\" uses an unsupported compression.");
        }
        // "A.txt" and "a.txt" both become "a.txt" and count as twice the same: one would replace
        // the other when moved into the folder.
        if (!seen.insert(lowerAscii(name)).second) {
            return fail(ArchiveOutcome::Damaged,
                        "The archive holds \"" + name + "\" twice; nothing was restored.");
        }
        // The extra 1 MiB leaves room for tiny entries. With 1000 packed bytes the limit is
        // 1100000 + 1048576 = 2148576; an entry that claims more is refused before anything is
        // written.
        if (st.size > st.comp_size * kMaxRatio + (1u << 20)) {
            return fail(ArchiveOutcome::TooLarge,
                        "The entry \"" + name +
                            "\" claims a size that no genuine archive entry has; nothing was "
                            "restored.");
        }
        if (sameFileName(name, kLockFileName)) {
            continue;  // the lock file of the destination is never replaced
        }
        // The database may be spelt in another letter case; it is given its proper name in
        // staging.
        hasDatabase = hasDatabase || sameFileName(name, kDatabaseFileName);
        totalSize += st.size;
        entries.push_back({index, name, st.size});
    }
    if (!hasDatabase) {
        return fail(ArchiveOutcome::NotOurs, "The archive holds no data directory (no " +
                                                 std::string(kDatabaseFileName) +
                                                 "); nothing was restored.");
    }
    // The old files stay until the swap, so the new ones need their full size besides them, and
    // their space is not counted as a gain.
    const std::uint64_t available = freeSpace(dest);
    if (totalSize + options.reserveBytes > available) {
        return fail(ArchiveOutcome::TooLarge, "The archive needs " + megabytes(totalSize) +
                                                  " but only " + megabytes(available) +
                                                  " are free; nothing was restored.");
    }

    // The destination, held exclusively from here to the end of the swap.
    const bool createdDest = !fs::exists(dest, ec);
    // Remembered for undo, which may delete the whole destination only if this run created it.
    if (createdDest) {
        fs::create_directories(dest, ec);
        if (ec) {
            return fail(ArchiveOutcome::WriteFailed,
                        "The folder " + dest.string() + " cannot be created: " + ec.message());
        }
    } else if (!fs::is_directory(dest, ec)) {
        return fail(ArchiveOutcome::WriteFailed, dest.string() + " is no folder.");
    }
    // Looked up before the lock is taken, as taking it may create the file; undo then knows
    // whether to remove it.
    const bool hadLockFile = fs::exists(dest / kLockFileName, ec);
    UseLock lock;
    const fs::path staging = dest / kRestoreStagingFolder;
    bool stagingMade = false;
    // The way out for failures between here and the commit marker. It removes only what this run
    // added, so the old contents of the folder stay as they were.
    auto undo = [&](ArchiveOutcome outcome, std::string message) {
        std::error_code cleanup;
        if (stagingMade) {
            fs::remove_all(staging, cleanup);
        }
        // Released before the lock file, or the whole created folder, is deleted.
        lock.release();
        if (createdDest) {
            fs::remove_all(dest, cleanup);
        } else if (!hadLockFile) {
            fs::remove(dest / kLockFileName, cleanup);
        }
        return fail(outcome, std::move(message));
    };

    auto acquired = UseLock::acquire(dest, "", UseMode::Exclusive);
    if (!acquired) {
        if (acquired.error().code == ErrorCode::InUse) {
            return undo(ArchiveOutcome::InUse,
                        "The database is in use by another user or program. Close every screen "
                        "and program that uses it and try again.");
        }
        return undo(ArchiveOutcome::WriteFailed, acquired.error().describe());
    }
    lock = std::move(*acquired);
    // An earlier restore has to be settled first, because this one uses the same staging folder
    // and marker names.
    if (auto recovered = recoverInterruptedRestore(dest); !recovered) {
        return undo(ArchiveOutcome::WriteFailed, recovered.error().describe());
    }
    RegistrationPause pause(options.registry, dest);

    fs::create_directory(staging, ec);
    if (ec) {
        return undo(ArchiveOutcome::WriteFailed,
                    "The folder " + dest.string() + " cannot be written: " + ec.message());
    }
    stagingMade = true;

    std::vector<char> buffer(kCopyBuffer);
    std::uint64_t doneBytes = 0;
    int lastPercent = -1;
    for (const auto& entry : entries) {
        notify(options.observer, makeEvent(ArchiveEvent::Kind::File, entry.name));
        ZipFilePtr in(zip_fopen_index(zip.get(), entry.index, 0));
        if (!in) {
            return undo(ArchiveOutcome::Damaged,
                        "The entry \"" + entry.name +
                            "\" cannot be read: " + zip_error_strerror(zip_get_error(zip.get())));
        }
        const fs::path outPath = staging / entry.name;
        // O_EXCL makes an existing file an error, so two entries can never be written into the
        // same staged file.
        int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            return undo(ArchiveOutcome::WriteFailed,
                        "Cannot write " + entry.name + ": " + std::strerror(errno));
        }
        // The descriptor is closed before undo removes the staging folder. It serves the failures
        // from here to the close at the end of this loop.
        auto closeAndUndo = [&](ArchiveOutcome outcome, std::string message) {
            ::close(fd);
            return undo(outcome, std::move(message));
        };
        std::uint64_t written = 0;
        while (true) {
            zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
            if (got < 0) {
                // Running out of data or failing to read it suggests a truncated archive; other
                // errors, such as a wrong checksum, are reported as damage.
                const int why = zip_error_code_zip(zip_file_get_error(in.get()));
                const ArchiveOutcome outcome =
                    (why == ZIP_ER_EOF || why == ZIP_ER_READ || why == ZIP_ER_INCONS)
                        ? ArchiveOutcome::PrematureEnd
                        : ArchiveOutcome::Damaged;
                return closeAndUndo(outcome, "The entry \"" + entry.name + "\" is damaged: " +
                                                 zipErrorText(why) + "; nothing was restored.");
            }
            if (got == 0) {
                break;
            }
            written += static_cast<std::uint64_t>(got);
            // Tested before the block is written, so no entry can take more disk space than the
            // size that was checked against the free space.
            if (written > entry.size) {
                return closeAndUndo(ArchiveOutcome::TooLarge,
                                    "The entry \"" + entry.name +
                                        "\" holds more than it claims; nothing was restored.");
            }
            const char* at = buffer.data();
            auto left = static_cast<std::size_t>(got);
            // write() may take only a part, so at and left move on by what was accepted. An
            // interrupted call is repeated.
            while (left > 0) {
                ssize_t put = ::write(fd, at, left);
                if (put < 0 && errno == EINTR) {
                    continue;
                }
                if (put <= 0) {
                    return closeAndUndo(ArchiveOutcome::WriteFailed,
                                        "Cannot write " + entry.name + ": " + std::strerror(errno) +
                                            "; nothing was restored.");
                }
                at += put;
                left -= static_cast<std::size_t>(put);
            }
            doneBytes += static_cast<std::uint64_t>(got);
            // Archives with only empty entries have a total of 0, which must not be divided by.
            // Otherwise 1 MiB of 4 MiB done gives 25.
            int percent = totalSize == 0 ? 100 : static_cast<int>(doneBytes * 100 / totalSize);
            if (percent != lastPercent) {
                lastPercent = percent;
                ArchiveEvent event = makeEvent(ArchiveEvent::Kind::Percent);
                event.percent = percent;
                notify(options.observer, event);
            }
        }
        if (written != entry.size) {
            return closeAndUndo(ArchiveOutcome::PrematureEnd,
                                "The entry \"" + entry.name +
                                    "\" is shorter than it claims; nothing was restored.");
        }
        // Each file reaches the disk before the commit marker is written, because after that point
        // a recovery relies on the staged files being complete.
        if (::fsync(fd) != 0) {
            return closeAndUndo(ArchiveOutcome::WriteFailed,
                                "Cannot write " + entry.name + " to disk: " + std::strerror(errno));
        }
        ::close(fd);
        report.files.push_back(entry.name);
        hookAt(options.testHook, "restore:extracted");
    }
    zip.reset();

    // The restored database must open with the pass phrase (and settles its
    // own journal, if the archive held one) before it replaces anything.
    std::string databaseName;
    for (const auto& entry : entries) {
        if (sameFileName(entry.name, kDatabaseFileName)) {
            databaseName = entry.name;
        }
    }
    // An archive may hold the name in another letter case. The staged file is renamed before it is
    // opened, and rollForward then also finds it under the standard name.
    if (databaseName != kDatabaseFileName) {
        fs::rename(staging / databaseName, staging / kDatabaseFileName, ec);
        if (ec) {
            return undo(ArchiveOutcome::WriteFailed, "Cannot stage the database: " + ec.message());
        }
    }
    {
        // Opened in its own block, so the handle is gone before the side files are listed below. A
        // wrong pass phrase gets a message of its own, since the archive itself may be in order.
        auto opened = Database::open(staging, options.cipher);
        if (!opened) {
            const bool wrongKey = opened.error().code == ErrorCode::WrongKey;
            return undo(ArchiveOutcome::BadDatabase,
                        wrongKey ? "The database in the archive does not open with the pass "
                                   "phrase; nothing was restored."
                                 : "The database in the archive does not open (" +
                                       opened.error().message + "); nothing was restored.");
        }
        if (options.checkPages) {
            // quick_check answers with one row "ok" for a sound file. A failed prepare, an error
            // or any other text leaves sound false.
            auto check = (*opened)->connection().prepare("PRAGMA quick_check");
            bool sound = false;
            if (check) {
                auto row = check->step();
                sound = row && *row && check->columnText(0) == "ok";
            }
            if (!sound) {
                return undo(ArchiveOutcome::BadDatabase,
                            "The database in the archive is damaged; nothing was restored.");
            }
        }
    }
    // A -shm file is only an index that SQLite can rebuild. A remaining -journal or -wal may hold
    // data that the main file lacks, and rollForward would move it as an ordinary file and then
    // delete it.
    for (const auto& side : sideFilesOf(staging, kDatabaseFileName)) {
        if (endsWithNoCase(side, "-shm")) {
            removeQuietly(staging / side);
        } else {
            return undo(ArchiveOutcome::BadDatabase,
                        "The journal of the database in the archive cannot be settled; nothing "
                        "was restored.");
        }
    }
    if (auto synced = syncPath(staging, true); !synced) {
        return undo(ArchiveOutcome::WriteFailed, synced.error().describe());
    }
    // Settles the old database while it is still in place. rollForward deletes its journals before
    // the new database arrives, and a stop between the two then loses no pending changes.
    settleJournal(dest, options.cipher);
    hookAt(options.testHook, "restore:checked");

    // The commit point: from here an interrupted restore is completed.
    {
        int fd =
            ::open((dest / kCommitMarker).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The marker has to be on disk before the first move. If that fails it is removed again
        // before undo, so no later run takes the restore for committed.
        if (fd < 0 || ::fsync(fd) != 0) {
            const std::string why = std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            removeQuietly(dest / kCommitMarker);
            return undo(ArchiveOutcome::WriteFailed,
                        "Cannot write to " + dest.string() + ": " + why);
        }
        ::close(fd);
        (void)syncPath(dest, true);
    }
    hookAt(options.testHook, "restore:committed");
    auto swapped = rollForward(dest, options.testHook);
    // undo must not be used after the commit: some old files may be replaced already, and the
    // staged files and the marker are what the next recovery needs.
    if (!swapped) {
        return fail(ArchiveOutcome::WriteFailed,
                    "The restore could not be completed (" + swapped.error().message +
                        "); it is completed when the folder is next opened.");
    }
    // The folder is registered again while the lock is still held, and before the verify callback
    // sees it.
    pause.end();
    lock.release();

    ArchiveEvent done = makeEvent(ArchiveEvent::Kind::Completed);
    // Counts all entries of the archive, including a lock file that was passed over, so it can be
    // higher than processed.
    done.total = static_cast<int>(count);
    done.processed = static_cast<int>(report.files.size());
    done.skipped = 0;
    notify(options.observer, done);

    // Runs after the lock is released, so the callback can open the restored folder itself. Its
    // answer is only reported; the restore is not taken back.
    if (options.verify) {
        report.structureValid = options.verify(dest);
    }
    return report;
}

}  // namespace almanor::data
