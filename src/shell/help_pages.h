// Where a help topic is: the pages live in one folder beside the program, with
// "topics.txt", one line per anchor: `<number> <page.html>`.
#pragma once

#include <QString>
#include <QUrl>

namespace almanor::app {

// The file beside the pages that names each topic's page.
inline const QString kHelpTopicsFile = QStringLiteral("topics.txt");

// The page of `topic` at its anchor "topicN", `contents` being the pages'
// first page (which also has any topic topics.txt does not name); topic 0:
// `contents` itself.
QUrl helpTopicUrl(const QString& contents, int topic);
// A page of the same folder as `contents`, by its file name.
QUrl helpPageUrl(const QString& contents, const QString& page);

}  // namespace almanor::app
