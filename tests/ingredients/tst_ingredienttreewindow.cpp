// The ingredient tree window in the program: opened by the first activation,
// the toolbar and the menu; its buttons, its close check and a user's walk
// with real events on the real widgets.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include "../shell/apptest.h"
#include "../shell/testscreens.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "ingredients/usagewindow.h"
#include "ingredients/valuebox.h"
#include "shell/mainwindow.h"
#include "tree/finddialog.h"
#include "tree/renamedialog.h"
#include "tree/treefilterbox.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;

namespace {

// Dairy > Cheese (Parmesan, Cheddar); Vegetables (Carrot, used in Soup;
// Onion); Fruit (Apple).
struct Shell : app::testing::ShellFixture {
    // The order matters: the data directory has to exist before it is filled, and its path is
    // stored before the application is made from the same place. Recipe 100, Soup, uses ingredient
    // 20, so deleting Carrot brings up the recipe question.
    Shell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        TreeData::fill(std::filesystem::path(folder.toStdString()),
                       {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables"}, {4, 0, "Fruit"}},
                       {{10, 2, "Parmesan"},
                        {11, 2, "Cheddar"},
                        {20, 3, "Carrot"},
                        {21, 3, "Onion"},
                        {30, 4, "Apple"}},
                       {{100, "Soup", 20}});
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        registerScreens(app->screenRegister());
    }
    // The drag runner is shared by all TreeViews and holds a pointer to this Shell; a test that
    // ends in the middle of a drag must not leave it behind.
    ~Shell() { TreeView::setDragRunner({}); }
    // Opens the main window and runs its first activation.
    void open() {
        app->openMainWindow();
        app->mainWindow()->activate();
    }
    // Looked up anew on each call, so the result is null once the window is gone, and a new window
    // is found after reopening. A pointer kept from before a close must not be used.
    IngredientTreeWindow* window() const {
        return app->mainWindow()->findChild<IngredientTreeWindow*>();
    }
    template <typename T>
    T* find(const QString& name) const {
        return app->mainWindow()->findChild<T*>(name);
    }
    QAction* action(const QString& name) const {
        // Emits the signal that opening the File menu would emit, so that whatever is connected to
        // it has run before the action is looked up.
        emit find<QMenu>(QStringLiteral("menu_file"))->aboutToShow();
        return find<QAction>(name);
    }
    QPushButton* button(const QString& name) const {
        return window()->findChild<QPushButton*>(name);
    }
    // The point is in viewport coordinates and comes from the node's current rectangle, so the
    // node has to be in sight: its parents expanded and, for an ingredient, its group loaded.
    QPoint centre(const QString& key) const { return window()->tree()->nodeRect(key).center(); }
    QWidget* viewport() const { return window()->tree()->viewport(); }
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        // Opens a workspace of its own, so it sees what is saved and not what the window still has
        // pending.
        auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        // Deleted rows are made visible to tell two cases apart: a row that is marked as deleted
        // and a row that is not there at all give different texts.
        c->setShowDeleted(true);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return c->deleted() ? "<deleted>" : data::valueText(c->value(field));
    }
    // Renames through the tree's right click and the dialog's OK.
    void renameByRightClick(ScriptedInteraction& script, const QString& key, const QString& name) {
        // The handler is installed before the click because the dialog opens and ends before the
        // click returns. A dialog of another type makes the cast throw.
        script.setNextDialog([name](QDialog& dialog) {
            auto& rename = dynamic_cast<RenameDialog&>(dialog);
            rename.nameBox()->setText(name);
            QTest::mouseClick(rename.okButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(viewport(), Qt::MiddleButton, {}, centre(key));
    }
    // Drags a node onto another with the mouse; the drag's moves and drop
    // go to the tree as the platform would send them.
    void drag(const QString& key, const QString& onto) {
        QWidget* port = viewport();
        // The runner takes the place of the platform's drag loop: the tree calls it with the mime
        // data when a drag starts, and it sends enter, move and drop to the viewport in that
        // order. The target is worked out at that moment, not when the drag is set up.
        TreeView::setDragRunner([this, port, onto](TreeView&, const QMimeData& data) {
            const QPoint target = centre(onto);
            QDragEnterEvent enter(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &enter);
            QDragMoveEvent move(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
            QDropEvent drop(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &drop);
        });
        const QPoint from = centre(key);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // 12 pixels is more than Qt's default start distance of 10, so the press turns into a
        // drag.
        QTest::mouseMove(port, from + QPoint(0, 12));
        QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(0, 12));
        TreeView::setDragRunner({});
    }
    void expandByKeyboard(const QString& key) {
        // The click makes the node current; the Right key then opens the current node.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(key));
        QTest::keyClick(window()->tree(), Qt::Key_Right);
    }
};

}  // namespace

// Each test starts a whole program on its own data and works on the widgets found in it. Mouse and
// key events are sent to those widgets, while dialogs and message boxes are answered by the
// script, which has to be told before the event that opens them. Changes show in nodes() at once;
// shell.stored() follows only after a save.
class IngredientTreeWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void aUsersWalk() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // The first activation opened the window; its toolbar button and
        // menu entry wait until it closes.
        IngredientTreeWindow* window = shell.window();
        QVERIFY(window != nullptr);
        QCOMPARE(window->formType, QStringLiteral("NdataTree"));
        QCOMPARE(window->helpContextId, 20000);
        QVERIFY(shell.app->isScreenOpen(QStringLiteral("ndatatree")));
        QVERIFY(std::any_of(shell.app->formTypes.begin(), shell.app->formTypes.end(),
                            [](const app::FormTypeRow& row) {
                                return row.type == QStringLiteral("NdataTree") &&
                                       !row.objects.isEmpty();
                            }));
        QVERIFY(!shell.find<QToolButton>(QStringLiteral("N"))->isEnabled());
        QVERIFY(!shell.action(QStringLiteral("action_opennutrition"))->isEnabled());
        // Mouse events are aimed by node rectangles, so the window has to be laid out on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        QCOMPARE(childTexts(window->nodes()), (QStringList{"Dairy", "Fruit", "Vegetables"}));

        shell.expandByKeyboard(QStringLiteral("A3"));
        QCOMPARE(childTexts(window->nodes(), QStringLiteral("A3")),
                 (QStringList{"Carrot", "Onion"}));
        QVERIFY(!window->tree()->nodeRect(QStringLiteral("I21")).isEmpty());

        // Fruit is still closed and its Apple not loaded. The drop loads it first, so Apple and
        // Onion are both there afterwards.
        shell.drag(QStringLiteral("I21"), QStringLiteral("A4"));
        QCOMPARE(window->nodes().node(QStringLiteral("I21"))->parent->key, QStringLiteral("A4"));
        QCOMPARE(childTexts(window->nodes(), QStringLiteral("A4")),
                 (QStringList{"Apple", "Onion"}));

        shell.expandByKeyboard(QStringLiteral("A4"));
        shell.renameByRightClick(script, QStringLiteral("I30"), QStringLiteral("Green apple"));
        QCOMPARE(window->nodes().node(QStringLiteral("I30"))->text, QStringLiteral("Green apple"));

        QTest::mouseClick(shell.viewport(), Qt::LeftButton, {},
                          shell.centre(QStringLiteral("I20")));
        QCOMPARE(window->nodes().selected()->key, QStringLiteral("I20"));
        script.setNextAnswer(Answer::Ok, QStringLiteral("used in recipes"));
        QTest::mouseClick(shell.button(QStringLiteral("cmddelete")), Qt::LeftButton);
        QVERIFY(!window->nodes().contains(QStringLiteral("I20")));

        // Nothing is stored before Update.
        QCOMPARE(shell.stored("nutridat", 21, "parentid"), std::string("3"));
        // One Update writes the three kinds of change together: Onion's new parent, Apple's new
        // name and Carrot's deletion mark.
        QTest::mouseClick(shell.button(QStringLiteral("cmdupdate")), Qt::LeftButton);
        QCOMPARE(shell.stored("nutridat", 21, "parentid"), std::string("4"));
        QCOMPARE(shell.stored("nutridat", 30, "name"), std::string("Green apple"));
        QCOMPARE(shell.stored("nutridat", 20, "name"), std::string("<deleted>"));

        // Closed and opened again, the tree shows what was stored.
        QTest::mouseClick(shell.button(QStringLiteral("cmdclose")), Qt::LeftButton);
        // Closing finishes in the event loop, so the test waits for the window to go instead of
        // checking at once.
        QTRY_VERIFY(shell.window() == nullptr);
        QVERIFY(shell.find<QToolButton>(QStringLiteral("N"))->isEnabled());
        shell.action(QStringLiteral("action_opennutrition"))->trigger();
        // The old pointer is dead; the reopened window is a new object and loads its tree from the
        // store.
        window = shell.window();
        QVERIFY(window != nullptr);
        window->logic()->expand(QStringLiteral("A4"));
        window->logic()->expand(QStringLiteral("A3"));
        QCOMPARE(childTexts(window->nodes(), QStringLiteral("A4")),
                 (QStringList{"Green apple", "Onion"}));
        // Vegetables ends up empty: Onion moved to Fruit and Carrot was deleted.
        QVERIFY(childTexts(window->nodes(), QStringLiteral("A3")).isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void dragsAndRenamesWithRealEvents() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        IngredientTreeWindow* window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        // Cheese needs a place on the screen before it can be a drop target or be dragged, so
        // Dairy is opened first.
        shell.expandByKeyboard(QStringLiteral("A1"));
        // A group onto its own subgroup: a beep, and nothing moves.
        shell.drag(QStringLiteral("A1"), QStringLiteral("A2"));
        QCOMPARE(script.beeps, 1);
        QCOMPARE(window->nodes().node(QStringLiteral("A1"))->parent, window->nodes().root());
        // The refused drop must not leave a pending change either, or closing would ask to save.
        QVERIFY(!window->logic()->hasPendingChanges());
        // A group onto another group moves with everything below it.
        shell.drag(QStringLiteral("A2"), QStringLiteral("A4"));
        QCOMPARE(window->nodes().fullPath(QStringLiteral("A2")), QStringLiteral("Fruit\\Cheese"));
        // F2 opens the rename dialog for the selected node.
        QTest::mouseClick(shell.viewport(), Qt::LeftButton, {}, shell.centre(QStringLiteral("A3")));
        QString shown;
        int room = 0;
        // The handler runs inside the key press below, so shown and room are filled by the time
        // that call returns.
        script.setNextDialog([&shown, &room](QDialog& dialog) {
            auto& rename = dynamic_cast<RenameDialog&>(dialog);
            shown = rename.nameBox()->text();
            room = rename.nameBox()->maxLength();
            rename.nameBox()->setText(QStringLiteral("Greens"));
            QTest::mouseClick(rename.okButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::keyClick(window->tree(), Qt::Key_F2);
        QCOMPARE(shown, QStringLiteral("Vegetables"));
        QCOMPARE(room, 40);  // the group name's width
        QCOMPARE(window->nodes().node(QStringLiteral("A3"))->text, QStringLiteral("Greens"));
        // Pictures by kind; an unknown number shows the kind's picture.
        window->nodes().setImage(QStringLiteral("A3"), 0);
        // The test asks the model for the icon itself: with image 0 on a group it must still
        // deliver one.
        const QModelIndex index = window->tree()->treeModel()->indexOf(QStringLiteral("A3"));
        QVERIFY(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
        QTest::mouseClick(shell.button(QStringLiteral("cmdupdate")), Qt::LeftButton);
        QCOMPARE(shell.stored("foodgroups", 2, "parentid"), std::string("4"));
        QCOMPARE(shell.stored("foodgroups", 3, "name"), std::string("Greens"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void buttonsFollowTheSelection() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // These act on the selected node and stay off while nothing is selected. The buttons in
        // the next list need no selection.
        for (const char* name : {"cmdedit", "cmdusage", "cmddelete", "cmddecs", "cmdallergens"}) {
            QVERIFY2(!shell.button(name)->isEnabled(), name);
        }
        for (const char* name :
             {"cmdadd", "cmdfind", "cmdclean", "cmdcancel", "cmdclose", "cmdupdate"}) {
            QVERIFY2(shell.button(name)->isEnabled(), name);
        }
        // isHidden asks for the widget's own hidden state and does not depend on whether its
        // window is on the screen, as isVisible would.
        QVERIFY(shell.button("cmdmw")->isHidden());
        for (const char* name : {"cmddecs", "cmdallergens"}) {
            QVERIFY2(!shell.button(name)->isHidden(), name);
        }
        QVERIFY(qobject_cast<LowerRowButton*>(shell.button("cmdupdate")) != nullptr);
        QVERIFY(qobject_cast<LowerRowButton*>(shell.button("cmdfind")) == nullptr);
        shell.window()->nodes().setSelected(QStringLiteral("A1"));
        QVERIFY(shell.button("cmddelete")->isEnabled());
        QVERIFY(!shell.button("cmddecs")->isEnabled());
        QVERIFY(!shell.button("cmdedit")->isEnabled());
        shell.window()->logic()->expand(QStringLiteral("A4"));
        shell.window()->nodes().setSelected(QStringLiteral("I30"));
        QVERIFY(shell.button("cmdedit")->isEnabled());
        QVERIFY(shell.button("cmdusage")->isEnabled());
        QVERIFY(shell.button("cmddecs")->isEnabled());
        QVERIFY(shell.button("cmdallergens")->isEnabled());
        // The help button opens the tree's topic.
        shell.app->mainWindow()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(shell.window()->frame()));
        shell.find<QToolButton>(QStringLiteral("H"))->click();
        // value(0) yields an empty address when nothing was opened, so that case fails the
        // comparison instead of reading past the list.
        QCOMPARE(script.openedUrls.value(0).fragment(), QStringLiteral("topic20099"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void closeCheckAndQuit() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.window()->logic()->expand(QStringLiteral("A4"));
        shell.renameByRightClick(script, QStringLiteral("I30"), QStringLiteral("Pear"));
        // Cancel in the save question stops the quit too.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("save the changes"));
        shell.action(QStringLiteral("action_quit"))->trigger();
        QVERIFY(!shell.app->eventLoopStopped());
        QVERIFY(shell.window() != nullptr);
        // Closing offers No as a way to discard; the save question of a window that stays open has
        // just OK and Cancel.
        QCOMPARE(script.messages.last().buttons, app::MessageButtons::YesNoCancel);
        // A save that fails keeps the window, and the program, running.
        {
            auto other = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                               std::nullopt);
            // The row is written directly from a second workspace while the rename to Pear is
            // still pending, which is what makes the next save conflict.
            auto* theirs = *(*other)->use("nutridat", "", kDirect);
            QVERIFY(theirs->locate([](const data::Cursor& c) { return c.integer("id") == 30; }));
            QVERIFY(theirs->replace("name", data::Value(std::string("Quince"))));
        }
        // Two boxes come in a row: Yes to the question starts the save, then the message about the
        // other user reports that it failed.
        script.setNextAnswer(Answer::Yes, QStringLiteral("save the changes"));
        script.expectMessage(QStringLiteral("Another user"));
        shell.window()->frame()->close();
        QVERIFY(shell.window() != nullptr);
        QCOMPARE(shell.stored("nutridat", 30, "name"), std::string("Quince"));
        // No discards and closes.
        script.setNextAnswer(Answer::No, QStringLiteral("save the changes"));
        shell.action(QStringLiteral("action_quit"))->trigger();
        QVERIFY(shell.app->eventLoopStopped());
        QCOMPARE(shell.stored("nutridat", 30, "name"), std::string("Quince"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cancelOnlyAsksToDiscard() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // Without changes Cancel closes at once.
        QTest::mouseClick(shell.button(QStringLiteral("cmdcancel")), Qt::LeftButton);
        QTRY_VERIFY(shell.window() == nullptr);
        shell.find<QToolButton>(QStringLiteral("N"))->click();
        shell.window()->logic()->expand(QStringLiteral("A4"));
        shell.renameByRightClick(script, QStringLiteral("I30"), QStringLiteral("Pear"));
        // Cancel asks about discarding, not about saving, so the meaning of the answers turns
        // round: No keeps the window and the change, Yes throws the change away.
        script.setNextAnswer(Answer::No, QStringLiteral("discard"));
        QTest::mouseClick(shell.button(QStringLiteral("cmdcancel")), Qt::LeftButton);
        QVERIFY(shell.window() != nullptr);
        script.setNextAnswer(Answer::Yes, QStringLiteral("discard"));
        QTest::mouseClick(shell.button(QStringLiteral("cmdcancel")), Qt::LeftButton);
        QTRY_VERIFY(shell.window() == nullptr);
        QCOMPARE(shell.stored("nutridat", 30, "name"), std::string("Apple"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void nothingIsDeletedWhileTheRecipeEditorIsOpen() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        app::testing::FakeRecipeEditor editor;
        // The program takes a form as open once it is registered under its name, so a fake editor
        // is enough here.
        shell.app->registerForm(&editor, QStringLiteral("recipeedit"));
        shell.window()->nodes().setSelected(QStringLiteral("A4"));
        script.expectMessage(QStringLiteral("recipe editor is open"));
        QTest::mouseClick(shell.button(QStringLiteral("cmddelete")), Qt::LeftButton);
        QVERIFY(shell.window()->nodes().contains(QStringLiteral("A4")));
        // The editor is a local declared after the shell and is destroyed before it, so its
        // registration has to go while both still exist.
        shell.app->unregisterForm(&editor);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void findJumpsToTheIngredient() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        script.setNextDialog([](QDialog& dialog) {
            auto& find = dynamic_cast<FindDialog&>(dialog);
            // Picks Cheddar by its exact text and confirms with the real OK button; the dialog's
            // result goes back as if a user had closed it.
            const QList<QListWidgetItem*> items =
                find.list()->findItems(QStringLiteral("Cheddar"), Qt::MatchExactly);
            find.list()->setCurrentItem(items.value(0));
            QTest::mouseClick(find.okButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(shell.button(QStringLiteral("cmdfind")), Qt::LeftButton);
        IngredientTreeWindow* window = shell.window();
        // The test did not expand Cheese itself: the jump opened it, loaded its ingredients and
        // selected I11 in both the nodes and the view.
        QCOMPARE(window->nodes().selected()->key, QStringLiteral("I11"));
        QVERIFY(
            window->tree()->isExpanded(window->tree()->treeModel()->indexOf(QStringLiteral("A2"))));
        QCOMPARE(window->tree()->currentIndex(),
                 window->tree()->treeModel()->indexOf(QStringLiteral("I11")));
        QTest::mouseClick(shell.button(QStringLiteral("cmdclean")), Qt::LeftButton);
        QVERIFY(!window->tree()->isExpanded(
            window->tree()->treeModel()->indexOf(QStringLiteral("A1"))));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The Delete key asks exactly what the Delete button asks.
    void theDeleteKeyIsTheDeleteButton_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        // Both rows answer Ok. For Carrot that confirms the deletion; with the recipe editor open
        // it only closes the message, and the group stays.
        QTest::newRow("an ingredient in a recipe") << "I20" << false << "used in recipes" << true;
        QTest::newRow("while the recipe editor is open")
            << "A4" << true << "recipe editor is open" << false;
    }
    void theDeleteKeyIsTheDeleteButton() {
        QFETCH(QString, key);
        QFETCH(bool, editorOpen);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        app::testing::FakeRecipeEditor editor;
        if (editorOpen) {
            shell.app->registerForm(&editor, QStringLiteral("recipeedit"));
        }
        IngredientTreeWindow* window = shell.window();
        window->logic()->expand(QStringLiteral("A3"));
        window->nodes().setSelected(key);
        script.setNextAnswer(Answer::Ok, message);
        QTest::keyClick(window->tree(), Qt::Key_Delete);
        QCOMPARE(!window->nodes().contains(key), deleted);
        if (editorOpen) {
            shell.app->unregisterForm(&editor);
        }
        // The first row leaves a pending deletion, and this drops it so that the window has
        // nothing left to ask about when the shell is taken down.
        window->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Return opens the editor, Ctrl+S stores its value as Update does,
    // Escape closes it and the usage window; Ctrl+F finds.
    void theWindowsByKeyboard() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.app->mainWindow()->activateWindow();
        // Keyboard focus belongs to the active window; without the wait the hasFocus checks could
        // fail by chance.
        QVERIFY(QTest::qWaitForWindowActive(shell.app->mainWindow()));
        IngredientTreeWindow* window = shell.window();
        window->logic()->expand(QStringLiteral("A4"));
        window->nodes().setSelected(QStringLiteral("I30"));
        QTest::keyClick(window->tree(), Qt::Key_Return);
        IngredientEditorWindow* editor = window->ownEditor();
        QVERIFY(editor != nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
        // The editor sits in a frame of its own in the MDI area; making that frame active directs
        // the shortcuts to the editor.
        shell.app->mainWindow()->mdiArea()->setActiveSubWindow(frame);
        ValueBox* protein = editor->box("prot");
        QVERIFY(protein != nullptr);
        protein->setFocus();
        protein->selectAll();
        QTest::keyClicks(protein, QStringLiteral("7.5"));
        // The value is typed but the box has not been left. Ctrl+S has to take it over before it
        // saves, and then give the focus back.
        QTest::keyClick(protein, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(shell.stored("nutridat", 30, "prot"), std::string("7.5"));
        QVERIFY(protein->hasFocus());  // back in the box it left
        // A refused value keeps the focus and nothing is stored.
        protein->selectAll();
        // Two points make no number, so the value is refused and the stored 7.5 stays.
        QTest::keyClicks(protein, QStringLiteral("1..2"));
        script.expectMessage(QStringLiteral("Invalid Value for"));
        QTest::keyClick(protein, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(shell.stored("nutridat", 30, "prot"), std::string("7.5"));
        // A valid value is put back before Escape, so closing does not meet the refused text.
        protein->selectAll();
        QTest::keyClicks(protein, QStringLiteral("7.5"));
        QTest::keyClick(protein, Qt::Key_Escape);
        QTRY_VERIFY(window->ownEditor() == nullptr);

        window->logic()->expand(QStringLiteral("A3"));
        window->nodes().setSelected(QStringLiteral("I20"));
        QTest::mouseClick(shell.button(QStringLiteral("cmdusage")), Qt::LeftButton);
        QVERIFY(window->usageWindow() != nullptr && window->usageWindow()->isVisible());
        QTest::keyClick(window->usageWindow(), Qt::Key_Escape);
        // Both outcomes count as closed: the window may be destroyed or only hidden.
        QTRY_VERIFY(window->usageWindow() == nullptr || !window->usageWindow()->isVisible());

        // Ctrl+F goes to the filter box; the Find button still opens Find.
        QTest::keyClick(window->tree(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window->filterBox()->hasFocus());
        QVERIFY(script.dialogsRun.isEmpty());
        // The dialog is closed without choosing anything; the test only needs to know that Find
        // was opened. dialogsRun was empty until here, so Ctrl+F did not open it.
        script.setNextDialog([](QDialog& dialog) { return dialog.result(); });
        QTest::mouseClick(shell.button(QStringLiteral("cmdfind")), Qt::LeftButton);
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("nutrifind")});
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(IngredientTreeWindowTest)
#include "tst_ingredienttreewindow.moc"
