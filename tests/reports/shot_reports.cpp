// For the documentation: the full report of a sample recipe in its print
// preview (a picture of the window), and the three reports of the sample data
// as PDF files (scripts/screenshot turns their pages into pictures).
// Usage: shot_reports DATA-DIRECTORY OUTPUT-FOLDER
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <string>
#include <variant>

#include "data/passphrase.h"
#include "data/program_folder.h"
#include "data/workspace.h"
#include "reports/core/reportinputs.h"
#include "reports/core/reporttemplate.h"
#include "reports/reportdocument.h"
#include "reports/reportpreviewdialog.h"

using namespace almanor;
using namespace almanor::reports;

namespace {

// Opens the workspace named on the command line, renders three fixed reports to HTML, writes each
// as an A4 PDF and then saves a picture of the preview window. Each shot takes the same path:
// stored report, footer, layout text, HTML, ReportDocument, PDF. The loop keeps the HTML of the
// full report for the preview, so the PDFs have to come first. A wrong argument count ends with 2;
// a workspace that does not open, a report that does not load or a PDF that is not written ends
// with 1.
const FooterTexts kFooter{"Corvane Bakery Ltd\n12 Mill Lane, Hexham NE46 1AB\n01434 600 600",
                          "Values are calculated from the recipe and the food composition "
                          "tables; they may vary with the season and the supplier."};

// Takes the renderer's result apart: a TemplateError goes to stderr and gives a null QString,
// while the rendered text is converted from UTF-8.
QString render(ReportKind kind, const std::variant<std::string, TemplateError>& html) {
    if (const auto* fault = std::get_if<TemplateError>(&html)) {
        std::fprintf(stderr, "%s\n", fault->describe().c_str());
        return {};
    }
    (void)kind;
    return QString::fromStdString(std::get<std::string>(html));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const QDir out(QString::fromLocal8Bit(argv[2]));
    data::CipherSettings cipher;
    cipher.passPhrase = std::string(data::kDefaultPassPhrase);
    auto opened = data::Workspace::open(directory, cipher);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    const auto folders = templateFolders({}, data::runningProgramFolder());
    auto layout = [&folders](ReportKind kind) {
        auto text = loadTemplate(kind, folders);
        return std::holds_alternative<std::string>(text) ? std::get<std::string>(text)
                                                         : std::string();
    };
    struct Shot {
        ReportKind kind;
        std::int64_t id;
        const char* file;
    };
    // The ids have to exist in the workspace that was opened. One that cannot be loaded ends the
    // run with 1, and the PDFs of earlier shots stay in the output folder.
    const Shot shots[] = {{ReportKind::Full, 213, "report-full.pdf"},
                          {ReportKind::Standard, 216, "report-standard.pdf"},
                          {ReportKind::Ingredient, 101, "report-ingredient.pdf"}};
    QString previewHtml;
    for (const Shot& shot : shots) {
        QString html;
        QString title;
        if (shot.kind == ReportKind::Ingredient) {
            auto report = storedIngredientReport(**opened, shot.id);
            if (!report) {
                return 1;
            }
            // The footer has to be set before rendering, because the renderer receives the whole
            // report and puts its texts into the HTML.
            report->footer = kFooter;
            html =
                render(shot.kind, renderIngredientReport(layout(shot.kind), *report, "22/12/2026"));
            title = QString::fromStdString(report->name);
        } else {
            auto report = storedRecipeReport(**opened, shot.id, shot.kind);
            if (!report) {
                return 1;
            }
            report->footer = kFooter;
            html = render(shot.kind, renderRecipeReport(layout(shot.kind), *report, "22/12/2026"));
            title = QString::fromStdString(report->recipeName);
        }
        title += QStringLiteral(" - ") + QString::fromLatin1(reportTitle(shot.kind).data());
        const ReportDocument document(html, title);
        const QString fault = document.writePdf(out.filePath(QString::fromLatin1(shot.file)),
                                                QPageSize(QPageSize::A4));
        // writePdf reports failure through its text: an empty string means the PDF was written.
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(fault));
            return 1;
        }
        if (shot.kind == ReportKind::Full) {
            previewHtml = html;
        }
    }
    const ReportDocument full(previewHtml, QStringLiteral("Strawberry tart - Full Recipe Report"));
    ReportPreviewDialog preview(full, QString(), {}, {});
    preview.resize(900, 760);
    preview.show();
    // Starts as a failure, so that closing the window before the timer fires does not count as
    // success.
    int status = 1;
    // The timer runs only inside exec(), which gives the window 800 ms to be shown and painted
    // before it is grabbed. The lambda captures locals by reference; they outlive it because main
    // waits in exec().
    QTimer::singleShot(800, &preview, [&] {
        status = preview.grab().save(out.filePath(QStringLiteral("report-preview.png"))) ? 0 : 1;
        preview.close();
        application.quit();
    });
    application.exec();
    return status;
}
