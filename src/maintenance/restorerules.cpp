#include "maintenance/restorerules.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "data/backuplocator.h"
#include "maintenance/archive_run.h"
#include "maintenance/registrationpause.h"
#include "maintenance/runlog.h"
#include "maintenance/texts.h"
#include "platform/qt_path.h"
#include "ui/datagateway.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

namespace {

// The short date and time of the locale.
QString shortDateTime(const QDateTime& time) {
    return QLocale().toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QLocale().toString(time.time(), QLocale::ShortFormat);
}

// The text of the log line of a failed restore.
QString failureText(data::ArchiveOutcome outcome) {
    switch (outcome) {
        case data::ArchiveOutcome::EmptyArchive:
            return texts::archiveEmpty();
        case data::ArchiveOutcome::PrematureEnd:
            return texts::archiveEndsEarly();
        case data::ArchiveOutcome::CannotOpen:
            return texts::restoreIncomplete();
        default:
            return texts::archiveRefused();
    }
}

}  // namespace

RestoreRules::RestoreRules(const app::ScreenContext& context) : context_(context) {}

bool RestoreRules::start() {
    app::Workplace* workplace = context_.workplace;
    if (workplace == nullptr) {
        return false;
    }
    const QString directory = workplace->dataDirectory();
    destination_ = fullPath(directory);
    if (!directory.isEmpty()) {
        auto proposed = data::defaultRestoreFile(platform::toPath(directory),
                                                 platform::toPath(topFolderOf(context_)),
                                                 passPhraseOf(context_));
        if (proposed) {
            setArchive(platform::fromPath(*proposed));
        }
    }
    changed();
    return true;
}

void RestoreRules::setArchive(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    archive_ = fullPath(name);
    const QFileInfo info(name);
    createdOn_ = info.isFile() ? shortDateTime(info.lastModified()) : QString();
    createdFrom_ = fullPath(QString::fromStdString(
        data::archiveSourceFolder(platform::toPath(name), passPhraseOf(context_))));
    changed();
}

void RestoreRules::setDestination(const QString& folder) {
    destination_ = fullPath(folder);
    changed();
}

bool RestoreRules::canRestore() const {
    return !archive_.isEmpty() && QFileInfo(archive_).isFile() && !destination_.isEmpty();
}

void RestoreRules::chooseArchive() {
    const QFileInfo current(archive_);
    const QString start = current.isDir() ? archive_ : current.absolutePath();
    const QString file =
        context_.ui().chooseOpenFile(texts::selectBackup(), start, texts::compressedZipFiles());
    if (file.isEmpty()) {
        return;
    }
    if (!QFileInfo::exists(file)) {
        context_.ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                           texts::selectBackup(), texts::noSuchFile()});
        return;
    }
    setArchive(file);
}

void RestoreRules::chooseDestination() {
    const QString folder = context_.ui().chooseFolder(texts::folderToRestoreInto(), destination_);
    if (folder.isEmpty()) {
        return;
    }
    if (data::samePath(platform::toPath(folder), platform::toPath(app::programFolder()))) {
        context_.ui().beep();
        context_.ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                           texts::invalidDestination(), texts::programFolderRefused()});
        return;
    }
    setDestination(app::withTrailingSeparator(folder));
    if (auto last = data::lastBackupFile(platform::toPath(folder), passPhraseOf(context_))) {
        setArchive(platform::fromPath(*last));
    }
}

data::RestoreReport RestoreRules::run(RunLog& log) {
    data::RestoreReport report;
    if (context_.workplace == nullptr || archive_.isEmpty() || destination_.isEmpty()) {
        return report;
    }
    if (!confirmOrigin()) {
        return report;
    }
    const bool currentData = isDataDirectory(context_, destination_);
    RegistrationPause pause(context_, destination_, currentData);
    log.start(texts::restoreCommencing(), texts::restoreCommencing());
    data::RestoreOptions options;
    options.cipher = cipherOf(context_);
    options.observer = logObserver(log, texts::restoring());
    report = data::restore(platform::toPath(archive_), platform::toPath(destination_), options);
    pause.end();
    if (reportResult(report, log) && currentData) {
        verifyRestoredData(report, log);
    }
    return report;
}

bool RestoreRules::confirmOrigin() {
    QString question;
    if (createdFrom_ == data::kUnknownSource.data()) {
        question = texts::originUnknown();
    } else if (!data::samePath(platform::toPath(createdFrom_), platform::toPath(destination_))) {
        question = texts::originDifferent();
    }
    return question.isEmpty() ||
           context_.ui().okCancel(texts::differentData(),
                                  question + QStringLiteral("\r\n") + texts::restoreAnyway(),
                                  app::MessageIcon::Question);
}

bool RestoreRules::reportResult(const data::RestoreReport& report, RunLog& log) {
    if (report.outcome == data::ArchiveOutcome::InUse) {
        reportInUse(context_, log, texts::restoreIncomplete(), texts::restoreNotPossible());
        return false;
    }
    if (!report.complete()) {
        const QString code = QStringLiteral(" (%1)").arg(report.code());
        log.setStatus(texts::restoreIncomplete() + code, true);
        context_.ui().beep();
        log.addLine(failureText(report.outcome) + code + QStringLiteral(": ") +
                    QString::fromStdString(report.message));
        return false;
    }
    log.setStatus(texts::restoreComplete(), false);
    log.addLine(texts::restoreComplete());
    if (!report.setAside.empty()) {
        log.addLine(texts::otherFilesSetAside().arg(
            platform::fromPath(platform::toPath(destination_) / report.setAside)));
    }
    return true;
}

void RestoreRules::verifyRestoredData(data::RestoreReport& report, RunLog& log) {
    if (context_.gateway == nullptr) {
        return;
    }
    app::Workplace* workplace = context_.workplace;
    const app::StructureCheck check =
        context_.gateway->verifyStructures(workplace->dataDirectory());
    const bool valid = check.opened && check.ok;
    report.structureValid = valid;
    workplace->setBadData(!valid);
    log.addLine(valid ? texts::restoredDataValid() : texts::restoredDataInvalid());
}

void RestoreRules::changed() {
    if (changed_) {
        changed_();
    }
}

}  // namespace almanor::maintenance
