// The report runs: the steps common to the three reports (the no-printers
// message, the printer choice with "Save as PDF...", the chosen printer
// becoming the program's printer), then each run's own: the standard report
// printed at once, the full report shown in the preview from which it
// prints, the ingredient report printed at once. Without printers every
// report opens in the preview, from which it is saved as a PDF. The
// calculation runs only once a printer or a PDF file was chosen, or the
// preview is to be shown. A layout that is missing or broken
// is named with its line and nothing is printed.
#pragma once

#include <QPageSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"
#include "data/workspace.h"
#include "reports/core/reportdata.h"
#include "reports/core/reporttemplate.h"
#include "reports/reportdocument.h"
#include "ui/interaction.h"

class QPrinter;
class QWidget;

namespace almanor::app {
class Workplace;
struct ScreenContext;
}  // namespace almanor::app

namespace almanor::reports {

// Where a run's report goes.
struct PrintTarget {
    QString printerName;   // empty for a PDF
    QString pdfPath;       // empty for a printer
    QPageSize pageSize;    // of the PDF: the chosen printer's, else A4 or Letter by locale
    bool preview = false;  // no printer: the preview, with "Save as PDF..."
    bool isPdf() const { return !pdfPath.isEmpty(); }
};

// What the printout is, for the messages about it.
enum class Printout { Report, Label };

// Prints on `configured` (the printer as the system's dialog set it up) when
// it is the chosen one, else on the chosen printer with its own settings. A
// printer the dialog set to print to a file gets the PDF, written whole.
// "" on success, else why not.
QString printDocument(const ReportDocument& document, const QString& printerName,
                      QPrinter* configured, Printout what);

// Asks for the PDF file to write (".pdf" added when the name has no ending);
// "" when cancelled.
QString choosePdfPath(app::Interaction& ui, const QString& suggestedName);

// The folders the program looks for its report layouts in: the folder of the
// setting "ReportDirectory" when set, else "reports" beside the program.
std::vector<std::filesystem::path> programTemplateFolders(app::Workplace* place);

// Writes `document` as the PDF `path` when the output rule allows it (a
// regular file or a new name, not in `keptFolders`; data::checkOutputTarget);
// "" on success, else why not, and the old file is left as it was.
QString writePdfFile(const ReportDocument& document, const QString& path, const QPageSize& size,
                     const std::vector<std::filesystem::path>& keptFolders);

class ReportRun {
  public:
    // Sends a document to the named printer; "" on success, else the fault.
    using PrinterSink = std::function<QString(const ReportDocument&, const QString& printerName)>;

    ReportRun(app::Interaction& ui, std::vector<std::filesystem::path> templateFolders,
              QWidget* parent = nullptr);
    // The run of a screen: the context's interaction, the program's layout
    // folders and its printer.
    ReportRun(const app::ScreenContext& context, QWidget* parent);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // The printer the program prints to (Printer... of the main window): it
    // is chosen at first, and the run's choice becomes it.
    void setProgramPrinter(QPrinter* printer) { programPrinter_ = printer; }
    // Replaces the real printers (tests).
    void setPrinterSink(PrinterSink sink) { sink_ = std::move(sink); }
    // Runs once a printer or a file was chosen, before the report's own
    // calculation (the recipe editor's calcValues).
    void setBeforeCalculation(std::function<void()> step) { beforeCalculation_ = std::move(step); }
    // The date printed on the reports; today's when not set.
    void setPrintedOn(QString date) { printedOn_ = std::move(date); }

    // The common steps; nullopt when nothing is to be printed. Without
    // printers, after saying so: the preview when `previewWithoutPrinters`,
    // else the choice of a PDF.
    std::optional<PrintTarget> chooseTarget(const QString& reportName,
                                            bool previewWithoutPrinters = false);

    // A recipe report (Standard or Full) of the loaded recipe. True when it
    // was printed or written (the full report: when its preview was shown).
    bool printRecipe(ReportKind kind, calc::Recipe& recipe, calc::CalcDataSource& source,
                     std::int64_t recipeId, const QString& recipeName, const FooterTexts& footer,
                     const ServingData& serving = {});
    // The ingredient report of one row.
    bool printIngredient(const IngredientInput& input, FieldCatalogue& catalogue,
                         const FooterTexts& footer);
    bool printIngredient(const IngredientInput& input, calc::CalcDataSource& source,
                         const FooterTexts& footer) {
        SourceCatalogue catalogue(source);
        return printIngredient(input, catalogue, footer);
    }

    // The HTML of the last report made (tests and the screenshots).
    const QString& lastHtml() const { return lastHtml_; }

  private:
    std::optional<ReportDocument> makeDocument(
        ReportKind kind,
        const std::function<std::variant<std::string, TemplateError>(const std::string&,
                                                                     const std::string&)>& render,
        const QString& title);
    bool deliver(const ReportDocument& document, const PrintTarget& target);
    void showPreview(const ReportDocument& document, const QString& printerName);
    bool savePdf(const ReportDocument& document, const QPageSize& pageSize);
    bool writePdf(const ReportDocument& document, const QString& path, const QPageSize& size);
    QString sendToPrinter(const ReportDocument& document, const QString& printerName);
    QString printedOn() const;

    app::Interaction& ui_;
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> keptFolders_;  // never written into
    QWidget* parent_ = nullptr;
    QPrinter* programPrinter_ = nullptr;
    PrinterSink sink_;
    std::unique_ptr<QPrinter> configured_;  // set up by "Printer Setup..."
    std::function<void()> beforeCalculation_;
    QString printedOn_;
    QString lastHtml_;
};

// The recipe editor's "Print...": the report choice (its "..." opens the
// footer texts), then the chosen report of the loaded recipe; the footer
// texts are read from `workspace`; `calcValues` runs once a printer or a
// file was chosen; `serving` gives the values per portion. Returns the choice
// (0 when cancelled).
int printRecipeReport(const app::ScreenContext& context, QWidget* parent, calc::Recipe& recipe,
                      calc::CalcDataSource& source, std::int64_t recipeId,
                      const QString& recipeName, data::Workspace& workspace,
                      std::function<void()> calcValues = {}, const ServingData& serving = {});

// The ingredient editor's "Print": the ingredient report of `input` (its
// values as the editor holds them, and the allergens to print); captions,
// units and footer texts from `workspace` (the program's own where the
// workspace lacks them, as a reference folder does).
bool printIngredientReport(const app::ScreenContext& context, QWidget* parent,
                           const IngredientInput& input, data::Workspace& workspace);

}  // namespace almanor::reports
