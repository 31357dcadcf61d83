/*
 * Holds small steps that the backup and restore code share: building failures and events,
 * recognising work files and taking hold of a data directory. The two failure functions fill one
 * of two text fields, and setFailure copies the result into a report. takeExclusiveUse joins the
 * lock with the completion of an interrupted restore, so that on success its caller holds a folder
 * with no restore half done.
 */
#include "data/archive_common.h"

#include "data/backuplocator.h"
#include "data/database.h"
#include "data/journal_settle.h"

namespace almanor::data::detail {

namespace fs = std::filesystem;

// The text belongs to the error object, so it is copied out before zip_error_fini frees it.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

ArchiveFailure failure(ArchiveOutcome outcome, Message wording) {
    return ArchiveFailure{outcome, std::move(wording), {}};
}

// Leaves the wording empty, which makes ArchiveFailure::text() fall back to the plain text.
ArchiveFailure failure(ArchiveOutcome outcome, std::string plain) {
    return ArchiveFailure{outcome, {}, std::move(plain)};
}

void setFailure(ArchiveReport& report, const ArchiveFailure& failure) {
    report.outcome = failure.outcome;
    report.message = failure.text();
    report.wording = failure.wording;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    // The size test comes first, as the subtraction would wrap for a text shorter than the suffix.
    return text.size() >= suffix.size() &&
           sameFileName(text.substr(text.size() - suffix.size()), suffix);
}

// rfind at position 0 is a prefix test. The temporary suffix may stand anywhere, so a name with
// more letters after it, such as "x.almanor-tmp.a1", counts too.
bool isOwnWorkFile(std::string_view name) {
    return name.rfind(".almanor-", 0) == 0 || name.find(kTempSuffix) != std::string_view::npos;
}

void notify(const ArchiveObserver& observer, const ArchiveEvent& event) {
    if (observer) {
        observer(event);
    }
}

ArchiveEvent makeEvent(ArchiveEvent::Kind kind, std::string name, std::string detail) {
    ArchiveEvent event;
    event.kind = kind;
    event.name = std::move(name);
    event.detail = std::move(detail);
    return event;
}

void notifyPercent(const ArchiveObserver& observer, int percent) {
    ArchiveEvent event = makeEvent(ArchiveEvent::Kind::Percent);
    event.percent = percent;
    notify(observer, event);
}

void notifyCompleted(const ArchiveObserver& observer, int total, int processed, int skipped) {
    ArchiveEvent event = makeEvent(ArchiveEvent::Kind::Completed);
    event.total = total;
    event.processed = processed;
    event.skipped = skipped;
    notify(observer, event);
}

void hookAt(const ArchiveTestHook& hook, std::string_view point) {
    if (hook) {
        hook(point);
    }
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

Status settleJournal(const fs::path& folder, const std::optional<CipherSettings>& cipher) {
    return settleLeftJournal(folder, cipher);
}

// Gives the names as they are spelled on disk, so that they can be used as paths; a folder that
// cannot be opened gives an empty list.
std::vector<std::string> sideFilesOf(const fs::path& folder, std::string_view database) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (auto suffix : kSideFileSuffixes) {
            if (sameFileName(name, std::string(database) + std::string(suffix))) {
                found.push_back(name);
            }
        }
    }
    return found;
}

StepFailure takeExclusiveUse(const fs::path& folder, UseLock& lock) {
    auto acquired = UseLock::acquire(folder, "", UseMode::Exclusive);
    if (!acquired) {
        if (acquired.error().code == ErrorCode::InUse) {
            return failure(ArchiveOutcome::InUse,
                           message(ALMANOR_TEXT("almanor::data",
                                                "The database is in use by another user or "
                                                "program. Close every screen and program that "
                                                "uses it and try again.")));
        }
        return failure(ArchiveOutcome::WriteFailed, acquired.error().describe());
    }
    // The lock passes to the caller before the recovery, which moves files and needs exclusive
    // use; it stays there even if the recovery fails.
    lock = std::move(*acquired);
    if (auto recovered = recoverInterruptedRestore(folder); !recovered) {
        return failure(ArchiveOutcome::WriteFailed, recovered.error().describe());
    }
    return std::nullopt;
}

}  // namespace almanor::data::detail
