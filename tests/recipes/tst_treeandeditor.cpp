// The recipe tree and the recipe editor over the same recipe, in the
// program with real events: what the editor saves of a recipe (its serving
// panel) reaches the tree's rows, also one the declarations window read whole,
// so that the tree's own later saves of that recipe (a rename, a move, a
// deletion) go through.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QSpinBox>

#include "../shell/apptest.h"
#include "allergens/declarationswindow.h"
#include "bookshell.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipefixture.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipetreewindow.h"
#include "recipes/texts.h"
#include "shell/mainwindow.h"
#include "tree/renamedialog.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;
using almanor::ingredients::TreeView;

namespace {

struct Shell : BookShell {
    QWidget* port() const { return tree()->tree()->viewport(); }
    QPoint centre(const QString& key) const { return tree()->tree()->nodeRect(key).center(); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QPushButton* treeButton(const char* name) const {
        return tree()->findChild<QPushButton*>(QLatin1String(name));
    }
    // Opens the recipe in the editor, raises its portions by one and closes
    // the editor with Yes to the save question.
    void addPortion(ScriptedInteraction& script, const QString& key, const QString& name) {
        QTest::mouseDClick(port(), Qt::LeftButton, {}, centre(key));
        RecipeEditorWindow* window = editor();
        QVERIFY(window != nullptr);
        auto* servings = window->findChild<QSpinBox*>(QStringLiteral("spnservings"));
        QVERIFY(servings != nullptr);
        servings->setFocus();
        QTest::keyClick(servings, Qt::Key_Up);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to %1?").arg(name));
        click(window->findChild<QPushButton*>(QStringLiteral("cmdclose")));
        QTRY_VERIFY(editor() == nullptr);
    }
    void rename(ScriptedInteraction& script, const QString& key, const QString& name) {
        script.setNextDialog([name](QDialog& dialog) {
            auto& box = dynamic_cast<ingredients::RenameDialog&>(dialog);
            box.nameBox()->setText(name);
            QTest::mouseClick(box.okButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(port(), Qt::MiddleButton, {}, centre(key));
    }
    void drag(const QString& key, const QString& onto) {
        QWidget* view = port();
        TreeView::setDragRunner([this, view, onto](TreeView&, const QMimeData& data) {
            const QPoint target = centre(onto);
            QDragEnterEvent enter(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            QDropEvent drop(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &drop);
        });
        const QPoint from = centre(key);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 12));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 12));
        TreeView::setDragRunner({});
    }
    std::string stored(std::int64_t id, const std::string& field) const {
        return BookShell::stored("recipegroup", id, field);
    }
};

}  // namespace

class TreeAndEditorTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void theTreeSavesARecipeAfterTheEditorSavedItsPortions() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        const QString sponge = RecipeTreeRules::recipeKey(10);
        // The declarations beside the tree, on Sponge: the tree's row of it
        // then holds every field, the portions too.
        QTest::mouseClick(shell.port(), Qt::LeftButton, {}, shell.centre(sponge));
        shell.click(shell.treeButton("cmddecs"));
        QVERIFY(shell.tree()->declarationsWindow() != nullptr);
        QVERIFY(shell.tree()->logic()->recipes().isWhole(shell.tree()->logic()->recipes().recno()));

        // Renamed after the editor's save.
        shell.addPortion(script, sponge, QStringLiteral("Sponge"));
        QCOMPARE(shell.stored(10, "servings"), std::string("1"));
        shell.rename(script, sponge, QStringLiteral("Sponge cake"));
        shell.click(shell.treeButton("cmdupdate"));
        QCOMPARE(shell.stored(10, "name"), std::string("Sponge cake"));
        QCOMPARE(shell.stored(10, "servings"), std::string("1"));
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());

        // Moved under Sauces, the move pending while the editor saves.
        shell.drag(sponge, RecipeTreeRules::headingKey(2));
        QCOMPARE(shell.tree()->nodes().node(sponge)->parent->key, RecipeTreeRules::headingKey(2));
        QVERIFY(shell.tree()->logic()->hasPendingChanges());
        shell.addPortion(script, sponge, QStringLiteral("Sponge cake"));
        QCOMPARE(shell.stored(10, "servings"), std::string("2"));
        shell.click(shell.treeButton("cmdupdate"));
        QCOMPARE(shell.stored(10, "parentid"), std::string("2"));
        QCOMPARE(shell.stored(10, "servings"), std::string("2"));  // not the tree's old value
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());

        // Deleted.
        shell.addPortion(script, sponge, QStringLiteral("Sponge cake"));
        QCOMPARE(shell.stored(10, "servings"), std::string("3"));
        QTest::mouseClick(shell.port(), Qt::LeftButton, {}, shell.centre(sponge));
        shell.click(shell.treeButton("cmddelete"));
        QVERIFY(!shell.tree()->nodes().contains(sponge));
        shell.click(shell.treeButton("cmdupdate"));
        QCOMPARE(shell.stored(10, "name"), std::string("<deleted>"));
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(TreeAndEditorTest)
#include "tst_treeandeditor.moc"
