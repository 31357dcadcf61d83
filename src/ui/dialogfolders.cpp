/*
 * Works out where a file dialog opens from an in-memory map of purpose to folder; remember and
 * startFor must get the same purpose string, or the lookup falls back to the documents folder.
 */
#include "ui/dialogfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace almanor::app {

QString DialogFolders::documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString DialogFolders::startFor(const QString& purpose, const QString& given) const {
    if (!given.isEmpty() && QDir::isAbsolutePath(given)) {
        return given;
    }
    const QString folder = last_.value(purpose, documentsFolder());
    return given.isEmpty() ? folder : QDir(folder).filePath(given);
}

void DialogFolders::remember(const QString& purpose, const QString& chosen, bool isFolder) {
    if (chosen.isEmpty()) {
        return;
    }
    // Choosing the file /d/x/a.txt stores /d/x, so a suggested b.txt next starts as /d/x/b.txt.
    const QFileInfo info(chosen);
    last_.insert(purpose, isFolder ? info.absoluteFilePath() : info.absolutePath());
}

DialogFolders& DialogFolders::program() {
    static DialogFolders folders;
    return folders;
}

}  // namespace almanor::app
