// The reference tree in the program: opened by the ingredient tree's "M&W"
// button on the reference folder's own database, its refusals, its buttons,
// the description and detail screens, find, and foods dragged onto the
// ingredient tree with real Qt drag events.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "../ingredients/treefixture.h"
#include "../shell/apptest.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "reference/referencedescriptionwindow.h"
#include "reference/referenceimportdialog.h"
#include "reference/referencetreewindow.h"
#include "referencefixture.h"
#include "shell/mainwindow.h"
#include "tree/finddialog.h"
#include "tree/treefilterbox.h"
#include "ui/storegateway.h"
#include "ui/texts.h"

using namespace almanor;
using namespace almanor::reference;
using almanor::app::Answer;
using almanor::app::testing::FakeDatabase;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;
using almanor::ingredients::IngredientTreeWindow;
using almanor::ingredients::TreeView;
using almanor::ingredients::testing::childTexts;
using almanor::ingredients::testing::TreeData;

namespace {

// The user's data: Dairy > Cheese (Parmesan, Cheddar); Vegetables (Carrot,
// Onion); Fruit (Apple). The standard reference folder beside it.
struct Shell : app::testing::ShellFixture {
    // MadeLater tells the base not to build the application yet, because the data directory, the
    // reference folder and the gateway's script have to be in place first. With realStore the
    // application works on the program's own gateway instead of the fake one.
    explicit Shell(const FakeDatabase& referenceScript = {}, bool realStore = false)
        : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        TreeData::fill(std::filesystem::path(folder.toStdString()),
                       {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables"}, {4, 0, "Fruit"}},
                       {{10, 2, "Parmesan"},
                        {11, 2, "Cheddar"},
                        {20, 3, "Carrot"},
                        {21, 3, "Onion"},
                        {30, 4, "Apple"}});
        // Stored before the application is made, so that it starts on this folder.
        place.storeDataDirectory(folder);
        reference = place.dir.filePath(QStringLiteral("mw")) + QLatin1Char('/');
        if (!testing::makeReferenceFolder(reference)) {
            qFatal("no reference folder");
        }
        // Keyed by the folder's path with its final slash, the same text the tests later compare
        // with the stored setting. The script describes how the fake answers when this database is
        // opened.
        gateway.databases.insert(reference, referenceScript);
        // The two gateways have different types, so one side is cast to the common base to give
        // the conditional expression a single type.
        app = std::make_unique<app::Application>(
            realStore ? static_cast<app::DataGateway&>(store) : gateway, place.location());
        // Both sets of screens go into the register before the main window opens, as one screen is
        // opened from the other.
        ingredients::registerScreens(app->screenRegister());
        registerScreens(app->screenRegister());
    }
    // The runner is shared by the tree views and captures locals of dragOnto by reference.
    // Clearing it here as well keeps it from outliving a test that ended early.
    ~Shell() { TreeView::setDragRunner({}); }
    // A failed check in here returns from this helper alone; the test itself goes on after the
    // call.
    void open() {
        app->openMainWindow();
        app->mainWindow()->activate();
        // The tests send mouse events to real positions, which need a window that has been shown
        // and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(app->mainWindow()));
    }
    // Null once the window is gone, which is how the closing tests recognise it.
    IngredientTreeWindow* window() const {
        return app->mainWindow()->findChild<IngredientTreeWindow*>();
    }
    ReferenceTreeWindow* mw() const { return app->mainWindow()->findChild<ReferenceTreeWindow*>(); }
    template <typename T>
    T* find() const {
        return app->mainWindow()->findChild<T*>();
    }
    // Looks below the ingredient tree's window alone, because the reference tree has buttons with
    // the same names, such as "cmdclose".
    QPushButton* button(const QString& name) const {
        return window()->findChild<QPushButton*>(name);
    }
    QPushButton* mwButton(const QString& name) const { return mw()->findChild<QPushButton*>(name); }
    // "M&W", choosing the reference folder when asked.
    ReferenceTreeWindow* openReference(ScriptedInteraction& script) {
        // Queued before the click, because the chooser runs while the click is being handled.
        script.setNextFolder(reference);
        QTest::mouseClick(button(QStringLiteral("cmdmw")), Qt::LeftButton);
        // Side by side, so that the mouse reaches the window it is sent to.
        app->mainWindow()->mdiArea()->tileSubWindows();
        return mw();
    }
    QString setting() const {
        QString value;
        return app->settings.readKeyValue(QStringLiteral("MWDirectory"), value)
                   ? value
                   : QStringLiteral("<none>");
    }
    QWidget* mwViewport() const { return mw()->tree()->viewport(); }
    QPoint mwCentre(const QString& key) const { return mw()->tree()->nodeRect(key).center(); }
    void clickFood(const QString& key) {
        // Its groups open, then the click.
        QVERIFY(mw()->logic()->tree().selectItem(ingredients::IngredientTreeRules::keyId(key)));
        QTest::mouseClick(mwViewport(), Qt::LeftButton, {}, mwCentre(key));
    }
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
        auto* c = *(*ws)->use(table, "", testing::kDirect);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return data::valueText(c->value(field));
    }
    // Drags the reference node `key` with the mouse onto the ingredient
    // tree's node `onto`; the platform's events go to the ingredient tree.
    // Returns whether a drag started.
    bool dragOnto(const QString& key, const QString& onto) {
        // Stays false if the view never calls the runner, which is how a refused drag shows.
        bool started = false;
        QWidget* target = window()->tree()->viewport();
        // Replaces the platform's drag loop, which a test cannot steer. The view calls it from
        // within the mouse move below, and it plays the three events Qt would deliver, in the
        // order enter, move and drop.
        TreeView::setDragRunner([&, target](TreeView& source, const QMimeData& data) {
            // A drag counts as started only when it comes from the reference tree, not from
            // another view using the same runner.
            started = source.id() == ReferenceTreeRules::kTreeId;
            // Worked out when the drag runs, so that it fits the ingredient tree's layout at that
            // moment.
            const QPoint point = window()->tree()->nodeRect(onto).center();
            QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            // The move comes before the drop because the view marks its drop target while the
            // mouse is over it, and the import reads that mark.
            QApplication::sendEvent(target, &move);
            QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
        });
        const QPoint from = mwCentre(key);
        QTest::mousePress(mwViewport(), Qt::LeftButton, {}, from);
        // Twelve pixels are more than Qt's default start distance of ten, so the press becomes a
        // drag and not a click.
        QTest::mouseMove(mwViewport(), from + QPoint(0, 12));
        QTest::mouseRelease(mwViewport(), Qt::LeftButton, {}, from + QPoint(0, 12));
        // The lambda refers to locals of this call and must be gone before they are.
        TreeView::setDragRunner({});
        return started;
    }
    // The import dialog's answer, given with real clicks.
    static void answerImport(ScriptedInteraction& script, const QString& name, bool preserve) {
        // The name and choice are captured by value, because the dialog opens later, during the
        // drop, when this function has long returned.
        script.setNextDialog([name, preserve](QDialog& d) {
            auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
            dialog.nameBox()->setText(name);
            // The box opens with the last choice made, so it is clicked only when it differs; a
            // blind click could turn the wanted state off.
            if (dialog.preserveBox()->isChecked() != preserve) {
                QTest::mouseClick(dialog.preserveBox(), Qt::LeftButton);
            }
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
    }

    app::StoreGateway store;  // the program's own, with the encryption registry
    QString reference;
};

}  // namespace

// Each test builds its own Shell, and mostly opens the reference tree through the ingredient
// tree's button, so the windows and the setting start afresh.
class ReferenceTreeTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void theFilterBoxFindsFoodsInGroupsNotLoadedAndEnterOpensTheDetail() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        ReferenceTreeWindow* mw = shell.openReference(script);
        // The group is not loaded, so the food looked for has no node yet and the filter must work
        // from the data.
        QVERIFY(mw->nodes().node(QStringLiteral("A3"))->unloaded);
        ingredients::TreeFilterBox* box = mw->filterBox();
        box->setFocus();
        // The words are typed in the other order than in the name: "flour white" still finds
        // "White flour".
        QTest::keyClicks(box, QStringLiteral("flour white"));
        QStringList shown;
        // Goes down the rows as they are shown, so open groups count with their contents while
        // filtered rows are left out.
        for (QModelIndex at = mw->tree()->model()->index(0, 0); at.isValid();
             at = mw->tree()->indexBelow(at)) {
            shown << at.data().toString();
        }
        // The groups above the match stay, as its path; the group's other food, Wholemeal flour,
        // is gone.
        QCOMPARE(shown, (QStringList{"Cereals", "Flours", "Wheat flours", "White flour"}));
        // The filter has narrowed the tree but not moved its selection; Enter does that and opens
        // the detail in one step.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(mw->nodes().selected()->key, QStringLiteral("I102"));
        QVERIFY(mw->detailWindow() != nullptr);
        // Escape empties the box instead of closing the window.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
    }

    void theMwButtonOpensTheReferenceTreeOnItsOwnDatabase() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // The button is checked before it is used, so a hidden button gives a clear failure here.
        QVERIFY(shell.button(QStringLiteral("cmdmw"))->isVisible());
        ReferenceTreeWindow* mw = shell.openReference(script);
        QVERIFY(mw != nullptr);
        QCOMPARE(mw->windowTitle(), QStringLiteral("McCance & Widdowson's V6"));
        QCOMPARE(mw->formType, QStringLiteral("MWDataTree"));
        QCOMPARE(shell.window()->referenceTree(), mw);
        // Just the two top groups; Mystery food, which has no group, does not appear beside them.
        QCOMPARE(childTexts(mw->nodes()), (QStringList{"Cereals", "Vegetables"}));
        QCOMPARE(mw->nodes().fullPath(QStringLiteral("A3")),
                 QStringLiteral("Cereals\\Flours\\Wheat flours"));
        // The path above is known although the group's foods are not loaded: groups come with the
        // tree, foods on demand.
        QVERIFY(mw->nodes().node(QStringLiteral("A3"))->unloaded);
        // Its own database, by its path; the user's data directory stays.
        QCOMPARE(mw->dataFolder, shell.reference);
        // Opening a second database must not move the application to it, since the ingredient tree
        // goes on working on the user's folder.
        QCOMPARE(shell.app->dataDirectory, shell.folder);
        QCOMPARE(shell.setting(), shell.reference);
        QCOMPARE(shell.gateway.workspacesOpened.last().size(), 2);
        QCOMPARE(mw->logic()->tree().ingredients().order(), std::string("id"));
        // The button again: the same window, nothing asked.
        QTest::mouseClick(shell.button(QStringLiteral("cmdmw")), Qt::LeftButton);
        QCOMPARE(shell.app->mainWindow()->findChildren<ReferenceTreeWindow*>().size(), 1);
        // Help opens the screen's topic.
        shell.app->mainWindow()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(mw->frame()));
        // Help follows the active window, so the reference tree is made active first; otherwise
        // the topic would be another screen's.
        shell.app->mainWindow()->findChild<QToolButton*>(QStringLiteral("H"))->click();
        QCOMPARE(script.openedUrls.value(0).fragment(), QStringLiteral("topic21299"));
        QFile help(QStringLiteral(ALMANOR_HELP_INDEX));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QByteArray text = help.readAll();
        // Each topic needs an anchor in the help index, or its link would open the page without
        // going to the place. The message names the missing number.
        for (int topic : {21299, 21309, 21319, 21329, 21339, 21399, 21409, 21419, 21429}) {
            QVERIFY2(text.contains(QStringLiteral("id=\"topic%1\"").arg(topic).toLatin1()),
                     qPrintable(QString::number(topic)));
        }
        // The ingredient tree's Cancel closes it too.
        QTest::mouseClick(shell.button(QStringLiteral("cmdcancel")), Qt::LeftButton);
        // Waits instead of checking at once, because a closed window may be deleted only when the
        // event loop runs again.
        QTRY_VERIFY(shell.mw() == nullptr);
        QTRY_VERIFY(shell.window() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aFolderThatCannotBeOpenedIsForgotten() {
        // Two ways to fail with the same result: first the gateway refuses with a scripted error,
        // then the gateway agrees but the database file is rubbish.
        for (const bool damaged : {false, true}) {
            ScriptedInteraction script;
            FakeDatabase refusal;
            refusal.openError = damaged ? 0 : 26;
            Shell shell(refusal);
            if (damaged) {
                // Overwritten before the program opens it. The file still exists, so the folder
                // passes as one with a database and the failure comes on opening.
                QFile file(shell.reference + QStringLiteral("nutri.dbc"));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(4096, 'x'));
            }
            // Stored directly, so that the click takes this folder without the chooser and goes
            // straight to the failing open.
            shell.place.store()->writeKeyValue(QStringLiteral("MWDirectory"), shell.reference);
            shell.open();
            script.expectMessage(QStringLiteral("The data is not accessible ("));
            QTest::mouseClick(shell.button(QStringLiteral("cmdmw")), Qt::LeftButton);
            QVERIFY(shell.mw() == nullptr);
            QVERIFY(shell.window()->referenceTree() == nullptr);
            QCOMPARE(script.messages.value(0).title, app::texts::fileOpenFailure());
            QCOMPARE(script.messages.value(0).icon, app::MessageIcon::Information);
            // Forgetting the folder is what lets the next click ask again; a kept setting would
            // fail the same way each time.
            QCOMPARE(shell.setting(), QStringLiteral("<none>"));
            QCOMPARE(shell.app->dataDirectory, shell.folder);
            // A workspace left open by the failed attempt would make this two.
            QCOMPARE(shell.gateway.openWorkspaces(), 1);  // the ingredient tree's
            ALMANOR_VERIFY_SCRIPT(script);
        }
        // Giving up in the chooser: no screen, nothing said.
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // An empty answer means the chooser was closed. No message is expected, so this way out
        // has to stay silent.
        script.setNextFolder(QString());
        QTest::mouseClick(shell.button(QStringLiteral("cmdmw")), Qt::LeftButton);
        QVERIFY(shell.mw() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void anEncryptedFolderOpensUnderThePassPhraseOnly() {
        // The same encrypted folder is built twice, once under the application's own pass phrase
        // and once under a different one.
        for (const bool ownPhrase : {true, false}) {
            ScriptedInteraction script;
            // The real gateway is needed, because here the files themselves decide whether the
            // pass phrase fits.
            Shell shell({}, true);
            const QString encrypted = shell.place.dir.filePath(QStringLiteral("mwcipher/"));
            data::CipherSettings cipher;
            // The phrase comes from the running application's settings, so the folder can be made
            // only after the shell.
            cipher.passPhrase = ownPhrase ? shell.app->settings.passPhrase().toStdString()
                                          : std::string("another pass phrase");
            QVERIFY(testing::makeReferenceFolder(encrypted, testing::standardGroups(),
                                                 testing::standardFoods(), {}, cipher));
            shell.open();
            // Queued by hand, because openReference would offer the plain folder.
            script.setNextFolder(encrypted);
            if (!ownPhrase) {
                script.expectMessage(QStringLiteral("The data is not accessible ("));
            }
            QTest::mouseClick(shell.button(QStringLiteral("cmdmw")), Qt::LeftButton);
            QCOMPARE(shell.mw() != nullptr, ownPhrase);
            // A wrong phrase is treated like a damaged folder: the setting is removed again and no
            // window opens.
            QCOMPARE(shell.setting(), ownPhrase ? encrypted : QStringLiteral("<none>"));
            if (ownPhrase) {
                QCOMPARE(childTexts(shell.mw()->nodes()), (QStringList{"Cereals", "Vegetables"}));
            }
            ALMANOR_VERIFY_SCRIPT(script);
        }
    }

    void theTreeIsReadOnlyAndDragsOnlyFoods() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        ReferenceTreeWindow* mw = shell.openReference(script);
        // Nothing is selected yet. Detail and description need a food; find works without one.
        QVERIFY(!shell.mwButton(QStringLiteral("cmddetail"))->isEnabled());
        QVERIFY(!shell.mwButton(QStringLiteral("cmddesc"))->isEnabled());
        QVERIFY(shell.mwButton(QStringLiteral("cmdfind"))->isEnabled());
        shell.clickFood(QStringLiteral("I101"));
        QCOMPARE(mw->nodes().selected()->key, QStringLiteral("I101"));
        QVERIFY(shell.mwButton(QStringLiteral("cmddetail"))->isEnabled());
        QVERIFY(shell.mwButton(QStringLiteral("cmddesc"))->isEnabled());
        // No rename by any button or key (an unexpected dialog fails).
        QTest::mouseClick(shell.mwViewport(), Qt::MiddleButton, {},
                          shell.mwCentre(QStringLiteral("I101")));
        QTest::keyClick(mw->tree(), Qt::Key_F2);
        QCOMPARE(mw->nodes().node(QStringLiteral("I101"))->text, QStringLiteral("Wholemeal flour"));
        // The right button's menu offers what the window's buttons do, no rename.
        QTest::mouseClick(shell.mwViewport(), Qt::RightButton, {},
                          shell.mwCentre(QStringLiteral("I101")));
        auto* menu = mw->findChild<QMenu*>(QStringLiteral("treemenu"));
        QVERIFY(menu != nullptr && menu->isVisible());
        QStringList entries;
        // Hidden and disabled entries are left out, so the list holds what the user could really
        // choose.
        for (const QAction* entry : menu->actions()) {
            if (entry->isVisible() && entry->isEnabled()) {
                entries << entry->text();
            }
        }
        QCOMPARE(entries, (QStringList{"&Open", "De&scription"}));
        // The menu stays open after the click and would catch the mouse events that follow.
        menu->hide();
        // A group is selected by the press but no drag starts.
        QVERIFY(!shell.dragOnto(QStringLiteral("A3"), QStringLiteral("A3")));
        QCOMPARE(mw->nodes().selected()->key, QStringLiteral("A3"));
        // Selecting the group also takes back what the food had enabled.
        QVERIFY(!shell.mwButton(QStringLiteral("cmddetail"))->isEnabled());
        // Nothing can be dropped onto it.
        const auto data = ingredients::makeTreeDragData({ReferenceTreeRules::kTreeId, "I101"});
        QDragEnterEvent enter(shell.mwCentre(QStringLiteral("A1")), Qt::CopyAction, data.get(),
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shell.mwViewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // Clicks, keys, the menu and the drags have left the tree without a change to save.
        QVERIFY(!mw->logic()->tree().hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void theDescriptionScreenShowsTheNotes() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        ReferenceTreeWindow* mw = shell.openReference(script);
        // The description button works on the selected food, so a food has to be clicked first.
        shell.clickFood(QStringLiteral("I101"));
        QTest::mouseClick(shell.mwButton(QStringLiteral("cmddesc")), Qt::LeftButton);
        ReferenceDescriptionWindow* desc = mw->descriptionWindow();
        QVERIFY(desc != nullptr);
        QCOMPARE(desc->windowTitle(), QStringLiteral("M&W:Wholemeal flour"));
        QCOMPARE(desc->codeLabel()->text(), QStringLiteral("Food code: 11-101"));
        QVERIFY(desc->codeLabel()->isVisible());
        QCOMPARE(desc->pageText(ReferenceDescriptionWindow::DescriptionPage)->toPlainText(),
                 QStringLiteral("Stoneground, 100% extraction"));
        QCOMPARE(desc->pageText(ReferenceDescriptionWindow::CommentsPage)->toPlainText(),
                 QStringLiteral("Average of 4 samples"));
        // Each note is a line of element name, colon and text, ended by a carriage return and line
        // feed. An element code that has no name leaves the part before the colon empty, and the
        // note is still shown.
        QCOMPARE(desc->notes().elementNotes,
                 QStringLiteral("PROTEIN:Kjeldahl nitrogen x 5.7\r\nTOTAL FAT:Soxhlet\r\n"
                                ":A code without a name\r\n"));
        QCOMPARE(desc->pageCaption(ReferenceDescriptionWindow::NotesPage)->text(),
                 QStringLiteral("Element Notes"));
        for (const auto page :
             {ReferenceDescriptionWindow::DescriptionPage, ReferenceDescriptionWindow::CommentsPage,
              ReferenceDescriptionWindow::NotesPage}) {
            // A bold caption marks a page that has text, so the user sees it without turning to
            // the page.
            QVERIFY(desc->pageCaption(page)->font().bold());
            QVERIFY(desc->pageCaption(page)->isVisible());
        }
        // A click on another food refreshes the open screen: no notes, three
        // empty pages with plain captions; then comments only.
        shell.clickFood(QStringLiteral("I102"));
        // The same window object, refilled; a second one would leave the first showing the old
        // food.
        QCOMPARE(mw->descriptionWindow(), desc);
        QCOMPARE(desc->windowTitle(), QStringLiteral("M&W:White flour"));
        QCOMPARE(desc->codeLabel()->text(), QStringLiteral("Food code: 11-102"));
        for (const auto page :
             {ReferenceDescriptionWindow::DescriptionPage, ReferenceDescriptionWindow::CommentsPage,
              ReferenceDescriptionWindow::NotesPage}) {
            QVERIFY(desc->pageText(page)->toPlainText().isEmpty());
            QVERIFY(!desc->pageCaption(page)->font().bold());
            // Empty pages keep their captions; just the bold type goes.
            QVERIFY(desc->pageCaption(page)->isVisible());
        }
        // A food without a code shows none.
        shell.clickFood(QStringLiteral("I202"));
        // Both the text and the label are checked, because a visible label with an empty code
        // would be wrong too.
        QVERIFY(desc->foodCode().isEmpty());
        QVERIFY(!desc->codeLabel()->isVisible());
        // Back to a food with a code, to prove that the hidden label appears again.
        shell.clickFood(QStringLiteral("I201"));
        QCOMPARE(desc->codeLabel()->text(), QStringLiteral("Food code: 13-201"));
        QVERIFY(desc->codeLabel()->isVisible());
        // This food has comments but no description or notes, so the three captions must be
        // decided one by one.
        QVERIFY(!desc->pageCaption(ReferenceDescriptionWindow::DescriptionPage)->font().bold());
        QVERIFY(desc->pageCaption(ReferenceDescriptionWindow::CommentsPage)->font().bold());
        QVERIFY(!desc->pageCaption(ReferenceDescriptionWindow::NotesPage)->font().bold());
        shell.app->mainWindow()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(desc->frame()));
        shell.app->mainWindow()->findChild<QToolButton*>(QStringLiteral("H"))->click();
        // The description screen has a topic of its own, apart from the one of the tree that
        // opened it.
        QCOMPARE(script.openedUrls.value(0).fragment(), QStringLiteral("topic21399"));
        // It closes with the reference tree.
        QTest::mouseClick(shell.mwButton(QStringLiteral("cmdclose")), Qt::LeftButton);
        QTRY_VERIFY(shell.mw() == nullptr);
        // Closing the reference tree takes the description with it, as its contents follow that
        // tree's selection.
        QTRY_VERIFY(shell.find<ReferenceDescriptionWindow>() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void detailShowsTheValuesReadOnlyAndFollowsClicks() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        ReferenceTreeWindow* mw = shell.openReference(script);
        shell.clickFood(QStringLiteral("I101"));
        // The first click opened the groups and gave the row its place; the double click on it
        // then opens the detail.
        QTest::mouseDClick(shell.mwViewport(), Qt::LeftButton, {},
                           shell.mwCentre(QStringLiteral("I101")));
        ingredients::IngredientEditorWindow* detail = mw->detailWindow();
        QVERIFY(detail != nullptr);
        QCOMPARE(detail->objectName(), QStringLiteral("NDTMWDATATREE"));
        // The editor is the ingredient tree's own class, so it has to be told to show the values
        // without letting them be changed.
        QVERIFY(detail->justRead());
        QCOMPARE(detail->frame()->windowTitle(), QStringLiteral("M&W: Wholemeal flour (Per 100g)"));
        QCOMPARE(detail->box("prot")->text(), QStringLiteral("12.7"));
        // A single click is enough once the detail is open: it follows the selection without being
        // opened again.
        shell.clickFood(QStringLiteral("I201"));
        QCOMPARE(mw->detailWindow(), detail);
        QCOMPARE(detail->box("prot")->text(), QStringLiteral("0.6"));
        // The title is compared as well as the value, since a refresh of the boxes alone would
        // leave the old name above them.
        QCOMPARE(detail->frame()->windowTitle(), QStringLiteral("M&W: Carrots, raw (Per 100g)"));
        // "Detail" again shows the same screen.
        QTest::mouseClick(shell.mwButton(QStringLiteral("cmddetail")), Qt::LeftButton);
        // Counts the editors in the whole main window, so a second detail opened elsewhere would
        // be noticed.
        QCOMPARE(
            shell.app->mainWindow()->findChildren<ingredients::IngredientEditorWindow*>().size(),
            1);
        // Closing the ingredient tree closes the reference tree and its detail.
        QTest::mouseClick(shell.button(QStringLiteral("cmdclose")), Qt::LeftButton);
        QTRY_VERIFY(shell.window() == nullptr);
        QTRY_VERIFY(shell.mw() == nullptr);
        QTRY_VERIFY(shell.find<ingredients::IngredientEditorWindow>() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void findMovesTheTreeToTheChosenFood() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        ReferenceTreeWindow* mw = shell.openReference(script);
        QStringList listed;
        // The dialog blocks inside the click further down, so its handler is queued first; listed
        // still exists when the handler fills it.
        script.setNextDialog([&listed](QDialog& d) {
            auto& dialog = dynamic_cast<ingredients::FindDialog&>(d);
            // The names are collected for a check after the dialog, when its list no longer has to
            // exist.
            for (int i = 0; i < dialog.list()->count(); ++i) {
                listed << dialog.list()->item(i)->text();
            }
            const auto found =
                dialog.list()->findItems(QStringLiteral("Parsnip"), Qt::MatchExactly);
            // If the name is missing, value(0) gives null instead of reading past the end, and the
            // selection check below fails.
            dialog.list()->setCurrentItem(found.value(0));
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(shell.mwButton(QStringLiteral("cmdfind")), Qt::LeftButton);
        // Sorted by name across the groups. Mystery food is offered too, although it has no group
        // and so no place in the tree.
        QCOMPARE(listed, (QStringList{"Carrots, raw", "Mystery food", "Parsnip", "White flour",
                                      "Wholemeal flour"}));
        QCOMPARE(mw->nodes().selected()->key, QStringLiteral("I202"));
        // The group was closed before; moving to the food had to load and open it.
        QVERIFY(mw->nodes().node(QStringLiteral("A4"))->expanded);
        QVERIFY(shell.mwButton(QStringLiteral("cmddesc"))->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void typingInFindMatchesNamesThenCodes() {
        // Typed into the list: a name's beginning, a food's code, a code's
        // beginning, text that is neither (the current row stays).
        const struct {
            const char* typed;
            const char* chosen;
        } cases[] = {
            {"pars", "Parsnip"},           {"11-102", "White flour"}, {"13-2", "Carrots, raw"},
            {"11-101", "Wholemeal flour"}, {"zz", "Carrots, raw"},
        };
        // A fresh shell for each case, so that an earlier selection cannot pass for the row the
        // typing was meant to find.
        for (const auto& c : cases) {
            ScriptedInteraction script;
            Shell shell;
            shell.open();
            ReferenceTreeWindow* mw = shell.openReference(script);
            QString tip;
            script.setNextDialog([&](QDialog& d) {
                auto& dialog = dynamic_cast<ingredients::FindDialog&>(d);
                // Shown and given the focus by hand, as the keys have to reach the list and not
                // another box of the dialog.
                dialog.show();
                dialog.list()->setFocus();
                QTest::keyClicks(dialog.list(), QString::fromLatin1(c.typed));
                // Read inside the handler, while the list exists. The first row is Carrots, raw,
                // and its tip carries the food code.
                tip = dialog.list()->item(0)->toolTip();
                QTest::keyClick(dialog.list(), Qt::Key_Return);
                return d.result();
            });
            QTest::mouseClick(shell.mwButton(QStringLiteral("cmdfind")), Qt::LeftButton);
            QCOMPARE(tip, QStringLiteral("13-201"));
            // Guards the next line, which would follow a null pointer, and names the typed text
            // that failed.
            QVERIFY2(mw->nodes().selected() != nullptr, c.typed);
            QCOMPARE(mw->nodes().selected()->text.trimmed(), QString::fromLatin1(c.chosen));
            ALMANOR_VERIFY_SCRIPT(script);
        }
    }

    void foodsDraggedOntoTheIngredientTreeArePendingIngredients() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        IngredientTreeWindow* window = shell.window();
        ReferenceTreeWindow* mw = shell.openReference(script);
        // Every group above the foods open.
        QVERIFY(mw->logic()->tree().selectItem(101));
        QVERIFY(mw->logic()->tree().selectItem(201));
        // Onto the group Vegetables, without the preserve choice.
        Shell::answerImport(script, QStringLiteral("Carrots, raw (M&W)"), false);
        // The two trees use the same kind of keys: I201 is a food of the reference tree, A3 here
        // is the user's Vegetables, not the reference group A3.
        QVERIFY(shell.dragOnto(QStringLiteral("I201"), QStringLiteral("A3")));
        // The import selects the new food, so the selection is the way to get at a node whose id
        // is not known beforehand.
        ingredients::TreeNode* added = window->nodes().selected();
        QVERIFY(added != nullptr);
        QCOMPARE(added->text, QStringLiteral("Carrots, raw (M&W)"));
        QCOMPARE(added->parent->key, QStringLiteral("A3"));
        QCOMPARE(added->image, int{ingredients::kImageReferenceFood});
        QVERIFY(window->nodes().dropHighlight() == nullptr);
        // The drop changes the tree but not the stored table; the next lines look at both sides.
        QVERIFY(window->logic()->hasPendingChanges());
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("cmdedit"))->isEnabled());
        // The id is kept now, because the following imports move the selection away from this
        // food.
        const std::int64_t carrots = ingredients::IngredientTreeRules::keyId(added->key);
        QCOMPARE(shell.stored("nutridat", carrots, "name"), std::string("<none>"));
        // Onto the ingredient Apple, with the preserve choice: the reference
        // groups come along and the choice is offered next time.
        Shell::answerImport(script, QStringLiteral("Wholemeal flour"), true);
        // A4 is the user's Fruit group. With preserve it only receives the drop; the path below
        // shows the food under the reference groups instead.
        QVERIFY(shell.dragOnto(QStringLiteral("I101"), QStringLiteral("A4")));
        QVERIFY(window->logic()->preserveReferenceGroups);
        QCOMPARE(window->nodes().fullPath(window->nodes().selected()->key),
                 QStringLiteral("Cereals\\Flours\\Wheat flours\\Wholemeal flour"));
        bool offered = false;
        // This handler just looks at the box and cancels, so the third drag tests the remembered
        // choice without adding a food.
        script.setNextDialog([&offered](QDialog& d) {
            auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
            offered = dialog.preserveBox()->isChecked();
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            return d.result();
        });
        QVERIFY(shell.dragOnto(QStringLiteral("I102"), QStringLiteral("A4")));
        QVERIFY(offered);
        // Cancel must leave the choice as it was, not only the data.
        QVERIFY(window->logic()->preserveReferenceGroups);
        // Saved with the tree's other changes.
        QTest::mouseClick(shell.button(QStringLiteral("cmdupdate")), Qt::LeftButton);
        // Read from the files: the food dropped first was kept through a second import and a
        // cancelled one until this save.
        QCOMPARE(shell.stored("nutridat", carrots, "prot"), std::string("0.6"));
        QCOMPARE(shell.stored("nutridat", carrots, "parentid"), std::string("3"));
        // Checked before the refusal below, so that the single beep counted there can come only
        // from it.
        QCOMPARE(script.beeps, 0);
        // A group of the reference tree arriving at the ingredient tree (no
        // drag of the reference tree starts on one): refused with a beep.
        const auto group = ingredients::makeTreeDragData({ReferenceTreeRules::kTreeId, "A3"});
        QWidget* port = window->tree()->viewport();
        const QPoint point = window->tree()->nodeRect(QStringLiteral("A4")).center();
        QDragEnterEvent enter(point, Qt::CopyAction, group.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        // The entering drag is accepted because it carries tree data; whether this node may land
        // here is decided at the drop.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(point, Qt::CopyAction, group.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QDropEvent drop(point, Qt::CopyAction, group.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &drop);
        QCOMPARE(script.beeps, 1);
        // A refused drop has to clear the mark too, or the node would look like a target after the
        // drag is over.
        QVERIFY(window->nodes().dropHighlight() == nullptr);
        // The save above had emptied the list of changes, so a change here would come from the
        // refused group.
        QVERIFY(!window->logic()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(ReferenceTreeTest)
#include "tst_referencetree.moc"
