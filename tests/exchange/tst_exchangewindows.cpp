// The export and import screens in the shell, opened from the File menu and
// driven with real clicks, dialogs answered by the script; their rules on the
// changes other screens hold.
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "../shell/apptest.h"
#include "data/database.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "exchange/exchange.h"
#include "exchange/ui/exchangescreens.h"
#include "exchange/ui/exportrules.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/held_changes.h"
#include "exchange/ui/importrules.h"
#include "exchange/ui/importwindow.h"
#include "shell/mainwindow.h"

using namespace almanor::app;
using namespace almanor::app::testing;
namespace data = almanor::data;
namespace exchange = almanor::exchange;

namespace {

// A small book: a group with two ingredients, a heading with a recipe of both.
const char* const kBook[] = {
    "INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'Cereals', 5)",
    "INSERT INTO nutridat (id, parentid, name, image, prot, fat) "
    "VALUES (11, 1, 'Flour, plain', 3, '10.3', '(1.2)')",
    "INSERT INTO nutridat (id, parentid, name, image, prot) VALUES (12, 1, '=Oats', 3, 'Tr')",
    "INSERT INTO recipegroup (id, parentid, name, image) VALUES (20, 0, ' Bakery', 1)",
    "INSERT INTO recipegroup (id, parentid, name, image, servings, prodtype) "
    "VALUES (21, 20, 'Porridge bread', 2, 4, 1)",
    "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan, portion, expandthis) "
    "VALUES (31, 21, 11, 0, 250, 0, 0)",
    "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan, portion, expandthis) "
    "VALUES (32, 21, 12, 0, 50, 0, 0)",
};

// Opens the folder's database anew for each statement, so no connection stays open between the
// test data and the screens. QVERIFY returns from this function only; a failure is recorded, but
// the caller goes on.
void exec(const QString& folder, const char* sql) {
    auto db = data::Database::open(folder.toStdString(), std::nullopt);
    QVERIFY(db.ok());
    auto done = (*db)->connection().exec(sql);
    // The error is read only when there is one; a successful result has no message to give.
    QVERIFY2(done.ok(), done.ok() ? "" : done.error().message.c_str());
}

// Runs the statements in their listed order, so groups and headings are there before the rows that
// name them as parents.
void writeBook(const QString& folder) {
    for (const char* sql : kBook) {
        exec(folder, sql);
    }
}

// The shell over an empty data directory "data", with the exchange screens.
struct Shell : ShellFixture {
    Shell() : ShellFixture(true) {
        openQuietly();
        // Registered once the shell has opened; the tests then reach the screens through the
        // actions of the menu.
        exchange::registerScreens(app->screenRegister());
    }
};

void click(QWidget* widget) {
    QVERIFY(widget != nullptr);
    // A disabled widget ignores mouse clicks, so without this check a test would go on as if the
    // button had been pressed. It also makes each click below a check that the button was enabled.
    QVERIFY(widget->isEnabled());
    // Near the left end: a radio button takes clicks on its circle and text.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
}

// Finds a widget by its object name and type. The warning names the one that is missing, since a
// later null check could not tell which it was.
template <typename T>
T* child(QWidget* screen, const char* name) {
    T* found = screen->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qWarning("no child %s", name);
    }
    return found;
}

// A file that is missing or cannot be opened gives an empty array, so checks for expected content
// then fail instead of crashing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Taken before and after a refused action to show that the file's bytes are the same.
QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Opens the database separately from the screens, so it counts what has really been stored. Any
// failure gives -1, which no expected count can equal.
std::int64_t count(const QString& folder, const char* table) {
    auto db = data::Database::open(folder.toStdString(), std::nullopt);
    if (!db.ok()) {
        return -1;
    }
    // The table's name is joined into the text because SQL parameters can stand for values but not
    // for names.
    auto statement = (*db)->connection().prepare(std::string("SELECT COUNT(*) FROM ") + table);
    if (!statement.ok()) {
        return -1;
    }
    auto row = statement->step();
    // The step must both succeed and deliver a row before the column is read.
    return row.ok() && *row ? statement->columnInt64(0) : -1;
}

}  // namespace

class ExchangeWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before each test function, so error reporting state from one test does not
    // reach the next.
    void init() { ErrorReporting::resetForTesting(); }

    void menuHasExportAndImportWithAccessLetters() {
        // Declared before the shell, here and in the other tests that have both, so it is
        // destroyed after it and can still answer while the shell closes.
        ScriptedInteraction script;
        Shell shell;
        QCOMPARE(shell.action(QStringLiteral("action_export"))->text(),
                 QStringLiteral("E&xport..."));
        QCOMPARE(shell.action(QStringLiteral("action_import"))->text(),
                 QStringLiteral("&Import..."));
        shell.action(QStringLiteral("action_export"))->trigger();
        QVERIFY(shell.app->isScreenOpen(QString::fromLatin1(exchange::kExportFormName)));
        // An open export screen disables its own menu action but leaves Import available.
        QVERIFY(!shell.action(QStringLiteral("action_export"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_import"))->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void exportWritesCsvFilesAndJsonAndRefusesTheDataDirectory() {
        ScriptedInteraction script;
        Shell shell;
        writeBook(shell.folder);
        shell.action(QStringLiteral("action_export"))->trigger();
        // The screen is looked up by its form name in the main window and then cast, so a missing
        // screen and one of the wrong class both end as null in the check below.
        auto* screen =
            qobject_cast<exchange::ExportWindow*>(shell.app->mainWindow()->findChild<BaseForm*>(
                QString::fromLatin1(exchange::kExportFormName)));
        QVERIFY(screen != nullptr);
        auto* exportButton = child<QPushButton>(screen, "cmdExport");
        QVERIFY(!exportButton->isEnabled());  // no target yet

        // CSV files into a new folder.
        click(child<QRadioButton>(screen, "optCsv"));
        const QString sheets = shell.place.dir.filePath(QStringLiteral("sheets"));
        // The answer must be set before the click, because the folder dialog is opened and
        // answered while the click is being handled.
        script.setNextFolder(sheets);
        click(child<QPushButton>(screen, "cmdBrowse"));
        // The field shows the path with the platform's own separators, so the expected text is
        // converted in the same way.
        QCOMPARE(child<QLineEdit>(screen, "txtTarget")->text(), QDir::toNativeSeparators(sheets));
        // Announced before the click for the same reason: the message appears while the export
        // runs.
        script.expectMessage(QStringLiteral("The CSV files were written"));
        click(exportButton);
        const QByteArray ingredients = fileBytes(sheets + QStringLiteral("/ingredients.csv"));
        // The file starts with the three bytes of the UTF-8 byte order mark, directly followed by
        // the heading row.
        QVERIFY(
            ingredients.startsWith("\xEF\xBB\xBF"
                                   "Id,Group,Name,Protein (g)"));
        // The comma in the name forces quotes around it, while "(1.2)" is written as stored,
        // brackets included, and not turned into a number.
        QVERIFY2(ingredients.contains("\r\n11,Cereals,\"Flour, plain\",10.3,(1.2),"),
                 ingredients.constData());
        // A name a spreadsheet would run as a formula is made text.
        QVERIFY(ingredients.contains("\r\n12,Cereals,'=Oats,Tr,"));
        const QByteArray lines = fileBytes(sheets + QStringLiteral("/recipe-lines.csv"));
        QVERIFY2(lines.contains("21,Bakery,Porridge bread,1,ingredient,11,Cereals,\"Flour, "
                                "plain\",250,grams,no\r\n"),
                 lines.constData());

        // One JSON document.
        click(child<QRadioButton>(screen, "optJson"));
        QVERIFY(!exportButton->isEnabled());  // the folder is no file
        const QString document = shell.place.dir.filePath(QStringLiteral("book.json"));
        script.setNextSaveFile(document);
        click(child<QPushButton>(screen, "cmdBrowse"));
        script.expectMessage(QStringLiteral("The book was exported"));
        click(exportButton);
        QVERIFY(fileBytes(document).contains("Porridge bread"));

        // The database itself as the target: refused with a beep, untouched.
        const QString database = shell.folder + QStringLiteral("nutri.dbc");
        // The folder path already ends with a separator, which is why the file name is simply
        // added to it.
        const QByteArray before = digest(database);
        script.setNextSaveFile(database);
        click(child<QPushButton>(screen, "cmdBrowse"));
        script.expectMessage(QStringLiteral("Nothing was exported"));
        const int beeps = script.beeps;
        // The click helper requires an enabled button, so this target is refused when the export
        // is run and not by disabling the button beforehand.
        click(exportButton);
        // Compared with the count taken just before the click, so earlier beeps do not matter.
        QCOMPARE(script.beeps, beeps + 1);
        QCOMPARE(digest(database), before);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void importShowsTheDryRunThenImportsWhatItShowed() {
        ScriptedInteraction script;
        Shell shell;
        // Another site's book, exported to a document.
        const QString site = shell.place.makeDataDirectory(shell.gateway, QStringLiteral("site"));
        writeBook(site);
        const QString document = shell.place.dir.filePath(QStringLiteral("site.json"));
        {
            // The block closes this workspace once the document is written, before the import
            // begins.
            auto ws = data::Workspace::open(site.toStdString(), std::nullopt);
            QVERIFY(ws.ok());
            QVERIFY(exchange::exportToFile(**ws, {}, document.toStdString()).ok());
        }

        shell.action(QStringLiteral("action_import"))->trigger();
        auto* screen =
            qobject_cast<exchange::ImportWindow*>(shell.app->mainWindow()->findChild<BaseForm*>(
                QString::fromLatin1(exchange::kImportFormName)));
        QVERIFY(screen != nullptr);
        auto* importButton = child<QPushButton>(screen, "cmdImport");
        // No document has been chosen yet, so there is nothing that could have been previewed.
        QVERIFY(!importButton->isEnabled());
        script.setNextOpenFile(document);
        click(child<QPushButton>(screen, "cmdBrowse"));
        click(child<QPushButton>(screen, "cmdPreview"));
        QTreeWidget* list = screen->changeList();
        // A lower bound, because the document may list other items besides the five that the
        // test's book puts in.
        QVERIFY(list->topLevelItemCount() >= 5);  // group, 2 ingredients, heading, recipe
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QCOMPARE(list->topLevelItem(row)->text(0), QStringLiteral("new"));
        }
        // The expected number is taken from the list, so the summary and the rows have to agree
        // with each other.
        QVERIFY2(
            screen->summaryLabel()->text().startsWith(
                QStringLiteral("%1 new, 0 matched, 0 conflicting").arg(list->topLevelItemCount())),
            qPrintable(screen->summaryLabel()->text()));
        // The dry run wrote nothing.
        QCOMPARE(count(shell.folder, "nutridat"), 0);

        // A change of a choice forgets the preview: Import waits for another.
        QVERIFY(importButton->isEnabled());
        click(child<QRadioButton>(screen, "optEmpty"));
        QVERIFY(!importButton->isEnabled());
        click(child<QRadioButton>(screen, "optMerge"));
        // Choosing another option does not bring back the earlier preview. The click on Import
        // below needs the button enabled, which takes this new run.
        click(child<QPushButton>(screen, "cmdPreview"));

        script.expectMessage(QStringLiteral("The document was imported"));
        click(importButton);
        // Two ingredients and two recipe lines, the same numbers that the test's book put into the
        // other site.
        QCOMPARE(count(shell.folder, "nutridat"), 2);
        QCOMPARE(count(shell.folder, "recipelist"), 2);
        // The import uses up its preview, so a second click cannot import the same list again.
        QVERIFY(!importButton->isEnabled());

        // The same document again: everything is matched, nothing new.
        click(child<QPushButton>(screen, "cmdPreview"));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            // The items now carry the document's content, so the same preview finds nothing to add
            // and no conflict.
            QCOMPARE(list->topLevelItem(row)->text(0), QStringLiteral("matched"));
        }
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void importAndExportRefuseWhileAnotherScreenHoldsChanges() {
        ScriptedInteraction script;
        Shell shell;
        writeBook(shell.folder);
        const QString document = shell.place.dir.filePath(QStringLiteral("mine.json"));
        {
            // Exports the shell's own book, so that a later preview compares the book with itself
            // and has no reason of its own to fail.
            auto ws = data::Workspace::open(shell.folder.toStdString(), std::nullopt);
            QVERIFY(ws.ok());
            QVERIFY(exchange::exportToFile(**ws, {}, document.toStdString()).ok());
        }
        auto ws = data::Workspace::open(shell.folder.toStdString(), std::nullopt);
        QVERIFY(ws.ok());
        QStringList holding{QStringLiteral("Nutrition Data")};
        // Captures the list by reference, so changing it between the steps plays the part of
        // screens that gain or lose unsaved changes. The import and export rules below share this
        // function.
        auto held = [&holding] { return holding; };

        exchange::ImportRules import(script, **ws, held);
        import.setFile(document);
        const QByteArray before = digest(shell.folder + QStringLiteral("nutri.dbc"));
        script.expectMessage(QStringLiteral("Save or discard the changes in Nutrition Data"));
        QVERIFY(!import.preview());
        // A refused preview leaves no report behind, so there is nothing that could be confirmed.
        QVERIFY(import.previewReport() == nullptr);
        holding.clear();
        // The same call with the same document now succeeds, which shows that the held changes
        // alone caused the refusal.
        QVERIFY(import.preview());
        // Changes made between the preview and the confirmation refuse it too.
        holding << QStringLiteral("Recipe List");
        script.expectMessage(QStringLiteral("Recipe List"));
        // The good preview from before is not enough: the held changes are asked for again at the
        // moment of confirming.
        QVERIFY(!import.confirm());
        QCOMPARE(digest(shell.folder + QStringLiteral("nutri.dbc")), before);

        exchange::ExportNeighbours neighbours;
        neighbours.screensHoldingChanges = held;
        exchange::ExportRules exporter(script, **ws, shell.folder, neighbours);
        exporter.setTarget(shell.place.dir.filePath(QStringLiteral("out.json")));
        script.expectMessage(QStringLiteral("Save or discard"));
        QVERIFY(!exporter.exportNow());
        // The refusal comes before the target is created, so not even an empty file is left.
        QVERIFY(!QFile::exists(exporter.target()));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void pendingChangesOfTheBookCountButTheEditorsTotalsRowDoesNot() {
        Shell shell;
        writeBook(shell.folder);
        auto ws = data::Workspace::open(shell.folder.toStdString(), std::nullopt);
        QVERIFY(ws.ok());
        // As the recipe editor opens it for its totals row: ids alone.
        data::CursorOptions idsAlone;
        // With ids alone, a new row in this cursor carries no ingredient data, which is how it
        // differs from the "foods" cursor on the same table.
        idsAlone.fields = {"id"};
        // The same table is opened twice under different aliases, so one cursor's pending changes
        // can be told apart from the other's.
        auto totals = (*ws)->use("nutridat", "totals", idsAlone);
        auto foods = (*ws)->use("nutridat", "foods");
        QVERIFY(totals.ok() && foods.ok());
        QVERIFY(!exchange::holdsBookChanges(**totals));
        QVERIFY((*totals)->append().ok());
        // The appended row is pending, yet it must not count. If it did, an open recipe editor
        // would block exports and imports merely by having its totals row.
        QVERIFY(!exchange::holdsBookChanges(**totals));
        // A new row of a cursor that reads the rows is a new ingredient.
        QVERIFY(!exchange::holdsBookChanges(**foods));
        QVERIFY((*foods)->append().ok());
        QVERIFY(exchange::holdsBookChanges(**foods));
        (*foods)->revert(true);
        // Reverting removes the appended row, so the cursor is back to holding nothing before the
        // next case is tried.
        QVERIFY(!exchange::holdsBookChanges(**foods));
        // A changed stored row counts, in either cursor.
        (*foods)->goTop();
        QVERIFY((*foods)->replace("name", data::Value(std::string("Rye"))).ok());
        QVERIFY(exchange::holdsBookChanges(**foods));
        (*totals)->goTop();
        // The exception covers appended rows only: deleting a stored row through the cursor with
        // ids alone would change the book, so it counts.
        QVERIFY((*totals)->deleteRow().ok());
        QVERIFY(exchange::holdsBookChanges(**totals));
        // Tables outside the book do not.
        QVERIFY(!exchange::isBookTable("keys"));
        QVERIFY(exchange::isBookTable("Alookup"));
        QVERIFY(exchange::isBookTable("allergenlookup"));
    }

    void exportOfTheSelectionTakesWhatTheRecipesUse() {
        ScriptedInteraction script;
        Shell shell;
        writeBook(shell.folder);
        auto ws = data::Workspace::open(shell.folder.toStdString(), std::nullopt);
        QVERIFY(ws.ok());
        exchange::ExportNeighbours neighbours;
        exchange::ChosenItems chosen;
        // Returns the current content of "chosen" at each call, so the selection can be filled in
        // after the rules have been built.
        neighbours.chosenItems = [&chosen] { return chosen; };
        exchange::ExportRules exporter(script, **ws, shell.folder, neighbours);
        exporter.setScope(exchange::ExportScope::Selected);
        exporter.setFormat(exchange::ExportFormat::CsvFolder);
        const QString sheets = shell.place.dir.filePath(QStringLiteral("chosen"));
        exporter.setTarget(sheets);
        script.expectMessage(QStringLiteral("Select an ingredient or a recipe"));
        // With the scope set to the selection and nothing selected, the export is refused; it does
        // not fall back to the whole book.
        QVERIFY(!exporter.exportNow());
        // Just the recipe is chosen. Its two ingredients are not named here and have to be found
        // through its lines.
        chosen.recipes = {21};
        chosen.names = {QStringLiteral("Porridge bread")};
        script.expectMessage(QStringLiteral("The CSV files were written"));
        QVERIFY(exporter.exportNow());
        const QByteArray ingredients = fileBytes(sheets + QStringLiteral("/ingredients.csv"));
        // One line break ends each row, so three of them mean the heading, "Flour, plain" and
        // "=Oats".
        QCOMPARE(ingredients.count("\r\n"), 3);  // heading and the recipe's two ingredients
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(ExchangeWindowsTest)
#include "tst_exchangewindows.moc"
