// The ingredient editor window in the program, with real events on the real
// widgets: opened from the tree by a double click, its pages and detail
// windows, typing values, moving from food to food, closing with the tree,
// and a user's walk across a restart of the program.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "../shell/apptest.h"
#include "../shell/testscreens.h"
#include "allergens/declarationswindow.h"
#include "data/nutrients.h"
#include "editorshell.h"
#include "ingredients/additemdialog.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "ingredients/usagewindow.h"
#include "shell/mainwindow.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

// Drives the ingredient editor through real clicks and key presses in a running program, then
// checks the widgets, the energy figures and the rows in the database. Each test builds its own
// Shell, opens a food by its tree key, such as I10 for id 10, and acts on it through the tree and
// editor windows. Typed values live in the editor's logic until a move, a close or Update writes
// them, so tests check both the box and the stored row. Answers and expected messages must be
// queued on the ScriptedInteraction before the action that raises them, and each test ends by
// verifying that script.
class IngredientEditorWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init before every test function and every data row, so error reporting left
    // over from one test does not reach the next.
    void init() { app::ErrorReporting::resetForTesting(); }

    // F1 in a value box opens the editor's own topic, not the recipe tree's.
    void f1OpensTheEditorsOwnTopic() {
        // Declared before the shell, so it is destroyed after it and is still there for a question
        // raised while the shell goes down. The other tests keep the same order.
        ScriptedInteraction script;
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        // QApplication::focusWidget looks only at the active window, so the editor's window is
        // made active before the box is given the focus and the focus is compared.
        QApplication::setActiveWindow(editor->window());
        editor->box("prot")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), editor->box("prot"));
        QTest::keyClick(editor->box("prot"), Qt::Key_F1);
        QCOMPARE(script.openedUrls.size(), 1);
        // The help topic travels as the fragment of the opened URL, the part after the hash sign,
        // so the check does not depend on where the help pages are kept.
        QCOMPARE(script.openedUrls.first().fragment(), QStringLiteral("topic22100"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // From the double click to the stored row and its energy texts.
    void roadOfOneEdit() {
        ScriptedInteraction script;
        Shell shell;
        app::testing::FakeRecipeEditor recipeEditor;
        // The fake stands in for the recipe editor under the name "recipeedit" and records the ids
        // suggested to it. That lets the test see what saving a food tells the recipe side,
        // without a real recipe screen.
        shell.app->registerForm(&recipeEditor, QStringLiteral("recipeedit"));
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->objectName(), QStringLiteral("NDTAMDATATREE"));
        QCOMPARE(editor->frame()->windowTitle(), QStringLiteral("Ingredient: Parmesan (Per 100g)"));
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I10"));
        QCOMPARE(editor->box("prot")->text(), QStringLiteral("10"));
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("675"));
        QCOMPARE(editor->kcalBox()->text(), QStringLiteral("161"));

        // Protein counts 17 kJ per gram. The extra 2.5 g adds 42.5 to 675, and 717.5 is shown as
        // 718. The kcal figure goes from 161 to 172, in step with 718 / 4.184 = 171.6.
        Shell::type(editor->box("prot"), QStringLiteral("12.5"));
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("718"));
        QCOMPARE(editor->kcalBox()->text(), QStringLiteral("172"));
        // Accepting a value moves the focus on to the next box, here from protein to fat. A
        // refused value must leave it where it is, which aBadValueKeepsTheFocus checks.
        QCOMPARE(QApplication::focusWidget(), editor->box("fat"));
        // The energy texts have already changed, but the row still holds the old protein: typing
        // alone writes nothing to the database.
        QCOMPARE(shell.stored(10, "prot"), std::string("10"));

        // The click on another food raises the question inside the click itself, so the answer has
        // to be waiting before it. The text given must match the question, which names the food
        // being left and not the one clicked.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to :Ingredient: Parmesan"));
        shell.click(QStringLiteral("I11"));
        QCOMPARE(shell.stored(10, "prot"), std::string("12.5"));
        // The two energy texts are stored along with the typed value, so the row does not keep
        // energy figures that belong to the old protein.
        QCOMPARE(shell.stored(10, "kj"), std::string("718"));
        QCOMPARE(shell.stored(10, "kcals"), std::string("172"));
        QCOMPARE(recipeEditor.suggested, (QList<qlonglong>{10}));
        QCOMPARE(editor->frame()->windowTitle(), QStringLiteral("Ingredient: Cheddar (Per 100g)"));
        // The window list follows the caption: one entry, the new one.
        QStringList entries;
        for (QAction* action : shell.app->mainWindow()->findChildren<QAction*>(
                 QStringLiteral("window_NDTAMDATATREE"))) {
            // An action taken out of its menu can live on as a child of the main window. Counting
            // only those still attached to something leaves out such leftovers, which would
            // otherwise look like a second entry.
            if (!action->associatedObjects().isEmpty()) {
                entries << action->text();
            }
        }
        QCOMPARE(entries, QStringList{QStringLiteral("Ingredient: Cheddar (Per 100g)")});
        // Cheddar has no protein stored, and that shows as an empty box, not as 0. The energy box,
        // being worked out, does show 0.
        QCOMPARE(editor->box("prot")->text(), QString());
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("0"));
        // Back on Parmesan, it shows what was stored.
        shell.click(QStringLiteral("I10"));
        QCOMPARE(editor->box("prot")->text(), QStringLiteral("12.5"));
        // A double click with the editor behind the tree brings it forward.
        QMdiArea* area = shell.app->mainWindow()->mdiArea();
        // Puts the tree in front first. Without this the editor could already be the active
        // window, and the check after the double click would prove nothing.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(shell.tree()->frame()));
        shell.doubleClick(QStringLiteral("I11"));
        QCOMPARE(area->activeSubWindow(), editor->frame());
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I11"));
        // The same pointer as at the start: the double click reuses the open editor and does not
        // build a second one.
        QCOMPARE(shell.editor(), editor);
        // The shell was given the address of a local object. The fake is declared after the shell
        // and so is destroyed before it, which is why it must be unregistered here.
        shell.app->unregisterForm(&recipeEditor);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Each row is a different way to be refused: a malformed number, text that is no number, and
    // plain digits that are turned down although they would parse.
    void aBadValueKeepsTheFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two points") << QStringLiteral("12..5");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("eleven characters") << QStringLiteral("12345678901");
    }

    void aBadValueKeepsTheFocus() {
        QFETCH(QString, typed);
        ScriptedInteraction script;
        Shell shell;
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        // The message comes up while the value is being typed and left, inside the next call, so
        // it has to be expected beforehand.
        script.expectMessage(QStringLiteral("Invalid Value for Protein"));
        Shell::type(editor->box("prot"), typed);
        QCOMPARE(script.beeps, 1);
        QCOMPARE(QApplication::focusWidget(), editor->box("prot"));
        // The refused text stays in the box for the user to correct, while the energy and the
        // logic go on as if nothing had been typed. Box and logic therefore differ until the value
        // is corrected.
        QCOMPARE(editor->box("prot")->text(), typed);
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("675"));
        QVERIFY(!editor->logic()->valuesChanged());
        // Corrected, it is taken.
        Shell::type(editor->box("prot"), QStringLiteral("(2.5)"));
        // Brackets around a number are accepted and the number still counts. Protein falls from 10
        // to 2.5, which takes 7.5 x 17 = 127.5 off 675, and 547.5 is shown as 548. One bracketed
        // input is enough to put the total in brackets too.
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("(548)"));
        script.setNextAnswer(Answer::No, QStringLiteral("Save changes to"));
        QTest::mouseClick(editor->button(QStringLiteral("cmdclose")), Qt::LeftButton);
        // The window goes away through the event loop and not within the click, so the test waits
        // for it. The local editor pointer must not be used after this point.
        QTRY_VERIFY(shell.editor() == nullptr);
        QCOMPARE(shell.stored(10, "prot"), std::string("10"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Checks the layout from both sides: each field of the table must be found on its page with
    // the right caption and unit, and the pages must hold no value box beyond the table. A new
    // field on a page needs a new row here.
    void pagesHoldEveryFieldWithCaptionAndUnit() {
        ScriptedInteraction script;
        Shell shell;
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        QTabWidget* pages = editor->pages();
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("General"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Vitamins"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Inorganic"));
        // Gives the group titles of a page in the order findChildren meets them, which follows the
        // order the groups were added to their parents. The comparisons below therefore fix the
        // order of the groups as well as their titles.
        auto sections = [pages](int page) {
            QStringList titles;
            for (QGroupBox* box : pages->widget(page)->findChildren<QGroupBox*>()) {
                titles << box->title();
            }
            return titles;
        };
        QCOMPARE(sections(0),
                 (QStringList{"Proximates", "Energy", "Starch and Fibre", "Fatty Acids"}));
        QCOMPARE(sections(1), (QStringList{"Fat-soluble Vitamins", "Water Soluble Vitamins"}));
        // The first group has no title. In the second, the doubled ampersand is how Qt writes a
        // literal one; a single one would be taken as marking a shortcut key.
        QCOMPARE(sections(2), (QStringList{"", "Misc. && Additional Values"}));
        // Each box has its caption (the label it belongs to) and its unit.
        const std::vector<std::tuple<std::string, QString, QString, int>> fields = {
            {"prot", "Protein", "g", 0},
            {"fat", "Total Fat", "g", 0},
            {"cho", "Carbohydrate", "g", 0},
            {"totsug", "Total sugars", "g", 0},
            {"addsug", "Added sugars", "g", 0},
            {"star", "Starch", "g", 0},
            {"engfib", "Fibre (NSP)", "g", 0},
            {"aoacfib", "Fibre (AOAC)", "g", 0},
            {"satfod", "Saturated", "g", 0},
            {"monofod", "MonoUnsaturated", "g", 0},
            {"polyfod", "PolyUnsaturated", "g", 0},
            {"transfat", "Trans fatty acids", "g", 0},
            {"chol", "Cholesterol", "mg", 0},
            {"ret", "Retinol", "ug", 1},
            {"carequ", "Carotene", "ug", 1},
            {"vitd", "Vitamin D", "ug", 1},
            {"vite", "Vitamin E", "mg", 1},
            {"vitk1", "Vitamin K1", "ug", 1},
            {"thia", "Thiamin", "mg", 1},
            {"ribo", "Riboflavin", "mg", 1},
            {"niac", "Niacin", "mg", 1},
            {"tryp60", "Tryptophan /60", "mg", 1},
            {"vitb6", "Vitamin B6", "mg", 1},
            {"vitb12", "Vitamin B12", "ug", 1},
            {"folt", "Folate", "ug", 1},
            {"panto", "Pantothenate", "mg", 1},
            {"biot", "Biotin", "ug", 1},
            {"vitc", "Vitamin C", "mg", 1},
            {"na", "Sodium", "mg", 2},
            {"k", "Potassium", "mg", 2},
            {"ca", "Calcium", "mg", 2},
            {"mg", "Magnesium", "mg", 2},
            {"p", "Phosphorus", "mg", 2},
            {"fe", "Iron", "mg", 2},
            {"cu", "Copper", "mg", 2},
            {"zn", "Zinc", "mg", 2},
            {"cl", "Chloride", "mg", 2},
            {"mn", "Manganese", "mg", 2},
            {"se", "Selenium", "ug", 2},
            {"i", "Iodine", "ug", 2},
            {"water", "Water", "g", 2},
            {"totnit", "Nitrogen", "g", 2},
            {"alco", "Alcohol", "g", 2},
            {"edpor", "Edible proportion", "", 2},
        };
        for (const auto& [field, caption, unit, page] : fields) {
            ValueBox* box = editor->box(field);
            QVERIFY2(box != nullptr, field.c_str());
            // A box that exists but sits on the wrong page fails here. The field name is passed
            // along so that a failure inside the loop says which row it was.
            QVERIFY2(pages->widget(page)->isAncestorOf(box), field.c_str());
            QLabel* label = nullptr;
            QLabel* unitLabel = nullptr;
            for (QLabel* candidate : box->parentWidget()->findChildren<QLabel*>()) {
                // The caption is found through its buddy link and not by its position, so a label
                // that merely stands beside the box, without belonging to it, does not count.
                if (candidate->buddy() == box) {
                    label = candidate;
                }
            }
            QVERIFY2(label != nullptr, field.c_str());
            QCOMPARE(label->text(), caption);
            auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
            // The unit is the label in column 2 of the box's own grid row. The edible proportion
            // has no unit but still needs an empty label there, since the cell is used without a
            // null check.
            unitLabel = qobject_cast<QLabel*>(grid->itemAtPosition(row, 2)->widget());
            QCOMPARE(unitLabel->text(), unit);
            QVERIFY(!box->isReadOnly());
        }
        // Every box of the pages is one of those.
        QCOMPARE(static_cast<std::size_t>(pages->findChildren<ValueBox*>().size()), fields.size());
        QVERIFY(editor->kjBox()->isReadOnly());
        // "Print" is always there; the declarations open a screen for the
        // ingredient shown each time.
        QVERIFY(!editor->button(QStringLiteral("cmdprint"))->isHidden());
        QVERIFY(!editor->button(QStringLiteral("cmddeclarations"))->isHidden());
        // Two rounds show that a second click opens another window and does not reuse the first:
        // one live window after the first click, two after the second.
        for (int opened = 1; opened <= 2; ++opened) {
            QTest::mouseClick(editor->button(QStringLiteral("cmddeclarations")), Qt::LeftButton);
            int live = 0;
            for (auto* decs :
                 shell.app->mainWindow()->findChildren<allergens::DeclarationsWindow*>()) {
                // A released window can still be a child of the main window until it is deleted,
                // so only those not released are counted.
                if (!decs->isReleased()) {
                    ++live;
                    QCOMPARE(decs->rules()->itemId(), editor->logic()->currentId());
                }
            }
            QCOMPARE(live, opened);
        }
        QVERIFY(editor->button(QStringLiteral("cmdunquantified"))->isHidden());
        // A page that does not fit scrolls.
        QVERIFY(qobject_cast<QAbstractScrollArea*>(pages->widget(0)) != nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Follows the four detail windows through one visit. They edit the same values as the editor's
    // logic, so a value typed in one is seen there at once, and they are refilled when the editor
    // moves to another food.
    void detailWindows() {
        ScriptedInteraction script;
        Shell shell;
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        QTest::mouseClick(editor->button(QStringLiteral("cmdphytos")), Qt::LeftButton);
        DetailWindow* phytos = editor->phytosterolsWindow();
        QVERIFY(phytos != nullptr && phytos->isVisible());
        QCOMPARE(phytos->windowTitle(), QStringLiteral("Phytosterols"));
        QCOMPARE(phytos->totalBox()->text(), QStringLiteral("10"));
        // The total is worked out from the fractions: 10 is there already and the typed 5 makes
        // 15. The brackets carry over from the one bracketed fraction to the sum, as they do for
        // the energy.
        Shell::type(phytos->box("brasphyto"), QStringLiteral("(5)"));
        QCOMPARE(phytos->totalBox()->text(), QStringLiteral("(15)"));
        QVERIFY(phytos->box("ocholphyto") != nullptr);

        editor->pages()->setCurrentIndex(0);
        QTest::mouseClick(editor->button(QStringLiteral("cmdsugars")), Qt::LeftButton);
        DetailWindow* sugars = editor->sugarsWindow();
        QVERIFY(sugars != nullptr);
        QCOMPARE(sugars->windowTitle(), QStringLiteral("Individual Sugars"));
        QCOMPARE(sugars->box("gluc")->text(), QStringLiteral("1.5"));
        // Kept for comparison, because the energy at this point is whatever the editor shows and
        // only its staying the same matters.
        const QString kj = editor->kjBox()->text();
        // "Tr" is a valid entry that is kept as text. It adds nothing to the energy, so the kJ
        // text has to be the same as before.
        Shell::type(sugars->box("lact"), QStringLiteral("Tr"));
        QCOMPARE(editor->logic()->value("lact"), QStringLiteral("Tr"));
        QCOMPARE(editor->kjBox()->text(), kj);
        script.expectMessage(QStringLiteral("Invalid Value for Lactose"));
        // The same letters in lower case are refused: the entry is case-sensitive. The logic keeps
        // the earlier "Tr" although the box now reads "tr".
        Shell::type(sugars->box("lact"), QStringLiteral("tr"));
        QCOMPARE(editor->logic()->value("lact"), QStringLiteral("Tr"));
        QCOMPARE(QApplication::focusWidget(), sugars->box("lact"));
        // Left with the bad value still in it, the box refuses again.
        script.expectMessage(QStringLiteral("Invalid Value for Lactose"));
        QTest::mouseClick(sugars->closeButton(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), sugars->box("lact"));
        // The refusal also stops the click on Close, so the window cannot be shut around a bad
        // value. A good value typed next is taken as usual.
        QVERIFY(sugars->isVisible());
        Shell::type(sugars->box("lact"), QStringLiteral("0.5"));
        QCOMPARE(editor->logic()->value("lact"), QStringLiteral("0.5"));

        editor->pages()->setCurrentIndex(1);
        QTest::mouseClick(editor->button(QStringLiteral("cmdcarotenoids")), Qt::LeftButton);
        QTest::mouseClick(editor->button(QStringLiteral("cmdvitamine")), Qt::LeftButton);
        QCOMPARE(editor->carotenoidsWindow()->windowTitle(),
                 QStringLiteral("Carotenoid Fractions"));
        QCOMPARE(editor->vitaminEWindow()->windowTitle(), QStringLiteral("Vitamin E Fractions"));
        for (const char* field : {"acar", "bcar", "crypt"}) {
            QVERIFY(editor->carotenoidsWindow()->box(field) != nullptr);
        }
        for (const char* field : {"atoph", "btoph", "gtoph", "dtoph"}) {
            QVERIFY(editor->vitaminEWindow()->box(field) != nullptr);
        }
        // Moving to another food shows its values in the open windows.
        script.setNextAnswer(Answer::No, QStringLiteral("Save changes to"));
        shell.click(QStringLiteral("I11"));
        // The sugars window is the same object as before the move, so this shows that it was
        // refilled in place and not opened anew.
        QCOMPARE(sugars->box("gluc")->text(), QString());
        QCOMPARE(phytos->totalBox()->text(), QStringLiteral("0"));
        QCOMPARE(shell.stored(10, "brasphyto"), std::string(""));
        // Its own Close closes one; the editor's closing takes the others.
        QTest::mouseClick(sugars->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(editor->sugarsWindow() == nullptr);
        // A QPointer turns null when its object is deleted. The editor that could be asked for
        // this window is gone by the time of the check, so the window is watched on its own.
        QPointer<DetailWindow> carotenoids = editor->carotenoidsWindow();
        QTest::mouseClick(editor->button(QStringLiteral("cmdclose")), Qt::LeftButton);
        QTRY_VERIFY(shell.editor() == nullptr);
        QTRY_VERIFY(carotenoids == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The editor coming to the front brings its detail windows along; its
    // Update stores at once and keeps the food.
    void activationAndUpdate() {
        // Two parts share one shell: first the order of the windows, then Update, with a value
        // typed in a detail window so that it is seen to be stored from there as well.
        ScriptedInteraction script;
        Shell shell;
        app::testing::FakeRecipeEditor recipeEditor;
        shell.app->registerForm(&recipeEditor, QStringLiteral("recipeedit"));
        IngredientEditorWindow* editor = shell.openEditor(QStringLiteral("I10"));
        QVERIFY(editor != nullptr);
        DetailWindow* sugars = editor->openSugars();
        QMdiArea* area = shell.app->mainWindow()->mdiArea();
        auto* editorFrame = qobject_cast<QMdiSubWindow*>(editor->frame());
        auto* sugarsFrame = qobject_cast<QMdiSubWindow*>(sugars->parentWidget());
        QVERIFY(sugarsFrame != nullptr);
        QCOMPARE(sugarsFrame->mdiArea(), area);
        // In stacking order the list runs from the bottom window to the top one, so a larger index
        // means nearer the front.
        auto above = [area](QMdiSubWindow* a, QMdiSubWindow* b) {
            const auto order = area->subWindowList(QMdiArea::StackingOrder);
            return order.indexOf(a) > order.indexOf(b);
        };
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(shell.tree()->frame()));
        // Confirms the starting point: with the tree in front, the sugars window is behind it.
        // Only then does finding it in front later show that the editor brought it along.
        QVERIFY(above(qobject_cast<QMdiSubWindow*>(shell.tree()->frame()), sugarsFrame));
        area->setActiveSubWindow(editorFrame);
        // The detail window must end up above the editor itself. If it were raised before the
        // editor, the editor would cover it.
        QVERIFY(above(sugarsFrame, editorFrame));

        Shell::type(sugars->box("sucr"), QStringLiteral("4"));
        // No answer is queued, because Update stores without asking.
        QTest::mouseClick(editor->button(QStringLiteral("cmdupdate")), Qt::LeftButton);
        QCOMPARE(shell.stored(10, "sucr"), std::string("4"));
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I10"));
        // Update suggests the food's id and then 0, whereas moving on to another food, as in
        // roadOfOneEdit, suggests the id alone.
        QCOMPARE(recipeEditor.suggested, (QList<qlonglong>{10, 0}));
        shell.app->unregisterForm(&recipeEditor);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The tree's deletion of the food shown closes the editor without its
    // question; the typed values go with the deletion.
    void deletingTheFoodClosesTheEditor() {
        ScriptedInteraction script;
        Shell shell;
        shell.openEditor(QStringLiteral("I11"));
        QVERIFY(shell.editor() != nullptr);
        Shell::type(shell.editor()->box("fat"), QStringLiteral("33"));
        // Selects the food already shown, so that Delete applies to it. The editor stays on the
        // same food, and no question about the typed 33 is expected.
        shell.click(QStringLiteral("I11"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmddelete")),
                          Qt::LeftButton);
        QTRY_VERIFY(shell.editor() == nullptr);
        // The main window may still own the editor for a while after it has closed, so either no
        // editor or a released one is accepted.
        QVERIFY(shell.app->mainWindow()->findChild<IngredientEditorWindow*>() == nullptr ||
                shell.app->mainWindow()->findChild<IngredientEditorWindow*>()->isReleased());
        QCOMPARE(shell.stored(11, "fat"), std::string(""));
        QVERIFY(shell.tree()->logic()->hasTreeChanges());  // the deletion, for the tree
        // The deletion was only pending in the tree. Taking it back leaves no unsaved tree change
        // when the shell goes down.
        shell.tree()->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Closing the tree asks the editor first; its refusal keeps both open.
    void closingTheTreeAsksTheEditorFirst() {
        ScriptedInteraction script;
        Shell shell;
        shell.openEditor(QStringLiteral("I11"));
        Shell::type(shell.editor()->box("fat"), QStringLiteral("33"));
        {
            // Works on the same folder through a workspace of its own. The block ends it before
            // the program tries to write, while the trigger stays in the database and makes each
            // UPDATE on nutridat fail.
            auto ws = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                            std::nullopt);
            QVERIFY((*ws)->database().connection().exec(
                "CREATE TRIGGER refuse_writes BEFORE UPDATE ON nutridat BEGIN "
                "SELECT RAISE(ABORT, 'read-only'); END"));
        }
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to"));
        // The user agrees to save, but the write fails. The failure counts as a refusal to close,
        // so the tree stays open along with the editor.
        script.expectMessage(QStringLiteral("Couldn't write changes"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdclose")),
                          Qt::LeftButton);
        QVERIFY(shell.tree() != nullptr);
        QVERIFY(shell.editor() != nullptr);
        // The typed value outlives the failed write, so the user can try again without typing it
        // anew.
        QCOMPARE(shell.editor()->box("fat")->text(), QStringLiteral("33"));
        {
            auto ws = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                            std::nullopt);
            QVERIFY((*ws)->database().connection().exec("DROP TRIGGER refuse_writes"));
        }
        // With the trigger gone, the same question comes again, and this time one click saves the
        // value and closes both windows.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdclose")),
                          Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        QCOMPARE(shell.stored(11, "fat"), std::string("33"));
        // Fat counts 37 kJ per gram, and it is Cheddar's only value here: 33 x 37 = 1221.
        QCOMPARE(shell.stored(11, "kj"), std::string("1221"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Cancel on the tree covers the editor as well. One question about discarding is answered, no
    // question about saving follows, and the typed fat does not reach the row.
    void cancellingTheTreeDropsTheEditorsChanges() {
        ScriptedInteraction script;
        Shell shell;
        shell.openEditor(QStringLiteral("I11"));
        Shell::type(shell.editor()->box("fat"), QStringLiteral("33"));
        script.setNextAnswer(Answer::Yes, QStringLiteral("discard"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdcancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(shell.tree() == nullptr);
        QCOMPARE(shell.stored(11, "fat"), std::string(""));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void renamingInTheTreeRenamesTheCaption() {
        ScriptedInteraction script;
        Shell shell;
        shell.openEditor(QStringLiteral("I11"));
        // The name is changed through the tree's logic, as a pending change. The editor takes it
        // into its caption at once, while the database keeps the old name until the tree is saved.
        QVERIFY(shell.tree()->logic()->writeChange(QStringLiteral("I11"),
                                                   QStringLiteral("Cheddar mature")));
        QCOMPARE(shell.editor()->frame()->windowTitle(),
                 QStringLiteral("Ingredient: Cheddar mature (Per 100g)"));
        // A name alone asks nothing on moving on.
        shell.click(QStringLiteral("I10"));
        QCOMPARE(shell.editor()->shownNodeKey(), QStringLiteral("I10"));
        QCOMPARE(shell.stored(11, "name"), std::string("Cheddar"));
        shell.tree()->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Builds editors directly in the two modes that the tree's double click does not give, and
    // checks that nothing can be typed in either their pages or their detail windows.
    void referenceAndRecipeModesAreReadOnly() {
        ScriptedInteraction script;
        Shell shell;
        IngredientTreeWindow* tree = shell.tree();
        QVERIFY(tree->logic()->findIngredient(10));
        auto* reference =
            new IngredientEditorWindow(shell.app->screenContext(), tree, EditorMode::Reference);
        QVERIFY(shell.app->showForm(reference));
        // The window is shown first and given its food after, and the recipe editor below is
        // handled in the same order.
        reference->start(QStringLiteral("I10"), QStringLiteral("Parmesan"));
        QCOMPARE(reference->objectName(), QStringLiteral("NDTMWDATATREE"));
        QCOMPARE(reference->windowTitle(), QStringLiteral("M&W: Parmesan (Per 100g)"));
        QVERIFY(reference->box("prot")->isReadOnly());
        QCOMPARE(reference->box("prot")->focusPolicy(), Qt::NoFocus);
        QVERIFY(reference->button(QStringLiteral("cmddeclarations"))->isHidden());
        // A reference food's id is another database's: no allergen line.
        QVERIFY(!reference->allergensBox()->isVisibleTo(reference));
        QTest::mouseClick(reference->button(QStringLiteral("cmdphytos")), Qt::LeftButton);
        QVERIFY(reference->phytosterolsWindow()->box("brasphyto")->isReadOnly());
        // The keys go straight to the box although it takes no focus. The unchanged text therefore
        // proves that the box itself refuses input, and not merely that the keys went elsewhere.
        QTest::keyClicks(reference->box("prot"), QStringLiteral("99"));
        QCOMPARE(reference->box("prot")->text(), QStringLiteral("10"));
        QTest::mouseClick(reference->button(QStringLiteral("cmdclose")), Qt::LeftButton);

        auto* totals =
            new IngredientEditorWindow(shell.app->screenContext(), tree, EditorMode::Recipe);
        QVERIFY(shell.app->showForm(totals));
        // The arguments are the unquantified text, the weight, the recipe's name and its
        // allergens. The weight of 250.0 appears in the caption as 250g, without decimals.
        totals->showRecipe(QStringLiteral("Salt:\r\n\t\tEst: Sodium\r\n"), 250.0,
                           QStringLiteral("Bread"), QStringLiteral("Cereals containing gluten"));
        QCOMPARE(totals->windowTitle(), QStringLiteral("Recipe: Total values for 250g of Bread"));
        QVERIFY(totals->allergensBox()->isVisibleTo(totals));
        QCOMPARE(totals->allergensBox()->text(), QStringLiteral("Cereals containing gluten"));
        QVERIFY(!totals->button(QStringLiteral("cmdunquantified"))->isHidden());
        QVERIFY(totals->button(QStringLiteral("cmddeclarations"))->isHidden());
        QTest::mouseClick(totals->button(QStringLiteral("cmdunquantified")), Qt::LeftButton);
        UnquantifiedWindow* list = totals->unquantifiedWindow();
        QVERIFY(list != nullptr);
        QCOMPARE(list->windowTitle(), QStringLiteral("Unquantified for: Bread"));
        // The list is there to be read: the typed letters must not turn up at its start.
        QTest::keyClicks(list->list(), QStringLiteral("xyz"));
        QVERIFY(list->list()->toPlainText().startsWith(QStringLiteral("Salt:")));
        // Another recipe while it is open: its list and caption.
        totals->showRecipe(QStringLiteral("Yeast:\r\n\t\tUnQuan: Biotin\r\n"), 120.0,
                           QStringLiteral("Buns"));
        QCOMPARE(list->windowTitle(), QStringLiteral("Unquantified for: Buns"));
        QVERIFY(list->list()->toPlainText().startsWith(QStringLiteral("Yeast:")));
        // Another recipe with nothing unquantified: no button, no window.
        totals->showRecipe(QString(), 80.0, QStringLiteral("Rolls"));
        QVERIFY(totals->button(QStringLiteral("cmdunquantified"))->isHidden());
        QCOMPARE(totals->allergensBox()->text(), QString());
        QTRY_VERIFY(totals->unquantifiedWindow() == nullptr);
        QTest::mouseClick(totals->button(QStringLiteral("cmdclose")), Qt::LeftButton);
        // Neither window may leave a change behind in the tree they were built on.
        QVERIFY(!tree->logic()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Add from the tree, then a click on the new, unsaved ingredient with
    // the editor open: the tree asks to save first; Cancel leaves the
    // editor where it was, OK saves the tree and shows the new one.
    void anAddedIngredientIsSavedBeforeItIsEdited() {
        ScriptedInteraction script;
        Shell shell;
        shell.openEditor(QStringLiteral("I10"));
        QVERIFY(shell.editor() != nullptr);
        // The new ingredient goes into the group of the selected one, so selecting Parmesan
        // settles that it lands in A2.
        shell.click(QStringLiteral("I10"));
        const QString added = shell.addIngredient(script, QStringLiteral("Brie"));
        QVERIFY(!added.isEmpty());
        QCOMPARE(shell.tree()->nodes().selected()->key, added);
        QCOMPARE(shell.tree()->nodes().node(added)->parent->key, QStringLiteral("A2"));
        script.setNextAnswer(Answer::Cancel, QStringLiteral("not saved yet"));
        shell.click(added);
        QCOMPARE(shell.editor()->shownNodeKey(), QStringLiteral("I10"));
        script.setNextAnswer(Answer::Ok, QStringLiteral("not saved yet"));
        shell.click(added);
        // The key given when the ingredient was added is still good after the save, so the tree
        // and the editor agree on it, and the id taken from it finds the stored row.
        QCOMPARE(shell.editor()->shownNodeKey(), added);
        QCOMPARE(shell.editor()->frame()->windowTitle(),
                 QStringLiteral("Ingredient: Brie (Per 100g)"));
        QCOMPARE(shell.stored(IngredientTreeRules::keyId(added), "name"), std::string("Brie"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Covers the window that lists the recipes using an ingredient: when its button is enabled,
    // how it follows the selection, and that the tree keeps no more than one.
    void theUsageWindowFollowsTheTree() {
        ScriptedInteraction script;
        Shell shell;
        {
            auto ws = data::Workspace::open(std::filesystem::path(shell.folder.toStdString()),
                                            std::nullopt);
            auto* r = *(*ws)->use("recipegroup", "", kDirect);
            auto* l = *(*ws)->use("recipelist", "", kDirect);
            // Two rows make one use: recipe 100 with its name, and a list entry that ties it to
            // item 11, Cheddar. Parmesan gets none and so serves as the empty case.
            TreeData::add(*r, {{"id", data::Value(std::int64_t{100})},
                               {"name", data::Value(std::string("Cheese scones"))}});
            TreeData::add(*l, {{"recipeid", data::Value(std::int64_t{100})},
                               {"itemid", data::Value(std::int64_t{11})}});
        }
        shell.expand(QStringLiteral("A2"));
        QPushButton* usage = shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdusage"));
        shell.click(QStringLiteral("A2"));
        // A group is not an ingredient, so the button is off while A2 is selected and comes on
        // with the ingredient.
        QVERIFY(!usage->isEnabled());
        shell.click(QStringLiteral("I11"));
        QVERIFY(usage->isEnabled());
        QTest::mouseClick(usage, Qt::LeftButton);
        UsageWindow* window = shell.tree()->usageWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->label()->text(), QStringLiteral("Cheddar is used in:"));
        QCOMPARE(window->list()->count(), 1);
        QCOMPARE(window->list()->item(0)->text(), QStringLiteral("Cheese scones"));
        // The open window follows the click without Usage being pressed again. With no recipe to
        // list, the label says so in place of the heading.
        shell.click(QStringLiteral("I10"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Parmesan"));
        QCOMPARE(window->list()->count(), 0);
        QCOMPARE(window->label()->text(),
                 QStringLiteral("Parmesan is not currently used in any recipe."));
        // One per tree: Usage again shows the same window.
        shell.click(QStringLiteral("I11"));
        QTest::mouseClick(usage, Qt::LeftButton);
        QCOMPARE(shell.tree()->usageWindow(), window);
        QCOMPARE(window->list()->count(), 1);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdcancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(shell.tree()->usageWindow() == nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Deleting the ingredient shown, with its group selected after, closes
    // the usage window rather than keep showing what is gone.
    void theUsageWindowGoesWithTheLastIngredientOfAGroup() {
        ScriptedInteraction script;
        Shell shell;
        shell.expand(QStringLiteral("A3"));
        shell.click(QStringLiteral("I20"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdusage")),
                          Qt::LeftButton);
        QVERIFY(shell.tree()->usageWindow() != nullptr);
        QCOMPARE(shell.tree()->usageWindow()->windowTitle(), QStringLiteral("Carrot"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmddelete")),
                          Qt::LeftButton);
        // With its one ingredient gone, the group itself becomes the selection. The usage window
        // then has no ingredient to follow and must close.
        QCOMPARE(shell.tree()->nodes().selected()->key, QStringLiteral("A3"));
        QTRY_VERIFY(shell.tree()->usageWindow() == nullptr);
        shell.tree()->logic()->revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A user's walk: open an ingredient, type a protein value, see the
    // energy change, move on, answer Yes, restart, see the value stored.
    void aUsersWalkAcrossARestart() {
        ScriptedInteraction script;
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->mainWindow()));
        shell.expand(QStringLiteral("A3"));
        shell.click(QStringLiteral("I20"));
        QTest::mouseClick(shell.tree()->findChild<QPushButton*>(QStringLiteral("cmdedit")),
                          Qt::LeftButton);
        IngredientEditorWindow* editor = shell.editor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("0"));
        Shell::type(editor->box("prot"), QStringLiteral("4.2"));
        // Carrot starts with no energy, so the figures come from protein alone: 4.2 x 17 = 71.4,
        // shown as 71, and 71.4 / 4.184 = 17.1, shown as 17.
        QCOMPARE(editor->kjBox()->text(), QStringLiteral("71"));
        QCOMPARE(editor->kcalBox()->text(), QStringLiteral("17"));
        // Opens the group first, so that Cheddar is on view in the tree when it is clicked.
        shell.expand(QStringLiteral("A2"));
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to :Ingredient: Carrot"));
        shell.click(QStringLiteral("I11"));
        QCOMPARE(editor->shownNodeKey(), QStringLiteral("I11"));
        shell.app->mainWindow()->close();
        // The program has to leave its event loop by itself after the main window closes. Only
        // then is the shell stopped, and the editor pointer from the first run is of no use after
        // that.
        QTRY_VERIFY(shell.app->eventLoopStopped());
        shell.stop();

        // Starts the program again on the same shell. What the new editor shows can only have come
        // from the stored data, since the first run's windows are gone.
        shell.start();
        QVERIFY(shell.tree() != nullptr);
        shell.expand(QStringLiteral("A3"));
        shell.doubleClick(QStringLiteral("I20"));
        QVERIFY(shell.editor() != nullptr);
        QCOMPARE(shell.editor()->box("prot")->text(), QStringLiteral("4.2"));
        QCOMPARE(shell.editor()->kjBox()->text(), QStringLiteral("71"));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

// The class carries Q_OBJECT and is declared in a .cpp file, so its generated moc code has to be
// included here, after the class.
ALMANOR_GUI_TEST_MAIN(IngredientEditorWindowTest)
#include "tst_ingredienteditorwindow.moc"
