/*
 * Gathers what archive runs need from the program's settings and turns their events into log
 * output. The functions that read the workplace give an empty or false answer when there is none,
 * so callers need no check of their own. logObserver is handed to a run and writes into the RunLog
 * while it goes on; reportInUse ends a run that could not get at the data.
 */
#include "maintenance/archive_run.h"

#include <QFileInfo>

#include <memory>

#include "data/backuplocator.h"
#include "maintenance/runlog.h"
#include "maintenance/texts.h"
#include "platform/qt_path.h"
#include "settings/settings.h"
#include "ui/interaction.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

namespace fs = std::filesystem;

std::string passPhraseOf(const app::ScreenContext& context) {
    return context.workplace != nullptr ? context.workplace->settings().passPhrase().toStdString()
                                        : std::string();
}

data::CipherSettings cipherOf(const app::ScreenContext& context) {
    data::CipherSettings cipher;
    cipher.passPhrase = passPhraseOf(context);
    return cipher;
}

QString topFolderOf(const app::ScreenContext& context) {
    return context.workplace != nullptr ? context.workplace->topFolder() : QString();
}

bool isDataDirectory(const app::ScreenContext& context, const QString& folder) {
    if (context.workplace == nullptr) {
        return false;
    }
    const QString directory = context.workplace->dataDirectory();
    // An empty data directory matches no folder; it is ruled out before the paths are compared.
    return !directory.isEmpty() &&
           data::samePath(platform::toPath(folder), platform::toPath(directory));
}

QString fullPath(const QString& path) {
    if (path == data::kUnknownSource.data()) {
        return path;
    }
    const QFileInfo info(path);
    // A path that does not exist yet stays as typed. With /work as the current directory, an
    // existing "data/" becomes "/work/data/", while a new "b.zip" remains "b.zip".
    const QString absolute = info.exists() ? info.absoluteFilePath() : path;
    return path.endsWith(QLatin1Char('/')) && !absolute.endsWith(QLatin1Char('/'))
               ? absolute + QLatin1Char('/')
               : absolute;
}

data::ArchiveObserver logObserver(RunLog& log, const QString& fileVerb) {
    // Shared: the store may copy the observer.
    auto currentFile = std::make_shared<QString>();
    // The log is captured by reference and must outlive the observer and its copies.
    return [&log, fileVerb, currentFile](const data::ArchiveEvent& e) {
        const QString name = QString::fromStdString(e.name);
        switch (e.kind) {
            case data::ArchiveEvent::Kind::File:
                // Only a change of name adds a line: events for a, a, b give two lines, but a, b,
                // a would give three.
                if (name != *currentFile) {
                    log.addLine(fileVerb + QStringLiteral(": ") + name);
                    *currentFile = name;
                }
                break;
            case data::ArchiveEvent::Kind::Skipped:
                log.addLine(texts::fileSkippedColon() + QLatin1Char(' ') + name);
                break;
            case data::ArchiveEvent::Kind::Percent:
                log.setProgress(e.percent);
                break;
            case data::ArchiveEvent::Kind::Completed:
                log.setStatusText(texts::results());
                // Sets the bar to its end whatever percentage was reported last.
                log.setProgress(100);
                log.addLine(QString::number(e.total) + QLatin1Char(' ') + texts::filesProcessed());
                log.addLine(QString::number(e.skipped) + QLatin1Char(' ') + texts::filesSkipped());
                break;
        }
        log.settle();
    };
}

void reportInUse(const app::ScreenContext& context, RunLog& log, const QString& incomplete,
                 const QString& title) {
    context.ui().beep();
    // Set before the box is asked for, so the log already shows the outcome by then.
    log.setStatus(incomplete, true);
    context.ui().ask(
        {app::MessageIcon::Warning, app::MessageButtons::Ok, title, texts::databaseInUse()});
}

}  // namespace almanor::maintenance
