// The filter box of the ingredient tree in the program: the groups' unloaded
// ingredients are filtered too, Enter opens the first match in the editor,
// Escape gives the tree back, Ctrl+F comes back to the box; and a deletion
// with the Delete button while the filter is on.
#include <QApplication>
#include <QPushButton>

#include "../ingredients/treefixture.h"
#include "../shell/apptest.h"
#include "../shell/testscreens.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/mainwindow.h"
#include "tree/treefilterbox.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Dairy > Cheese (Parmesan, Cheddar, Crème fraîche); Vegetables (Carrot,
// used in Soup; Onion); Fruit (Apple).
struct Shell : app::testing::ShellFixture {
    Shell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        TreeData::fill(std::filesystem::path(folder.toStdString()),
                       {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables"}, {4, 0, "Fruit"}},
                       {{10, 2, "Parmesan"},
                        {11, 2, "Cheddar"},
                        {12, 2, "Crème fraîche"},
                        {20, 3, "Carrot"},
                        {21, 3, "Onion"},
                        {30, 4, "Apple"}},
                       {{100, "Soup", 20}});
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        registerScreens(app->screenRegister());
        app->openMainWindow();
        app->mainWindow()->activate();
        window = app->mainWindow()->findChild<IngredientTreeWindow*>();
    }
    IngredientTreeWindow* window = nullptr;
};

QStringList visibleTexts(const QTreeView& view) {
    QStringList texts;
    for (QModelIndex at = view.model()->index(0, 0); at.isValid(); at = view.indexBelow(at)) {
        texts << at.data().toString();
    }
    return texts;
}

}  // namespace

class TreeFilterWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void theIngredientTreeFiltersAndOpensTheFirstMatch() {
        ScriptedInteraction script;
        Shell shell;
        QVERIFY(shell.window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        TreeFilterBox* box = shell.window->filterBox();
        QVERIFY(box != nullptr);
        // Ctrl+F in the tree comes to the box.
        shell.window->tree()->setFocus();
        QTest::keyClick(shell.window->tree(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(box->hasFocus());
        // The groups were not loaded yet: their ingredients are found all the same.
        QVERIFY(shell.window->nodes().node(QStringLiteral("A2"))->unloaded);
        QTest::keyClicks(box, QStringLiteral("FRAICHE creme"));
        QCOMPARE(visibleTexts(*shell.window->tree()),
                 (QStringList{"Dairy", "Cheese", "Crème fraîche"}));
        QTest::keyClick(box, Qt::Key_Return);
        IngredientEditorWindow* editor = shell.window->ownEditor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I12"));
        QCOMPARE(shell.window->nodes().selected()->key, QStringLiteral("I12"));
        // Escape in the box: the tree as it was, the opened food in sight.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
        QCOMPARE(visibleTexts(*shell.window->tree()),
                 (QStringList{"Dairy", "Cheese", "Cheddar", "Crème fraîche", "Parmesan", "Fruit",
                              "Vegetables"}));
    }

    void theDeleteButtonWorksOnTheFilteredTree() {
        ScriptedInteraction script;
        Shell shell;
        TreeFilterBox* box = shell.window->filterBox();
        QTest::keyClicks(box, QStringLiteral("o"));
        QCOMPARE(visibleTexts(*shell.window->tree()),
                 (QStringList{"Vegetables", "Carrot", "Onion"}));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(shell.window->nodes().selected()->key, QStringLiteral("I20"));
        // The Delete button asks what it always asks (the food is used).
        script.setNextAnswer(Answer::Ok, QStringLiteral("used in recipes"));
        QTest::mouseClick(shell.window->findChild<QPushButton*>(QStringLiteral("cmddelete")),
                          Qt::LeftButton);
        QVERIFY(!shell.window->nodes().contains(QStringLiteral("I20")));
        QCOMPARE(visibleTexts(*shell.window->tree()), (QStringList{"Vegetables", "Onion"}));
        QCOMPARE(box->text(), QStringLiteral("o"));
        // The selection went to a neighbour in sight, or to none.
        const TreeNode* selected = shell.window->nodes().selected();
        QVERIFY(selected == nullptr || shell.window->tree()->treeModel()->isShown(selected));
        // The pending deletion is dropped when the program closes.
        script.setNextAnswer(Answer::No, QStringLiteral("save the changes"));
    }
};

ALMANOR_GUI_TEST_MAIN(TreeFilterWindowTest)
#include "tst_treefilterwindow.moc"
