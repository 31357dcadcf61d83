// The recipe windows in the program, with real events on the real widgets:
// the recipe tree opened by the first activation, a user's walk through
// building a recipe by drag and drop with both result windows open, the
// trees' refusals while the editor is open, Cancel and closing.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "../shell/apptest.h"
#include "allergens/allergenchoicewindow.h"
#include "bookshell.h"
#include "data/nutrients.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipefixture.h"
#include "recipes/addrecipedialog.h"
#include "recipes/percentageswindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipegrid.h"
#include "recipes/recipetreewindow.h"
#include "recipes/recipeusersdialog.h"
#include "recipes/texts.h"
#include "shell/mainwindow.h"
#include "tree/finddialog.h"
#include "tree/renamedialog.h"
#include "tree/treefilterbox.h"
#include "ui/widgets/autotext.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::Answer;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;
using almanor::ingredients::TreeView;

namespace {

// A double click as the platform sends it: press, release, double click,
// release (QTest::mouseDClick alone sends only the third).
void doubleClick(QWidget* widget, const QPoint& at) {
    // The widget therefore handles a whole single click before the double click reaches it, so a
    // cell that reacts to both is tested with both.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Adds to the running program the ways a user reaches its widgets: nodes by key, grid cells by the
// id of the line's item, buttons by object name. The helpers for the grid and the editor's buttons
// use editor() without a check, so a recipe must be open before they are called. A failed check
// inside a helper ends the helper, not the test.
struct Shell : BookShell {
    // Searches anew on each call and gives null while the window is closed, so a test can wait for
    // the window to disappear.
    ingredients::IngredientTreeWindow* ingredientTree() const {
        return app->mainWindow()->findChild<ingredients::IngredientTreeWindow*>();
    }
    QPushButton* editorButton(const char* name) const {
        return editor()->findChild<QPushButton*>(QLatin1String(name));
    }
    // The position is relative to the view's viewport, which is why the mouse events are sent to
    // the viewport and not to the view.
    QPoint centre(TreeView* view, const QString& key) const { return view->nodeRect(key).center(); }
    void doubleClickNode(const QString& key) {
        RecipeTreeView* view = tree()->tree();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(view, key));
    }
    void clickNode(const QString& key) {
        RecipeTreeView* view = tree()->tree();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view, key));
    }
    // Drags a node of a tree onto the editor's grid with the mouse; the
    // drag's enter, move and drop go to the grid as the platform sends them.
    void dragToGrid(TreeView* view, const QString& key) {
        // The runner takes the place of the platform's drag loop, which would wait for a real
        // mouse. The tree still builds the drag's data itself, so the grid receives what a real
        // drag would carry. The events are sent and not posted, so all three are handled while
        // that data still exists.
        QWidget* port = editor()->grid()->viewport();
        TreeView::setDragRunner([port](TreeView&, const QMimeData& data) {
            const QPoint target(40, 10);
            QDragEnterEvent enter(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &enter);
            QDragMoveEvent move(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
            QDropEvent drop(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &drop);
        });
        const QPoint from = centre(view, key);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        // The 12 pixels exceed Qt's default start distance of 10, so the movement counts as a drag
        // and not as an unsteady click.
        QTest::mouseMove(view->viewport(), from + QPoint(0, 12));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(0, 12));
        // The runner is shared by all tree views and holds a pointer to this editor's viewport. It
        // is removed at once, so no later drag can use the pointer after the editor has closed.
        TreeView::setDragRunner({});
    }
    // The grid cell of a line's item.
    QModelIndex cell(std::int64_t item, int column) const {
        // Finds the row by walking the model and reading the line behind each row. Only itemid is
        // compared, not whether the item is a recipe; that is enough because the recipe ids used
        // here (10 to 16) and the ingredient ids (from 100) do not overlap. Without a match the
        // index is invalid.
        RecipeGridModel* model = editor()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            auto line = editor()->logic()->lines().row(model->recnoAt(row));
            if (data::valueInteger(line->value("itemid")) == item) {
                return model->index(row, column);
            }
        }
        return {};
    }
    QPoint cellCentre(const QModelIndex& index) const {
        return editor()->grid()->visualRect(index).center();
    }
    // Types an amount into a line's cell (opened with F2) and leaves it
    // with Return.
    void typeAmount(std::int64_t item, const QString& amount) {
        RecipeGrid* grid = editor()->grid();
        const QModelIndex index = cell(item, RecipeGridModel::kAmount);
        QVERIFY(index.isValid());
        grid->setFocus();
        // F2 opens the editor of the current cell, so the cell has to be made current first.
        grid->setCurrentIndex(index);
        QTest::keyClick(grid, Qt::Key_F2);
        // The cell's editor (an earlier one may still wait for deletion).
        QLineEdit* box = nullptr;
        for (QLineEdit* candidate : grid->viewport()->findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) {
                box = candidate;
            }
        }
        QVERIFY(box != nullptr);
        // Typing replaces the old amount only because all of it is selected; otherwise the digits
        // would be added to it.
        box->selectAll();
        QTest::keyClicks(box, amount);
        QTest::keyClick(box, Qt::Key_Return);
        // The item view commits a typed value in a queued call.
        QApplication::processEvents();
        // The cell must show exactly what was typed, so callers give amounts the way the grid
        // writes them: "250", not "250.0".
        QCOMPARE(editor()->model()->data(index).toString(), amount);
    }
};

// A total as the ingredient editor (recipe mode) shows it.
QString shownTotal(RecipeEditorWindow* editor, int position) {
    // The position is an index into the nutrient fields, whose name there is also the name of the
    // box. A missing box gives a text that no total equals, so the comparison fails with a
    // readable message instead of a crash. The totals window itself must be open.
    ingredients::ValueBox* box = editor->totals()->box(
        std::string(data::kNutrientFields[static_cast<std::size_t>(position)].name));
    return box != nullptr ? box->text().trimmed() : QStringLiteral("<no box>");
}

// What the totals window shows against what the calculation gives.
void compareTotals(RecipeEditorWindow* editor) {
    // Checks that the window has kept up with the calculation, not that the calculation is right;
    // the tests check that with numbers of their own. Four nutrients stand for the rest, and both
    // sides are trimmed so that padding does not count.
    ingredients::IngredientEditorWindow* totals = editor->totals();
    QVERIFY(totals != nullptr);
    QVERIFY(totals->justRead());
    const calc::Recipe& recipe = editor->logic()->recipe();
    for (int position :
         {data::kProtColumn, data::kFatColumn, data::kChoColumn, data::kEdporColumn}) {
        const auto index = static_cast<std::size_t>(position);
        QCOMPARE(shownTotal(editor, position),
                 QString::fromStdString(recipe.fieldTotals()[index]).trimmed());
    }
    const QString grams =
        QString::number(static_cast<long long>(recipe.totalWeight().roundedInteger()));
    // The weight is looked for with a blank before it and "g" behind it. A 400 g recipe needs "
    // 400g" in the title, which "1400g" would not satisfy.
    QVERIFY2(totals->windowTitle().contains(QLatin1Char(' ') + grams + QLatin1Char('g')),
             qPrintable(totals->windowTitle()));
    QVERIFY(totals->windowTitle().contains(editor->logic()->recipeName()));
}

// Builds the expected text from the loaded recipe's present weights. A percentages window that
// missed a change therefore differs from it at once.
void comparePercents(RecipeEditorWindow* editor) {
    PercentagesWindow* percents = editor->percents();
    QVERIFY(percents != nullptr);
    QCOMPARE(
        percents->view()->display()->text(),
        QString::fromStdString(calc::percentDisplayText(editor->logic()->recipe().tempWeights())));
}

}  // namespace

// The allergen choice the ingredient tree made, or null.
allergens::AllergenChoiceWindow* allergenChoiceOf(const ingredients::IngredientTreeWindow* tree) {
    // The cast is unchecked and relies on the tree keeping nothing but an allergen choice window
    // in that place. Null passes through it unchanged.
    return static_cast<allergens::AllergenChoiceWindow*>(
        tree->itemWindow(ingredients::TreeWindow::ItemWindow::AllergenChoice));
}

// Each test starts a program of its own on its own copy of the book and reads results both from
// the widgets and from the stored tables. The script is declared before the shell and so outlives
// it, which keeps its answers at hand while the shell is being closed.
class RecipeWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    // Follows one recipe from its creation to its second opening. The steps build on one another:
    // the amounts typed in the middle give the totals that are compared again after the visit to
    // the sub-recipe and after reopening, so a changed amount needs new numbers further down.
    void aUsersWalk() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        RecipeTreeWindow* tree = shell.tree();
        QVERIFY(tree != nullptr);
        QCOMPARE(tree->windowTitle(), QStringLiteral("Recipe List"));
        QCOMPARE(tree->helpContextId, 20100);
        // The toolbar button can be pressed only while the tree is closed, and here the tree is
        // already open.
        QVERIFY(
            !shell.app->mainWindow()->findChild<QToolButton*>(QStringLiteral("R"))->isEnabled());
        // The walk clicks at positions inside the window, so it waits until the window is really
        // on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));

        // A new recipe under Cakes through the add dialog.
        shell.clickNode(QStringLiteral("A1"));
        script.setNextDialog([](QDialog& dialog) {
            auto& add = dynamic_cast<AddRecipeDialog&>(dialog);
            // The dialog offers a heading unless the recipe option is chosen. It also stays open
            // after Add, which is why it has to be closed by its own button.
            QTest::mouseClick(add.recipeOption(), Qt::LeftButton);
            QTest::keyClicks(add.nameBox(), QStringLiteral("Trifle"));
            QTest::mouseClick(add.addButton(), Qt::LeftButton);
            QTest::mouseClick(add.closeButton(), Qt::LeftButton);
            return dialog.result();
        });
        // The click does not return until the dialog is closed, so the steps to take inside it had
        // to be scripted beforehand.
        QTest::mouseClick(shell.treeButton("cmdadd"), Qt::LeftButton);
        const TreeNode* trifle = tree->nodes().selected();
        QVERIFY(trifle != nullptr && trifle->isRecipe());
        // From here on the walk uses the key and the id and no longer the node pointer, as the
        // tree is saved and changed several times.
        const QString trifleKey = trifle->key;
        const std::int64_t trifleId = RecipeTreeRules::keyId(trifleKey);

        // Opening it saves the tree first.
        script.setNextAnswer(Answer::Ok, texts::saveListBeforeEditing());
        shell.doubleClickNode(trifleKey);
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        // The open editor has entered itself in the screen register under its port. Other windows
        // find it there without knowing the window's class.
        QVERIFY(shell.app->screenRegister().find<app::RecipeEditorPort>() == editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Recipe: Trifle"));
        QCOMPARE(shell.stored("recipegroup", trifleId, "name"), std::string("Trifle"));

        // Two ingredients and a sub-recipe by drag and drop.
        ingredients::IngredientTreeWindow* ingredientTree = shell.ingredientTree();
        QVERIFY(ingredientTree != nullptr);
        // Keys are unique within one tree only: this A1 is a heading of the ingredients and has
        // nothing to do with Cakes.
        ingredientTree->logic()->expand(QStringLiteral("A1"));
        shell.dragToGrid(ingredientTree->tree(), QStringLiteral("I100"));
        shell.dragToGrid(ingredientTree->tree(), QStringLiteral("I103"));
        tree->nodes().setExpanded(QStringLiteral("A3"), true);
        shell.dragToGrid(tree->tree(), QStringLiteral("R13"));
        QCOMPARE(editor->model()->rowCount(), 3);
        // The line stores the id 13; the name shown is that of the recipe with this id.
        QCOMPARE(editor->model()->data(shell.cell(13, RecipeGridModel::kItem)).toString(),
                 QStringLiteral("Base"));
        // A heading and a second Flour are refused.
        shell.dragToGrid(tree->tree(), QStringLiteral("A2"));
        QCOMPARE(script.beeps, 1);
        // The refusal comes up during the drop, so it has to be expected before the drag starts. A
        // heading gets no message, just the beep counted above.
        script.expectMessage(QStringLiteral("Flour is already in the recipe."));
        shell.dragToGrid(ingredientTree->tree(), QStringLiteral("I100"));
        QCOMPARE(editor->model()->rowCount(), 3);

        // Amounts typed into the grid; the sub-recipe counted in portions.
        shell.typeAmount(100, QStringLiteral("250"));
        shell.typeAmount(103, QStringLiteral("120.5"));
        QCOMPARE(editor->model()->data(shell.cell(100, RecipeGridModel::kAmount)).toString(),
                 QStringLiteral("250"));
        const QModelIndex unit = shell.cell(13, RecipeGridModel::kUnit);
        doubleClick(editor->grid()->viewport(), shell.cellCentre(unit));
        // The double click has switched the sub-recipe from grams to portions, so its amount now
        // counts portions of Base.
        QCOMPARE(editor->model()->data(unit).toString(), QStringLiteral("Portions"));

        // Both result windows, following every change.
        QTest::mouseClick(shell.editorButton("cmdshowvalue"), Qt::LeftButton);
        QTest::mouseClick(shell.editorButton("cmdshowpercent"), Qt::LeftButton);
        // 250 g of Flour and 120.5 g of the second ingredient make 370.5 g. The remaining 100 g
        // are one portion of Base, so the two portions typed next bring the total to 570.5 g.
        QCOMPARE(QString::fromStdString(editor->logic()->recipe().totalWeight().toString()),
                 QStringLiteral("470.5"));
        compareTotals(editor);
        comparePercents(editor);
        QCOMPARE(editor->percents()->windowTitle(),
                 QStringLiteral("Ingredient Percentages: Trifle"));
        shell.typeAmount(13, QStringLiteral("2"));
        QCOMPARE(QString::fromStdString(editor->logic()->recipe().totalWeight().toString()),
                 QStringLiteral("570.5"));
        compareTotals(editor);
        comparePercents(editor);
        // Of 570.5 g, 250 g are 43.8 percent, shown as 44.
        QVERIFY(editor->percents()->view()->display()->shownText().startsWith(
            QStringLiteral("Flour (44%) (250g)")));
        // Kept as text, so that the later comparisons also notice a change in the way the number
        // is written.
        const QString totalsBefore = shownTotal(editor, data::kProtColumn);

        // Into the sub-recipe by its icon and back.
        const QModelIndex icon = shell.cell(13, RecipeGridModel::kIcon);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Trifle?"));
        QTest::mouseClick(editor->grid()->viewport(), Qt::LeftButton, {}, shell.cellCentre(icon));
        // The sub-recipe is loaded into the same editor window, and the open totals window follows
        // it. That is why the editor pointer stays good here.
        QCOMPARE(editor->logic()->loadedId(), 13);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Recipe: Base"));
        compareTotals(editor);
        QVERIFY(shell.editorButton("cmdback")->isEnabled());
        QVERIFY(shell.editorButton("cmdusers")->isEnabled());  // Pie and Tart use Base
        // Nothing was changed in Base, so going back asks no question. It also uses up the one
        // step there was, and the button is disabled again.
        QTest::mouseClick(shell.editorButton("cmdback"), Qt::LeftButton);
        QCOMPARE(editor->logic()->loadedId(), trifleId);
        QVERIFY(!shell.editorButton("cmdback")->isEnabled());
        QCOMPARE(shownTotal(editor, data::kProtColumn), totalsBefore);

        // Close (nothing left to save); the windows go with the editor.
        QTest::mouseClick(shell.editorButton("cmdclose"), Qt::LeftButton);
        // Closing a window is completed in the event loop, so the test has to keep trying until
        // the editor is gone instead of looking once.
        QTRY_VERIFY(shell.editor() == nullptr);
        QVERIFY(shell.app->screenRegister().find<app::RecipeEditorPort>() == nullptr);
        // The totals window is an ingredient editor window too. No other one was opened in this
        // walk, so finding none proves that the totals closed with the recipe editor.
        QTRY_VERIFY(shell.app->mainWindow()->findChild<ingredients::IngredientEditorWindow*>() ==
                    nullptr);

        // Opened again: the same results.
        shell.doubleClickNode(trifleKey);
        // The earlier pointer belongs to the closed window and has to be replaced. The results
        // must now come from the stored lines alone.
        editor = shell.editor();
        QCOMPARE(editor->model()->rowCount(), 3);
        QTest::mouseClick(shell.editorButton("cmdshowvalue"), Qt::LeftButton);
        QCOMPARE(shownTotal(editor, data::kProtColumn), totalsBefore);
        QCOMPARE(QString::fromStdString(editor->logic()->recipe().totalWeight().toString()),
                 QStringLiteral("570.5"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Closes and reopens the tree twice, once by the toolbar button and once by the File menu, and
    // checks that both are usable while the tree is closed.
    void theButtonAndTheMenuOpenTheTree() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        auto* button = shell.app->mainWindow()->findChild<QToolButton*>(QStringLiteral("R"));
        QTest::mouseClick(shell.treeButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shell.tree() != nullptr);
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(shell.treeButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        // The signal does what opening the menu would do. The entry is looked up and its state
        // read only after it.
        emit shell.app->mainWindow()->findChild<QMenu*>(QStringLiteral("menu_file"))->aboutToShow();
        auto* entry =
            shell.app->mainWindow()->findChild<QAction*>(QStringLiteral("action_openrecipes"));
        QVERIFY(entry != nullptr && entry->isEnabled());
        entry->trigger();
        QVERIFY(shell.tree() != nullptr);
        // Three headings at the top show that the reopened window has loaded the book and is not
        // just an empty frame.
        QCOMPARE(shell.tree()->nodes().root()->children.size(), std::size_t{3});
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Pie contains Base, and both Pie and Tart use Base. The test walks down into Base by its line
    // in Pie and then up to Tart by the list of users.
    void walkingIntoARecipeAsksToSaveFirst() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R14"));  // Pie
        RecipeEditorWindow* editor = shell.editor();
        shell.typeAmount(102, QStringLiteral("60"));
        // Double click on the name walks in after the save question.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("Save changes to Pie?"));
        const QModelIndex base = shell.cell(13, RecipeGridModel::kItem);
        doubleClick(editor->grid()->viewport(), shell.cellCentre(base));
        // Cancel stops the walk. Pie stays loaded with its unsaved amount, so the next attempt
        // asks the same question again.
        QCOMPARE(editor->logic()->loadedId(), 14);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Pie?"));
        doubleClick(editor->grid()->viewport(), shell.cellCentre(base));
        QCOMPARE(editor->logic()->loadedId(), 13);
        QCOMPARE(shell.stored("recipelist", 9, "quan"), std::string("60"));
        // The list of users loads the one chosen.
        script.setNextDialog([](QDialog& dialog) {
            auto& list = dynamic_cast<RecipeUsersDialog&>(dialog);
            // The handler has to return a number, so the checking macros, which leave with a bare
            // return, cannot be used in it. With an unexpected list it gives up, no recipe is
            // chosen, and the check for recipe 15 below fails.
            if (list.list()->count() != 2 || list.list()->item(0)->text() != "Pie") {
                return 0;
            }
            QListWidget* box = list.list();
            doubleClick(box->viewport(), box->visualItemRect(box->item(1)).center());
            return dialog.result();
        });
        QTest::mouseClick(shell.editorButton("cmdusers"), Qt::LeftButton);
        QCOMPARE(editor->logic()->loadedId(), 15);
        // Going to Tart through the list is not a step deeper, so the way back to Pie is
        // forgotten.
        QVERIFY(!shell.editorButton("cmdback")->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void theFilterBoxNarrowsTheRecipesAndEnterOpensTheFirst() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        RecipeTreeWindow* tree = shell.tree();
        ingredients::TreeFilterBox* box = tree->filterBox();
        box->setFocus();
        // The capitals show that the filter ignores the case of letters, as the recipe is called
        // Custard.
        QTest::keyClicks(box, QStringLiteral("CUST"));
        QCOMPARE(tree->tree()->model()->rowCount(), 1);
        QCOMPARE(tree->filterBox()->filter().firstMatch()->key, QStringLiteral("R12"));
        // Return opens the first match without the tree being touched, so the keyboard alone is
        // enough to reach a recipe.
        QTest::keyClick(box, Qt::Key_Return);
        RecipeEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Recipe: Custard"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deletingWhileTheEditorIsOpenIsRefused() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        QVERIFY(shell.editor() != nullptr);
        // Icing is not the recipe being edited. Deleting is refused for it as well, because an
        // open editor blocks the deletion of recipes whichever one it holds.
        shell.clickNode(QStringLiteral("R11"));
        script.setNextAnswer(Answer::Ok, texts::cannotDeleteWhileEditing());
        QTest::mouseClick(shell.treeButton("cmddelete"), Qt::LeftButton);
        QVERIFY(shell.tree()->nodes().contains(QStringLiteral("R11")));
        // The ingredient tree refuses too.
        ingredients::IngredientTreeWindow* ingredientTree = shell.ingredientTree();
        ingredientTree->logic()->expand(QStringLiteral("A1"));
        ingredientTree->nodes().setSelected(QStringLiteral("I104"));
        // No text is given with this answer, so the test fixes the button pressed but not the
        // wording of the ingredient tree's message.
        script.setNextAnswer(Answer::Ok);
        // Both trees have a button of this name, so the search has to start from the ingredient
        // tree.
        QTest::mouseClick(ingredientTree->findChild<QPushButton*>(QStringLiteral("cmddelete")),
                          Qt::LeftButton);
        QVERIFY(ingredientTree->nodes().contains(QStringLiteral("I104")));
        // Without a selection Delete beeps; the editor's Delete needs a line.
        QVERIFY(!shell.editorButton("cmddelete")->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cancelAsksWhenTheEditorHoldsChanges() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        shell.typeAmount(100, QStringLiteral("999"));
        // The tree itself has no changes, the editor has.
        script.setNextAnswer(Answer::No, texts::discardTreeAndRecipe());
        QTest::mouseClick(shell.treeButton("cmdcancel"), Qt::LeftButton);
        // No leaves both windows standing, and the editor keeps its changed amount for the second
        // try.
        QVERIFY(shell.tree() != nullptr);
        QVERIFY(shell.editor() != nullptr);
        script.setNextAnswer(Answer::Yes, texts::discardTreeAndRecipe());
        QTest::mouseClick(shell.treeButton("cmdcancel"), Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        QVERIFY(shell.editor() == nullptr);
        QCOMPARE(shell.stored("recipelist", 1, "quan"), std::string("300"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The tree does not close on its own while a recipe is open. It asks the editor to close
    // first, and the editor's answer decides for both.
    void closingTheTreeClosesTheEditorFirst() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        shell.typeAmount(100, QStringLiteral("280"));
        // The editor's Cancel keeps both open.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("Save changes to Sponge?"));
        QTest::mouseClick(shell.treeButton("cmdclose"), Qt::LeftButton);
        // This look is enough without waiting, because Cancel has started no closing that could
        // still be under way.
        QVERIFY(shell.tree() != nullptr && shell.editor() != nullptr);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
        QTest::mouseClick(shell.treeButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        QVERIFY(shell.editor() == nullptr);
        // The amount is stored by the editor's save, though the button pressed was the one of the
        // tree.
        QCOMPARE(shell.stored("recipelist", 1, "quan"), std::string("280"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Runs the same quit twice, first stopped by Cancel and then allowed by Yes. The stopped one
    // must leave the program running with the editor and its change intact, or the second question
    // would not come.
    void quittingAsksForTheEditorsChanges() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        shell.typeAmount(100, QStringLiteral("310"));
        // The editor's own question comes first; Cancel stops the quit.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("Save changes to Sponge?"));
        emit shell.app->mainWindow()->findChild<QMenu*>(QStringLiteral("menu_file"))->aboutToShow();
        shell.app->mainWindow()->findChild<QAction*>(QStringLiteral("action_quit"))->trigger();
        QVERIFY(!shell.app->eventLoopStopped());
        QVERIFY(shell.editor() != nullptr);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
        shell.app->mainWindow()->findChild<QAction*>(QStringLiteral("action_quit"))->trigger();
        QVERIFY(shell.app->eventLoopStopped());
        // The amount has to be stored before the program stops, as nothing could save it
        // afterwards.
        QCOMPARE(shell.stored("recipelist", 1, "quan"), std::string("310"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Works through the port found in the screen register, as a window does that knows nothing of
    // the editor's class, and looks at the real editor only to check the result.
    void otherWindowsReachTheEditorThroughItsPort() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        app::RecipeEditorPort* editor = shell.app->screenRegister().find<app::RecipeEditorPort>();
        QVERIFY(editor != nullptr);
        // As the ingredient usage list loads a recipe.
        QVERIFY(editor->loadRecipe(12));
        QCOMPARE(shell.editor()->logic()->loadedId(), 12);
        // As the trees and the ingredient editor tell of their saves.
        editor->suggestUpdate();
        // The call is made without an id, with the id of an ingredient and with 0. All three must
        // go through without a question, as none is scripted.
        editor->suggestUpdate(102);
        editor->suggestUpdate(0);
        script.setNextAnswer(Answer::Ok, texts::recipeGone());
        // A recipe that does not exist is reported to the user, and the caller learns of it by the
        // false returned.
        QVERIFY(!editor->loadRecipe(999));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void theServingPanel() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        RecipeEditorWindow* editor = shell.editor();
        // Stored 0s show blank and are no change.
        auto* servings = editor->findChild<QSpinBox*>(QStringLiteral("spnservings"));
        auto* type = editor->findChild<QComboBox*>(QStringLiteral("cboprodtype"));
        // The box can show a stored 0 although portions start at 1. Showing it must not raise it
        // to 1, or merely opening the recipe would count as a change.
        QCOMPARE(servings->value(), 0);
        QCOMPARE(type->currentIndex(), -1);
        QVERIFY(!editor->logic()->hasPendingChanges());
        servings->setFocus();
        QTest::keyClick(servings, Qt::Key_Up);
        QTest::keyClick(servings, Qt::Key_Up);
        type->setCurrentIndex(1);
        auto* text = editor->findChild<QLineEdit*>(QStringLiteral("txtservtext"));
        QTest::keyClicks(text, QStringLiteral("slice"));
        QVERIFY(editor->logic()->hasPendingChanges());
        // No abandons the panel's changes with the lines'.
        script.setNextAnswer(Answer::No, QStringLiteral("Save changes to Sponge?"));
        shell.doubleClickNode(QStringLiteral("R11"));
        // The same window now shows another recipe, so the pointers to its boxes stay good and are
        // used again below.
        QCOMPARE(editor->logic()->loadedId(), 11);
        // The panel had two portions, a product type and a text, and none of it was saved.
        QCOMPARE(shell.stored("recipegroup", 10, "servings"), std::string("0"));
        shell.doubleClickNode(QStringLiteral("R10"));
        QCOMPARE(servings->value(), 0);
        // One step up from the stored 0 gives 1, the number found in the table at the end.
        QTest::keyClick(servings, Qt::Key_Up);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
        QTest::mouseClick(shell.editorButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.editor() == nullptr);
        QCOMPARE(shell.stored("recipegroup", 10, "servings"), std::string("1"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // With the country set to the USA the panel holds the serving size weight
    // in grams and its description; a weight that is no number of grams above
    // 0 is refused with a message and nothing is written.
    void theUsServingPanel_data() {
        // Each row holds a text typed into the weight box and a part of the message that must
        // refuse it. Qt Test runs theUsServingPanel() once per row, so a new case needs only a new
        // row here.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "abc"
                                      << "as a number";
        // A comma is not taken as a decimal point, so "5,5" is no number at all and not five and a
        // half.
        QTest::newRow("a comma") << "5,5"
                                 << "as a number";
        QTest::newRow("zero") << "0"
                              << "more than 0 g";
        // "0.00" is a proper number with two decimals. It is refused for its value, not for the
        // way it is written.
        QTest::newRow("zero with decimals") << "0.00"
                                            << "more than 0 g";
        QTest::newRow("negative") << "-5"
                                  << "more than 0 g";
        QTest::newRow("three decimals") << "12.345"
                                        << "two decimals";
        // 100000 is a whole number just above the largest weight allowed, 99999.99, so nothing but
        // the upper limit can refuse it.
        QTest::newRow("too large") << "100000"
                                   << "at most 99999.99 g";
    }

    // Tries the wrong weight twice, on an empty box and over a stored value, because a refusal has
    // to bring back whatever was there before. In between, a good weight is entered, and at the
    // end the same recipe is opened with the UK panel.
    void theUsServingPanel() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedInteraction script;
        Shell shell;
        // The country is written before the program opens, so the first editor is already built
        // with the panel for the USA.
        QCOMPARE(shell.place.store()->writeCountry(settings::kCountryUsa), settings::kRegSuccess);
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        RecipeEditorWindow* editor = shell.editor();
        // The portions and the product type are not just hidden: the panel is built without them,
        // so code that looks for them gets null.
        QVERIFY(editor->findChild<QSpinBox*>(QStringLiteral("spnservings")) == nullptr);
        QVERIFY(editor->findChild<QComboBox*>(QStringLiteral("cboprodtype")) == nullptr);
        auto* weight = editor->findChild<QLineEdit*>(QStringLiteral("txtservingweight"));
        auto* text = editor->findChild<QLineEdit*>(QStringLiteral("txtservtext"));
        QVERIFY(weight != nullptr && text != nullptr);
        QStringList captions;
        for (const QLabel* label :
             editor->findChild<QWidget*>(QStringLiteral("servingpanel"))->findChildren<QLabel*>()) {
            captions << label->text();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Serving size weight"),
                                        QStringLiteral("g.   Serving Description:")}));
        QCOMPARE(weight->text(), QString());  // nothing stored yet

        // Refused: a beep, the reason, the box back to what is stored.
        weight->setFocus();
        QTest::keyClicks(weight, typed);
        script.expectMessage(message);
        QTest::keyClick(weight, Qt::Key_Return);
        // Checked here already, so that a message missing now is noticed before the second refusal
        // scripts its own.
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.beeps, 1);
        QCOMPARE(weight->text(), QString());
        // A refused weight must leave no trace in the recipe, or closing the editor would ask to
        // save a change that nobody made.
        QVERIFY(!editor->logic()->hasPendingChanges());

        weight->selectAll();
        QTest::keyClicks(weight, QStringLiteral("55"));
        // Return makes the box hand its weight over. The description typed next reaches the recipe
        // without it.
        QTest::keyClick(weight, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("1 roll"));
        QCOMPARE(editor->logic()->servings(), 55.0);
        QCOMPARE(editor->logic()->servText(), QStringLiteral("1 roll"));
        // A refused weight over a stored one brings the stored one back.
        weight->setFocus();
        weight->selectAll();
        QTest::keyClicks(weight, typed);
        script.expectMessage(message);
        QTest::keyClick(weight, Qt::Key_Return);
        QCOMPARE(weight->text(), QStringLiteral("55"));
        // The box and the recipe behind it are checked separately, since the box could show 55
        // while the recipe held something else.
        QCOMPARE(editor->logic()->servings(), 55.0);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
        QTest::mouseClick(shell.editorButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.editor() == nullptr);
        // The weight in grams goes into the same field that holds the number of portions in the
        // UK.
        QCOMPARE(shell.stored("recipegroup", 10, "servings"), std::string("55"));
        QCOMPARE(shell.stored("recipegroup", 10, "servtext"), std::string("1 roll"));

        // The UK panel edits the same fields: the recipe keeps its data.
        QCOMPARE(shell.place.store()->writeCountry(settings::kCountryUk), settings::kRegSuccess);
        shell.doubleClickNode(QStringLiteral("R10"));
        auto* portions = shell.editor()->findChild<QSpinBox*>(QStringLiteral("spnservings"));
        QVERIFY(portions != nullptr);
        QVERIFY(shell.editor()->findChild<QLineEdit*>(QStringLiteral("txtservingweight")) ==
                nullptr);
        // The 55 grams entered before appear as 55 portions, because the field is shared and
        // nothing is converted. The number is within the 1 to 100 that the portions box accepts.
        QCOMPARE(portions->value(), 55);
        QCOMPARE(shell.editor()->findChild<QLineEdit*>(QStringLiteral("txtservtext"))->text(),
                 QStringLiteral("1 roll"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A recipe's name fills all 70 characters; a heading keeps one for its
    // leading blank and is told so.
    void aRecipeNameMayFillTheWholeWidth() {
        // Uses the name width of the rules and not a number of its own, so the test stays right if
        // the field becomes wider.
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        const QString full(RecipeTreeRules::kNameWidth, QLatin1Char('t'));
        shell.clickNode(QStringLiteral("A1"));
        QString typed;
        script.setNextDialog([&](QDialog& dialog) {
            auto& add = dynamic_cast<AddRecipeDialog&>(dialog);
            // 74 characters are typed and the box keeps the first 70. The text is compared after
            // the dialog has closed, as the checking macros cannot be used in a handler that
            // returns a value.
            QTest::keyClicks(add.nameBox(), full + QStringLiteral("tail"));
            typed = add.nameBox()->text();
            // The first Add is still for a heading, whose blank makes 71 characters. The same text
            // is then accepted as a recipe, which shows that the refusal left both the dialog and
            // the name as they were.
            script.expectMessage(QStringLiteral("too long"));
            QTest::mouseClick(add.addButton(), Qt::LeftButton);
            QTest::mouseClick(add.recipeOption(), Qt::LeftButton);
            QTest::mouseClick(add.addButton(), Qt::LeftButton);
            QTest::mouseClick(add.closeButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(shell.treeButton("cmdadd"), Qt::LeftButton);
        QCOMPARE(typed, full);
        const TreeNode* added = shell.tree()->nodes().selected();
        QVERIFY(added != nullptr && added->isRecipe());
        QCOMPARE(added->text, full);
        // The new recipe was never saved. Dropping it leaves nothing pending when the shell
        // closes.
        shell.tree()->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Portions run from 1 to 100: stepping or typing below 1 keeps 1.
    void portionsNeverGoBelowOne() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));
        RecipeEditorWindow* editor = shell.editor();
        auto* servings = editor->findChild<QSpinBox*>(QStringLiteral("spnservings"));
        servings->setFocus();
        // Sponge starts at a stored 0, so the first step up reaches 1, and from there two steps
        // down have no effect.
        QTest::keyClick(servings, Qt::Key_Up);
        QCOMPARE(servings->value(), 1);
        QTest::keyClick(servings, Qt::Key_Down);
        QTest::keyClick(servings, Qt::Key_Down);
        QCOMPARE(servings->value(), 1);
        servings->selectAll();
        QTest::keyClicks(servings, QStringLiteral("0"));
        QTest::keyClick(servings, Qt::Key_Enter);
        // The recipe is asked and not the box, as it is the recipe's number that gets saved.
        QCOMPARE(editor->logic()->servings(), 1.0);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
        QTest::mouseClick(shell.editorButton("cmdclose"), Qt::LeftButton);
        QTRY_VERIFY(shell.editor() == nullptr);
        QCOMPARE(shell.stored("recipegroup", 10, "servings"), std::string("1"));
        // Stored again, the number keeps its floor.
        shell.doubleClickNode(QStringLiteral("R10"));
        // The box belongs to a new editor window, so the earlier pointer must not be used any
        // more.
        servings = shell.editor()->findChild<QSpinBox*>(QStringLiteral("spnservings"));
        QCOMPARE(servings->value(), 1);
        // The lower limit is checked by itself, because a value of 1 would look the same in a box
        // that still allowed 0.
        QCOMPARE(servings->minimum(), 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The icon of a line leads to its item. For a sub-recipe the editor moves into it, but for an
    // ingredient the editor stays on its recipe and the ingredient tree comes up.
    void anIngredientLineShowsTheIngredient() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // With the ingredient tree closed, its icon opens it on the ingredient.
        QTest::mouseClick(
            shell.ingredientTree()->findChild<QPushButton*>(QStringLiteral("cmdclose")),
            Qt::LeftButton);
        QTRY_VERIFY(shell.ingredientTree() == nullptr);
        shell.doubleClickNode(QStringLiteral("R10"));
        RecipeEditorWindow* editor = shell.editor();
        const QModelIndex icon = shell.cell(101, RecipeGridModel::kIcon);
        QTest::mouseClick(editor->grid()->viewport(), Qt::LeftButton, {}, shell.cellCentre(icon));
        QVERIFY(shell.ingredientTree() != nullptr);
        // The tree was opened by this click, so it must have loaded its nodes before it could
        // select the ingredient.
        QCOMPARE(shell.ingredientTree()->nodes().selected()->key, QStringLiteral("I101"));
        QCOMPARE(editor->logic()->loadedId(), 10);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Protein is given per 100 g. At first 300 g of Flour supply all 30 g of the total, which is
    // 10 g per 100 g; with 20 g per 100 g the total must become 60 g.
    void savingAnIngredientRefreshesTheTotals() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R10"));  // Sponge: Flour 300 g, Sugar 100 g
        RecipeEditorWindow* editor = shell.editor();
        QTest::mouseClick(shell.editorButton("cmdshowvalue"), Qt::LeftButton);
        QCOMPARE(shownTotal(editor, data::kProtColumn), QStringLiteral("30.0"));
        // The ingredient editor on Flour: 20 g protein, then Update.
        ingredients::IngredientEditorWindow* flour = nullptr;
        {
            ingredients::IngredientTreeWindow* ingredientTree = shell.ingredientTree();
            ingredientTree->logic()->expand(QStringLiteral("A1"));
            ingredientTree->nodes().setSelected(QStringLiteral("I100"));
            QTest::mouseClick(ingredientTree->findChild<QPushButton*>(QStringLiteral("cmdedit")),
                              Qt::LeftButton);
            flour = ingredientTree->ownEditor();
        }
        // The totals are shown in a window of the same class, so the test makes sure that it will
        // type into the ingredient and not into the recipe's results.
        QVERIFY(flour != nullptr && flour != editor->totals());
        ingredients::ValueBox* prot = flour->box("prot");
        prot->setFocus();
        prot->selectAll();
        QTest::keyClicks(prot, QStringLiteral("20"));
        // Leaving the box is what takes over the typed number, and false would mean that it was
        // not accepted.
        QVERIFY(prot->leave());
        QTest::mouseClick(flour->button(QStringLiteral("cmdupdate")), Qt::LeftButton);
        QCOMPARE(shell.stored("nutridat", 100, "prot"), std::string("20"));
        // The test does not ask for a refresh. The ingredient's save has to reach the recipe
        // editor by itself.
        QCOMPARE(shownTotal(editor, data::kProtColumn), QStringLiteral("60.0"));
        compareTotals(editor);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Allergens ticked for Egg (on a line of Pie) and for Milk (inside its
    // sub-recipe Filling): the ingredient editor shows them while they are
    // pending in the tree, the totals once the tree has saved them.
    void assignedAllergensReachTheTotals() {
        ScriptedInteraction script;
        Shell shell;
        {
            // The allergens are written straight into the shell's folder before the program
            // starts. The inner block closes this workspace again before the program opens the
            // same tables.
            auto ws = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                            std::nullopt);
            auto* list = *(*ws)->use("allergens", "", kDirect);
            addRow(*list, {{"id", data::Value(std::int64_t{1})},
                           {"name", data::Value(std::string("Milk"))}});
            addRow(*list, {{"id", data::Value(std::int64_t{2})},
                           {"name", data::Value(std::string("Eggs"))}});
        }
        shell.open();
        shell.doubleClickNode(QStringLiteral("R14"));  // Pie: Base, Egg, Filling (Milk)
        RecipeEditorWindow* editor = shell.editor();
        QTest::mouseClick(shell.editorButton("cmdshowvalue"), Qt::LeftButton);
        ingredients::IngredientEditorWindow* totals = editor->totals();
        QVERIFY(totals != nullptr);
        // isVisibleTo() asks whether the box would show inside its window, so the answer does not
        // depend on the window itself being visible.
        QVERIFY(totals->allergensBox()->isVisibleTo(totals));
        QCOMPARE(totals->allergensBox()->text(), QString());

        ingredients::IngredientTreeWindow* ingredientTree = shell.ingredientTree();
        ingredientTree->logic()->expand(QStringLiteral("A1"));
        // A real click, and not just a selection set in the nodes, since the open ingredient
        // editor and allergen window have to follow it.
        auto clickIngredient = [&](const QString& key) {
            QTest::mouseClick(ingredientTree->tree()->viewport(), Qt::LeftButton, {},
                              shell.centre(ingredientTree->tree(), key));
            QCOMPARE(ingredientTree->nodes().selected()->key, key);
        };
        // A click swaps the row's picture.
        auto click = [&](const QString& name, bool ticked) {
            allergens::AllergenChoiceWindow* choice = allergenChoiceOf(ingredientTree);
            QVERIFY(choice != nullptr);
            QListWidget* list = choice->list();
            // A name that is not listed gives null here instead of an access beyond the end, and
            // the next check reports it.
            QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
            QVERIFY(item != nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(item).center());
            QCOMPARE(choice->isTicked(list->row(item)), ticked);
        };
        auto pressAllergens = [&] {
            QTest::mouseClick(
                ingredientTree->findChild<QPushButton*>(QStringLiteral("cmdallergens")),
                Qt::LeftButton);
        };

        // Egg in the ingredient editor; "Eggs" ticked and applied with OK.
        clickIngredient(QStringLiteral("I102"));
        QTest::mouseClick(ingredientTree->findChild<QPushButton*>(QStringLiteral("cmdedit")),
                          Qt::LeftButton);
        ingredients::IngredientEditorWindow* food = ingredientTree->ownEditor();
        // Two windows of one class are open now: the ingredient's own, which shows pending ticks,
        // and the totals, which show saved ones.
        QVERIFY(food != nullptr && food != totals);
        QVERIFY(food->allergensBox()->isVisibleTo(food));
        QCOMPARE(food->allergensBox()->text(), QString());
        pressAllergens();
        click(QStringLiteral("Eggs"), true);
        QTest::mouseClick(allergenChoiceOf(ingredientTree)->okButton(), Qt::LeftButton);
        QCOMPARE(food->allergensBox()->text(), QStringLiteral("Eggs"));
        // Pending in the tree: the calculation reads what is saved.
        editor->suggestUpdate();
        // The refresh is requested on purpose, so the blank text proves that the calculation left
        // the pending tick out and was not merely out of date.
        QCOMPARE(totals->allergensBox()->text(), QString());

        // Milk: ticked and left unapplied; the tree's save applies it.
        clickIngredient(QStringLiteral("I103"));
        QCOMPARE(food->shownNodeKey(), QStringLiteral("I103"));
        QCOMPARE(food->allergensBox()->text(), QString());
        pressAllergens();
        click(QStringLiteral("Milk"), true);
        // The tick for Milk was not applied with OK. The save has to collect it first, or the
        // choice on the screen would be lost.
        QTest::mouseClick(ingredientTree->findChild<QPushButton*>(QStringLiteral("cmdupdate")),
                          Qt::LeftButton);
        QVERIFY(!ingredientTree->logic()->hasPendingChanges());
        QCOMPARE(food->allergensBox()->text(), QStringLiteral("Milk"));
        // The save told the recipe editor, which refreshed the totals.
        QCOMPARE(totals->allergensBox()->text(), QStringLiteral("Eggs, Milk"));
        // The first comparison fixes the text itself, this one that the window and the calculation
        // agree on it.
        QCOMPARE(totals->allergensBox()->text(),
                 QString::fromStdString(editor->logic()->recipe().allergenText()));
        compareTotals(editor);

        // Untick Egg's allergen and save again: the totals follow.
        clickIngredient(QStringLiteral("I102"));
        QCOMPARE(food->allergensBox()->text(), QStringLiteral("Eggs"));
        // The button is not pressed again: the allergen window is still open and has moved to Egg
        // together with the selection.
        click(QStringLiteral("Eggs"), false);
        QTest::mouseClick(ingredientTree->findChild<QPushButton*>(QStringLiteral("cmdupdate")),
                          Qt::LeftButton);
        QCOMPARE(food->allergensBox()->text(), QString());
        // Milk stays although it is not on a line of Pie itself. It comes from the sub-recipe
        // Filling, which the calculation looks into.
        QCOMPARE(totals->allergensBox()->text(), QStringLiteral("Milk"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void findingARecipe() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        // Makes the steps for one run of the find dialog: pick the name, press OK. The inner
        // lambda holds its own copy of the name, because it runs only when the dialog opens.
        auto choose = [](const QString& name) {
            return [name](QDialog& dialog) {
                auto& find = dynamic_cast<ingredients::FindDialog&>(dialog);
                find.list()->setCurrentItem(
                    find.list()->findItems(name, Qt::MatchExactly).value(0));
                QTest::mouseClick(find.okButton(), Qt::LeftButton);
                return dialog.result();
            };
        };
        // Both headings are closed first, so that finding Tart has to open them again to show it.
        shell.tree()->nodes().setExpanded(QStringLiteral("A3"), false);
        shell.tree()->nodes().setExpanded(QStringLiteral("A1"), false);
        script.setNextDialog(choose(QStringLiteral("Tart")));
        QTest::mouseClick(shell.treeButton("cmdfind"), Qt::LeftButton);
        QCOMPARE(shell.tree()->nodes().selected()->key, QStringLiteral("R15"));
        QVERIFY(shell.tree()->nodes().node(QStringLiteral("A3"))->expanded);
        // While no editor is open, finding a recipe selects it and goes no further.
        QVERIFY(shell.editor() == nullptr);
        // With the editor open the recipe found is opened in it.
        shell.doubleClickNode(QStringLiteral("R10"));
        script.setNextDialog(choose(QStringLiteral("Custard")));
        QTest::mouseClick(shell.treeButton("cmdfind"), Qt::LeftButton);
        QCOMPARE(shell.editor()->logic()->loadedId(), 12);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void percentagesCarryTheAllergensAShortDeclarationLacks() {
        ScriptedInteraction script;
        Shell shell;
        {
            auto ws = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                            std::nullopt);
            auto* n = *(*ws)->use("nutridat", "", kDirect);
            // Changes Egg before the program starts. Its full declaration marks the allergen
            // between carets and its short one does not mention it as such, which is the
            // difference the percentages have to make up for.
            QVERIFY(n->locate([](const data::Cursor& row) { return row.integer("id") == 102; }));
            QVERIFY(n->replace("shortdec", data::Value(std::string("Egg white"))));
            QVERIFY(n->replace("fulldec", data::Value(std::string("Free range ^egg^ white"))));
        }
        shell.open();
        shell.doubleClickNode(QStringLiteral("R14"));  // Pie: Egg 50 g of 350 g
        RecipeEditorWindow* editor = shell.editor();
        QTest::mouseClick(shell.editorButton("cmdshowpercent"), Qt::LeftButton);
        // 50 g of 350 g are 14.3 percent, shown as 14. The short declaration is used, and the
        // marked word from the full one is added behind it in brackets. The carets are part of the
        // text as it is held.
        QVERIFY2(editor->percents()->view()->display()->text().contains(
                     QStringLiteral("Egg (14%) (50g)Egg white (contains ^egg^)\r\n")),
                 qPrintable(editor->percents()->view()->display()->text()));
        comparePercents(editor);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Changes Pie only by clicks in its grid, with both result windows open, and after each change
    // looks for the component that should have appeared or gone. The lines are changed in
    // sequence, so each step starts from the results of the one before.
    void gridClicksFollowedByTheResults() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R14"));  // Pie
        RecipeEditorWindow* editor = shell.editor();
        QTest::mouseClick(shell.editorButton("cmdshowpercent"), Qt::LeftButton);
        QTest::mouseClick(shell.editorButton("cmdshowvalue"), Qt::LeftButton);
        // Base is listed as one component at first, so its Flour must not show up before the line
        // is expanded.
        QVERIFY(
            !editor->percents()->view()->display()->shownText().contains(QStringLiteral("Flour")));
        // Ticking "Expand" on Base shows its flour among the components.
        RecipeGrid* grid = editor->grid();
        const QModelIndex expand = shell.cell(13, RecipeGridModel::kExpand);
        // The tick box fills only a part of its cell, and a click elsewhere in the cell would miss
        // it. The style is asked where it draws the box in this cell, so the test does not depend
        // on the look of the platform.
        QStyleOptionViewItem option;
        option.rect = grid->visualRect(expand);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(editor->model()->data(expand, Qt::CheckStateRole).toInt(), int{Qt::Checked});
        QVERIFY(
            editor->percents()->view()->display()->shownText().contains(QStringLiteral("Flour")));
        comparePercents(editor);
        // Expanding changes how the components are listed and not what is in the recipe, and the
        // totals must still agree with the calculation.
        compareTotals(editor);
        // The deleted mark and the Delete button take lines out of the results.
        const QModelIndex mark = shell.cell(102, RecipeGridModel::kDeletedMark);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, shell.cellCentre(mark));
        QVERIFY(
            !editor->percents()->view()->display()->shownText().contains(QStringLiteral("Egg")));
        compareTotals(editor);
        // The marked line stays in its row, so the same index serves for the second click, which
        // takes the mark off again.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, shell.cellCentre(mark));
        QVERIFY(editor->percents()->view()->display()->shownText().contains(QStringLiteral("Egg")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          shell.cellCentre(shell.cell(16, RecipeGridModel::kItem)));
        // Delete works on a line of the grid, so the button becomes available with the click on
        // one.
        QVERIFY(shell.editorButton("cmddelete")->isEnabled());
        QTest::mouseClick(shell.editorButton("cmddelete"), Qt::LeftButton);
        QVERIFY(!editor->percents()->view()->display()->shownText().contains(
            QStringLiteral("Filling")));
        comparePercents(editor);
        compareTotals(editor);
        // A double click on an ingredient's unit only beeps.
        doubleClick(grid->viewport(), shell.cellCentre(shell.cell(102, RecipeGridModel::kUnit)));
        QCOMPARE(script.beeps, 1);
        // Drops the changes made by the clicks, so that no save question is left to answer when
        // the shell closes.
        editor->logic()->discard();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void savingTheTreeRefreshesTheEditor() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.doubleClickNode(QStringLiteral("R14"));  // Pie uses Filling
        RecipeEditorWindow* editor = shell.editor();
        // The name is changed by a call on the rules, without a dialog, so what this step tests is
        // the save and what follows from it.
        QVERIFY(shell.tree()->logic()->writeChange(QStringLiteral("R16"),
                                                   QStringLiteral("Cream filling")));
        QTest::mouseClick(shell.treeButton("cmdupdate"), Qt::LeftButton);
        QCOMPARE(editor->model()->data(shell.cell(16, RecipeGridModel::kItem)).toString(),
                 QStringLiteral("Cream filling"));
        // The new name came from the tree. Taking it over must not mark the recipe in the editor
        // as changed.
        QVERIFY(!editor->logic()->hasPendingChanges());
        // Renaming the loaded recipe (right click, the rename dialog) tells
        // the editor at once.
        script.setNextDialog([](QDialog& dialog) {
            auto& rename = dynamic_cast<ingredients::RenameDialog&>(dialog);
            rename.nameBox()->setText(QStringLiteral("Pasty"));
            QTest::mouseClick(rename.okButton(), Qt::LeftButton);
            return dialog.result();
        });
        RecipeTreeView* view = shell.tree()->tree();
        QTest::mouseClick(view->viewport(), Qt::MiddleButton, {},
                          shell.centre(view, QStringLiteral("R14")));
        QCOMPARE(shell.tree()->nodes().node(QStringLiteral("R14"))->text, QStringLiteral("Pasty"));
        // The rename is still pending in the tree, while the title already has the new name. For
        // the loaded recipe the editor does not wait for a save, as it did for the name of the
        // sub-recipe above.
        QCOMPARE(editor->windowTitle(), QStringLiteral("Recipe: Pasty"));
        // Takes back the pending rename, so that the shell closes without asking about the tree.
        shell.tree()->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(RecipeWindowsTest)
#include "tst_windows.moc"
