// The label window in the program, with real clicks and keys on its widgets:
// opened on a sample recipe's id, per 100 g only or with a portion from the
// portions per recipe or typed in, a portion it refuses, and the label saved
// as a PDF and read back with pdftotext. With ALMANOR_LABEL_SHOT set to a
// file, the window's picture is saved there.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>

#include <cmath>

#include "../../shell/apptest.h"
#include "data/nutrients.h"
#include "data/samplebook.h"
#include "ingredients/ingredienteditorwindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipegrid.h"
#include "reports/label/recipe_label.h"
#include "reports/labelwindow/labelwindow.h"
#include "shell/mainwindow.h"
#include "ui/accessletters.h"
#include "ui/screencontext.h"
#include "ui/testing/fakegateway.h"
#include "ui/testing/scriptedinteraction.h"

using namespace almanor;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;
using almanor::reports::LabelWindow;

namespace {

constexpr std::int64_t kStrawberryTart = 213;  // 8 portions
constexpr std::int64_t kMilkshake = 221;       // a drink

// The last argument "-" sends the text to standard output, so no second file is needed. If the
// program gives nothing, the result is empty and the caller's search for a text fails.
QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The base is told that the application comes later, because the data directory has to exist and
// be stored as the chosen one before the Application is constructed. The layout folder is then set
// before the main window opens.
struct Shell : app::testing::ShellFixture {
    Shell() : ShellFixture(MadeLater{}) {
        // The trailing slash is part of the value: the gateway's entry uses the same text as its
        // key, and a test appends a file name to it directly.
        folder = place.dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        if (!data::initSampleDirectory(folder.toStdString(), std::nullopt)) {
            // Ends the whole test program, since no test could say anything useful without the
            // sample data.
            qFatal("no sample data directory");
        }
        gateway.databases.insert(folder, {});
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        // The shipped layouts, as the business's own folder.
        app->settings.writeKeyValue(QStringLiteral("ReportDirectory"),
                                    QStringLiteral(ALMANOR_REPORT_TEMPLATE_DIR));
        app->openMainWindow();
        app->mainWindow()->firstActivate = false;
    }
    // The screens close while the scripted answers are still there.
    ~Shell() {
        // The script is a member of this struct and the application one of the base, so the script
        // would be destroyed first. Closing the screens here means a question asked on closing
        // still finds it. The rest is released only if all screens agreed to close.
        if (app->cleanupDue() && app->closeAllScreens()) {
            app->releaseRemaining();
        }
    }
    // Carries addresses of objects owned by this fixture, so nothing may use the context once the
    // Shell has gone.
    app::ScreenContext context() {
        return {&app->workplace(), &app->screenRegister(), &script, &gateway};
    }
    // Null means either that the program declined to open the label or that no label window hangs
    // under the main window. With several open, the last one found is taken for the new one, so a
    // test that needs an earlier window keeps its own pointer.
    LabelWindow* open(std::int64_t recipe) {
        if (!reports::openLabelWindow(context(), recipe)) {
            return nullptr;
        }
        const auto windows = app->mainWindow()->findChildren<LabelWindow*>();
        return windows.isEmpty() ? nullptr : windows.back();
    }

    ScriptedInteraction script;
};

// A translation of the reports' texts that puts each in brackets.
class BracketingTranslator : public QTranslator {
  public:
    // A null string means "not translated here", and Qt then goes on to the source text. Only the
    // reports' context is bracketed, so "No label." there would become "[No label.]" while the
    // texts of other contexts stay as they are.
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        return QByteArray(context) == "almanor::reports"
                   ? QStringLiteral("[%1]").arg(QString::fromUtf8(source))
                   : QString();
    }
    // The base class calls a translator without loaded data empty, and installTranslator() returns
    // false for an empty one and sends no language change event.
    bool isEmpty() const override { return false; }
};

// Sends a press and a release to the middle of the button, so a disabled button does nothing, just
// as for a user.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// The private slots are run as tests in the order declared here, whatever the order of the
// definitions below. Each builds its Shell as a local, so its windows and queued answers end with
// the test.
class LabelWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void opensOnARecipeWithItsPortions();
    void theShareForShortDeclarationsIsASetting();
    void choicesAndARefusedPortion();
    void savesThePdf();
    void aLabelInAnotherLanguage();
    void theUsNutritionFactsLabel();
    void theCountrySettingChoosesTheMarket();
    void neverSavesOverTheDataFolder();
    void neverSavesIntoTheReferenceFolder();
    void aDrinkAndAMissingRecipe();
    void openedFromTheRecipeEditor();
    void showsTheEditorsUnsavedLines();
    void theUsLabelShowsTheEditorsUnsavedLines();
    void refusalsInTheUsersLanguage();
    void f1OpensTheLabelsOwnTopic();
};

// The tart has 8 portions, so 142.3 g a portion means a recipe of about 1138 g. Both the portion
// column and its source, the portions per recipe, have to be chosen without a click.
void LabelWindowTest::opensOnARecipeWithItsPortions() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    QVERIFY(window->withPortion()->isChecked());
    QVERIFY(window->fromServings()->isChecked());
    const QString text = window->view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Nutrition declaration")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Per portion (142.3 g)")));
    QVERIFY(text.contains(QStringLiteral("of which saturates")));
    QVERIFY(text.contains(QStringLiteral("Ingredients: Strawberries (35%)")));
    QVERIFY(text.contains(QStringLiteral("Contains: Cereals containing gluten, Eggs, Milk")));
    QVERIFY(text.contains(QStringLiteral("Reference intake of an average adult")));
    // The levels in words, not only in colour.
    QVERIFY(text.contains(QStringLiteral("High")));
    QVERIFY(window->view()->toHtml().contains(QStringLiteral("#e3001b")));  // red
    QVERIFY(window->pdfButton()->isEnabled());
    // Skipped unless the variable is set. The resize is followed by a round of event processing so
    // that the layout has settled before the picture is taken.
    if (const QByteArray shot = qgetenv("ALMANOR_LABEL_SHOT"); !shot.isEmpty()) {
        window->frame()->resize(760, 900);
        QCoreApplication::processEvents();
        QVERIFY(window->frame()->grab().save(QString::fromLocal8Bit(shot)));
    }
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// The pastry is 30 % of the tart and so falls on different sides of the two limits: 30 is not
// under 2, and its ingredients are written out; 30 is under 50, and the short declaration takes
// their place.
void LabelWindowTest::theShareForShortDeclarationsIsASetting() {
    Shell shell;
    // By default only a share under 2 % takes the short declaration.
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    QString text = window->view()->toPlainText();
    QVERIFY2(
        text.contains(QStringLiteral("Pastry (30%) (wheat flour, butter (milk), water, salt)")),
        qPrintable(text));
    // The first window is closed, so the text read next comes from a window opened after the
    // setting was written.
    window->frame()->close();
    // Under 50 %: the pastry's short declaration, with the butter it lacks.
    shell.app->settings.writeKeyValue(QStringLiteral("LabelShortDecPercent"), QStringLiteral("50"));
    window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    text = window->view()->toPlainText();
    QVERIFY2(
        text.contains(QStringLiteral("Shortcrust pastry (30%) (wheat, milk) (contains butter)")),
        qPrintable(text));
    // The butter added to the list is also reported as a warning, so the user learns that the
    // stored declaration is incomplete.
    QVERIFY(
        text.contains(QStringLiteral("The declaration used for Shortcrust pastry does not name "
                                     "the allergens butter")));
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// Goes through the choices in one window, so each step starts from the state the last one left:
// per 100 g only disables the typed portion, and the portion has to be switched on again before a
// weight can be typed.
void LabelWindowTest::choicesAndARefusedPortion() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    click(window->per100Only());
    QVERIFY(!window->view()->toPlainText().contains(QStringLiteral("Per portion")));
    QVERIFY(!window->typedPortion()->isEnabled());
    click(window->withPortion());
    // A portion of 0 g: a clear message and nothing to save or print.
    QTest::mouseClick(window->portionGrams(), Qt::LeftButton);
    QTest::keyClicks(window->portionGrams(), QStringLiteral("0"));
    QTest::keyClick(window->portionGrams(), Qt::Key_Return);
    // Nobody clicked this radio button: entering a weight in the field has to choose the typed
    // portion by itself.
    QVERIFY(window->typedPortion()->isChecked());
    QVERIFY2(
        window->view()->toPlainText().contains(QString::fromUtf8(reports::label::kBadPortion.text)),
        qPrintable(window->view()->toPlainText()));
    QVERIFY(!window->pdfButton()->isEnabled());
    QVERIFY(!window->printButton()->isEnabled());
    // Selecting the old text lets the new digits replace it; otherwise the field would hold
    // "0120".
    window->portionGrams()->selectAll();
    QTest::keyClicks(window->portionGrams(), QStringLiteral("120"));
    QTest::keyClick(window->portionGrams(), Qt::Key_Return);
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("Per portion (120 g)")));
    // A refusal must not stick: the next good weight enables the button again.
    QVERIFY(window->pdfButton()->isEnabled());
    // The reference intakes per 100 g as a column of their own.
    click(window->riPer100());
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("% RI* per 100 g")));
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

void LabelWindowTest::savesThePdf() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    const QString pdf = shell.place.dir.filePath(QStringLiteral("tart label.pdf"));
    // Queued before the click because the file dialog is asked for while the click is being
    // handled.
    shell.script.setNextSaveFile(pdf);
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
    QVERIFY(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Strawberry tart")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Nutrition declaration")));
    QVERIFY(text.contains(QStringLiteral("of which sugars")));
    QVERIFY(text.contains(QStringLiteral("Contains: Cereals containing gluten, Eggs, Milk")));
    // The document's title line joins the recipe's name and the kind of label; the US label ends
    // in "Nutrition Facts" instead.
    QVERIFY(text.contains(QStringLiteral("Strawberry tart - Label")));
    // Cancelling the file dialog writes nothing.
    shell.script.setNextSaveFile(QString());
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

void LabelWindowTest::aLabelInAnotherLanguage() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    QComboBox* language = window->language();
    QCOMPARE(language->count(), 10);
    QCOMPARE(language->currentData().toString(), QStringLiteral("en"));
    // Typed as a user picks an item from the list: "De" finds "Deutsch (de)".
    language->setFocus();
    QTest::keyClicks(language, QStringLiteral("De"));
    QCOMPARE(language->currentData().toString(), QStringLiteral("de"));
    const QString text = window->view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Nährwertdeklaration")), qPrintable(text));
    // The same portion as in English, 142.3 g, now with a decimal comma: the language changes the
    // number format as well as the words.
    QVERIFY(text.contains(QStringLiteral("Je Portion (142,3 g)")));
    QVERIFY(text.contains(QStringLiteral("davon gesättigte Fettsäuren")));
    QVERIFY(text.contains(QStringLiteral("0,13 g")));
    // Only the label's own words are translated. The names of ingredients and allergens come out
    // as in the English label.
    QVERIFY(text.contains(QStringLiteral("Zutaten: Strawberries (35%)")));
    QVERIFY(text.contains(QStringLiteral("Enthält: Cereals containing gluten, Eggs, Milk")));
    QVERIFY(!text.contains(QStringLiteral("Nutrition declaration")));
    // The other choices keep the language; the PDF is the label shown.
    click(window->riPer100());
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("% RM* je 100 g")));
    const QString pdf = shell.place.dir.filePath(QStringLiteral("Etikett.pdf"));
    shell.script.setNextSaveFile(pdf);
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
    // Read from the saved file, not from the window, to show that the language reaches the PDF
    // too.
    const QString saved = pdfText(pdf);
    QVERIFY2(
        saved.contains(QStringLiteral("Referenzmenge für einen durchschnittlichen Erwachsenen")),
        qPrintable(saved));
    QVERIFY(saved.contains(QStringLiteral("Eiweiß")));
}

// Switches one window from the EU label to the US one and back, so it also shows that nothing of
// either market is left behind in the text or the enabled choices.
void LabelWindowTest::theUsNutritionFactsLabel() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    QComboBox* market = window->market();
    QCOMPARE(market->count(), 2);
    QCOMPARE(market->currentData().toString(), QStringLiteral("eu"));
    market->setFocus();
    QTest::keyClicks(market, QStringLiteral("US"));
    QCOMPARE(market->currentData().toString(), QStringLiteral("us"));
    // The language and the choice of per 100 g only belong to the EU label and are locked while
    // the US one is shown.
    QVERIFY(!window->language()->isEnabled());
    QVERIFY(!window->per100Only()->isEnabled());
    // The sample's 8 as the serving size in grams.
    QString text = window->view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Nutrition Facts")), qPrintable(text));
    // The EU label reads the same stored 8 as a number of portions and divides the recipe by it,
    // which gave 142.3 g.
    QVERIFY(text.contains(QStringLiteral("(8g)")));
    QVERIFY(text.contains(QStringLiteral("% Daily Value*")));
    QVERIFY(!text.contains(QStringLiteral("Nutrition declaration")));
    // A typed serving of 0 g is refused; 120 g makes the label again.
    QTest::mouseClick(window->portionGrams(), Qt::LeftButton);
    QTest::keyClicks(window->portionGrams(), QStringLiteral("0"));
    QTest::keyClick(window->portionGrams(), Qt::Key_Return);
    QVERIFY2(window->view()->toPlainText().contains(QStringLiteral("No label.")),
             qPrintable(window->view()->toPlainText()));
    QVERIFY(!window->pdfButton()->isEnabled());
    window->portionGrams()->selectAll();
    QTest::keyClicks(window->portionGrams(), QStringLiteral("120"));
    QTest::keyClick(window->portionGrams(), Qt::Key_Return);
    text = window->view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("(120g)")), qPrintable(text));
    // The recipe weighs about 1138 g, and 1138 / 120 is about 9.48. Above 5 servings the count
    // goes to the nearest whole number, here 9, and "about" says that it was rounded.
    QVERIFY(text.contains(QStringLiteral("about 9 servings per container")));
    const QString pdf = shell.place.dir.filePath(QStringLiteral("facts.pdf"));
    shell.script.setNextSaveFile(pdf);
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
    const QString saved = pdfText(pdf);
    QVERIFY2(saved.contains(QStringLiteral("Amount per serving")), qPrintable(saved));
    QVERIFY(saved.contains(QStringLiteral("Strawberry tart - Nutrition Facts")));
    // Back to the EU label.
    market->setCurrentIndex(0);
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("Nutrition declaration")));
    // Checked after the return to the EU label, because the switch to the US one had disabled it.
    QVERIFY(window->language()->isEnabled());
}

void LabelWindowTest::theCountrySettingChoosesTheMarket() {
    Shell shell;
    // Written before the window opens, since the country decides the market the window starts
    // with. Without this setting the sample starts on "eu".
    shell.app->settings.writeCountry(settings::kCountryUsa);
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    QCOMPARE(window->market()->currentData().toString(), QStringLiteral("us"));
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("Nutrition Facts")));
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// The user picks the program's own database as the target of the PDF. The window has to refuse
// with a message that names the file, and the file must keep every byte.
void LabelWindowTest::neverSavesOverTheDataFolder() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    const QString database = shell.folder + QStringLiteral("nutri.dbc");
    QFile db(database);
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    // Closed so that the click meets a file nobody holds open; opening it again later reads from
    // the start.
    db.close();
    shell.script.setNextSaveFile(database);
    // Expected in advance, because both the file dialog and the refusal come up within the one
    // click.
    shell.script.expectMessage(QStringLiteral("nutri.dbc"));
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), before);
}

// The reference folder is a temporary directory of its own, outside the data folder, so the
// refusal has to come from the MWDirectory setting and not from the check on the data folder.
void LabelWindowTest::neverSavesIntoTheReferenceFolder() {
    Shell shell;
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString database = reference.filePath(QStringLiteral("nutri.dbc"));
    QFile file(database);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("reference data");
    file.close();
    // Set before the window is opened, with a closing slash like the data folder's path.
    shell.app->settings.writeKeyValue(QStringLiteral("MWDirectory"), reference.path() + '/');
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    shell.script.setNextSaveFile(database);
    shell.script.expectMessage(QStringLiteral("nutri.dbc"));
    click(window->pdfButton());
    ALMANOR_VERIFY_SCRIPT(shell.script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("reference data"));
}

void LabelWindowTest::aDrinkAndAMissingRecipe() {
    Shell shell;
    LabelWindow* window = shell.open(kMilkshake);
    QVERIFY(window != nullptr);
    // The drink is recognised from the recipe itself; the test makes no choice in the window.
    QVERIFY(window->view()->toPlainText().contains(QStringLiteral("limits for drinks")));
    shell.script.expectMessage(QStringLiteral("there is no recipe with id 99999"));
    // open() returns the last label window it finds, and that can be the milkshake's, which is
    // still open. A result other than null is therefore accepted as long as no second window has
    // appeared.
    QVERIFY(shell.open(99999) == nullptr ||
            shell.app->mainWindow()->findChildren<LabelWindow*>().size() == 1);
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

void LabelWindowTest::openedFromTheRecipeEditor() {
    Shell shell;
    auto* editor = new recipes::RecipeEditorWindow(shell.context());
    QVERIFY(shell.app->showForm(editor));
    // The editor's key for a record is the letter R followed by the recipe's id, here "R213".
    QVERIFY(editor->loadRecord(QStringLiteral("R%1").arg(kStrawberryTart),
                               QStringLiteral("Strawberry tart")));
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("cmdlabel"));
    QVERIFY(button != nullptr);
    // The access letter is taken out first, so the check holds whichever letter of the caption is
    // marked.
    QCOMPARE(app::withoutAccessLetter(button->text()), QStringLiteral("Label..."));
    click(button);
    const auto windows = shell.app->mainWindow()->findChildren<LabelWindow*>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.front()->windowTitle(), QStringLiteral("Label: Strawberry tart"));
    QVERIFY(windows.front()->view()->toPlainText().contains(QStringLiteral("Per portion")));
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// Keeps two label windows side by side: one on the stored recipe, which must not move, and one
// from the editor, which must follow each change. The editor's totals window serves as a second,
// separate view of the same unsaved lines.
void LabelWindowTest::showsTheEditorsUnsavedLines() {
    Shell shell;
    LabelWindow* stored = shell.open(kStrawberryTart);
    QVERIFY(stored != nullptr && stored->rules()->label().has_value());
    // A copy, not a reference, since the label in the window can be made anew while the test runs.
    const reports::label::Exact storedWeight = stored->rules()->label()->weight;

    auto* editor = new recipes::RecipeEditorWindow(shell.context());
    QVERIFY(shell.app->showForm(editor));
    QVERIFY(editor->loadRecord(QStringLiteral("R%1").arg(kStrawberryTart),
                               QStringLiteral("Strawberry tart")));
    editor->showValueClicked();
    QVERIFY(editor->totals() != nullptr);
    // Amounts are set by record number, not by row, so the number of the first line is kept for
    // both changes.
    const std::int64_t first = editor->model()->recnoAt(0);
    QVERIFY(editor->logic()->setAmount(first, QStringLiteral("1000")));
    QVERIFY(editor->logic()->hasPendingChanges());
    click(editor->findChild<QPushButton*>(QStringLiteral("cmdlabel")));
    const auto windows = shell.app->mainWindow()->findChildren<LabelWindow*>();
    QCOMPARE(windows.size(), 2);
    LabelWindow* window = windows.back();
    QVERIFY(window != stored);

    // The label and the totals window rest on the same lines: the same
    // weight, and the fat per 100 g the label declares is the totals' figure.
    const auto agreesWithTotals = [&] {
        // The result is an empty text when all agrees and otherwise says what differs, so a
        // failing comparison with QString() prints the figures. It is called again after a later
        // change and looks up the label afresh each time.
        const std::optional<reports::label::Label>& label = window->rules()->label();
        if (!label) {
            return QStringLiteral("no label: ") +
                   QString::fromStdString(window->rules()->message());
        }
        const calc::Recipe& recipe = editor->logic()->recipe();
        const long long grams = static_cast<long long>(recipe.totalWeight().roundedInteger());
        // Both weights are compared as whole grams because the title shows no decimals. The space
        // before the number keeps 138 from matching the end of " 1138g".
        if (std::llround(label->weight.get_d()) != grams ||
            !editor->totals()->windowTitle().contains(QStringLiteral(" %1g").arg(grams))) {
            return QStringLiteral("weight %1 against %2 (%3)")
                .arg(label->weight.get_d())
                .arg(grams)
                .arg(editor->totals()->windowTitle());
        }
        // The totals window shows the recipe's fat in grams (one decimal).
        const double fat =
            editor->totals()
                ->box(std::string(
                    data::kNutrientFields[static_cast<std::size_t>(data::kFatColumn)].name))
                ->text()
                .trimmed()
                .toDouble();
        const double weight = label->weight.get_d();
        const double labelled = label->line(reports::label::Nutrient::Fat)->per100.exact.get_d();
        // The totals show one decimal, so their fat can be off by 0.05 g for the whole recipe.
        // Scaled to 100 g of a recipe of 1000 g that is 0.005 g, and the tiny rest covers the
        // rounding of doubles.
        if (std::abs(labelled - fat * 100 / weight) > 0.05 * 100 / weight + 1e-9) {
            return QStringLiteral("fat %1 per 100 g against %2 g in %3 g")
                .arg(labelled)
                .arg(fat)
                .arg(weight);
        }
        return QString();
    };
    QCOMPARE(agreesWithTotals(), QString());
    QVERIFY(window->rules()->label()->weight != storedWeight);
    QVERIFY(!window->note()->isHidden());
    QVERIFY(window->note()->text().contains(QStringLiteral("not saved")));
    // The window opened on the stored recipe keeps showing it.
    QCOMPARE(stored->rules()->label()->weight, storedWeight);

    // A further change in the editor makes the label again.
    QVERIFY(editor->logic()->setAmount(first, QStringLiteral("10")));
    // Lets pending events run, so that an update posted by the editor has reached the label before
    // it is read.
    QCoreApplication::processEvents();
    QCOMPARE(agreesWithTotals(), QString());

    // So does a change of the portions per recipe in the serving panel.
    editor->logic()->setServings(4);
    QCoreApplication::processEvents();
    // On the EU label the number is a count of portions, so the weight is divided by 4.
    QCOMPARE(window->rules()->label()->servings, reports::label::Exact(4));
    QCOMPARE(window->fromServings()->text(), QStringLiteral("Recipe weight / 4 portions"));

    // Once the editor has closed without saving, the label is the stored
    // recipe's again, with no note.
    editor->closeDiscarding();
    QCoreApplication::processEvents();
    QVERIFY(window->rules()->label().has_value());
    QCOMPARE(window->rules()->label()->weight, storedWeight);
    QVERIFY(window->note()->isHidden());
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// The same course as for the EU label, but read from usView(), which holds the US label and its
// refusal message apart from the EU rules.
void LabelWindowTest::theUsLabelShowsTheEditorsUnsavedLines() {
    Shell shell;
    LabelWindow* stored = shell.open(kStrawberryTart);
    QVERIFY(stored != nullptr);
    // Looked up by its code, so the test does not rest on the order of the list.
    stored->market()->setCurrentIndex(stored->market()->findData(QStringLiteral("us")));
    QVERIFY(stored->usView()->label().has_value());
    const reports::label::Exact storedWeight = stored->usView()->label()->weight;

    auto* editor = new recipes::RecipeEditorWindow(shell.context());
    QVERIFY(shell.app->showForm(editor));
    QVERIFY(editor->loadRecord(QStringLiteral("R%1").arg(kStrawberryTart),
                               QStringLiteral("Strawberry tart")));
    const std::int64_t first = editor->model()->recnoAt(0);
    QVERIFY(editor->logic()->setAmount(first, QStringLiteral("1000")));
    click(editor->findChild<QPushButton*>(QStringLiteral("cmdlabel")));
    const auto windows = shell.app->mainWindow()->findChildren<LabelWindow*>();
    QCOMPARE(windows.size(), 2);
    LabelWindow* window = windows.back();
    QComboBox* market = window->market();
    market->setFocus();
    QTest::keyClicks(market, QStringLiteral("US"));
    QCOMPARE(market->currentData().toString(), QStringLiteral("us"));

    // The US label weighs what the editor's calculation weighs, not the stored recipe.
    const auto usWeight = [&] {
        // Gives -1 when there is no label, a weight no recipe has, so the comparison fails with a
        // number instead of reading an empty optional.
        const std::optional<reports::label::UsLabel>& label = window->usView()->label();
        return label ? std::llround(label->weight.get_d()) : -1LL;
    };
    const auto editorWeight = [&] {
        // Cast to the type std::llround() returns, because QCOMPARE takes two values of the same
        // type.
        return static_cast<long long>(editor->logic()->recipe().totalWeight().roundedInteger());
    };
    QVERIFY2(window->usView()->label().has_value(), window->usView()->message().c_str());
    QCOMPARE(usWeight(), editorWeight());
    QVERIFY(window->usView()->label()->weight != storedWeight);
    QVERIFY(!window->note()->isHidden());
    QVERIFY(window->note()->text().contains(QStringLiteral("not saved")));
    // The window opened on the stored recipe keeps showing it.
    QCOMPARE(stored->usView()->label()->weight, storedWeight);

    // A further change of a line, and of the serving size in the serving
    // panel, makes the label again.
    QVERIFY(editor->logic()->setAmount(first, QStringLiteral("10")));
    QCoreApplication::processEvents();
    QCOMPARE(usWeight(), editorWeight());
    // Here the number is grams per serving: 40 gives "(40g)", where the EU label would make 40
    // portions of it.
    editor->logic()->setServings(40);
    QCoreApplication::processEvents();
    QCOMPARE(window->usView()->label()->servingGrams, reports::label::Exact(40));
    QVERIFY2(window->view()->toPlainText().contains(QStringLiteral("(40g)")),
             qPrintable(window->view()->toPlainText()));
    QCOMPARE(window->fromServings()->text(), QStringLiteral("Serving size of the recipe (40 g)"));

    // Once the editor has closed without saving, the label is the stored
    // recipe's again, with no note.
    editor->closeDiscarding();
    QCoreApplication::processEvents();
    QVERIFY(window->usView()->label().has_value());
    // The amounts of 1000 and 10 typed in the editor must leave no trace in the label.
    QCOMPARE(window->usView()->label()->weight, storedWeight);
    QVERIFY(window->note()->isHidden());
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// F1 opens the label window's own topic, not the reference description's.
void LabelWindowTest::f1OpensTheLabelsOwnTopic() {
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    // A widget only gets the application's focus in the active window, and the next check needs
    // the text view to have it.
    QApplication::setActiveWindow(window->window());
    window->view()->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), window->view());
    QTest::keyClick(window->view(), Qt::Key_F1);
    // The script records the address instead of opening a browser; its fragment names the help
    // topic.
    QCOMPARE(shell.script.openedUrls.size(), 1);
    QCOMPARE(shell.script.openedUrls.first().fragment(), QStringLiteral("topic22200"));
    ALMANOR_VERIFY_SCRIPT(shell.script);
}

// Supplies main() with the QApplication the widgets need. The slots are declared in the class
// above, so one defined after this line runs like the others.
QTEST_MAIN(LabelWindowTest)
void LabelWindowTest::refusalsInTheUsersLanguage() {
    // The refusals of the label's core and the window's own are shown in
    // the translation.
    Shell shell;
    LabelWindow* window = shell.open(kStrawberryTart);
    QVERIFY(window != nullptr);
    BracketingTranslator translator;
    // Installed once the window is already open, so the refusals checked below have to be
    // translated when they are made, not when the window is built.
    QCoreApplication::installTranslator(&translator);
    const auto typePortion = [window](const QString& text) {
        // Emptied first, because the second call would otherwise type behind the text of the
        // first.
        window->portionGrams()->clear();
        QTest::mouseClick(window->portionGrams(), Qt::LeftButton);
        QTest::keyClicks(window->portionGrams(), text);
        QTest::keyClick(window->portionGrams(), Qt::Key_Return);
        return window->view()->toPlainText();
    };
    const QString zero = typePortion(QStringLiteral("0"));
    // "0" is a number that the label's core refuses, while "many" is no number and gets the
    // window's own message; each kind has its own path to the translation.
    const QString typo = typePortion(QStringLiteral("many"));
    // Both texts are already kept as strings, so the translator can go before the checks, which
    // leave the method at the first failure.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(zero.contains(
                 QStringLiteral("[%1]").arg(QString::fromUtf8(reports::label::kBadPortion.text))),
             qPrintable(zero));
    QVERIFY2(typo.contains(QStringLiteral("[Type the portion's weight in grams")),
             qPrintable(typo));
}

#include "tst_labelwindow.moc"
