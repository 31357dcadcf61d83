/*
 * Turns a topic number into a local file address by scanning the topics file beside the manual's
 * first page. The file is read afresh on each lookup, and a missing file or topic falls back to
 * the first page.
 */
#include "shell/help_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace almanor::app {

namespace {

// The page topics.txt in `folder` names for `topic`, or "".
QString pageOfTopic(const QDir& folder, int topic) {
    QFile file(folder.filePath(kHelpTopicsFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        bool number = false;
        // A failed toInt also yields 0, so the flag confirms a real number. "12 salt.html" matches
        // topic 12; a line of one or three words is skipped.
        if (words.size() == 2 && words.at(0).toInt(&number) == topic && number) {
            return words.at(1);
        }
    }
    return {};
}

}  // namespace

QUrl helpTopicUrl(const QString& contents, int topic) {
    if (topic <= 0) {
        return QUrl::fromLocalFile(contents);
    }
    const QString page = pageOfTopic(QFileInfo(contents).absoluteDir(), topic);
    QUrl url = page.isEmpty() ? QUrl::fromLocalFile(contents) : helpPageUrl(contents, page);
    // The anchor is set on the fallback page too, so topic 12 still asks for "topic12" there.
    url.setFragment(QStringLiteral("topic%1").arg(topic));
    return url;
}

QUrl helpPageUrl(const QString& contents, const QString& page) {
    return QUrl::fromLocalFile(QFileInfo(contents).absoluteDir().filePath(page));
}

}  // namespace almanor::app
