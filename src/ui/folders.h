// Folder names as the program writes them.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QString>

#include "data/database.h"
#include "data/program_folder.h"
#include "data/server_config.h"
#include "platform/qt_path.h"

namespace almanor::app {

// The path with a trailing separator ("" stays "").
inline QString withTrailingSeparator(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

// The name of a data directory's database file ("nutri.dbc").
inline QString databaseFileName() {
    return QString::fromLatin1(data::kDatabaseFileName.data(),
                               static_cast<qsizetype>(data::kDatabaseFileName.size()));
}

// Whether `folder` (with trailing separator) is a data directory that names a
// server database ("server.conf") in place of holding "nutri.dbc".
inline bool namesServer(const QString& folder) {
    return data::namesServer(platform::toPath(folder));
}

// The root folder of a path's drive: "X:/" for a drive letter, the share of
// a UNC path ("//server/share/"), "/" for other absolute paths; "" for
// relative paths.
inline QString driveRoot(const QString& path) {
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

// The program's folder (help pages, layouts, tutorial defaults), with separator.
inline QString programFolder() {
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

// The manual's first page, as a shipped file (shippedFile).
inline constexpr char kManualPage[] = "help/index.html";

// Where the shipped file or folder `relative` (the manual's pages, layouts)
// is found: below the program's folder, else below ../share/almanor from it
// (data::shippedPath); the first place when it is in neither.
inline QString shippedFile(const QString& relative) {
    return platform::fromPath(
        data::shippedPath(platform::toPath(relative),
                          platform::toPath(QCoreApplication::applicationDirPath()))
            .lexically_normal());
}

}  // namespace almanor::app
