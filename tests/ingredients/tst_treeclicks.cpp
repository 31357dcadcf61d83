// Clicks on the ingredient tree with its editor open, with real events: a
// click that brings the tree to the front renames nothing, a click on a new
// unsaved ingredient asks one question and opens no rename box over it, and
// a value the editor refuses keeps the tree's selection on the editor's food.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "editorshell.h"
#include "ingredients/additemdialog.h"
#include "tree/renamedialog.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// The double-click interval for a test, given back at its end.
class ClickInterval {
  public:
    explicit ClickInterval(int milliseconds) : saved_(QApplication::doubleClickInterval()) {
        QApplication::setDoubleClickInterval(milliseconds);
    }
    ~ClickInterval() { QApplication::setDoubleClickInterval(saved_); }
    ClickInterval(const ClickInterval&) = delete;
    ClickInterval& operator=(const ClickInterval&) = delete;

  private:
    int saved_;
};

constexpr int kInterval = 150;
// Long enough for a pending rename to have come.
constexpr int kWait = 3 * kInterval;

QMdiSubWindow* subWindow(app::BaseForm* form) {
    return qobject_cast<QMdiSubWindow*>(form->frame());
}

}  // namespace

class TreeClicksTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void aClickThatBringsTheTreeForwardRenamesNothing() {
        ScriptedInteraction script;
        Shell shell;
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        QMdiArea* area = shell.app->mainWindow()->mdiArea();
        QCOMPARE(area->activeSubWindow(), subWindow(editor));
        QCOMPARE(shell.tree()->nodes().selected()->key, QStringLiteral("I10"));
        const ClickInterval interval(kInterval);
        shell.click(QStringLiteral("I10"));
        QCOMPARE(area->activeSubWindow(), subWindow(shell.tree()));
        QTest::qWait(kWait);
        QVERIFY2(script.dialogsRun.isEmpty(), qPrintable(script.dialogsRun.join(u',')));
        // Now the tree is in front: a slow second click renames, and the box
        // opens with the old name selected.
        QString selected;
        script.setNextDialog([&selected](QDialog& dialog) {
            auto& rename = dynamic_cast<RenameDialog&>(dialog);
            selected = rename.nameBox()->selectedText();
            QTest::mouseClick(rename.cancelButton(), Qt::LeftButton);
            return dialog.result();
        });
        shell.click(QStringLiteral("I10"));
        QTRY_COMPARE(script.dialogsRun, QStringList{QStringLiteral("namechange")});
        QCOMPARE(selected, QStringLiteral("Parmesan"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aNewIngredientAsksOnlyWhetherToSaveFirst() {
        ScriptedInteraction script;
        Shell shell;
        QVERIFY(shell.openEditor(QStringLiteral("I10")) != nullptr);
        const ClickInterval interval(kInterval);
        const QString added = shell.addIngredient(script, QStringLiteral("Brie"));
        QVERIFY(!added.isEmpty());
        QCOMPARE(shell.tree()->nodes().selected()->key, added);
        QCOMPARE(shell.app->mainWindow()->mdiArea()->activeSubWindow(), subWindow(shell.tree()));
        QTest::qWait(kWait);
        // One click on it in the tree in front: the question, and nothing else.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("not saved yet"));
        shell.click(added);
        QTest::qWait(kWait);
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("nutriadd")});
        QCOMPARE(shell.editor()->shownNodeKey(), QStringLiteral("I10"));
        script.setNextAnswer(Answer::No, QStringLiteral("save the changes to the tree"));
        shell.stop();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The refusal's message takes the press; the release comes on the
    // clicked ingredient, or elsewhere (a message box took it).
    void aRefusedValueKeepsTheTreeOnTheEditorsFood_data() {
        QTest::addColumn<QString>("releasedOn");
        QTest::newRow("release on the clicked ingredient") << "I11";
        QTest::newRow("release elsewhere") << "I10";
    }
    void aRefusedValueKeepsTheTreeOnTheEditorsFood() {
        QFETCH(QString, releasedOn);
        ScriptedInteraction script;
        Shell shell;
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        ValueBox* fat = editor->box("fat");
        QApplication::setActiveWindow(fat->window());
        fat->setFocus(Qt::MouseFocusReason);
        fat->selectAll();
        QTest::keyClicks(fat, QStringLiteral("abc"));
        script.expectMessage(QStringLiteral("Total Fat"));
        QTest::mousePress(shell.viewport(), Qt::LeftButton, {},
                          shell.centre(QStringLiteral("I11")));
        QTest::mouseRelease(shell.viewport(), Qt::LeftButton, {}, shell.centre(releasedOn));
        QCOMPARE(script.beeps, 1);
        TreeView* tree = shell.tree()->tree();
        const QModelIndex shown = tree->treeModel()->indexOf(QStringLiteral("I10"));
        QTRY_COMPARE(tree->currentIndex(), shown);
        QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList{shown});
        QCOMPARE(shell.tree()->nodes().selected()->key, QStringLiteral("I10"));
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I10"));
        QCOMPARE(QApplication::focusWidget(), fat);
        QCOMPARE(fat->text(), QStringLiteral("abc"));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(TreeClicksTest)
#include "tst_treeclicks.moc"
