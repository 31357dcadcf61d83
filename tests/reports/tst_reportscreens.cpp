// The report choice, the footer texts screen and the report runs, with real
// clicks on the real widgets and every dialog answered by the script.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "data/database.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "reportfixture.h"
#include "reports/core/reportinputs.h"
#include "reports/printerchoicedialog.h"
#include "reports/reportfooterdialog.h"
#include "reports/reportpreviewdialog.h"
#include "reports/reportrun.h"
#include "reports/selectreportdialog.h"
#include "ui/screencontext.h"
#include "ui/testing/fakegateway.h"
#include "ui/testing/scriptedinteraction.h"

using namespace almanor;
using namespace almanor::reports;
using app::Answer;
using app::testing::ScriptedInteraction;
using reports::testing::CountingSource;
using reports::testing::CrumbleBook;
using reports::testing::kCrumble;
using reports::testing::kCrumbleName;

namespace {

// Runs the external pdftotext tool on the file, with "-" sending its output to stdout, and waits
// up to 60 seconds. If the tool is absent or fails, the text comes back empty, so the checks that
// search it fail rather than pass by accident.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // A font may draw "fi" and "fl" as single ligature characters (U+FB01, U+FB02). Spelled out
    // again, a search for a plain word holding those letters still matches.
    text.replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    return text;
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the next printer choice with one of its buttons.
void answerPrinterChoice(ScriptedInteraction& script,
                         QPushButton* (PrinterChoiceDialog::*button)() const) {
    // The member pointer picks the button once the dialog exists, so one helper serves print, PDF
    // and cancel. The cast is unchecked: the next dialog to open has to be a PrinterChoiceDialog.
    script.setNextDialog([button](QDialog& d) {
        auto& choice = static_cast<PrinterChoiceDialog&>(d);
        click((choice.*button)());
        return choice.result();
    });
}

// Answers the next preview, opened without printers: "Print" is disabled;
// "Save as PDF..." writes `pdf` (none: the preview is closed unsaved).
void answerPreviewWithoutPrinter(ScriptedInteraction& script, const QString& pdf,
                                 int* pages = nullptr) {
    // The handler runs later, when the preview opens, so `script` and the int behind `pages` must
    // still be alive then. `pdf` is captured by value and may go out of scope.
    script.setNextDialog([&script, pdf, pages](QDialog& d) {
        auto* shown = qobject_cast<ReportPreviewDialog*>(&d);
        // QVERIFY2 leaves its function with a bare return, which a handler returning int can't
        // contain, so it sits in a void lambda called on the spot. A failure leaves only that
        // inner lambda, which is why the null case is tested again below.
        [&] { QVERIFY2(shown != nullptr, qPrintable(d.objectName())); }();
        if (shown == nullptr) {
            d.reject();
            return 0;
        }
        ReportPreviewDialog& preview = *shown;
        preview.show();
        [&] {
            QVERIFY(!preview.printButton()->isEnabled());
            QVERIFY(preview.pdfButton()->isEnabled());
        }();
        if (pages != nullptr) {
            *pages = preview.pageCount();
        }
        if (!pdf.isEmpty()) {
            // The file name is queued before the click, because the click itself opens the save
            // dialog and needs the answer waiting.
            script.setNextSaveFile(pdf);
            click(preview.pdfButton());
        }
        click(preview.closeButton());
        return 1;
    });
}

// A plain database with every table, in a folder of its own.
struct FooterDatabase {
    // A failed QVERIFY here only records the failure and leaves the constructor. The test goes on
    // with a null `workspace` if the folder could not be prepared or opened.
    FooterDatabase() {
        QVERIFY(app::testing::FakeGateway::createDatabase(dir.path() + QLatin1Char('/')));
        auto opened = data::Workspace::open(dir.path().toStdString(), std::nullopt);
        QVERIFY(opened.ok());
        workspace = std::move(*opened);
    }
    // The footer texts as stored, read through a second workspace.
    FooterTexts stored() const {
        auto other = data::Workspace::open(dir.path().toStdString(), std::nullopt);
        auto texts = readFooterTexts(**other);
        // The "?" texts stand for a failed read. No test stores them, so a comparison with an
        // expected text fails instead of matching an empty footer.
        return texts ? *texts : FooterTexts{"?", "?"};
    }
    // Gives -1 when the table can't be used, which keeps a failed read apart from a table that is
    // really empty (0).
    std::int64_t rows() const {
        auto other = data::Workspace::open(dir.path().toStdString(), std::nullopt);
        auto c = (*other)->use("repparams");
        return c ? static_cast<std::int64_t>((*c)->visibleCount()) : -1;
    }
    // Writes the row through a workspace of its own, not the one handed to the screens. The tests
    // call it before they build a ReportFooterDialog, so the screen finds the row when it loads.
    void addRow(const std::string& a, const std::string& b) const {
        auto other = data::Workspace::open(dir.path().toStdString(), std::nullopt);
        auto c = (*other)->use("repparams");
        QVERIFY(c.ok());
        QVERIFY((*c)->append().ok());
        QVERIFY((*c)->replace("id", data::Value(std::int64_t{1})).ok());
        QVERIFY((*c)->replace("codetail", data::Value(a)).ok());
        QVERIFY((*c)->replace("disclaimer", data::Value(b)).ok());
        QVERIFY((*c)->tableUpdate(true, true).ok());
    }
    // Declared before `workspace` on purpose: members are destroyed in reverse order, so the
    // workspace goes first and its folder is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<data::Workspace> workspace;
};

// What the stand-in printer received.
struct PrinterLog {
    QStringList printers;
    QStringList htmls;
    ReportRun::PrinterSink sink() {
        // The sink holds `this`, so the log must outlive any run that may still call it. It
        // returns an empty string for each job, and the runs that print through it are expected to
        // report success.
        return [this](const ReportDocument& document, const QString& printer) {
            printers << printer;
            htmls << document.html();
            return QString();
        };
    }
};

}  // namespace

// QTest runs the private slots one by one in the order declared. There is no shared setup: each
// test builds its own script, database and book, so tests can be added, moved or run alone.
// Because the class has Q_OBJECT in a .cpp file, the generated .moc is included at the end.
class ReportScreensTest : public QObject {
    Q_OBJECT

  private slots:
    void choiceResults();
    void choiceFooterButtonKeepsItOpen();
    void footerSaveAndClose();
    void footerCloseAsks();
    void footerEscapeAsksAsTheCloseBox();
    void footerFirstSaveAddsTheRow();
    void footerFailedSaveStaysOpen();
    void noPrintersStillSavesAPdf();
    void cancelledChoicesPrintNothingAndDoNotRecalculate();
    void standardReportGoesToTheChosenPrinter();
    void fullReportOpensThePreview();
    void brokenLayoutPrintsNothing();
    void ingredientReportToPdf();
    void unwritablePdfSaysSo();
    void editorsCalls();
    void removedPrinterSaysSo();
    void printerSetupOpensTheSystemsDialog();
    void unreadableFooterSaysSoAndPrints();
};

void ReportScreensTest::choiceResults() {
    ScriptedInteraction script;
    // The first dialog is left as it opens, which proves that the standard report is the default:
    // only OK is clicked, and the choice comes back as Standard.
    script.setNextDialog([](QDialog& d) {
        auto& s = static_cast<SelectReportDialog&>(d);
        [&] { QVERIFY(s.standardOption()->isChecked()); }();
        [&] { QVERIFY(s.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); }();
        click(s.okButton());
        return s.result();
    });
    QCOMPARE(SelectReportDialog::chooseReport(script, {}), int(SelectReportDialog::Standard));
    // "Full Report" chosen, then OK, Cancel or the close box.
    enum class Leave { Ok, Cancel, CloseBox };
    // "Full Report" is selected in each of the three cases, so the two Cancelled results show that
    // leaving without OK discards a selection already made.
    for (auto [leave, expected] : {std::pair{Leave::Ok, SelectReportDialog::Full},
                                   std::pair{Leave::Cancel, SelectReportDialog::Cancelled},
                                   std::pair{Leave::CloseBox, SelectReportDialog::Cancelled}}) {
        script.setNextDialog([leave](QDialog& d) {
            auto& s = static_cast<SelectReportDialog&>(d);
            QTest::mouseClick(s.fullOption(), Qt::LeftButton);
            if (leave == Leave::CloseBox) {
                // QWidget::close() sends the same close event as the box in the title bar, so no
                // window manager is needed.
                s.close();
            } else {
                click(leave == Leave::Ok ? s.okButton() : s.cancelButton());
            }
            return s.result();
        });
        QCOMPARE(SelectReportDialog::chooseReport(script, {}), int(expected));
    }
    ALMANOR_VERIFY_SCRIPT(script);
}

void ReportScreensTest::choiceFooterButtonKeepsItOpen() {
    ScriptedInteraction script;
    int footers = 0;
    // The dialog is built directly, not through chooseReport(), so the footer action can be a
    // simple counter. The test then sees that the button calls it once and that the choice can
    // still be finished with OK.
    SelectReportDialog choice([&footers] { ++footers; });
    choice.show();
    click(choice.footerButton());
    QCOMPARE(footers, 1);
    QVERIFY(choice.isVisible());
    click(choice.okButton());
    QCOMPARE(choice.reportChoice(), int(SelectReportDialog::Standard));
}

// Three screens in a row on one workspace: save unchanged, save changed, cancel changed. Each is
// destroyed at the end of its block, so the next one loads its texts anew. No answer is queued on
// the script, as neither Save nor Cancel may ask a question.
void ReportScreensTest::footerSaveAndClose() {
    FooterDatabase db;
    db.addRow("Old company", "Old disclaimer");
    ScriptedInteraction script;
    {
        ReportFooterDialog screen(*db.workspace, script);
        screen.show();
        QCOMPARE(screen.sectionA()->toPlainText(), QStringLiteral("Old company"));
        QCOMPARE(screen.sectionA()->toolTip(), QStringLiteral("Suggested Use: Company Info"));
        QCOMPARE(screen.sectionB()->toolTip(), QStringLiteral("Suggested Use: Disclaimer"));
        // Save with nothing changed closes without a question.
        click(screen.saveButton());
        QVERIFY(!screen.isVisible());
    }
    {
        ReportFooterDialog screen(*db.workspace, script);
        screen.show();
        // Without selecting the old text first, the typed words would go in at the cursor, which
        // starts before it, and the stored result would be both texts joined.
        screen.sectionA()->selectAll();
        QTest::keyClicks(screen.sectionA(), QStringLiteral("Corvane Foods"));
        click(screen.saveButton());
        QVERIFY(!screen.isVisible());
    }
    QCOMPARE(db.stored().codetail, std::string("Corvane Foods"));
    QCOMPARE(db.stored().disclaimer, std::string("Old disclaimer"));
    {
        // Cancel drops the changes without asking.
        ReportFooterDialog screen(*db.workspace, script);
        screen.show();
        // Nothing is selected this time, so the text is merely edited. The stored disclaimer has
        // to stay "Old disclaimer" after Cancel.
        QTest::keyClicks(screen.sectionB(), QStringLiteral(" more"));
        click(screen.cancelButton());
        QVERIFY(!screen.isVisible());
    }
    QCOMPARE(db.stored().disclaimer, std::string("Old disclaimer"));
    ALMANOR_VERIFY_SCRIPT(script);
}

// Takes the three answers to the closing question in turn: Cancel stays, Yes stores, No drops. The
// first two use the same screen, so the change kept by Cancel is the one that Yes later saves.
void ReportScreensTest::footerCloseAsks() {
    FooterDatabase db;
    db.addRow("A", "B");
    ScriptedInteraction script;
    ReportFooterDialog screen(*db.workspace, script);
    screen.show();
    QTest::keyClicks(screen.sectionB(), QStringLiteral("2"));
    // Cancel keeps the screen open with its change.
    script.setNextAnswer(Answer::Cancel, QStringLiteral("Save Changes"));
    // The answer must be queued before this call, since close() asks the question before it
    // returns. The screen is still visible afterwards because the close was refused.
    screen.close();
    QVERIFY(screen.isVisible());
    QCOMPARE(script.messages.last().title, QStringLiteral("Almanor"));
    // OK asks too; Yes saves and closes.
    script.setNextAnswer(Answer::Yes, QStringLiteral("Save Changes"));
    click(screen.okButton());
    QVERIFY(!screen.isVisible());
    QCOMPARE(db.stored().disclaimer, std::string("2B"));  // typed at the start

    // A new screen, as the first has closed. "x" makes section A read "xA"; after No the stored
    // text must still be "A".
    ReportFooterDialog again(*db.workspace, script);
    again.show();
    QTest::keyClicks(again.sectionA(), QStringLiteral("x"));
    script.setNextAnswer(Answer::No, QStringLiteral("Save Changes"));
    again.close();
    QVERIFY(!again.isVisible());
    QCOMPARE(db.stored().codetail, std::string("A"));
    ALMANOR_VERIFY_SCRIPT(script);
}

// Needs a test apart from the close box: in a QDialog, Escape calls reject() directly instead of
// sending a close event, so a question asked only on closing would be skipped and the change lost.
void ReportScreensTest::footerEscapeAsksAsTheCloseBox() {
    FooterDatabase db;
    db.addRow("A", "B");
    ScriptedInteraction script;
    ReportFooterDialog screen(*db.workspace, script);
    screen.show();
    screen.sectionB()->setFocus();
    QTest::keyClicks(screen.sectionB(), QStringLiteral("2"));
    script.setNextAnswer(Answer::Cancel, QStringLiteral("Save Changes"));
    // The key goes to the text editor, where a user's cursor would be, and has to reach the dialog
    // from there.
    QTest::keyClick(screen.sectionB(), Qt::Key_Escape);
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.sectionB()->toPlainText(), QStringLiteral("2B"));
    script.setNextAnswer(Answer::Yes, QStringLiteral("Save Changes"));
    QTest::keyClick(screen.sectionB(), Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
    QCOMPARE(db.stored().disclaimer, std::string("2B"));
    ALMANOR_VERIFY_SCRIPT(script);
}

// Covers a database whose footer table has no row yet. The editors must be usable all the same,
// and saving must add a row where there is none to update; the count going from 0 to 1 shows that
// it is added once.
void ReportScreensTest::footerFirstSaveAddsTheRow() {
    FooterDatabase db;
    QCOMPARE(db.rows(), std::int64_t{0});
    ScriptedInteraction script;
    ReportFooterDialog screen(*db.workspace, script);
    screen.show();
    QVERIFY(screen.sectionA()->isEnabled());
    QTest::keyClicks(screen.sectionA(), QStringLiteral("First company"));
    click(screen.saveButton());
    QVERIFY(!screen.isVisible());
    QCOMPARE(db.rows(), std::int64_t{1});
    QCOMPARE(db.stored().codetail, std::string("First company"));
    ALMANOR_VERIFY_SCRIPT(script);
}

void ReportScreensTest::footerFailedSaveStaysOpen() {
    FooterDatabase db;
    db.addRow("A", "B");
    {
        auto other = data::Workspace::open(db.dir.path().toStdString(), std::nullopt);
        // The trigger makes SQLite abort each UPDATE on the table while reads still work, so the
        // screen loads normally and only its save fails. The row is added beforehand so that the
        // save has something to update.
        QVERIFY((*other)
                    ->database()
                    .connection()
                    .exec("CREATE TRIGGER refuse_writes BEFORE UPDATE ON repparams BEGIN "
                          "SELECT RAISE(ABORT, 'the database is read-only'); END")
                    .ok());
    }
    ScriptedInteraction script;
    ReportFooterDialog screen(*db.workspace, script);
    screen.show();
    QTest::keyClicks(screen.sectionA(), QStringLiteral("x"));
    // The expected message is queued ahead of the click, because the failed save reports it before
    // the click returns.
    script.expectMessage(QStringLiteral("Could not update data"));
    click(screen.saveButton());
    QVERIFY(screen.isVisible());
    QCOMPARE(script.messages.last().title, QStringLiteral("Almanor Problem"));
    QCOMPARE(script.beeps, 1);
    // Yes to the closing question fails the same way: the screen stays.
    script.setNextAnswer(Answer::Yes, QStringLiteral("Save Changes"));
    script.expectMessage(QStringLiteral("Could not update data"));
    screen.close();
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.sectionA()->toPlainText(), QStringLiteral("xA"));
    // A failed save must not mark the texts as stored. While the change still counts as unsaved,
    // the user can try again, and closing asks again.
    QVERIFY(screen.rules().hasChanges());
    ALMANOR_VERIFY_SCRIPT(script);
    // Cancel is the way out when saving can't succeed: it neither asks nor writes, so the stored
    // text is still "A".
    click(screen.cancelButton());
    QCOMPARE(db.stored().codetail, std::string("A"));
}

void ReportScreensTest::noPrintersStillSavesAPdf() {
    // Every report opens in its preview, "Print" disabled, "Save as PDF..." writing it.
    QTemporaryDir out;
    // The source passed to the recipe wraps the book's own, and the same wrapper is given to the
    // run.
    CrumbleBook book;
    CountingSource source(book.source);
    calc::Recipe recipe(source);
    ScriptedInteraction script;  // no printers
    PrinterLog log;
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    run.setPrinterSink(log.sink());
    IngredientInput input;
    // One string per field, each empty, since the report reads values by field position. The name
    // alone is enough to recognise the printed page.
    input.values.assign(calc::kFieldCount, std::string());
    input.name = "Sea salt";
    struct Case {
        ReportKind kind;
        QString file;
        QString says;
    };
    // Two file names come without an extension and one with it, to cover both paths: "crumble"
    // must be written as "crumble.pdf", while "full.pdf" must not become "full.pdf.pdf". The last
    // column is a text that only has to appear somewhere in that report; "Acme" comes from the
    // footer texts.
    const Case cases[] = {
        {ReportKind::Standard, QStringLiteral("crumble"), QStringLiteral("Acme")},
        {ReportKind::Full, QStringLiteral("full.pdf"), QStringLiteral("Full Recipe Report")},
        {ReportKind::Ingredient, QStringLiteral("salt"), QStringLiteral("Sea salt")}};
    for (const Case& c : cases) {
        // Queued anew for each report, as the message appears on each run and not just on the
        // first.
        script.expectMessage(QStringLiteral("No Printers found"));
        const QString pdf = out.filePath(c.file);
        int pages = 0;
        answerPreviewWithoutPrinter(script, pdf, &pages);
        // An ingredient report has its own call and input, without a recipe. Both calls return
        // true once the preview has been shown.
        QVERIFY(c.kind == ReportKind::Ingredient
                    ? run.printIngredient(input, source, {"Acme", ""})
                    : run.printRecipe(c.kind, recipe, source, kCrumble,
                                      QString::fromStdString(kCrumbleName), {"Acme", ""}));
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(pages >= 1);
        QCOMPARE(script.messages.last().title, QStringLiteral("Almanor Problem"));
        // Works out the name that the run should have used, by the same rule: add ".pdf" only
        // where it is missing.
        const QString written =
            pdf.endsWith(QStringLiteral(".pdf")) ? pdf : pdf + QStringLiteral(".pdf");
        QVERIFY2(QFile::exists(written), qPrintable(written));
        QVERIFY(pdfText(written).contains(c.says));
    }
    // Closed without saving: nothing is written or printed.
    script.expectMessage(QStringLiteral("No Printers found"));
    answerPreviewWithoutPrinter(script, QString());
    // Still true although nothing was saved: showing the preview counts as a finished report,
    // unlike a cancelled printer or file choice, which gives false.
    QVERIFY(
        run.printRecipe(ReportKind::Standard, recipe, source, kCrumble, QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    // Exactly the three files from the loop. A fourth would mean that the unsaved preview had
    // written something.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 3);
    QVERIFY(log.printers.isEmpty());
}

// The counting source shows the order of work: the user chooses where the report goes first, and
// only then are recipe values read. With the steps swapped, the editorReads check would fail even
// though nothing was printed.
void ReportScreensTest::cancelledChoicesPrintNothingAndDoNotRecalculate() {
    CrumbleBook book;
    CountingSource source(book.source);
    calc::Recipe recipe(source);
    PrinterLog log;
    // (Without printers there is no choice: the preview opens.)
    {
        ScriptedInteraction script;
        script.printers = {QStringLiteral("Office"), QStringLiteral("Kitchen")};
        ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
        run.setPrinterSink(log.sink());
        answerPrinterChoice(script, &PrinterChoiceDialog::cancelButton);
        QVERIFY(
            !run.printRecipe(ReportKind::Full, recipe, source, kCrumble, QStringLiteral("C"), {}));
        // The PDF choice, then Cancel in the file dialog.
        answerPrinterChoice(script, &PrinterChoiceDialog::pdfButton);
        // An empty file name is how the script plays a cancelled save dialog. The run must then
        // stop and return false rather than write to a path with no name.
        script.setNextSaveFile(QString());
        // A default-built input is enough here, since the run ends at the cancelled file choice.
        QVERIFY(!run.printIngredient({}, source, {}));
        ALMANOR_VERIFY_SCRIPT(script);
    }
    QCOMPARE(source.editorReads, 0);
    QVERIFY(log.printers.isEmpty());
}

void ReportScreensTest::standardReportGoesToTheChosenPrinter() {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office"), QStringLiteral("Kitchen")};
    PrinterLog log;
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    run.setPrinterSink(log.sink());
    script.setNextDialog([](QDialog& d) {
        auto& c = static_cast<PrinterChoiceDialog&>(d);
        // Picks the second entry, "Kitchen". With the first left selected, a run that ignored the
        // choice could still pass.
        c.printerBox()->setCurrentIndex(1);
        click(c.printButton());
        return c.result();
    });
    QVERIFY(run.printRecipe(ReportKind::Standard, recipe, book.source, kCrumble,
                            QString::fromStdString(kCrumbleName), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    // Comparing the whole list also proves that the report was sent once. No preview handler is
    // queued: with a printer chosen, the standard report goes straight to it.
    QCOMPARE(log.printers, QStringList{QStringLiteral("Kitchen")});
    // The recipe name holds angle brackets, which must reach the HTML as entities. Unescaped,
    // "<Crumble>" would be read as a tag and vanish from the page.
    QVERIFY(log.htmls.first().contains(QStringLiteral("Apple &lt;Crumble&gt;")));
    QVERIFY(log.htmls.first().contains(QStringLiteral("Recipe Report")));
}

void ReportScreensTest::fullReportOpensThePreview() {
    QTemporaryDir out;
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    // The recipe is calculated and its percentage text noted before the run. The report is given
    // this same object, so it could leave other weights behind in it; the last check of the test
    // compares against this text.
    recipe.calcValues(kCrumble, true);
    recipe.calcPercents(kCrumble, false);
    const std::string before = calc::percentDisplayText(recipe.tempWeights());
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office")};
    PrinterLog log;
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    run.setPrinterSink(log.sink());
    answerPrinterChoice(script, &PrinterChoiceDialog::printButton);
    const QString pdf = out.filePath(QStringLiteral("full.pdf"));
    // Second in the queue, after the printer choice: handlers are used in the order they were set,
    // and the full report opens its preview once a printer is picked. The preview stays open after
    // saving and after printing, so both can be done from one window.
    script.setNextDialog([&script, pdf](QDialog& d) {
        auto& preview = static_cast<ReportPreviewDialog&>(d);
        preview.show();
        [&] { QVERIFY(preview.pageCount() >= 1); }();
        script.setNextSaveFile(pdf);
        click(preview.pdfButton());
        click(preview.printButton());
        click(preview.closeButton());
        return 1;
    });
    QVERIFY(run.printRecipe(ReportKind::Full, recipe, book.source, kCrumble,
                            QString::fromStdString(kCrumbleName), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    QCOMPARE(log.printers, QStringList{QStringLiteral("Office")});
    QVERIFY(
        log.htmls.first().contains(QStringLiteral("Allergens: Cereals containing gluten, Milk")));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Full Recipe Report")));
    // The percentage window shows what it showed before.
    QCOMPARE(calc::percentDisplayText(recipe.tempWeights()), before);
}

void ReportScreensTest::brokenLayoutPrintsNothing() {
    QTemporaryDir own;
    QFile file(own.filePath(QStringLiteral("RECIPEEDIT.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second line misspells the placeholder of the first. The error has to name the file, the
    // line (2) and the unknown name, so that whoever edits a layout can find the mistake.
    file.write("<h1>{{lcRecipeName}}</h1>\n<p>{{lcRecipeNmae}}</p>\n");
    // Closed before the run so that the buffered text is on disk when the layout is read.
    file.close();
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office")};
    PrinterLog log;
    // The folder just made is the only one given, so the broken layout is the one found for the
    // standard report.
    ReportRun run(script, {own.path().toStdString()});
    run.setPrinterSink(log.sink());
    answerPrinterChoice(script, &PrinterChoiceDialog::printButton);
    script.expectMessage(QStringLiteral("RECIPEEDIT.html, line 2"));
    QVERIFY(!run.printRecipe(ReportKind::Standard, recipe, book.source, kCrumble,
                             QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    QVERIFY(log.printers.isEmpty());
    QVERIFY(script.messages.last().text.contains(QStringLiteral("lcRecipeNmae")));
    // A missing layout likewise.
    ReportRun missing(script, {own.filePath(QStringLiteral("none")).toStdString()});
    answerPrinterChoice(script, &PrinterChoiceDialog::printButton);
    script.expectMessage(QStringLiteral("FULLREPORT.html"));
    QVERIFY(!missing.printRecipe(ReportKind::Full, recipe, book.source, kCrumble,
                                 QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
}

void ReportScreensTest::ingredientReportToPdf() {
    QTemporaryDir out;
    CrumbleBook book;
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office")};
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    IngredientInput input;
    input.values.assign(calc::kFieldCount, std::string());
    // The only value given; the other fields stay empty. The energy line expected below, "213 kJ /
    // 51 kcal", therefore has to be worked out from this 12.5 alone.
    input.values[0] = "12.5";
    // The carets are marks inside the name and must not be printed: the PDF has to read "Egg
    // noodles". That text doesn't contain "Eggs", so the check for "Eggs" can only be met by the
    // allergens.
    input.name = "^Egg^ noodles";
    input.allergens = "Eggs";
    answerPrinterChoice(script, &PrinterChoiceDialog::pdfButton);
    const QString pdf = out.filePath(QStringLiteral("egg.pdf"));
    script.setNextSaveFile(pdf);
    QVERIFY(run.printIngredient(input, book.source, {"", "Keep dry"}));
    ALMANOR_VERIFY_SCRIPT(script);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Egg noodles")));
    QVERIFY(text.contains(QStringLiteral("Eggs")));
    QVERIFY(text.contains(QStringLiteral("Keep dry")));
    QVERIFY(text.contains(QStringLiteral("213 kJ / 51 kcal")));
}

void ReportScreensTest::unwritablePdfSaysSo() {
    QTemporaryDir out;
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office")};
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    answerPrinterChoice(script, &PrinterChoiceDialog::pdfButton);
    // Neither folder in this path exists and the run isn't expected to create them, so opening the
    // file for writing fails. The user must get a message and the caller false.
    const QString pdf = out.filePath(QStringLiteral("missing/folder/x.pdf"));
    script.setNextSaveFile(pdf);
    script.expectMessage(QStringLiteral("could not be written"));
    QVERIFY(!run.printRecipe(ReportKind::Standard, recipe, book.source, kCrumble,
                             QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    QVERIFY(!QFile::exists(pdf));
}

void ReportScreensTest::editorsCalls() {
    // The layouts beside this program, the footer texts and the captions
    // from the data directory's workspace, as the editors' buttons use them.
    FooterDatabase db;
    db.addRow("Acme Foods, Hexham", "Serve within 3 days");
    WorkspaceCatalogue catalogue(*db.workspace);
    QCOMPARE(catalogue.unit("vitc"), std::string("mg"));
    QVERIFY(!catalogue.caption("prot").empty());
    QTemporaryDir out;
    ScriptedInteraction script;
    // The context is default-built and the script isn't passed to the calls below, yet it is
    // expected to answer their dialogs, so it must exist before the first call and outlast the
    // last.
    const app::ScreenContext context;

    IngredientInput input;
    input.values.assign(calc::kFieldCount, std::string());
    input.values[0] = "3.4";
    input.name = "Whole ^milk^";
    input.allergens = "Milk";
    script.expectMessage(QStringLiteral("No Printers found"));
    const QString ingredientPdf = out.filePath(QStringLiteral("milk.pdf"));
    answerPreviewWithoutPrinter(script, ingredientPdf);
    QVERIFY(printIngredientReport(context, nullptr, input, *db.workspace));
    ALMANOR_VERIFY_SCRIPT(script);
    // The caller passed no footer texts: this one can only have come from the workspace's table.
    QVERIFY(pdfText(ingredientPdf).contains(QStringLiteral("Acme Foods, Hexham")));

    CrumbleBook book;
    CountingSource source(book.source);
    calc::Recipe recipe(source);
    // Cancelling the report choice calculates nothing.
    script.setNextDialog([](QDialog& d) {
        click(static_cast<SelectReportDialog&>(d).cancelButton());
        return 0;
    });
    // The return value tells the editor what was done: 0 for a cancelled choice, 1 for the
    // standard report and 2 for the full one.
    QCOMPARE(printRecipeReport(context, nullptr, recipe, source, kCrumble, QStringLiteral("C"),
                               *db.workspace),
             0);
    QCOMPARE(source.editorReads, 0);
    script.setNextDialog([](QDialog& d) {
        auto& choice = static_cast<SelectReportDialog&>(d);
        QTest::mouseClick(choice.fullOption(), Qt::LeftButton);
        click(choice.okButton());
        return choice.result();
    });
    script.expectMessage(QStringLiteral("No Printers found"));
    const QString recipePdf = out.filePath(QStringLiteral("crumble.pdf"));
    // The order of the queue follows the screens: the report choice first, then the preview.
    // Printers are missing here too, so there is no printer choice between them.
    answerPreviewWithoutPrinter(script, recipePdf);
    QCOMPARE(printRecipeReport(context, nullptr, recipe, source, kCrumble,
                               QString::fromStdString(kCrumbleName), *db.workspace),
             2);
    ALMANOR_VERIFY_SCRIPT(script);
    const QString text = pdfText(recipePdf);
    QVERIFY(text.contains(QStringLiteral("Full Recipe Report")));
    QVERIFY(text.contains(QStringLiteral("Serve within 3 days")));
    // The standard report with the editor's serving data: values per portion.
    script.setNextDialog([](QDialog& d) {
        click(static_cast<SelectReportDialog&>(d).okButton());
        return 1;
    });
    script.expectMessage(QStringLiteral("No Printers found"));
    const QString standardPdf = out.filePath(QStringLiteral("standard.pdf"));
    answerPreviewWithoutPrinter(script, standardPdf);
    // The serving data are passed with the call. With 3 portions the report must state 150.0g for
    // each, which makes 450g for the whole recipe, and "bowl" as the portion's name.
    QCOMPARE(printRecipeReport(context, nullptr, recipe, source, kCrumble, QStringLiteral("C"),
                               *db.workspace, {}, ServingData{3, "bowl"}),
             1);
    ALMANOR_VERIFY_SCRIPT(script);
    const QString standard = pdfText(standardPdf);
    QVERIFY2(
        standard.contains(QStringLiteral("3 portions per recipe; a portion (bowl) weighs 150.0g")),
        qPrintable(standard));
    QVERIFY(standard.contains(QStringLiteral("Allergens: Cereals containing gluten, Milk")));
}

// No sink is set, so the run takes its real path to a printer and looks the name up. The name is
// long and odd so that no installed printer is likely to match it.
void ReportScreensTest::removedPrinterSaysSo() {
    // The system listed a printer that is gone when the report is sent.
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Almanor test printer that was removed")};
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    answerPrinterChoice(script, &PrinterChoiceDialog::printButton);
    script.expectMessage(QStringLiteral("no longer installed"));
    QVERIFY(!run.printRecipe(ReportKind::Standard, recipe, book.source, kCrumble,
                             QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    QVERIFY(script.messages.last().text.contains(QStringLiteral("The report was not printed.")));
}

void ReportScreensTest::printerSetupOpensTheSystemsDialog() {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    ScriptedInteraction script;
    script.printers = {QStringLiteral("Office"), QStringLiteral("Kitchen")};
    PrinterLog log;
    ReportRun run(script, {ALMANOR_REPORT_TEMPLATE_DIR});
    run.setPrinterSink(log.sink());
    script.setNextDialog([&script](QDialog& d) {
        auto& c = static_cast<PrinterChoiceDialog&>(d);
        c.printerBox()->setCurrentIndex(1);
        [&] { QVERIFY(c.setupButton()->isEnabled()); }();
        // Queued inside the handler, just before the click that needs it.
        script.setNextPrinterChoice(false);  // the system's dialog, cancelled
        click(c.setupButton());
        // Cancelling the setup must leave the selected printer alone; falling back to "Office"
        // here would send the report to the wrong one.
        [&] { QCOMPARE(c.printerName(), QStringLiteral("Kitchen")); }();
        click(c.printButton());
        return c.result();
    });
    QVERIFY(run.printRecipe(ReportKind::Standard, recipe, book.source, kCrumble,
                            QStringLiteral("C"), {}));
    ALMANOR_VERIFY_SCRIPT(script);
    QCOMPARE(log.printers, QStringList{QStringLiteral("Kitchen")});
}

void ReportScreensTest::unreadableFooterSaysSoAndPrints() {
    FooterDatabase db;
    // With the table gone, reading the footer texts fails with an error, which is a different case
    // from a table with no row.
    QVERIFY(db.workspace->database().connection().exec("DROP TABLE repparams").ok());
    QTemporaryDir out;
    ScriptedInteraction script;
    IngredientInput input;
    input.values.assign(calc::kFieldCount, std::string());
    input.name = "Salt";
    // The messages are queued in the order they must appear: the footer problem is reported first,
    // then the run goes on and finds no printers. A missing footer is no reason to refuse the
    // report, so the call still returns true.
    script.expectMessage(QStringLiteral("footer texts could not be read"));
    script.expectMessage(QStringLiteral("No Printers found"));
    const QString pdf = out.filePath(QStringLiteral("salt.pdf"));
    answerPreviewWithoutPrinter(script, pdf);
    QVERIFY(printIngredientReport(app::ScreenContext{}, nullptr, input, *db.workspace));
    ALMANOR_VERIFY_SCRIPT(script);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Salt")));
}

// Widgets can't be created without a QApplication, so it comes first. qExec returns the number of
// failed tests, and as the exit code this is 0 only when none failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ReportScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportscreens.moc"
