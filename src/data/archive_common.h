// What the backup, the restore and the completion of an interrupted restore
// share: the names of their work files, the zip handles, the events they
// report and the steps on a data directory that more than one of them takes.
#pragma once

#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive.h"
#include "data/message.h"
#include "data/uselock.h"

namespace almanor::data::detail {

// The mark that a restore passed its checks: from then on it is completed.
inline constexpr std::string_view kCommitMarker = ".almanor-restore.commit";
// The temporary archive of a backup ends in this.
inline constexpr std::string_view kTempSuffix = ".almanor-tmp";
// What SQLite keeps beside a database while it writes.
inline constexpr std::array<std::string_view, 3> kSideFileSuffixes = {"-journal", "-wal", "-shm"};
inline constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
// The most entries a restore takes; a backup of a folder with more files is
// refused, so that every archive the program makes can be restored.
inline constexpr std::uint64_t kMaxArchiveEntries = 100000;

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

std::string zipErrorText(int code);

// Why a run stopped: the outcome and the message for the user, as a
// translatable text, or as plain text where it passes on another error's
// description.
struct ArchiveFailure {
    ArchiveOutcome outcome = ArchiveOutcome::WriteFailed;
    Message wording;
    std::string plain;

    std::string text() const { return wording.empty() ? plain : wording.english(); }
};

ArchiveFailure failure(ArchiveOutcome outcome, Message wording);
ArchiveFailure failure(ArchiveOutcome outcome, std::string plain);
// What a step gives back: nothing when it succeeded.
using StepFailure = std::optional<ArchiveFailure>;

// Puts the failure into a report.
void setFailure(ArchiveReport& report, const ArchiveFailure& failure);

bool endsWithNoCase(std::string_view text, std::string_view suffix);
// Work files of backups and restores (and of libzip beside them), never
// archived or restored.
bool isOwnWorkFile(std::string_view name);

void notify(const ArchiveObserver& observer, const ArchiveEvent& event);
ArchiveEvent makeEvent(ArchiveEvent::Kind kind, std::string name = {}, std::string detail = {});
void notifyPercent(const ArchiveObserver& observer, int percent);
void notifyCompleted(const ArchiveObserver& observer, int total, int processed, int skipped);
void hookAt(const ArchiveTestHook& hook, std::string_view point);

void removeQuietly(const std::filesystem::path& path);

// Settles what a crashed writer left beside the database (a hot journal
// rolled back, a write-ahead log checkpointed, a journal that was never
// written removed) before its file is archived or replaced
// (journal_settle.h). A database that does not open is left as it is.
Status settleJournal(const std::filesystem::path& folder,
                     const std::optional<CipherSettings>& cipher);

// The names of the side files of `database` in `folder`.
std::vector<std::string> sideFilesOf(const std::filesystem::path& folder,
                                     std::string_view database);

// Takes exclusive use of the folder's database into `lock` and completes or
// discards a restore interrupted there.
StepFailure takeExclusiveUse(const std::filesystem::path& folder, UseLock& lock);

// The name of the sub-folder of `directory` that its files which the restored
// folder does not hold (the archive's names `restored`) are moved into: "" when
// there are none, "Before restore <stamp>" (numbered when taken) otherwise;
// none when the folder cannot be read.
std::optional<std::string> setAsideFolderFor(const std::filesystem::path& directory,
                                             const std::vector<std::string>& restored,
                                             std::string_view stamp);
// The commit mark's content: the sub-folder, then the restored names, a line each.
std::string commitRecordText(const std::string& setAside, const std::vector<std::string>& restored);

// Moves the staged files of a restore that passed its checks into
// `directory`, the database last (after the old folder's other files went to
// the sub-folder the commit mark names), and removes the staging folder and the
// commit mark. Repeated after an interruption, it finishes the work.
Status rollForward(const std::filesystem::path& directory, const ArchiveTestHook& hook);

}  // namespace almanor::data::detail
