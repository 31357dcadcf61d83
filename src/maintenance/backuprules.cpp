/*
 * Keeps the folder to back up and the archive to write, and takes a backup from the questions to
 * the reported result. A new source proposes a destination, and a change of either path ends in
 * changed(), which tells the handler. run() settles the overwrite question first, then holds a
 * RegistrationPause around data::backup and reports last. The permission to overwrite lasts for
 * one run.
 */
#include "maintenance/backuprules.h"

#include <QFileInfo>

#include "data/backuplocator.h"
#include "maintenance/archive_run.h"
#include "maintenance/registrationpause.h"
#include "maintenance/runlog.h"
#include "maintenance/texts.h"
#include "platform/qt_path.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/kept_folders.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

BackupRules::BackupRules(const app::ScreenContext& context) : context_(context) {}

void BackupRules::setSource(const QString& folder) {
    // Stored before the destination, because setDestination already calls the handler, which then
    // sees the new pair. A non-empty folder thus notifies twice; an empty one leaves the
    // destination as it was.
    source_ = fullPath(folder);
    if (!folder.isEmpty()) {
        auto proposed = data::defaultBackupFile(platform::toPath(folder),
                                                platform::toPath(topFolderOf(context_)),
                                                passPhraseOf(context_), data::today());
        // Without a proposal the destination is emptied, so canBackUp() turns false and the new
        // folder is not paired with the old archive.
        setDestination(proposed ? platform::fromPath(*proposed) : QString());
    }
    changed();
}

void BackupRules::setDestination(const QString& archive) {
    destination_ = fullPath(archive);
    changed();
}

bool BackupRules::canBackUp() const {
    return !source_.isEmpty() && !destination_.isEmpty();
}

void BackupRules::chooseSource() {
    const QString folder = context_.ui().chooseFolder(texts::folderToBackUp(), source_);
    if (!folder.isEmpty()) {
        setSource(app::withTrailingSeparator(folder));
    }
}

void BackupRules::chooseDestination() {
    const QString file =
        context_.ui().chooseSaveFile(texts::backupDataCaption(), destination_, texts::zipFiles());
    if (file.isEmpty()) {
        return;
    }
    const QFileInfo info(file);
    // Only an existing file can be refused here; a new name passes, and the old destination stays
    // when the file is read-only.
    if (info.exists() && !info.isWritable()) {
        context_.ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                           texts::problemTitle(), texts::archiveReadOnly()});
        return;
    }
    setDestination(file);
    overwriteAllowed_ = true;
}

data::ArchiveReport BackupRules::run(RunLog& log) {
    data::ArchiveReport report;
    if (context_.workplace == nullptr || !canBackUp()) {
        return report;
    }
    // Decided once, so that the pause and the options work from the same answer.
    const bool currentData = backsUpCurrentData();
    if (!confirmOverwrite()) {
        return report;
    }
    // Cleared before the backup starts, so a run that fails uses the permission up as well and the
    // next one asks again if the archive exists.
    overwriteAllowed_ = false;
    RegistrationPause pause(context_, source_, currentData);
    log.start(texts::backingUp(), texts::backupCommencing());
    report = data::backup(platform::toPath(source_), platform::toPath(destination_),
                          optionsFor(log, currentData));
    // Ended before the report, which can open a message box and wait for the user.
    pause.end();
    reportResult(report, log);
    return report;
}

bool BackupRules::backsUpCurrentData() const {
    // isDataDirectory is false without a workplace, so the pointer is followed only when there is
    // one; the order of the two tests matters.
    return isDataDirectory(context_, source_) && !context_.workplace->isBadData();
}

bool BackupRules::confirmOverwrite() {
    if (overwriteAllowed_ || !QFileInfo::exists(destination_)) {
        return true;
    }
    return context_.ui().okCancel(
        texts::archiveExists(),
        texts::archiveExists() + QLatin1Char('.') + texts::overwriteQuestion() + QLatin1Char('?'));
}

data::BackupOptions BackupRules::optionsFor(RunLog& log, bool currentData) const {
    data::BackupOptions options;
    options.passPhrase = passPhraseOf(context_);
    options.cipher = cipherOf(context_);
    options.includeLogFiles = includeLogFiles_;
    options.keptFolders = app::keptFolders(context_.workplace);
    // Exclusive use is asked for only when the source is the program's own data and not marked
    // bad; another folder is archived without it.
    options.holdExclusiveUse = currentData;
    options.observer = logObserver(log, texts::copying());
    return options;
}

void BackupRules::reportResult(const data::ArchiveReport& report, RunLog& log) {
    // Tested before complete(), so that data in use gets its own message box instead of the
    // general failure line with a code.
    if (report.outcome == data::ArchiveOutcome::InUse) {
        reportInUse(context_, log, texts::backupIncomplete(), texts::backupNotPossible());
        return;
    }
    if (!report.complete()) {
        context_.ui().beep();
        log.setStatus(texts::backupIncomplete() + QStringLiteral(" (%1)").arg(report.code()), true);
        log.addLine(texts::backupIncomplete() + QStringLiteral(": ") +
                    QString::fromStdString(report.message));
        return;
    }
    log.addLine(texts::backupComplete());
    log.setStatus(texts::backupComplete(), false);
}

void BackupRules::changed() {
    // The handler is optional, and calling an empty std::function would throw.
    if (changed_) {
        changed_();
    }
}

}  // namespace almanor::maintenance
