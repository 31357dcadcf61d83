#include "shell/datadirectoryrules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "shell/application.h"
#include "ui/interaction.h"
#include "ui/texts.h"
#include "data/datadir.h"

namespace almanor::app {

namespace {

const QString kDatabaseFile = QStringLiteral("nutri.dbc");

// The root of a path's drive ("X:/", "//server/share/", "/"); "" when relative.
QString driveRoot(const QString& path) {
    static const QRegularExpression letter(QStringLiteral("^([A-Za-z]:)[/\\\\]"));
    static const QRegularExpression unc(QStringLiteral("^[/\\\\]{2}([^/\\\\]+)[/\\\\]([^/\\\\]+)"));
    if (const auto m = letter.match(path); m.hasMatch()) {
        return m.captured(1) + QLatin1Char('/');
    }
    if (const auto m = unc.match(path); m.hasMatch()) {
        return QStringLiteral("//%1/%2/").arg(m.captured(1), m.captured(2));
    }
    return QDir::isAbsolutePath(path) ? QDir::rootPath() : QString();
}

// What an open failure was, by its cause or, for engines that only give a
// number, by the numbers of the table engine.
DataCause causeOf(const DataError& error) {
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

bool caseInsensitiveFileSystem() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

}  // namespace

DataDirectoryRules::DataDirectoryRules(Application& application, DataGateway& gateway,
                                       Interaction& ui)
    : app_(application), gateway_(gateway), ui_(ui) {}

QString DataDirectoryRules::NormalizedFolder(const QString& folder) {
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

bool DataDirectoryRules::SameFolder(const QString& a, const QString& b) {
    const QString x = NormalizedFolder(a);
    const QString y = NormalizedFolder(b);
    if (x.isEmpty() || y.isEmpty()) {
        return false;
    }
    if (x.compare(y, caseInsensitiveFileSystem() ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
        return true;
    }
    // The same folder reached another way (a link).
    const QString rx = QFileInfo(x).canonicalFilePath();
    return !rx.isEmpty() && rx == QFileInfo(y).canonicalFilePath();
}

void DataDirectoryRules::Open() {
    NewIsOk = !app_.dataDirectory.isEmpty();
    oldDataDirectory = app_.dataDirectory;
    shownDirectory = app_.dataDirectory;
}

void DataDirectoryRules::dataError(const QString& text, const QString& folder) {
    ui_.beep();
    ui_.warning(CS_DATAERROR, text + QLatin1Char(' ') + QDir::toNativeSeparators(folder));
}

void DataDirectoryRules::registerDirectory(const QString& directory) {
    if (app_.encrypt && !directory.isEmpty()) {
        gateway_.registerPattern(directory + QStringLiteral("*.*"), app_.settings.PassPhrase());
    }
}

void DataDirectoryRules::unregisterDirectory(const QString& directory) {
    if (app_.encrypt && !directory.isEmpty()) {
        gateway_.unregisterPattern(directory + QStringLiteral("*.*"));
    }
}

bool DataDirectoryRules::checkFolder(const QString& folder) {
    const QString root = driveRoot(folder);
    if (!root.isEmpty() && !QFileInfo(root).isDir()) {
        dataError(CS_DRIVEMISSING, folder);
        return false;
    }
    const QFileInfo info(folder.chopped(1));
    if (!info.exists()) {
        dataError(CS_FOLDERMISSING, folder);
        return false;
    }
    if (!info.isDir()) {
        dataError(CS_NOTAFOLDER, folder);
        return false;
    }
    if (!info.isReadable() || !QDir(folder).isReadable()) {
        dataError(CS_FOLDERUNREADABLE, folder);
        return false;
    }
    return true;
}

bool DataDirectoryRules::Change(const QString& chosen) {
    return takeIntoUse(chosen, true);
}

bool DataDirectoryRules::takeIntoUse(const QString& chosen, bool askAboutSample) {
    const QString folder = NormalizedFolder(chosen);
    if (folder.isEmpty()) {
        return false;  // the dialog was cancelled
    }
    if (!checkFolder(folder)) {
        return false;
    }
    if (!QFileInfo(folder + kDatabaseFile).isFile()) {
        dataError(CS_NOVALIDDATA, folder);
        return false;
    }
    if (askAboutSample &&
        QFileInfo::exists(folder + QString::fromLatin1(data::kSampleMarkerFileName.data()))) {
        const Answer answer = ui_.ask(
            {MessageIcon::Critical, MessageButtons::YesNo, CS_DATASOURCEWARNING, CS_SAMPLEWARNING});
        if (answer != Answer::Yes) {
            return false;
        }
    }
    if (SameFolder(folder, app_.dataDirectory)) {
        return NewIsOk;  // already the one in use: nothing to change
    }
    const QString previous = app_.dataDirectory;
    app_.dataDirectory = folder;
    shownDirectory = folder;
    VerifyOwner(previous);
    if (!NewIsOk) {
        shownDirectory = app_.dataDirectory;
    }
    return NewIsOk;
}

bool DataDirectoryRules::VerifyOwner(const QString& previous) {
    NewIsOk = false;
    OpenError = false;
    const QString folder = app_.dataDirectory;
    unregisterDirectory(previous);
    const QString searchPath = app_.searchPath();
    app_.setSearchPath(app_.pathList + QLatin1Char(';') + folder);
    registerDirectory(folder);

    {
        DataError error;
        const std::unique_ptr<DatabaseHandle> database = gateway_.openDatabase(folder, error);
        if (!database) {
            OpenError = true;
            QString text;
            switch (causeOf(error)) {
                case DataCause::InUse:
                case DataCause::AccessDenied:
                    text = CS_DBACCESSDENIED;
                    break;
                case DataCause::Damaged:
                    text = CS_DBDAMAGED;
                    break;
                case DataCause::WrongPassPhrase:
                    text = CS_DBWRONGPASSPHRASE;
                    break;
                default:
                    text = CS_NOVALIDDATA;
                    break;
            }
            ui_.beep();
            ui_.warning(CS_DATAERROR, text + QLatin1Char(' ') + QDir::toNativeSeparators(folder) +
                                          (error.text.trimmed().isEmpty()
                                               ? QString()
                                               : QStringLiteral("\n\n") + error.text.trimmed()));
        }
    }
    if (OpenError) {
        dataError(CS_NOVALIDDATA, folder);
    } else {
        NewIsOk = true;
    }
    if (NewIsOk) {
        NewIsOk = app_.verifyStructures();
    }
    if (NewIsOk && app_.settings.SetDataDirectory(folder) != 0) {
        dataError(CS_SETTINGNOTSTORED, folder);
        NewIsOk = false;
    }
    if (!NewIsOk) {
        unregisterDirectory(folder);
        app_.dataDirectory = previous;
        registerDirectory(previous);
        app_.setSearchPath(searchPath);
    }
    return NewIsOk;
}

bool DataDirectoryRules::CreateAndUse(const QString& chosen, bool sample) {
    const QString folder = NormalizedFolder(chosen);
    if (folder.isEmpty()) {
        return false;
    }
    const QFileInfo info(folder.chopped(1));
    if (info.exists() && !info.isDir()) {
        dataError(CS_NOTAFOLDER, folder);
        return false;
    }
    DataError error;
    if (!gateway_.createDataDirectory(
            folder, app_.encrypt ? app_.settings.PassPhrase() : QString(), sample, error)) {
        ui_.beep();
        ui_.warning(CS_DATAERROR, CS_NEWDATADIRFAILED + QLatin1Char(' ') +
                                      QDir::toNativeSeparators(folder) + QStringLiteral("\n\n") +
                                      error.text.trimmed());
        return false;
    }
    // The user asked for the sample data: no question whether to use it.
    return takeIntoUse(folder, !sample);
}

void DataDirectoryRules::Cancel() {
    const QString current = app_.dataDirectory;
    const bool changed =
        current.isEmpty() ? !oldDataDirectory.isEmpty() : !SameFolder(current, oldDataDirectory);
    if (changed) {
        unregisterDirectory(current);
        registerDirectory(oldDataDirectory);
        app_.dataDirectory = oldDataDirectory;
        app_.settings.SetDataDirectory(oldDataDirectory);
    }
    app_.setSearchPath(app_.pathList + QLatin1Char(';') + oldDataDirectory);
    shownDirectory = oldDataDirectory;
    NewIsOk = !oldDataDirectory.isEmpty();
}

}  // namespace almanor::app
