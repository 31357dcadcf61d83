// The recipe screens by keyboard alone, with real key events on the real
// widgets: from the program's start to a saved recipe (a recipe added in the
// tree, opened with Return, two ingredients added from the ingredient tree's
// menu, their amounts typed into the grid, Ctrl+S), and Escape, which closes
// every recipe window through its close path while the grid's cell editor
// keeps its own Escape first.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <algorithm>

#include "../shell/apptest.h"
#include "bookshell.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/addrecipedialog.h"
#include "recipes/percentageswindow.h"
#include "recipes/recipegrid.h"
#include "recipes/texts.h"
#include "tree/keepposition.h"
#include "ui/accessletters.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Alt and the access letter of a control's text; a button so pressed shows
// its press a moment before it clicks.
void pressLetter(QWidget* window, const QString& text) {
    const QChar letter = app::accessLetter(text);
    QVERIFY2(!letter.isNull(), qPrintable(text));
    QTest::keyClick(window, letter.toLatin1(), Qt::AltModifier);
    QTest::qWait(150);
}

struct Shell : BookShell {
    ingredients::IngredientTreeWindow* ingredientTree() const {
        return app->mainWindow()->findChild<ingredients::IngredientTreeWindow*>();
    }
    // Brings a screen's window to the front as the window menu does.
    void activate(QWidget* screen) {
        auto* frame = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
        QVERIFY(frame != nullptr);
        app->mainWindow()->mdiArea()->setActiveSubWindow(frame);
        QApplication::processEvents();
    }
    // The lines of a recipe as stored: item and amount.
    QStringList storedLines(std::int64_t recipeId) const {
        auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
        auto* c = *(*ws)->use("RecipeList", "", kDirect);
        QStringList lines;
        ingredients::forEachRow(*c, [&](const data::Cursor& row) {
            if (row.integer("recipeid") == recipeId) {
                lines << QStringLiteral("%1:%2").arg(row.integer("itemid")).arg(row.number("quan"));
            }
        });
        lines.sort();
        return lines;
    }
    // The menu key on a tree view of `window`.
    QMenu* openMenu(QWidget* window, QWidget* view) {
        QTest::keyClick(view, Qt::Key_Menu);
        auto* menu = window->findChild<QMenu*>(QStringLiteral("treemenu"));
        return menu != nullptr && menu->isVisible() ? menu : nullptr;
    }
    // The cell editor the grid opened (an earlier one may wait for deletion).
    QLineEdit* cellEditor() const {
        QLineEdit* box = nullptr;
        for (QLineEdit* candidate : editor()->grid()->viewport()->findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) {
                box = candidate;
            }
        }
        return box;
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void fromTheStartToASavedRecipe() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        RecipeTreeWindow* tree = shell.tree();
        QVERIFY(tree != nullptr);
        shell.activate(tree);
        QWidget* view = tree->tree();
        view->setFocus();

        // A new recipe under the first heading, through the add dialog.
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(tree->nodes().selected()->key, QStringLiteral("A1"));
        script.setNextDialog([](QDialog& dialog) {
            auto& add = dynamic_cast<AddRecipeDialog&>(dialog);
            dialog.show();
            QTest::keyClick(add.recipeOption(), Qt::Key_Space);
            if (!add.recipeOption()->isChecked()) {
                return int(QDialog::Rejected);
            }
            add.nameBox()->setFocus();
            QTest::keyClicks(add.nameBox(), QStringLiteral("Trifle"));
            QTest::keyClick(add.nameBox(), Qt::Key_Return);  // adds
            QTest::keyClick(add.nameBox(), Qt::Key_Escape);  // closes
            return dialog.result();
        });
        pressLetter(view, shell.treeButton("cmdadd")->text());
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("treeaddrecipe")});
        const TreeNode* trifle = tree->nodes().selected();
        QVERIFY(trifle != nullptr && trifle->isRecipe());
        QCOMPARE(trifle->text, QStringLiteral("Trifle"));
        const std::int64_t trifleId = RecipeTreeRules::keyId(trifle->key);

        // Return opens it as a double click, saving the tree first.
        script.setNextAnswer(Answer::Ok, texts::saveListBeforeEditing());
        QTest::keyClick(view, Qt::Key_Return);
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Recipe: Trifle"));

        // Two ingredients from the ingredient tree's menu.
        ingredients::IngredientTreeWindow* ingredients = shell.ingredientTree();
        QVERIFY(ingredients != nullptr);
        shell.activate(ingredients);
        QWidget* ingredientView = ingredients->tree();
        ingredientView->setFocus();
        for (const char* name : {"Flour", "Milk"}) {
            QTest::keyClick(ingredientView, Qt::Key_Home);
            QTest::keyClick(ingredientView, Qt::Key_Right);  // the first group opens
            QTest::keyClicks(ingredientView, QLatin1String(name));
            QCOMPARE(ingredients->nodes().selected()->text, QLatin1String(name));
            QMenu* menu = shell.openMenu(ingredients, ingredientView);
            QVERIFY2(menu != nullptr, name);
            QTest::keyClick(menu, Qt::Key_T);  // "Add to Recipe"
            QTRY_VERIFY(!menu->isVisible());
            QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search
        }
        QCOMPARE(editor->model()->rowCount(), 2);

        // Amounts typed into the grid: the first line, then Down to the next.
        shell.activate(editor);
        RecipeGrid* grid = editor->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        for (int column = grid->currentIndex().column(); column < RecipeGridModel::kAmount;
             ++column) {
            QTest::keyClick(grid, Qt::Key_Right);
        }
        QCOMPARE(grid->currentIndex().column(), int(RecipeGridModel::kAmount));
        for (const char* amount : {"250", "120.5"}) {
            // The first digit opens the cell's editor, which takes the rest.
            QTest::keyClick(grid, amount[0]);
            QLineEdit* box = shell.cellEditor();
            QVERIFY(box != nullptr);
            QTest::keyClicks(box, QLatin1String(amount + 1));
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            QTest::keyClick(grid, Qt::Key_Down);
        }
        QVERIFY(editor->logic()->hasPendingChanges());

        // Ctrl+S stores it without a question.
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!editor->logic()->hasPendingChanges());
        QCOMPARE(shell.storedLines(trifleId),
                 (QStringList{QStringLiteral("100:250"), QStringLiteral("103:120.5")}));
        QCOMPARE(shell.editor(), editor);  // still open
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void escapeClosesEachRecipeWindowThroughItsClosePath() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        RecipeTreeWindow* tree = shell.tree();
        shell.activate(tree);
        tree->nodes().setSelected(RecipeTreeRules::recipeKey(10));
        QTest::keyClick(tree->tree(), Qt::Key_Return);
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        shell.activate(editor);

        // The result windows close with Escape, the editor staying.
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdshowvalue")),
                          Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdshowpercent")),
                          Qt::LeftButton);
        QVERIFY(editor->totals() != nullptr && editor->percents() != nullptr);
        for (app::BaseForm* result : {static_cast<app::BaseForm*>(editor->percents()),
                                      static_cast<app::BaseForm*>(editor->totals())}) {
            QPointer<app::BaseForm> guard = result;
            shell.activate(result);
            result->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(guard.isNull() || guard->isReleased());
        }
        QVERIFY(shell.editor() == editor);

        // In the grid Escape first reverts the cell being edited.
        shell.activate(editor);
        RecipeGrid* grid = editor->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        const QString before = editor->model()->data(grid->currentIndex()).toString();
        QTest::keyClick(grid, '9');
        QLineEdit* box = shell.cellEditor();
        QVERIFY(box != nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        QCOMPARE(editor->model()->data(grid->currentIndex()).toString(), before);
        QVERIFY(!editor->logic()->hasPendingChanges());
        QCOMPARE(shell.editor(), editor);

        // A change pending: Escape asks the close box's question; Cancel
        // keeps the editor open, No closes it without saving.
        QTest::keyClick(grid, '9');
        QTest::keyClick(shell.cellEditor(), Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(editor->logic()->hasPendingChanges());
        script.setNextAnswer(Answer::Cancel, QStringLiteral("Save changes to Sponge?"));
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(shell.editor(), editor);
        script.setNextAnswer(Answer::No, QStringLiteral("Save changes to Sponge?"));
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(shell.editor() == nullptr);
        QCOMPARE(shell.storedLines(10),
                 (QStringList{QStringLiteral("100:300"), QStringLiteral("101:100")}));

        // The tree too, its own question included (nothing pending here).
        shell.activate(tree);
        QTest::keyClick(tree->tree(), Qt::Key_Escape);
        QTRY_VERIFY(shell.tree() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void everyRecipeWindowHasALetterPerButton() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.tree()->nodes().setSelected(RecipeTreeRules::recipeKey(10));
        QTest::keyClick(shell.tree()->tree(), Qt::Key_Return);
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdshowvalue")),
                          Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdshowpercent")),
                          Qt::LeftButton);
        for (QWidget* window :
             {static_cast<QWidget*>(shell.tree()), static_cast<QWidget*>(shell.ingredientTree()),
              static_cast<QWidget*>(editor), static_cast<QWidget*>(editor->totals()),
              static_cast<QWidget*>(editor->percents())}) {
            QStringList letters;
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                const QString text = app::withoutAccessLetter(button->text());
                if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) {
                    continue;  // "..." has no letter to give
                }
                const QChar letter = app::accessLetter(button->text());
                QVERIFY2(!letter.isNull(), qPrintable(window->objectName() + ": " + text));
                QVERIFY2(!letters.contains(letter),
                         qPrintable(window->objectName() + ": " + button->text()));
                letters << letter;
            }
        }
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
