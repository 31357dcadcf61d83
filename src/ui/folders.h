// Folder names as the program writes them.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::app {

// The path with a trailing separator ("" stays "").
inline QString withTrailingSeparator(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

// The program's folder (help pages, layouts, tutorial defaults), with separator.
inline QString programFolder() {
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

}  // namespace almanor::app
