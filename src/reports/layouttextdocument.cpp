/*
 * Fills the document with a layout's HTML while holding its pictures and style sheets to one
 * folder. setLayoutHtml rewrites the link tags and hands the result to setHtml; Qt then calls
 * loadResource for what the HTML names, at once or as late as painting. Both ask allowedFile and
 * note a failure through refuse, so the list can still grow after the HTML is set and is best read
 * when painting is done. refusedResourcesText turns that list into the message for the user.
 */
#include "reports/layouttextdocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace almanor::reports {

LayoutTextDocument::LayoutTextDocument(QString layoutFolder, QObject* parent)
    : QTextDocument(parent), folder_(std::move(layoutFolder)) {}

// Compares real paths, not the text of the name. With the folder /r/lay, "../x.png" becomes
// /r/x.png, which does not begin with "/r/lay/", so the result is "".
QString LayoutTextDocument::allowedFile(const QUrl& name, const QString& layoutFolder) {
    if (layoutFolder.isEmpty()) {
        return {};
    }
    QString path;
    if (name.scheme().isEmpty()) {
        path = name.path();
    } else if (name.isLocalFile()) {
        path = name.toLocalFile();
    } else {
        return {};  // network, qrc, data: never a file of the folder
    }
    if (path.isEmpty()) {
        return {};
    }
    const QString folder = QFileInfo(layoutFolder).canonicalFilePath();
    if (folder.isEmpty()) {
        return {};
    }
    // A relative name counts from the layout's folder, not from the program's working directory.
    const QFileInfo file(QDir::isAbsolutePath(path) ? path : QDir(folder).filePath(path));
    const QString real = file.canonicalFilePath();  // links resolved; "" when missing
    // The added slash matters: without it /r/lay2/a.png would pass as a file of /r/lay.
    if (real.isEmpty() || !QFileInfo(real).isFile() ||
        !real.startsWith(folder + QLatin1Char('/'))) {
        return {};
    }
    return real;
}

void LayoutTextDocument::refuse(const QString& name) {
    if (!refused_.contains(name)) {
        refused_.append(name);
    }
}

void LayoutTextDocument::setLayoutHtml(const QString& html) {
    if (!html.contains(QLatin1String("<link"), Qt::CaseInsensitive)) {
        setHtml(html);
        return;
    }
    static const QRegularExpression link(QStringLiteral("<link\\b([^>]*?)\\s*/?>(\\s*</link>)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The value may stand in double quotes, single quotes or none. Just one of the three groups is
    // filled, so joining them below gives the address.
    static const QRegularExpression href(
        QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression type(QStringLiteral("\\btype\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    QString closed;
    qsizetype done = 0;
    auto links = link.globalMatch(html);
    while (links.hasNext()) {
        const QRegularExpressionMatch match = links.next();
        const QString attributes = match.captured(1);
        const QRegularExpressionMatch address = href.match(attributes);
        const QString named = address.hasMatch()
                                  ? address.captured(1) + address.captured(2) + address.captured(3)
                                  : QString();
        if (!named.isEmpty() && allowedFile(QUrl(named), folder_).isEmpty()) {
            refuse(named);
        }
        // For a<link href="s.css">b this copies "a", writes <link href="s.css" type="text/css"/>
        // and sets done to 20; the append after the loop adds "b".
        closed += QStringView(html).mid(done, match.capturedStart() - done);
        closed += QStringLiteral("<link") + attributes;
        // Qt reads a linked sheet only when its type is text/css, so a missing type is supplied;
        // one that is present stays as written.
        if (!type.match(attributes).hasMatch()) {
            closed += QStringLiteral(" type=\"text/css\"");
        }
        closed += QStringLiteral("/>");
        done = match.capturedEnd();
    }
    closed += QStringView(html).mid(done);
    setHtml(closed);
}

QVariant LayoutTextDocument::loadResource(int type, const QUrl& name) {
    const QString file = allowedFile(name, folder_);
    if (file.isEmpty()) {
        refuse(name.toString());
        return {};
    }
    // Qt gets the resolved path that was checked, not the name as the layout wrote it.
    return QTextDocument::loadResource(type, QUrl::fromLocalFile(file));
}

QString refusedResourcesText(const QStringList& refused, const QString& layoutFolder) {
    if (refused.isEmpty()) {
        return {};
    }
    // Both values go into one arg call, so a percent sign with digits in a file name is not taken
    // for a place marker.
    return QCoreApplication::translate(
               "almanor::reports",
               "The layout asks for %1, which is not a file of its own folder %2; nothing was "
               "written.")
        .arg(refused.join(QStringLiteral(", ")),
             layoutFolder.isEmpty() ? QCoreApplication::translate("almanor::reports", "(none)")
                                    : QDir::toNativeSeparators(layoutFolder));
}

}  // namespace almanor::reports
