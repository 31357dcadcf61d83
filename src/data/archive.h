// Backup of a data directory into a zip archive and restore from one.
//
// A backup holds exclusive use of the database for the whole run, writes the
// archive to a temporary file beside the destination, reads it back and only
// then renames it over the old archive. A restore extracts into a staging
// folder inside the destination (so on the same volume), checks every entry
// and that the database opens, and then moves the files in, the database
// last; a restore interrupted after its checks is completed by whatever opens
// the directory next (`completeInterruptedRestore`), one interrupted before
// them leaves the directory as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ciphersettings.h"
#include "data/message.h"
#include "data/result.h"

namespace almanor::data {

class EncryptionRegistry;

// The staging folder of a restore, inside the destination.
inline constexpr std::string_view kRestoreStagingFolder = ".almanor-restore";

// How an archive run ended. The three codes that the restore names keep
// their numbers; the others are this program's own.
enum class ArchiveOutcome {
    Complete = 0,
    Incomplete = 1,       // files were skipped (backup)
    EmptyArchive = 500,   // the archive holds no entry
    PrematureEnd = 502,   // the archive ends before its end record (truncated)
    CannotOpen = 503,     // missing, unreadable or not a zip archive
    Damaged = 504,        // an entry fails its CRC or cannot be decompressed
    UnsafeEntry = 505,    // an entry would leave the destination, or is a link
    TooLarge = 506,       // entry sizes beyond any genuine archive or the free space
    NotOurs = 507,        // the archive holds no data directory
    BadDatabase = 508,    // the restored database does not open with the pass phrase
    InUse = 509,          // exclusive use refused
    WriteFailed = 510,    // the archive or the destination could not be written
    SourceMissing = 511,  // the folder to back up does not exist
};

struct ArchiveEvent {
    enum class Kind {
        File,       // a file is being added or restored (`name`)
        Skipped,    // a file was skipped (`name`, `detail` the reason)
        Percent,    // `percent` of the work is done
        Completed,  // `total`, `processed` and `skipped` are set
    };
    Kind kind = Kind::File;
    std::string name;
    std::string detail;
    int percent = 0;
    int total = 0;
    int processed = 0;
    int skipped = 0;
};

using ArchiveObserver = std::function<void(const ArchiveEvent&)>;
// Called at named points of a run ("backup:written", "restore:committed", ...)
// so that tests can stop a process where they choose.
using ArchiveTestHook = std::function<void(std::string_view point)>;

struct ArchiveReport {
    ArchiveOutcome outcome = ArchiveOutcome::Complete;
    std::string message;  // what went wrong, for the user
    // The message as a translatable text (data/message.h); `message` is its
    // English wording. Empty where the message passes on another error's
    // description.
    Message wording;
    std::vector<std::string> files;    // entry names added or restored
    std::vector<std::string> skipped;  // files left out because they could not be read
    bool complete() const { return outcome == ArchiveOutcome::Complete; }
    int code() const { return static_cast<int>(outcome); }
};

struct BackupOptions {
    std::string passPhrase;  // for "ZSF.TXT" and "BFLoc.txt"
    // The cipher of the folder's database, to settle a journal left by a
    // crashed writer before the files are read; none for a plain one.
    std::optional<CipherSettings> cipher;
    bool includeLogFiles = false;
    // Other folders the archive is never written into (the reference folder);
    // the source folder is always one.
    std::vector<std::filesystem::path> keptFolders;
    // Exclusive use of the folder's database for the whole run (the backup
    // of the current data); the backup of another folder may do without.
    bool holdExclusiveUse = true;
    // Unregistered for the run and registered again on every way out.
    EncryptionRegistry* registry = nullptr;
    ArchiveObserver observer;
    ArchiveTestHook testHook;
};

// Backs `sourceFolder` up into `archive`. Leaves out the archive itself, the
// lock file, log files (unless asked for) and sub-folders; adds "ZSF.TXT".
// On success (nothing skipped) writes "BFLoc.txt" into the source folder.
// On any failure the previous archive is untouched.
ArchiveReport backup(const std::filesystem::path& sourceFolder,
                     const std::filesystem::path& archive, const BackupOptions& options);

// Receives the restored directory after the swap, the exclusive use already
// released: the structure verification. True when it passed.
using StructureCheck = std::function<bool(const std::filesystem::path& directory)>;

struct RestoreOptions {
    // The database in the archive must open under this cipher (none: plain).
    std::optional<CipherSettings> cipher;
    // Also read every page of the restored database before the swap
    // (quick_check): the CRCs prove only that the files are what was
    // archived, and a database damaged before its backup opens with the key.
    bool checkPages = true;
    EncryptionRegistry* registry = nullptr;
    StructureCheck verify;
    ArchiveObserver observer;
    ArchiveTestHook testHook;
    // Free space the restore leaves on the destination's volume.
    std::uint64_t reserveBytes = 16u << 20;
};

struct RestoreReport : ArchiveReport {
    std::optional<bool> structureValid;  // set when a verification ran
    // The sub-folder of the destination that its files which the archive does
    // not hold were moved into ("" none were).
    std::string setAside;
};

// Restores `archive` into `destination` (created when missing). On any
// failure before the swap the destination is as it was. Afterwards the
// destination holds the archive's files and its lock file; its other files
// are moved into a dated sub-folder (`RestoreReport::setAside`), never deleted.
RestoreReport restore(const std::filesystem::path& archive,
                      const std::filesystem::path& destination, const RestoreOptions& options);

// The folder an archive was made from ("ZSF.TXT" deciphered), or
// "UNKNOWN SOURCE".
std::string archiveSourceFolder(const std::filesystem::path& archive, std::string_view passPhrase);

// Completes or discards a restore that was interrupted in `directory`; the
// caller holds exclusive use of it.
Status recoverInterruptedRestore(const std::filesystem::path& directory);

// Whether a restore left its work in `directory` (the staging folder or the
// commit mark): one runs there now or one was interrupted.
bool restoreLeftWork(const std::filesystem::path& directory);

// Makes `directory` fit to be opened for use: a restore interrupted after its
// commit mark is completed, the staging folder of one interrupted before it
// removed. Takes no lock and touches nothing when no restore left work there.
// Otherwise it takes exclusive use of the database for the moment of the
// repair; while any other use holds the database (a restore running now
// among them) it touches nothing and refuses (ErrorCode::InUse), naming the
// folder. `Database::open` calls it, so every way of opening a data
// directory does.
Status completeInterruptedRestore(const std::filesystem::path& directory);

}  // namespace almanor::data
