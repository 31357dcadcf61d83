/*
 * Carries a report from the user's choice of destination to paper, a PDF or the preview.
 * ReportRun's print methods first call chooseTarget(), then build the report data, turn it into a
 * document with makeDocument(), and pass that to deliver() or showPreview(). Faults travel as
 * strings, empty meaning success, until a ReportRun method shows them. The run keeps the printer
 * set up in the system dialog, because choosing and printing are separate steps. The two free
 * functions at the end gather the footer texts and start a run for an editor screen.
 */
#include "reports/reportrun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <string>
#include <utility>
#include <variant>

#include "data/output_target.h"
#include "platform/qt_path.h"
#include "reports/core/reportinputs.h"
#include "reports/core/template_files.h"
#include "reports/printerchoicedialog.h"
#include "reports/reportfooterdialog.h"
#include "reports/reportpreviewdialog.h"
#include "reports/selectreportdialog.h"
#include "reports/template_wording.h"
#include "reports/texts.h"
#include "settings/settings.h"
#include "ui/datagateway.h"
#include "ui/folders.h"
#include "ui/kept_folders.h"
#include "ui/screencontext.h"
#include "ui/texts.h"
#include "ui/wording.h"
#include "ui/workplace.h"

namespace almanor::reports {

namespace {

// For a job that never started: painter.begin() failed. notTakenWhole() covers one that started
// but did not finish properly.
QString notSent(Printout what, const QString& printerName) {
    return (what == Printout::Label
                ? QCoreApplication::translate("almanor::reports",
                                              "The label could not be sent to the printer %1.")
                : QCoreApplication::translate("almanor::reports",
                                              "The report could not be sent to the printer %1."))
        .arg(printerName);
}

QString notTakenWhole(Printout what, const QString& printerName) {
    return (what == Printout::Label
                ? QCoreApplication::translate("almanor::reports",
                                              "The printer %1 did not take the whole label.")
                : QCoreApplication::translate("almanor::reports",
                                              "The printer %1 did not take the whole report."))
        .arg(printerName);
}

// Serves as both document title and base of the PDF name. With "^Soup " the caret and the outer
// blank go, giving "Soup - " and the report's title.
QString plainTitle(const QString& name, ReportKind kind) {
    QString title = name;
    title.remove(QLatin1Char('^'));
    return title.trimmed() + QStringLiteral(" - ") +
           QString::fromLatin1(reportTitle(kind).data(),
                               static_cast<qsizetype>(reportTitle(kind).size()));
}

QString suggestedPdfName(const QString& title) {
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|^]")), QStringLiteral(" "));
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf");
}

// The business's footer texts: from the data directory (a reference food's
// editor works in the reference folder, which holds none), else from the
// caller's workspace. A failure is said, and the report prints without them.
FooterTexts footerTexts(const app::ScreenContext& context, data::Workspace& fallback) {
    data::Result<FooterTexts> footer = FooterTexts{};
    const app::Workplace* place = context.workplace;
    if (context.gateway != nullptr && place != nullptr && !place->dataDirectory().isEmpty()) {
        app::DataError error;
        auto database = context.gateway->openDatabase(place->dataDirectory(), error);
        // Both opening steps write to the same error, so whichever fails supplies the text for the
        // Io error below.
        auto handle = database ? database->openWorkspace({}, error) : nullptr;
        footer = handle ? readFooterTexts(handle->workspace())
                        : data::Result<FooterTexts>(
                              data::makeError(data::ErrorCode::Io, error.text.toStdString()));
    } else {
        footer = readFooterTexts(fallback);
    }
    if (!footer) {
        context.ui().warning(
            app::texts::almanorProblem(),
            texts::noFooter() + QStringLiteral("\n\n") + app::wording(footer.error()));
        return {};
    }
    return *footer;
}

}  // namespace

QString printDocument(const ReportDocument& document, const QString& printerName,
                      QPrinter* configured, Printout what) {
    // Checked before the printer lookup, since writing a PDF needs no installed printer. The page
    // size set up in the dialog is kept.
    if (configured != nullptr && configured->outputFormat() == QPrinter::PdfFormat &&
        !configured->outputFileName().isEmpty()) {
        return document.writePdf(configured->outputFileName(), configured->pageLayout().pageSize());
    }
    // Looked up again at print time, because the printer may have been removed since it was
    // chosen.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        return QCoreApplication::translate("almanor::reports",
                                           "The printer %1 is no longer installed.")
            .arg(printerName);
    }
    QPrinter own(info, QPrinter::HighResolution);
    // The setup applies only to the printer it was made for. If A was set up but B is then chosen,
    // the job goes to B through `own`, with B's own settings.
    QPrinter& printer =
        configured != nullptr && configured->printerName() == printerName ? *configured : own;
    // Margins and document name must be set before painter.begin() starts the job. These margins
    // replace those from the system dialog and match the preview's.
    printer.setPageMargins(QMarginsF(15, 14, 15, 12), QPageLayout::Millimeter);
    printer.setDocName(document.title());
    QPainter painter;
    if (!painter.begin(&printer)) {
        return notSent(what, printerName);
    }
    document.paint(printer, painter);
    // Refused resources are known only after painting, when the job has already begun. It is
    // aborted before the painter ends, so that an incomplete report is not finished as a normal
    // job.
    if (!document.refusedResources().isEmpty()) {
        printer.abort();
        painter.end();
        return document.refusedResourcesFault();
    }
    // Ending the painter completes the job, so the printer state is read only afterwards; a
    // failure in either one counts as an incomplete print.
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        return notTakenWhole(what, printerName);
    }
    return {};
}

QString choosePdfPath(app::Interaction& ui, const QString& suggestedName) {
    QString path = ui.chooseSaveFile(texts::saveReportAsPdf(), suggestedName, texts::pdfFilter());
    // "soup" becomes "soup.pdf", while "soup.txt" keeps its ending. A cancelled dialog gives an
    // empty path, which must stay empty because callers take it as the cancel sign.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

std::vector<std::filesystem::path> programTemplateFolders(app::Workplace* place) {
    // Stays empty without a workplace. Trimming makes a setting of blanks count as no setting.
    QString folder;
    if (place != nullptr) {
        place->settings().readKeyValue(QStringLiteral("ReportDirectory"), folder);
    }
    return templateFolders(platform::toPath(folder.trimmed()),
                           platform::toPath(app::programFolder()));
}

// Leaves the program printer unset and the list of kept folders empty; the screen constructor
// below delegates here and then fills in both.
ReportRun::ReportRun(app::Interaction& ui, std::vector<std::filesystem::path> templateFolders,
                     QWidget* parent)
    : ui_(ui), folders_(std::move(templateFolders)), parent_(parent) {}

QString writePdfFile(const ReportDocument& document, const QString& path, const QPageSize& size,
                     const std::vector<std::filesystem::path>& keptFolders) {
    auto target = data::checkOutputTarget(platform::toPath(path), keptFolders);
    if (!target) {
        return app::wording(target.error().wording);
    }
    // Writes to the path returned by the check, not to the one passed in, so the file written is
    // the one that was checked.
    return document.writePdf(platform::fromPath(*target), size);
}

ReportRun::ReportRun(const app::ScreenContext& context, QWidget* parent)
    : ReportRun(context.ui(), programTemplateFolders(context.workplace), parent) {
    keptFolders_ = app::keptFolders(context.workplace);
    if (context.workplace != nullptr) {
        // Borrowed, not owned: the workplace's printer must outlive the run, and chooseTarget()
        // changes its name when the user prints.
        setProgramPrinter(&context.workplace->printer());
    }
}

// Here, where QPrinter is a complete type, so that configured_ can be deleted.
ReportRun::~ReportRun() = default;

QString ReportRun::printedOn() const {
    return printedOn_.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                : printedOn_;
}

std::optional<PrintTarget> ReportRun::chooseTarget(const QString& reportName,
                                                   bool previewWithoutPrinters) {
    const QStringList printers = ui_.printerNames();
    if (printers.isEmpty()) {
        ui_.beep();
        ui_.warning(app::texts::almanorProblem(), texts::noPrintersSavePdf());
        // A caller that does not want the preview goes on to the choice dialog with an empty
        // printer list, where a PDF can still be chosen.
        if (previewWithoutPrinters) {
            PrintTarget preview;
            preview.preview = true;
            return preview;
        }
    }
    // Preselects the program's printer, or the system default when there is none or it has no
    // name.
    QString current = programPrinter_ != nullptr ? programPrinter_->printerName() : QString();
    if (current.isEmpty()) {
        current = QPrinterInfo::defaultPrinterName();
    }
    PrinterChoiceDialog choice(printers, current, parent_);
    choice.setWindowTitle(texts::printReportCaption() + QStringLiteral(": ") + reportName);
    // "Printer Setup...": the system's dialog; what it sets up is what prints.
    QObject::connect(&choice, &PrinterChoiceDialog::setupRequested, &choice,
                     [this, &choice](const QString& name) {
                         // A scratch printer takes the settings, so cancelling the system dialog
                         // leaves an earlier setup in configured_ untouched.
                         auto setup = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name),
                                                                 QPrinter::HighResolution);
                         if (!ui_.choosePrinter(*setup)) {
                             return;
                         }
                         // The user may have switched printers inside the system dialog; the list
                         // has to follow, since printDocument() uses the setup only when the names
                         // match.
                         choice.selectPrinter(setup->printerName());
                         configured_ = std::move(setup);
                     });
    ui_.execDialog(choice);
    PrintTarget target;
    const QString printer = choice.printerName();
    // The outcome is read from the dialog object after it has run; whatever is neither Print nor
    // SavePdf counts as cancelled.
    switch (choice.choice()) {
        case PrinterChoiceDialog::Print:
            target.printerName = printer;
            // Only printing changes the program's printer; choosing a PDF leaves it as it was.
            if (programPrinter_ != nullptr) {
                programPrinter_->setPrinterName(printer);
            }
            return target;
        case PrinterChoiceDialog::SavePdf: {
            const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
            // The PDF takes the selected printer's paper size. The default steps in twice: when no
            // printer is found, and when the printer reports no valid size.
            target.pageSize = info.isNull() ? defaultPageSize() : info.defaultPageSize();
            if (!target.pageSize.isValid()) {
                target.pageSize = defaultPageSize();
            }
            target.pdfPath = choosePdfPath(ui_, suggestedPdfName(reportName));
            if (target.pdfPath.isEmpty()) {
                return std::nullopt;
            }
            return target;
        }
        default:
            return std::nullopt;
    }
}

// Loads the layout and fills it through `render`, which gets the layout text and the print date.
// The caller's function hides which kind of data is rendered, so recipe and ingredient reports
// share the error handling.
std::optional<ReportDocument> ReportRun::makeDocument(
    ReportKind kind,
    const std::function<std::variant<std::string, TemplateError>(const std::string&,
                                                                 const std::string&)>& render,
    const QString& title) {
    auto layout = loadTemplate(kind, folders_);
    std::variant<std::string, TemplateError> html;
    if (auto* fault = std::get_if<TemplateError>(&layout)) {
        // A load error is put where the rendered result would be, so the check below handles load
        // and render errors alike.
        html = *fault;
    } else {
        html = render(std::get<std::string>(layout), printedOn().toStdString());
    }
    if (auto* fault = std::get_if<TemplateError>(&html)) {
        ui_.beep();
        ui_.warning(app::texts::almanorProblem(),
                    layoutFaultText(*fault) + QStringLiteral("\n\n") + texts::notPrinted());
        return std::nullopt;
    }
    // Set only on success; after a fault, lastHtml() still returns the previous report.
    lastHtml_ = QString::fromStdString(std::get<std::string>(html));
    return ReportDocument(lastHtml_, title,
                          platform::fromPath(folderHolding(templateFileName(kind), folders_)));
}

// A sink, when set, replaces the whole printing step, including the printer lookup and the setup
// in configured_.
QString ReportRun::sendToPrinter(const ReportDocument& document, const QString& printerName) {
    return sink_ ? sink_(document, printerName)
                 : printDocument(document, printerName, configured_.get(), Printout::Report);
}

bool ReportRun::writePdf(const ReportDocument& document, const QString& path,
                         const QPageSize& size) {
    const QString fault = writePdfFile(document, path, size, keptFolders_);
    if (!fault.isEmpty()) {
        ui_.beep();
        ui_.warning(app::texts::almanorProblem(), fault);
        return false;
    }
    return true;
}

// Used from the preview, where no path has been chosen yet; deliver() gets its path from
// chooseTarget(). Cancelling returns false without a message.
bool ReportRun::savePdf(const ReportDocument& document, const QPageSize& pageSize) {
    const QString path = choosePdfPath(ui_, suggestedPdfName(document.title()));
    return !path.isEmpty() && writePdf(document, path, pageSize);
}

bool ReportRun::deliver(const ReportDocument& document, const PrintTarget& target) {
    // writePdf() shows its own fault, so this branch returns without a second message.
    if (target.isPdf()) {
        return writePdf(document, target.pdfPath, target.pageSize);
    }
    const QString fault = sendToPrinter(document, target.printerName);
    if (!fault.isEmpty()) {
        ui_.beep();
        ui_.warning(app::texts::almanorProblem(),
                    fault + QStringLiteral("\n\n") + texts::notPrinted());
        return false;
    }
    return true;
}

void ReportRun::showPreview(const ReportDocument& document, const QString& printerName) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // Worked out before the dialog opens, so each save from this preview uses the same paper size.
    const QPageSize pdfSize = info.isNull() ? defaultPageSize() : info.defaultPageSize();
    // Without a printer its "Print" is disabled.
    ReportPreviewDialog preview(
        document, printerName,
        [this, &document, printerName] {
            // With an empty PDF path and `preview` left false, deliver() takes the printer branch.
            // The lambda refers to the caller's document, which must stay alive until the dialog
            // has closed.
            deliver(document, PrintTarget{printerName, {}, {}});
        },
        [this, &document, pdfSize] { savePdf(document, pdfSize); }, parent_);
    ui_.execDialog(preview);
}

bool ReportRun::printRecipe(ReportKind kind, calc::Recipe& recipe, calc::CalcDataSource& source,
                            std::int64_t recipeId, const QString& recipeName,
                            const FooterTexts& footer, const ServingData& serving) {
    const QString title = plainTitle(recipeName, kind);
    const auto target = chooseTarget(title, true);
    if (!target) {
        return false;
    }
    // After the target is chosen, so cancelling costs no calculation, and before the data is
    // built, so the report picks up what this step changes.
    if (beforeCalculation_) {
        beforeCalculation_();
    }
    const RecipeReportData data = buildRecipeReport(
        recipe, source, recipeId, recipeName.toStdString(), kind, footer, serving);
    auto made = makeDocument(
        kind,
        [&data](const std::string& layout, const std::string& date) {
            return renderRecipeReport(layout, data, date);
        },
        title);
    if (!made) {
        return false;
    }
    // Four cases: without printers the preview opens for either kind; a PDF is written at once for
    // either kind; Standard on a printer prints at once; Full on a printer opens the preview
    // first.
    if (!target->preview && (kind != ReportKind::Full || target->isPdf())) {
        return deliver(*made, *target);
    }
    showPreview(*made, target->printerName);
    // True once the preview has been shown, even if the user closed it without printing or saving.
    return true;
}

bool ReportRun::printIngredient(const IngredientInput& input, FieldCatalogue& catalogue,
                                const FooterTexts& footer) {
    const QString title = plainTitle(QString::fromStdString(input.name), ReportKind::Ingredient);
    const auto target = chooseTarget(title, true);
    if (!target) {
        return false;
    }
    const IngredientReportData data = buildIngredientReport(input, catalogue, footer);
    auto made = makeDocument(
        ReportKind::Ingredient,
        [&data](const std::string& layout, const std::string& date) {
            return renderIngredientReport(layout, data, date);
        },
        title);
    if (made && target->preview) {
        // `preview` is set only when there are no printers, so there is no name to pass; the empty
        // one disables the dialog's Print button.
        showPreview(*made, {});
        return true;
    }
    // The document is dereferenced only if it was made; a layout fault has already been shown by
    // makeDocument().
    return made && deliver(*made, *target);
}

int printRecipeReport(const app::ScreenContext& context, QWidget* parent, calc::Recipe& recipe,
                      calc::CalcDataSource& source, std::int64_t recipeId,
                      const QString& recipeName, data::Workspace& workspace,
                      std::function<void()> calcValues, const ServingData& serving) {
    const int choice = SelectReportDialog::chooseReport(
        context.ui(), [&context, parent] { ReportFooterDialog::editFooterTexts(context, parent); },
        parent);
    if (choice == SelectReportDialog::Cancelled) {
        return choice;
    }
    // Read after the choice dialog has closed, because the footer texts can be edited from it and
    // the report should print the new ones.
    const FooterTexts footer = footerTexts(context, workspace);
    ReportRun run(context, parent);
    run.setBeforeCalculation(std::move(calcValues));
    // The result is not passed on: the caller gets the kind chosen, even when the printer choice
    // was then cancelled or printing failed.
    run.printRecipe(choice == SelectReportDialog::Full ? ReportKind::Full : ReportKind::Standard,
                    recipe, source, recipeId, recipeName, footer, serving);
    return choice;
}

bool printIngredientReport(const app::ScreenContext& context, QWidget* parent,
                           const IngredientInput& input, data::Workspace& workspace) {
    const FooterTexts footer = footerTexts(context, workspace);
    // Must live until printIngredient() returns, as the run takes it by reference.
    WorkspaceCatalogue catalogue(workspace);
    ReportRun run(context, parent);
    return run.printIngredient(input, catalogue, footer);
}

}  // namespace almanor::reports
