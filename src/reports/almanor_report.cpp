// almanor-report: the companion of almanor-cli that lays a rendered report
// (HTML on standard input) out into pages and writes it as a PDF. Qt GUI on
// the offscreen platform: no window, no display needed. almanor-cli starts it
// with an argument list, never through a shell, so that the command-line tool
// itself links no Qt library.
//
//   almanor-report --pdf OUT.pdf [--page-size A4|Letter] [--title TEXT] < report.html
#include <QByteArray>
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
              << "usage: almanor-report --pdf OUT.pdf [--page-size A4|Letter] [--title TEXT] "
                 "< report.html\n";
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
    QPageSize pageSize = almanor::reports::defaultPageSize();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size()) {
            return usage("an option is missing its value");
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--pdf")) {
            pdf = value;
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
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::cerr << "almanor-report: the report could not be read from standard input\n";
        return kExitFailed;
    }
    const QByteArray html = in.readAll();
    const almanor::reports::ReportDocument document(QString::fromUtf8(html), title);
    const QString fault = document.writePdf(pdf, pageSize);
    if (!fault.isEmpty()) {
        std::cerr << "almanor-report: " << fault.toStdString() << "\n";
        return kExitFailed;
    }
    return 0;
}
