// The backup of a data directory into a zip archive.
#include <zip.h>
#include <zlib.h>

#include <algorithm>

#include "data/archive.h"
#include "data/archive_common.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/encryption.h"
#include "data/output_target.h"
#include "data/registrationpause.h"
#include "data/server_config.h"
#include "data/store_copy.h"
#include "data/uselock.h"
#include "platform/file.h"
#include "platform/process.h"

namespace almanor::data {

namespace fs = std::filesystem;
using namespace detail;

namespace {

struct BackupPaths {
    fs::path source;             // the folder backed up, absolute
    fs::path target;             // the archive, absolute
    fs::path folder;             // the folder of the archive
    bool server = false;         // the source names a server: its database is a snapshot
    std::vector<fs::path> kept;  // never written into: the source and the options' folders
};

struct SourceFile {
    std::string name;
    fs::path path;
    std::uint64_t size = 0;
    bool store = false;  // stored rather than deflated
};

// An entry as it was added: what reading the archive back must find.
struct AddedEntry {
    std::string name;
    std::uint64_t size = 0;
};

StepFailure checkPaths(const fs::path& sourceFolder, const fs::path& archive,
                       const std::vector<fs::path>& keptFolders, BackupPaths& paths) {
    std::error_code ec;
    paths.source = fs::absolute(sourceFolder, ec).lexically_normal();
    paths.kept = keptFolders;
    paths.kept.insert(paths.kept.begin(), paths.source);
    if (!fs::is_directory(paths.source, ec)) {
        return failure(ArchiveOutcome::SourceMissing,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 does not exist."),
                               {sourceFolder.string()}));
    }
    // What exists under the name must be a file, and none of the folder's own:
    // a folder, a device, a pipe or the database is never replaced by the
    // archive.
    auto target = checkOutputTarget(archive, paths.kept);
    if (!target) {
        return failure(ArchiveOutcome::WriteFailed, target.error().wording);
    }
    paths.target = *target;
    paths.folder = paths.target.parent_path();
    fs::create_directories(paths.folder, ec);
    if (!fs::is_directory(paths.folder, ec)) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be created."),
                               {paths.folder.string()}));
    }
    return std::nullopt;
}

// The files of the source folder that go into the archive, in name order.
StepFailure listSourceFiles(const BackupPaths& paths, const BackupOptions& options,
                            std::vector<SourceFile>& files) {
    std::error_code ec;
    for (fs::directory_iterator it(paths.source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (sameFileName(name, kLockFileName) || sameFileName(name, kFolderInfoFileName) ||
            isOwnWorkFile(name) || samePath(it->path(), paths.target) ||
            (!options.includeLogFiles && endsWithNoCase(name, ".log"))) {
            continue;
        }
        // The database of a folder that names a server is its snapshot, never a
        // file left in the folder.
        if (paths.server &&
            (sameFileName(name, kDatabaseFileName) ||
             std::any_of(kSideFileSuffixes.begin(), kSideFileSuffixes.end(),
                         [&](std::string_view suffix) {
                             return sameFileName(
                                 name, std::string(kDatabaseFileName) + std::string(suffix));
                         }))) {
            continue;
        }
        if (fs::exists(paths.target, entryError) &&
            fs::equivalent(it->path(), paths.target, entryError)) {
            continue;
        }
        files.push_back({name, it->path(), 0, false});
    }
    if (ec) {
        return failure(ArchiveOutcome::SourceMissing,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be read: %2"),
                               {paths.source.string(), ec.message()}));
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return std::nullopt;
}

// Whether most of a file's first block would not shrink (an enciphered
// database): such files are stored rather than deflated.
bool looksIncompressible(const platform::File& file) {
    std::vector<unsigned char> sample(64 * 1024);
    std::error_code ec;
    const std::size_t got = file.readAt(0, sample.data(), sample.size(), ec);
    if (ec || got < 4096) {
        return false;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(got));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, sample.data(), static_cast<uLong>(got), 1) != Z_OK) {
        return false;
    }
    return static_cast<double>(packedSize) > 0.95 * static_cast<double>(got);
}

// The files that open, with their sizes; the others are reported skipped.
std::vector<SourceFile> readableFiles(std::vector<SourceFile> files, const BackupOptions& options,
                                      ArchiveReport& report) {
    std::vector<SourceFile> readable;
    for (auto& file : files) {
        std::error_code ec;
        const platform::File opened = platform::File::open(file.path, platform::OpenMode::Read, ec);
        const std::uint64_t size = ec ? 0 : opened.size(ec);
        if (ec) {
            report.skipped.push_back(file.name);
            notify(options.observer,
                   makeEvent(ArchiveEvent::Kind::Skipped, file.name, ec.message()));
            continue;
        }
        file.size = size;
        file.store = looksIncompressible(opened);
        readable.push_back(file);
    }
    return readable;
}

// Removes what killed backups into `folder` left there, whatever archive
// they were writing: our temporary files (".<archive>.<pid>.almanor-tmp",
// and libzip's own beside them) of processes that no longer run.
void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.find(kTempSuffix);
        if (name.rfind('.', 0) != 0 || mark == std::string::npos || mark == 0) {
            continue;
        }
        const std::size_t dot = name.rfind('.', mark - 1);
        if (dot == std::string::npos || dot == 0) {
            continue;
        }
        const std::string digits = name.substr(dot + 1, mark - dot - 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 9) {
            continue;
        }
        if (platform::processHasEnded(std::stoll(digits))) {
            stale.push_back(it->path());
        }
    }
    for (const auto& path : stale) {
        std::error_code removed;
        fs::remove_all(path, removed);  // a server's snapshot is a folder
    }
}

struct BackupProgress {
    const std::vector<AddedEntry>* entries = nullptr;
    const ArchiveObserver* observer = nullptr;
    const ArchiveTestHook* hook = nullptr;
    int lastIndex = -1;
    int lastPercent = -1;
    bool halfway = false;
};

void onBackupProgress(zip_t* /*archive*/, double done, void* state) {
    auto& progress = *static_cast<BackupProgress*>(state);
    const int count = static_cast<int>(progress.entries->size());
    if (count > 0) {
        int index = std::min(count - 1, static_cast<int>(done * count));
        while (progress.lastIndex < index) {
            ++progress.lastIndex;
            notify(
                *progress.observer,
                makeEvent(ArchiveEvent::Kind::File,
                          (*progress.entries)[static_cast<std::size_t>(progress.lastIndex)].name));
        }
    }
    int percent = static_cast<int>(done * 100.0);
    if (percent != progress.lastPercent) {
        progress.lastPercent = percent;
        notifyPercent(*progress.observer, percent);
    }
    if (!progress.halfway && done >= 0.5) {
        progress.halfway = true;
        hookAt(*progress.hook, "backup:writing");
    }
}

// The data of the server the source names, as "nutri.dbc" in the work folder
// `snapshot` (made here), encrypted under the cipher given for the folder: one
// repeatable-read transaction's view, as a folder's backup holds its file.
StepFailure snapshotServer(const BackupPaths& paths, const BackupOptions& options,
                           const fs::path& snapshot, SourceFile& file) {
    std::error_code ec;
    fs::remove_all(snapshot, ec);
    fs::create_directory(snapshot, ec);
    if (ec) {
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "The folder %1 cannot be written: %2"),
                               {paths.folder.string(), ec.message()}));
    }
    auto server = Database::open(paths.source, options.cipher);
    Status copied =
        server ? copyStoreIntoFolder(**server, snapshot, options.cipher) : Status(server.error());
    if (!copied) {
        fs::remove_all(snapshot, ec);
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The data on the server cannot be read for the "
                                            "backup: %1"),
                               {copied.error().message}));
    }
    file.name = std::string(kDatabaseFileName);
    file.path = snapshot / kDatabaseFileName;
    return std::nullopt;
}

// Adds one file, or the folder information from memory, to the open archive.
bool addFile(zip_t* zip, const SourceFile& file) {
    zip_source_t* data = zip_source_file(zip, file.path.c_str(), 0, 0);
    if (data == nullptr) {
        return false;
    }
    zip_int64_t index = zip_file_add(zip, file.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        return false;
    }
    // Level 3: much faster than the default level for a slightly larger archive.
    return zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                    file.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 3) == 0;
}

bool addFolderInfo(zip_t* zip, const std::string& folderInfo) {
    zip_source_t* data = zip_source_buffer(zip, folderInfo.data(), folderInfo.size(), 0);
    zip_int64_t index =
        data == nullptr
            ? -1
            : zip_file_add(zip, std::string(kFolderInfoFileName).c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0 && data != nullptr) {
        zip_source_free(data);
    }
    return index >= 0;
}

// Writes the archive into `temp`: every readable file and the folder
// information, reporting progress; on failure `temp` is removed.
StepFailure writeArchive(const fs::path& temp, const fs::path& target,
                         const std::vector<SourceFile>& files, const std::string& folderInfo,
                         const BackupOptions& options, std::vector<AddedEntry>& added) {
    int code = 0;
    ZipPtr zip(zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip) {
        return failure(
            ArchiveOutcome::WriteFailed,
            message(ALMANOR_TEXT("almanor::data", "The archive %1 cannot be written: %2"),
                    {target.string(), zipErrorText(code)}));
    }
    auto discard = [&]() {
        std::string why = zip_error_strerror(zip_get_error(zip.get()));
        zip.reset();
        removeQuietly(temp);
        return why;
    };
    auto addFailed = [&](const std::string& name) {
        const std::string why = discard();
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "Cannot add %1: %2"), {name, why}));
    };
    for (const auto& file : files) {
        if (!addFile(zip.get(), file)) {
            return addFailed(file.name);
        }
        added.push_back({file.name, file.size});
    }
    if (!addFolderInfo(zip.get(), folderInfo)) {
        return addFailed(std::string(kFolderInfoFileName));
    }
    added.push_back({std::string(kFolderInfoFileName), folderInfo.size()});

    BackupProgress progress;
    progress.entries = &added;
    progress.observer = &options.observer;
    progress.hook = &options.testHook;
    zip_register_progress_callback_with_state(zip.get(), 0.001, onBackupProgress, nullptr,
                                              &progress);
    if (zip_close(zip.get()) != 0) {
        const std::string why = discard();
        return failure(
            ArchiveOutcome::WriteFailed,
            message(ALMANOR_TEXT("almanor::data", "The archive %1 could not be written: %2"),
                    {target.string(), why}));
    }
    (void)zip.release();  // closed and freed by zip_close
    return std::nullopt;
}

// Reads every entry of a written archive back (libzip checks each CRC) and
// compares names and sizes with what was added.
Status readBack(const fs::path& file, const std::vector<AddedEntry>& expected) {
    int code = 0;
    ZipPtr archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        return makeError(ErrorCode::Io, "the written archive does not open: " + zipErrorText(code));
    }
    if (zip_get_num_entries(archive.get(), 0) != static_cast<zip_int64_t>(expected.size())) {
        return makeError(ErrorCode::Io, "the written archive lacks entries");
    }
    std::vector<char> buffer(kCopyBufferSize);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& name = expected[i].name;
        zip_stat_t st;
        if (zip_stat_index(archive.get(), i, 0, &st) != 0 || st.name == nullptr ||
            name != st.name || st.size != expected[i].size) {
            return makeError(ErrorCode::Io,
                             "entry " + name + " of the written archive differs from its file");
        }
        ZipFilePtr entry(zip_fopen_index(archive.get(), i, 0));
        if (!entry) {
            return makeError(ErrorCode::Io, "entry " + name + " does not read back");
        }
        std::uint64_t total = 0;
        while (true) {
            zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0) {
                return makeError(ErrorCode::Io,
                                 "entry " + name + " does not read back: " +
                                     zip_error_strerror(zip_file_get_error(entry.get())));
            }
            if (got == 0) {
                break;
            }
            total += static_cast<std::uint64_t>(got);
        }
        if (total != expected[i].size) {
            return makeError(ErrorCode::Io, "entry " + name + " reads back short");
        }
    }
    return {};
}

// The name an archive that lacks files is kept under, beside the target:
// "good.zip" becomes "good-incomplete.zip".
fs::path incompleteName(const fs::path& target) {
    return target.parent_path() /
           (target.stem().string() + "-incomplete" + target.extension().string());
}

// Checks the written archive and puts it in the place of the old one; one
// that lacks files goes under its incomplete name instead, the old archive
// left as it was.
StepFailure verifyAndReplace(OutputFile& output, const BackupPaths& paths,
                             const std::vector<AddedEntry>& added, bool complete,
                             const BackupOptions& options) {
    auto checked = readBack(output.temporary(), added);
    if (!checked) {
        output.discard();
        return failure(ArchiveOutcome::WriteFailed,
                       message(ALMANOR_TEXT("almanor::data", "The archive %1 is not sound: %2"),
                               {paths.target.string(), checked.error().message}));
    }
    hookAt(options.testHook, "backup:verified");
    Status placed;
    if (complete) {
        placed = output.commit();
    } else {
        auto kept = checkOutputTarget(incompleteName(paths.target), paths.kept);
        placed = kept ? output.commitAs(*kept) : Status(kept.error());
    }
    if (!placed) {
        output.discard();
        return failure(
            ArchiveOutcome::WriteFailed,
            message(ALMANOR_TEXT("almanor::data", "The archive %1 cannot be replaced: %2"),
                    {paths.target.string(), placed.error().message}));
    }
    hookAt(options.testHook, "backup:renamed");
    return std::nullopt;
}

}  // namespace

ArchiveReport backup(const fs::path& sourceFolder, const fs::path& archive,
                     const BackupOptions& options) {
    ArchiveReport report;
    auto fail = [&](const ArchiveFailure& failure) {
        setFailure(report, failure);
        return report;
    };
    BackupPaths paths;
    if (auto failed = checkPaths(sourceFolder, archive, options.keptFolders, paths)) {
        return fail(*failed);
    }
    paths.server = namesServer(paths.source);
    UseLock lock;
    std::error_code ec;
    if (options.holdExclusiveUse &&
        (paths.server || fs::exists(paths.source / kDatabaseFileName, ec))) {
        if (auto failed = takeExclusiveUse(paths.source, lock)) {
            return fail(*failed);
        }
    }
    RegistrationPause pause(options.registry, paths.source);
    if (!paths.server) {
        // A database that does not open is archived as it lies (or skipped).
        (void)settleJournal(paths.source, options.cipher);
    }

    // "ZSF.TXT" goes into the source folder as before each backup; the archive
    // takes its content from memory, so a read-only source still gets one.
    const std::string folderInfo = encodeText(folderInfoText(paths.source), options.passPhrase);
    (void)writeFileAtomically(
        findNoCase(paths.source, kFolderInfoFileName).value_or(paths.source / kFolderInfoFileName),
        folderInfo);

    std::vector<SourceFile> files;
    if (auto failed = listSourceFiles(paths, options, files)) {
        return fail(*failed);
    }
    if (files.size() + 1 > kMaxArchiveEntries) {
        return fail(failure(ArchiveOutcome::TooLarge,
                            message(ALMANOR_TEXT("almanor::data",
                                                 "The folder %1 holds %2 files, more than a "
                                                 "restore takes (%3); nothing was backed up."),
                                    {paths.source.string(), std::to_string(files.size()),
                                     std::to_string(kMaxArchiveEntries - 1)})));
    }
    removeStaleTemporaries(paths.folder);
    hookAt(options.testHook, "backup:listed");
    auto output = OutputFile::begin(paths.target, paths.kept);
    if (!output) {
        return fail(failure(ArchiveOutcome::WriteFailed, output.error().wording));
    }
    const fs::path temp = output->temporary();
    const fs::path snapshot = temp.parent_path() / (temp.filename().string() + "-data");
    struct SnapshotRemoval {
        const fs::path& folder;
        ~SnapshotRemoval() {
            std::error_code removed;
            fs::remove_all(folder, removed);
        }
    } snapshotRemoval{snapshot};
    if (paths.server) {
        SourceFile database;
        if (auto failed = snapshotServer(paths, options, snapshot, database)) {
            return fail(*failed);
        }
        files.push_back(database);
        std::sort(files.begin(), files.end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    }
    const std::vector<SourceFile> readable = readableFiles(files, options, report);
    std::vector<AddedEntry> added;
    if (auto failed = writeArchive(temp, paths.target, readable, folderInfo, options, added)) {
        return fail(*failed);
    }
    hookAt(options.testHook, "backup:written");
    if (auto failed = verifyAndReplace(*output, paths, added, report.skipped.empty(), options)) {
        return fail(*failed);
    }
    for (const auto& entry : added) {
        report.files.push_back(entry.name);
    }
    notifyCompleted(options.observer, static_cast<int>(files.size() + 1),
                    static_cast<int>(added.size()), static_cast<int>(report.skipped.size()));

    if (!report.skipped.empty()) {
        return fail(failure(
            ArchiveOutcome::Incomplete,
            message(ALMANOR_TEXT("almanor::data",
                                 "%1 file(s) could not be read and are missing from the archive. "
                                 "The incomplete archive was kept as %2; %3 was left as it was."),
                    {std::to_string(report.skipped.size()), incompleteName(paths.target).string(),
                     paths.target.string()})));
    }
    auto recorded = writeBackupLocation(paths.target, paths.source, options.passPhrase);
    if (!recorded) {
        report.wording =
            message(ALMANOR_TEXT("almanor::data", "The folder could not record the archive: %1"),
                    {recorded.error().message});
        report.message = report.wording.english();
    }
    return report;
}

}  // namespace almanor::data
