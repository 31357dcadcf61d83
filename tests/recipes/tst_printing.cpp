// The editors' printing in the program, with real clicks: the recipe
// editor's "Print..." (report choice, printer choice, the full report's
// preview) and the totals window's "Print" (the ingredient report of a
// recipe's totals with the calculation's allergens). The layouts come from
// the folder of the setting "ReportDirectory".
#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "../shell/apptest.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipefixture.h"
#include "recipes/percentageswindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipetreewindow.h"
#include "reports/core/reportinputs.h"
#include "reports/printerchoicedialog.h"
#include "reports/reportfooterdialog.h"
#include "reports/reportpreviewdialog.h"
#include "reports/selectreportdialog.h"
#include "shell/mainwindow.h"
#include "ui/widgets/autotext.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;

namespace {

// Runs the external pdftotext tool and returns the page text; the final "-" sends it to standard
// output instead of a file, and "-layout" keeps words near their place on the page. If the tool
// cannot be started the result is an empty string, so the callers' contains() checks fail.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Blocks for at most 60000 ms, one minute. The output may be read only after this, or the text
    // could still be incomplete.
    process.waitForFinished(60000);
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // A font may join "fi" and "fl" into one character each (U+FB01, U+FB02). They are split again
    // here, otherwise a search for a word holding these letters would miss it.
    text.replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    return text;
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// The whole program over a filled book. MadeLater leaves the application to this constructor,
// which first writes the data, then stores the folder's location, and only then creates the
// application and opens its window. Rows for a test therefore have to be added before the
// application is made.
struct Shell : app::testing::ShellFixture {
    Shell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        const std::filesystem::path dir(folder.toStdString());
        fillBook(dir);
        // Egg is an allergen; the footer texts name the business.
        auto ws = data::Workspace::open(dir, std::nullopt);
        auto* allergens = *(*ws)->use("allergens", "", kDirect);
        addRow(*allergens,
               {{"id", data::Value(std::int64_t{1})}, {"name", data::Value(std::string("Eggs"))}});
        // The link gives allergen 1 to item 102 as an ingredient (itemisrecipe false). Egg is a
        // line of Pie, so reports on Pie have "Eggs" to show.
        auto* links = *(*ws)->use("alookup", "", kDirect);
        addRow(*links, {{"id", data::Value(std::int64_t{1})},
                        {"allergen", data::Value(std::int64_t{1})},
                        {"itemid", data::Value(std::int64_t{102})},
                        {"itemisrecipe", data::Value(false)}});
        auto* params = *(*ws)->use("repparams", "", kDirect);
        addRow(*params, {{"id", data::Value(std::int64_t{1})},
                         {"codetail", data::Value(std::string("Pie Makers Ltd"))},
                         {"disclaimer", data::Value(std::string("Made in a kitchen"))}});
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        // Written before the main window opens and before a print is asked for, so the reports
        // find their layouts in the folder the build passes in.
        app->settings.writeKeyValue(QStringLiteral("ReportDirectory"),
                                    QStringLiteral(ALMANOR_REPORT_TEMPLATE_DIR));
        ingredients::registerScreens(app->screenRegister());
        recipes::registerScreens(app->screenRegister());
        app->openMainWindow();
        app->mainWindow()->activate();
        // The recipes sit below these headings. They are opened so that openRecipe() has a visible
        // node to click on.
        for (const char* key : {"A1", "A3"}) {
            tree()->nodes().setExpanded(QLatin1String(key), true);
        }
    }
    RecipeTreeWindow* tree() const { return app->mainWindow()->findChild<RecipeTreeWindow*>(); }
    RecipeEditorWindow* editor() const {
        return app->mainWindow()->findChild<RecipeEditorWindow*>();
    }
    QPushButton* editorButton(const char* name) const {
        return editor()->findChild<QPushButton*>(QLatin1String(name));
    }
    // Opens a recipe as a user does, with a double click in the middle of its node. The event goes
    // to the viewport because that is the widget which receives a scroll area's mouse events. The
    // node's heading must be expanded first.
    void openRecipe(const QString& key) {
        RecipeTreeView* view = tree()->tree();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->nodeRect(key).center());
    }
};

}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() before each test function, so error state left by one test does not
    // reach the next.
    void init() { app::ErrorReporting::resetForTesting(); }

    void recipeEditorPrints() {
        ScriptedInteraction script;
        script.printers = {QStringLiteral("Kitchen printer")};
        Shell shell;
        shell.openRecipe(QStringLiteral("R14"));  // Pie
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        QPushButton* print = shell.editorButton("cmdprint");
        QVERIFY(print->isVisible());
        click(shell.editorButton("cmdshowpercent"));
        // Kept to be compared after the printing: the full report must leave the open percentage
        // window's figures as they are.
        const QString before = editor->percents()->view()->display()->text();

        // Cancelling the report choice prints nothing.
        script.setNextDialog([](QDialog& d) {
            click(static_cast<reports::SelectReportDialog&>(d).cancelButton());
            return 0;
        });
        // The click comes back only after the dialog has been dealt with, so its handler must be
        // queued beforehand and the outcome can be checked on the next lines.
        click(print);
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("selectreport")});

        // The full report: the printer choice, then the preview; saved from it.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("pie.pdf"));
        script.setNextDialog([](QDialog& d) {
            auto& choice = static_cast<reports::SelectReportDialog&>(d);
            QTest::mouseClick(choice.fullOption(), Qt::LeftButton);
            click(choice.okButton());
            // The dialog's own result is handed back, so the program goes on as the OK button
            // decided; the cancelled run above returned 0.
            return choice.result();
        });
        script.setNextDialog([](QDialog& d) {
            click(static_cast<reports::PrinterChoiceDialog&>(d).printButton());
            return d.result();
        });
        // Third in the queue: one click on "Print..." uses the three handlers in the order they
        // were set, choice, printer, preview. The file name is set before the PDF button is
        // clicked because that click asks for it at once.
        script.setNextDialog([&script, pdf](QDialog& d) {
            auto& preview = static_cast<reports::ReportPreviewDialog&>(d);
            script.setNextSaveFile(pdf);
            click(preview.pdfButton());
            click(preview.closeButton());
            return 1;
        });
        click(print);
        ALMANOR_VERIFY_SCRIPT(script);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Pie")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Full Recipe Report")));
        QVERIFY(text.contains(QStringLiteral("Allergens: Eggs")));
        QVERIFY(text.contains(QStringLiteral("Flour")));  // Base expanded into its flour
        QVERIFY(text.contains(QStringLiteral("Pie Makers Ltd")));
        // The percentage window shows what it showed before.
        QCOMPARE(editor->percents()->view()->display()->text(), before);
        editor->logic()->discard();
    }

    void footerTextsFromTheReportChoice() {
        ScriptedInteraction script;
        Shell shell;
        shell.openRecipe(QStringLiteral("R14"));
        // "..." opens the footer texts over the choice; Save stores them.
        script.setNextDialog([&script](QDialog& d) {
            auto& choice = static_cast<reports::SelectReportDialog&>(d);
            // Queued from inside the outer handler, because the footer dialog opens while the
            // report choice is still running. Once it closes, control returns to the outer
            // handler, which then cancels the choice.
            script.setNextDialog([](QDialog& footer) {
                auto& screen = static_cast<reports::ReportFooterDialog&>(footer);
                // Selecting everything makes the typed text replace the stored "Pie Makers Ltd";
                // without it the new text would be added to the old.
                screen.sectionA()->selectAll();
                QTest::keyClicks(screen.sectionA(), QStringLiteral("Tart & Co"));
                click(screen.saveButton());
                return footer.result();
            });
            click(choice.footerButton());
            // Cancelling the report choice must not undo the footer texts, which were stored by
            // their own dialog.
            click(choice.cancelButton());
            return 0;
        });
        click(shell.editorButton("cmdprint"));
        ALMANOR_VERIFY_SCRIPT(script);
        // The names are listed in the order of opening: the footer dialog closes first but stands
        // second.
        QCOMPARE(script.dialogsRun,
                 (QStringList{QStringLiteral("selectreport"), QStringLiteral("repparams")}));
        // A second workspace on the same folder reads what was really stored, not what the running
        // program holds in memory.
        auto ws =
            data::Workspace::open(std::filesystem::path(shell.folder.toStdString()), std::nullopt);
        auto footer = reports::readFooterTexts(**ws);
        QVERIFY(footer.ok());
        QCOMPARE(footer->codetail, std::string("Tart & Co"));
        // The field that was not typed into keeps the value written by Shell.
        QCOMPARE(footer->disclaimer, std::string("Made in a kitchen"));
        shell.editor()->logic()->discard();
    }

    void totalsWindowPrintsTheCalculationsAllergens() {
        ScriptedInteraction script;  // no printers
        Shell shell;
        shell.openRecipe(QStringLiteral("R14"));
        click(shell.editorButton("cmdshowvalue"));
        ingredients::IngredientEditorWindow* totals = shell.editor()->totals();
        QVERIFY(totals != nullptr);
        auto* print = totals->findChild<QPushButton*>(QStringLiteral("cmdprint"));
        QVERIFY(print != nullptr && print->isVisible());
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("totals.pdf"));
        script.expectMessage(QStringLiteral("No Printers found"));
        // Without printers the report opens in its preview, "Print" disabled.
        script.setNextDialog([&script, pdf](QDialog& d) {
            auto* preview = qobject_cast<reports::ReportPreviewDialog*>(&d);
            // QVERIFY returns without a value on failure, which a handler returning int cannot do,
            // so it stands in a lambda of its own. A failure leaves just that inner lambda, hence
            // the second null check below.
            [&] { QVERIFY(preview != nullptr && !preview->printButton()->isEnabled()); }();
            if (preview != nullptr) {
                script.setNextSaveFile(pdf);
                click(preview->pdfButton());
            }
            return 1;
        });
        click(print);
        ALMANOR_VERIFY_SCRIPT(script);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Pie")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ingredient Report")));
        // The stored allergen link belongs to Egg, not to the totals, so this name can come only
        // from the recipe's calculation.
        QVERIFY(text.contains(QStringLiteral("Eggs")));
        shell.editor()->logic()->discard();
    }
};

ALMANOR_GUI_TEST_MAIN(PrintingTest)

#include "tst_printing.moc"
