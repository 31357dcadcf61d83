/*
 * Moves the program from one data directory to another and undoes the move when its verification
 * fails. A chosen folder is normalised, checked on disk and, if it holds the sample marker,
 * confirmed by the user; then verifyOwner switches the encryption pattern, the search path and the
 * stored setting over to it. The directory in use lives in the application object, which is
 * changed before verification and put back on failure. open must run first, because cancel returns
 * to what it recorded.
 */
#include "shell/datadirectoryrules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/datadir.h"
#include "platform/file_system.h"
#include "shell/application.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/texts.h"

namespace almanor::app {

namespace {

// What an open failure was, by its cause or, for engines that only give a
// number, by the numbers of the table engine.
DataCause causeOf(const DataError& error) {
    // A cause the gateway already worked out wins; the number counts only when the cause is Other.
    // Other with 1705 becomes InUse, while an unlisted number stays Other and ends in the default
    // text of verifyOwner.
    if (error.cause != DataCause::Other) {
        return error.cause;
    }
    switch (error.number) {
        case 1552:
        case 41:
            return DataCause::NotDatabase;
        case 1705:
            return DataCause::InUse;
        case 2091:
            return DataCause::Damaged;
        default:
            return DataCause::Other;
    }
}

}  // namespace

DataDirectoryRules::DataDirectoryRules(Application& application, DataGateway& gateway,
                                       Interaction& ui)
    : app_(application), gateway_(gateway), ui_(ui) {}

// Later code relies on the single trailing slash: it appends file names directly and strips the
// slash with chopped(1). cleanPath removes a trailing slash except at a root, so one is added only
// where missing: /data/../almanor// becomes /almanor and then /almanor/. Blank input gives an
// empty string, which callers read as no folder.
QString DataDirectoryRules::normalizedFolder(const QString& folder) {
    if (folder.trimmed().isEmpty()) {
        return {};
    }
    QString path =
        QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(folder).absoluteFilePath()));
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

bool DataDirectoryRules::sameFolder(const QString& a, const QString& b) {
    const QString x = normalizedFolder(a);
    const QString y = normalizedFolder(b);
    // Two empty paths do not count as the same folder; cancel has its own test for that case.
    if (x.isEmpty() || y.isEmpty()) {
        return false;
    }
    if (x.compare(y, platform::kFileNamesIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
        0) {
        return true;
    }
    // The same folder reached another way (a link).
    const QString rx = QFileInfo(x).canonicalFilePath();
    // canonicalFilePath resolves links but returns an empty string for a path that does not exist,
    // so without the first test two missing folders would pass as the same.
    return !rx.isEmpty() && rx == QFileInfo(y).canonicalFilePath();
}

void DataDirectoryRules::open() {
    newIsOk = !app_.dataDirectory.isEmpty();
    oldDataDirectory = app_.dataDirectory;
    shownDirectory = app_.dataDirectory;
}

void DataDirectoryRules::dataError(const QString& text, const QString& folder) {
    ui_.beep();
    ui_.warning(texts::dataError(), text + QLatin1Char(' ') + QDir::toNativeSeparators(folder));
}

void DataDirectoryRules::registerDirectory(const QString& directory) {
    // Applies to encrypted data only. The pattern is the folder with the wildcard appended, and
    // unregisterDirectory must build the identical text to take it back. An empty directory is
    // skipped, since the pattern would then name no folder at all.
    if (app_.encrypt && !directory.isEmpty()) {
        gateway_.registerPattern(directory + QStringLiteral("*.*"), app_.settings.passPhrase());
    }
}

void DataDirectoryRules::unregisterDirectory(const QString& directory) {
    if (app_.encrypt && !directory.isEmpty()) {
        gateway_.unregisterPattern(directory + QStringLiteral("*.*"));
    }
}

// Needs a normalised folder, because chopped(1) removes the last character unseen. The tests run
// from the drive inwards, so the message names the outermost thing that is wrong.
bool DataDirectoryRules::checkFolder(const QString& folder) {
    const QString root = driveRoot(folder);
    if (!root.isEmpty() && !QFileInfo(root).isDir()) {
        dataError(texts::driveMissing(), folder);
        return false;
    }
    const QFileInfo info(folder.chopped(1));
    if (!info.exists()) {
        dataError(texts::folderMissing(), folder);
        return false;
    }
    if (!info.isDir()) {
        dataError(texts::notAFolder(), folder);
        return false;
    }
    if (!info.isReadable() || !QDir(folder).isReadable()) {
        dataError(texts::folderUnreadable(), folder);
        return false;
    }
    return true;
}

bool DataDirectoryRules::change(const QString& chosen) {
    return takeIntoUse(chosen, true);
}

bool DataDirectoryRules::takeIntoUse(const QString& chosen, bool askAboutSample) {
    const QString folder = normalizedFolder(chosen);
    if (folder.isEmpty()) {
        return false;  // the dialog was cancelled
    }
    if (!checkFolder(folder)) {
        return false;
    }
    // A folder without the database file still passes when it names a server.
    if (!QFileInfo(folder + databaseFileName()).isFile() && !namesServer(folder)) {
        dataError(texts::noValidData(), folder);
        return false;
    }
    if (askAboutSample &&
        QFileInfo::exists(folder + QString::fromLatin1(data::kSampleMarkerFileName.data()))) {
        const Answer answer = ui_.ask({MessageIcon::Critical, MessageButtons::YesNo,
                                       texts::dataSourceWarning(), texts::sampleWarning()});
        if (answer != Answer::Yes) {
            return false;
        }
    }
    if (sameFolder(folder, app_.dataDirectory)) {
        return newIsOk;  // already the one in use: nothing to change
    }
    // verifyOwner reads the new folder from the application, so the old one is saved before it is
    // overwritten and handed over as the place to return to.
    const QString previous = app_.dataDirectory;
    app_.dataDirectory = folder;
    shownDirectory = folder;
    verifyOwner(previous);
    if (!newIsOk) {
        shownDirectory = app_.dataDirectory;
    }
    return newIsOk;
}

bool DataDirectoryRules::verifyOwner(const QString& previous) {
    newIsOk = false;
    openError = false;
    const QString folder = app_.dataDirectory;
    unregisterDirectory(previous);
    // Kept so that the failure branch can restore the search path exactly, whatever it held
    // before.
    const QString searchPath = app_.searchPath();
    app_.setSearchPath(app_.pathList + QLatin1Char(';') + folder);
    registerDirectory(folder);

    {
        // The block limits the life of the handle: the trial connection is released before the
        // structures are verified or the move is undone.
        DataError error;
        const std::unique_ptr<DatabaseHandle> database = gateway_.openDatabase(folder, error);
        if (!database) {
            openError = true;
            QString text;
            switch (causeOf(error)) {
                case DataCause::InUse:
                case DataCause::AccessDenied:
                    text = texts::databaseAccessDenied();
                    break;
                case DataCause::Damaged:
                    text = texts::databaseDamaged();
                    break;
                case DataCause::WrongPassPhrase:
                    text = texts::databaseWrongPassPhrase();
                    break;
                default:
                    text = texts::noValidData();
                    break;
            }
            ui_.beep();
            ui_.warning(texts::dataError(),
                        text + QLatin1Char(' ') + QDir::toNativeSeparators(folder) +
                            (error.text.trimmed().isEmpty()
                                 ? QString()
                                 : QStringLiteral("\n\n") + error.text.trimmed()));
        }
    }
    if (openError) {
        dataError(texts::noValidData(), folder);
    } else {
        newIsOk = true;
    }
    if (newIsOk) {
        newIsOk = app_.verifyStructures();
    }
    // The setting is written only after the structures pass, so a directory that fails them is not
    // stored as the user's choice. A nonzero result from the write counts as a failure and undoes
    // the move as well.
    if (newIsOk && app_.settings.writeDataDirectory(folder) != 0) {
        dataError(texts::settingNotStored(), folder);
        newIsOk = false;
    }
    if (newIsOk) {
        app_.warnAboutConnection();
    }
    if (!newIsOk) {
        unregisterDirectory(folder);
        app_.dataDirectory = previous;
        registerDirectory(previous);
        app_.setSearchPath(searchPath);
    }
    return newIsOk;
}

bool DataDirectoryRules::createAndUse(const QString& chosen, bool sample) {
    const QString folder = normalizedFolder(chosen);
    if (folder.isEmpty()) {
        return false;
    }
    // The folder need not exist yet; what is refused here is a name already taken by something
    // other than a directory.
    const QFileInfo info(folder.chopped(1));
    if (info.exists() && !info.isDir()) {
        dataError(texts::notAFolder(), folder);
        return false;
    }
    DataError error;
    if (!gateway_.createDataDirectory(folder, app_.encrypt ? app_.settings.passPhrase() : QString(),
                                      sample, error)) {
        ui_.beep();
        ui_.warning(texts::dataError(), texts::newDataDirectoryFailed() + QLatin1Char(' ') +
                                            QDir::toNativeSeparators(folder) +
                                            QStringLiteral("\n\n") + error.text.trimmed());
        return false;
    }
    // The user asked for the sample data: no question whether to use it.
    return takeIntoUse(folder, !sample);
}

void DataDirectoryRules::cancel() {
    const QString current = app_.dataDirectory;
    // sameFolder answers false when either side is empty, so an empty current directory is tested
    // apart: empty to empty is no change. Going from /almanor/ back to an originally empty value
    // does count as one, and the empty value is then written to the settings.
    const bool changed =
        current.isEmpty() ? !oldDataDirectory.isEmpty() : !sameFolder(current, oldDataDirectory);
    if (changed) {
        unregisterDirectory(current);
        registerDirectory(oldDataDirectory);
        app_.dataDirectory = oldDataDirectory;
        app_.settings.writeDataDirectory(oldDataDirectory);
    }
    app_.setSearchPath(app_.pathList + QLatin1Char(';') + oldDataDirectory);
    shownDirectory = oldDataDirectory;
    newIsOk = !oldDataDirectory.isEmpty();
}

}  // namespace almanor::app
