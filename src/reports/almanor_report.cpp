// almanor-report: the companion of almanor-cli that lays a rendered report
// (HTML on standard input) out into pages and writes it as a PDF. Qt GUI on
// the offscreen platform: no window, no display needed. almanor-cli starts it
// with an argument list, never through a shell, so that the command-line tool
// itself links no Qt library.
//
//   almanor-report --pdf OUT --length BYTES --sha256 HEX [--layouts DIR]
//                  [--page-size A4|Letter] [--title TEXT] < report.html
//
// The HTML must arrive whole: exactly BYTES bytes with that SHA-256, else
// nothing is written (a parent that ended halfway leaves no PDF). OUT is the
// caller's temporary file, which the caller puts in place once this program
// ended with 0. Pictures and style sheets are taken only from DIR, the
// layout's folder; a layout that asks for any other is refused.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>

#include "reports/reportdocument.h"

namespace {

// Only real faults reach the caller's standard error; Qt's notes about the
// environment (no runtime folder, fonts) are not this program's messages.
void quietMessages(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << "almanor-report: " << text.toStdString() << "\n";
    }
}

constexpr int kExitUsage = 1;
constexpr int kExitFailed = 6;

int usage(const char* why) {
    std::cerr << "almanor-report: " << why << "\n"
              << "usage: almanor-report --pdf OUT --length BYTES --sha256 HEX [--layouts DIR] "
                 "[--page-size A4|Letter] [--title TEXT] < report.html\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Never a window: the offscreen platform, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QString pdf;
    QString title;
    QString layouts;
    QString checksum;
    qint64 length = -1;
    QPageSize pageSize = almanor::reports::defaultPageSize();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size()) {
            return usage("an option is missing its value");
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--pdf")) {
            pdf = value;
        } else if (arg == QLatin1String("--length")) {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                return usage("--length must be a number of bytes");
            }
        } else if (arg == QLatin1String("--sha256")) {
            checksum = value.toLower();
        } else if (arg == QLatin1String("--layouts")) {
            layouts = value;
        } else if (arg == QLatin1String("--title")) {
            title = value;
        } else if (arg == QLatin1String("--page-size")) {
            pageSize = almanor::reports::pageSizeNamed(value);
            if (!pageSize.isValid()) {
                return usage("the page size must be A4 or Letter");
            }
        } else {
            return usage("unknown option");
        }
    }
    if (pdf.isEmpty()) {
        return usage("--pdf is required");
    }
    if (length < 0 || checksum.isEmpty()) {
        return usage("--length and --sha256 are required");
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::cerr << "almanor-report: the report could not be read from standard input\n";
        return kExitFailed;
    }
    const QByteArray html = in.readAll();
    if (html.size() != length) {
        std::cerr << "almanor-report: the report ended early (" << html.size() << " of " << length
                  << " bytes arrived); nothing was written\n";
        return kExitFailed;
    }
    if (QString::fromLatin1(QCryptographicHash::hash(html, QCryptographicHash::Sha256).toHex()) !=
        checksum) {
        std::cerr << "almanor-report: the report arrived damaged (its checksum differs); nothing "
                     "was written\n";
        return kExitFailed;
    }
    const almanor::reports::ReportDocument document(QString::fromUtf8(html), title, layouts);
    const QString fault = document.writePdf(pdf, pageSize);
    if (!fault.isEmpty()) {
        std::cerr << "almanor-report: " << fault.toStdString() << "\n";
        return kExitFailed;
    }
    return 0;
}
