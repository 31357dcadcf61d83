// The allergen screens in the program, with real events on the real widgets:
// the allergen list, the choice of an ingredient's allergens from the tree,
// the declarations with their preview, and the formatting table.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <nlohmann/json.hpp>

#include "allergens/allergenchoicewindow.h"
#include "allergens/allergenformattingwindow.h"
#include "allergens/allergenlistwindow.h"
#include "allergens/boldbutton.h"
#include "allergens/core/wordstore.h"
#include "allergens/declarationsrules.h"
#include "allergens/declarationswindow.h"
#include "allergens/screens.h"
#include "allergens/texts.h"
#include "allergenshell.h"
#include "cli/calc_command.h"
#include "data/sql.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipetreewindow.h"
#include "shell/mainwindow.h"

using namespace almanor;
using namespace almanor::allergens;
using almanor::app::Answer;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;
using almanor::ingredients::IngredientTreeWindow;
using almanor::ingredients::testing::kDirect;
using almanor::ingredients::testing::TreeData;

using Shell = almanor::allergens::testing::AllergenShell;
using almanor::allergens::testing::boldRuns;
using almanor::allergens::testing::itemTexts;

// Each test that needs the program builds its own shell on a fresh data directory. The script is
// declared before the shell, so it still exists while the shell's destructor closes the screens.
// Answers and messages are scripted before the step that brings them up, and the script is checked
// at the end.
class AllergenScreensTest : public QObject {
    Q_OBJECT
  private slots:
    // Goes through adding, deleting and saving on one screen, and checks at each stage whether a
    // change is still pending or already stored.
    void allergenListAddsAndDeletes() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        QAction* entry = shell.action(QStringLiteral("action_openallergens"));
        QVERIFY(entry->isEnabled());
        entry->trigger();
        auto* screen = shell.find<AllergenListWindow>();
        QVERIFY(screen != nullptr);
        // The entry is disabled while the list is open and comes back once it closes, as the end
        // of the test checks.
        QVERIFY(!shell.action(QStringLiteral("action_openallergens"))->isEnabled());
        // Character-code order.
        QCOMPARE(itemTexts(screen->list()), (QStringList{"Cereals", "Eggs", "Kiwi", "Milk"}));

        // Spaces around the name and the case of its letters don't count, so this is the existing
        // Milk and Add is disabled. The "y" typed next makes it a new name.
        QTest::keyClicks(screen->nameBox(), QStringLiteral(" mILK "));
        QVERIFY(!screen->addButton()->isEnabled());
        QTest::keyClicks(screen->nameBox(), QStringLiteral("y"));
        QVERIFY(screen->addButton()->isEnabled());
        screen->nameBox()->clear();
        QTest::keyClicks(screen->nameBox(), QStringLiteral("Lupin"));
        shell.press(screen, "cmdAdd");
        QVERIFY(screen->nameBox()->text().isEmpty());
        // The new name goes to its place in the order, not to the end.
        QCOMPARE(itemTexts(screen->list()),
                 (QStringList{"Cereals", "Eggs", "Kiwi", "Lupin", "Milk"}));

        // Milk is mandated and can't be deleted; Kiwi isn't and can.
        Shell::clickRow(screen->list(), QStringLiteral("Milk"));
        QVERIFY(!screen->deleteButton()->isEnabled());
        Shell::clickRow(screen->list(), QStringLiteral("Kiwi"));
        QVERIFY(screen->deleteButton()->isEnabled());
        shell.press(screen, "cmdDelete");
        QCOMPARE(itemTexts(screen->list()), (QStringList{"Cereals", "Eggs", "Lupin", "Milk"}));
        QCOMPARE(shell.stored("allergens", 4, "name"), std::string("Kiwi"));  // pending

        script.setNextAnswer(Answer::Yes, QStringLiteral("Save Allergen Changes?"));
        shell.press(screen, "cmdOK");
        // A closed screen may remain a child of the main window for a while, so being released
        // counts as gone.
        QVERIFY(shell.find<AllergenListWindow>() == nullptr || screen->isReleased());
        QCOMPARE(shell.stored("allergens", 4, "name"), std::string("<none>"));
        QVERIFY(shell.action(QStringLiteral("action_openallergens"))->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The US name box names the current allergen as US labels do; it is
    // saved with the list and shown again when the allergen is chosen.
    void theUsNameBoxNamesTheCurrentAllergen() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.action(QStringLiteral("action_openallergens"))->trigger();
        auto* screen = shell.find<AllergenListWindow>();
        QVERIFY(screen != nullptr);
        QLineEdit* usName = screen->usNameBox();
        QVERIFY(!usName->isEnabled());  // no allergen chosen yet
        Shell::clickRow(screen->list(), QStringLiteral("Milk"));
        QVERIFY(usName->isEnabled());
        QCOMPARE(usName->text(), QString());
        QTest::keyClicks(usName, QStringLiteral("milk"));
        Shell::clickRow(screen->list(), QStringLiteral("Eggs"));
        QCOMPARE(usName->text(), QString());
        QTest::keyClicks(usName, QStringLiteral("eggs"));
        // Editing keys must count as well as typing: "eggs" becomes "egg", and that is what is
        // stored.
        QTest::keyClick(usName, Qt::Key_Backspace);  // "egg"
        Shell::clickRow(screen->list(), QStringLiteral("Kiwi"));
        QTest::keyClicks(usName, QStringLiteral("kiwi"));
        // A name typed and then removed must be saved as empty, as the check on allergen 4
        // confirms below.
        usName->selectAll();
        QTest::keyClick(usName, Qt::Key_Delete);  // taken away again
        Shell::clickRow(screen->list(), QStringLiteral("Milk"));
        // Comes from the pending change, since the stored field is still empty.
        QCOMPARE(usName->text(), QStringLiteral("milk"));
        QCOMPARE(shell.stored("allergens", 1, "usname"), std::string());  // pending
        // The list itself still shows the names of the allergen list.
        QCOMPARE(itemTexts(screen->list()), (QStringList{"Cereals", "Eggs", "Kiwi", "Milk"}));

        script.setNextAnswer(Answer::Yes, QStringLiteral("Save Allergen Changes?"));
        shell.press(screen, "cmdOK");
        QCOMPARE(shell.stored("allergens", 1, "usname"), std::string("milk"));
        QCOMPARE(shell.stored("allergens", 2, "usname"), std::string("egg"));
        QCOMPARE(shell.stored("allergens", 4, "usname"), std::string());
        // The US name has a field of its own; the allergen's name isn't touched.
        QCOMPARE(shell.stored("allergens", 1, "name"), std::string("Milk"));

        shell.action(QStringLiteral("action_openallergens"))->trigger();
        // live() rather than find(), because the first screen is released but may not be deleted
        // yet.
        screen = shell.live<AllergenListWindow>();
        QVERIFY(screen != nullptr);
        Shell::clickRow(screen->list(), QStringLiteral("Eggs"));
        QCOMPARE(screen->usNameBox()->text(), QStringLiteral("egg"));
        // Filling the US name box for the chosen allergen must not count as an edit.
        QVERIFY(!screen->rules()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aBlankAllergenNameIsRefusedWithAMessage() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.action(QStringLiteral("action_openallergens"))->trigger();
        auto* screen = shell.find<AllergenListWindow>();
        QTest::keyClicks(screen->nameBox(), QStringLiteral("   "));
        script.expectMessage(QStringLiteral("Please enter a name."));
        // Add stays enabled for a blank name, unlike for a duplicate, so the refusal comes as a
        // message with one beep. press() would fail here if the button were disabled.
        shell.press(screen, "cmdAdd");
        QCOMPARE(script.beeps, 1);
        QCOMPARE(itemTexts(screen->list()), (QStringList{"Cereals", "Eggs", "Kiwi", "Milk"}));
        QVERIFY(!screen->rules()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deletingAnAllergenTakesItsAssignmentsAndNoRestoresBoth() {
        ScriptedInteraction script;
        Shell shell;
        {
            // Assigns Kiwi to Parmesan before the program opens. The inner block ends this
            // workspace before then.
            auto ws = data::Workspace::open(shell.dir, std::nullopt);
            auto* l = *(*ws)->use("alookup", "", kDirect);
            TreeData::add(*l, {{"allergen", data::Value(std::int64_t{4})},
                               {"itemid", data::Value(std::int64_t{10})}});
        }
        shell.open();
        // No comes first: it must leave everything in place for the second round, in which Yes
        // removes it for good.
        for (Answer answer : {Answer::No, Answer::Yes}) {
            shell.action(QStringLiteral("action_openallergens"))->trigger();
            auto* screen = shell.live<AllergenListWindow>();
            Shell::clickRow(screen->list(), QStringLiteral("Kiwi"));
            shell.press(screen, "cmdDelete");
            script.setNextAnswer(answer, QStringLiteral("Save Allergen Changes?"));
            // Closes by the frame instead of OK, so the question has to come on this path too.
            QVERIFY(screen->frame()->close());
            // Lets events queued by the closing run before the data is read and the next round
            // opens the list again.
            QApplication::processEvents();
            const bool kept = answer == Answer::No;
            QCOMPARE(shell.storedLinks(10),
                     kept ? std::vector<std::int64_t>{4} : std::vector<std::int64_t>{});
            // The allergen and its assignment share one fate: No keeps both, Yes removes both.
            QCOMPARE(shell.stored("allergens", 4, "name"), kept ? "Kiwi" : "<none>");
        }
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aFailedSaveOfTheListKeepsItOpenWithItsChanges() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.action(QStringLiteral("action_openallergens"))->trigger();
        auto* screen = shell.find<AllergenListWindow>();
        QTest::keyClicks(screen->nameBox(), QStringLiteral("Lupin"));
        shell.press(screen, "cmdAdd");
        // The list is already loaded, so only the save meets the missing table.
        shell.dropTable("allergens");
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save Allergen Changes?"));
        script.expectMessage(QStringLiteral("could not be saved"));
        // The failed save must stop the closing, or the user's changes would be lost with the
        // screen.
        QVERIFY(!screen->frame()->close());
        QVERIFY(!screen->isReleased());
        QVERIFY(screen->rules()->hasPendingChanges());
        QVERIFY(itemTexts(screen->list()).contains(QStringLiteral("Lupin")));
        // Cancel leaves without saving.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Cancel Allergens Changes?"));
        shell.press(screen, "cmdCancel");
        QVERIFY(screen->isReleased());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Follows ticks from the choice screen into the tree's pending rows, from there into the
    // stored table by the tree's save, and on into the recipe's calculated allergens.
    void assigningAllergensFromTheTreeReachesTheRecipe() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(10);
        shell.press(shell.tree(), "cmdallergens");
        auto* choice = shell.find<allergens::AllergenChoiceWindow>();
        QVERIFY(choice != nullptr);
        // The name tells the ingredient's choice from the recipe's, which is "allergensR".
        QCOMPARE(choice->objectName(), QStringLiteral("allergensI"));
        QCOMPARE(choice->itemNameLabel()->text(), QStringLiteral("Parmesan"));
        QVERIFY(Shell::ticked(choice).isEmpty());

        Shell::clickRow(choice->list(), QStringLiteral("Milk"));
        Shell::clickRow(choice->list(), QStringLiteral("Eggs"));
        Shell::clickRow(choice->list(), QStringLiteral("Kiwi"));
        // The click ticked Kiwi and made it the current row, so the space bar takes the tick away
        // again.
        QTest::keyClick(choice->list(), Qt::Key_Space);  // the current row: Kiwi
        QCOMPARE(Shell::ticked(choice), (QStringList{"Eggs", "Milk"}));

        // Another ingredient applies the ticks; coming back shows them from
        // the tree's pending rows.
        shell.clickIngredient(11);
        QCOMPARE(choice->itemNameLabel()->text(), QStringLiteral("Cheddar"));
        QVERIFY(Shell::ticked(choice).isEmpty());
        Shell::clickRow(choice->list(), QStringLiteral("Milk"));
        shell.clickIngredient(10);
        QCOMPARE(Shell::ticked(choice), (QStringList{"Eggs", "Milk"}));
        // The ticks are only pending in the tree, so neither the table nor the recipe calculation
        // sees them yet.
        QVERIFY(shell.storedLinks(10).empty());
        QCOMPARE(shell.recipeAllergens(), std::string());

        // The tree's save applies and stores them; OK afterwards adds nothing.
        shell.press(shell.tree(), "cmdupdate");
        QCOMPARE(shell.storedLinks(10).size(), std::size_t{2});
        QCOMPARE(shell.storedLinks(11), std::vector<std::int64_t>{1});
        shell.press(choice, "cmdOK");
        QVERIFY(choice->isReleased());
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());
        // Parmesan brings Milk and Eggs, Cheddar brings Milk again; the recipe names each allergen
        // once.
        QCOMPARE(shell.recipeAllergens(), std::string("Eggs, Milk"));

        // Crossing one out and saving takes it from the recipe.
        shell.press(shell.tree(), "cmdallergens");
        choice = shell.tree()->allergenWindow();
        QVERIFY(choice != nullptr && !choice->isReleased());
        QCOMPARE(Shell::ticked(choice), (QStringList{"Eggs", "Milk"}));
        Shell::clickRow(choice->list(), QStringLiteral("Eggs"));
        shell.press(shell.tree(), "cmdupdate");
        QCOMPARE(shell.storedLinks(10), std::vector<std::int64_t>{1});
        // Parmesan has lost Eggs and no other ingredient has it, while Milk remains through both
        // cheeses.
        QCOMPARE(shell.recipeAllergens(), std::string("Milk"));

        // An ingredient deleted in the tree gets no rows from its ticks.
        Shell::clickRow(choice->list(), QStringLiteral("Cereals"));
        data::Cursor& rows = shell.tree()->logic()->ingredients();
        QVERIFY(shell.tree()->logic()->findIngredient(10));
        QVERIFY(rows.deleteRow());
        choice->applyTicks();
        QVERIFY(!shell.tree()->dataWorkspace()->cursor("Alookup")->hasPendingChanges());
        // Deleted rows are hidden from locate(), so they are shown for as long as it takes to
        // recall this one. The setting is put back because the tree uses the same cursor.
        rows.setShowDeleted(true);
        QVERIFY(rows.locate([](const data::Cursor& c) { return c.integer("id") == 10; }));
        QVERIFY(rows.recall());
        rows.setShowDeleted(false);
        choice->rules()->reread();

        // Clear, then the close box: nothing is applied.
        shell.press(choice, "cmdClear");
        QVERIFY(Shell::ticked(choice).isEmpty());
        QVERIFY(choice->frame()->close());
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The tree's save covers the ingredients and their assignments. When the second can't be
    // written, the first must not be stored either.
    void aFailedTreeSaveKeepsTheAssignmentsPending() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(20);
        shell.press(shell.tree(), "cmdallergens");
        auto* choice = shell.tree()->allergenWindow();
        Shell::clickRow(choice->list(), QStringLiteral("Cereals"));
        shell.clickIngredient(10);  // applies the tick
        shell.clickIngredient(20);
        // Renames Flour, so that a change of the ingredient table waits beside the assignment.
        // Only the assignment's table is then dropped.
        QVERIFY(shell.tree()->logic()->writeChange(QStringLiteral("I20"), QStringLiteral("Spelt")));
        shell.dropTable("alookup");
        QVERIFY(shell.tree()->logic()->hasTreeChanges());
        script.expectMessage(QStringLiteral("could not be saved"));
        shell.press(shell.tree(), "cmdupdate");
        // Neither the rename nor the assignment was written; both wait.
        QVERIFY(shell.tree()->logic()->hasTreeChanges());
        QVERIFY(shell.tree()->logic()->findIngredient(20));
        // The row still counts as changed, so a later save would write the rename again.
        QCOMPARE(shell.tree()->logic()->ingredients().rowState(), data::RowState::Changed);
        QVERIFY(shell.tree()->dataWorkspace()->cursor("Alookup")->hasPendingChanges());
        QCOMPARE(Shell::ticked(choice), QStringList{"Cereals"});
        // Changes are still pending, so the closing brings up the save question, which is answered
        // No.
        shell.closeTreeDiscarding(script);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Types a declaration, previews its allergens, takes the preview over and saves it with the
    // tree, then reopens the screen to see that the marks were kept.
    void declarationWithAutoAllergensIsSavedWithTheTree() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(11);
        shell.press(shell.tree(), "cmddecs");
        auto* decs = shell.tree()->declarationsWindow();
        QVERIFY(decs != nullptr);
        QCOMPARE(decs->objectName(), QStringLiteral("NDecs"));
        QCOMPARE(decs->windowTitle(), QStringLiteral("Declarations Cheddar"));
        QVERIFY(decs->optionsButton()->isHidden());
        // Visible from the start, although the box isn't ticked yet; it goes only when the box is
        // unticked further down.
        QVERIFY(decs->savePreviewButton()->isVisible());

        decs->declarationEdit()->setFocus();
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("Cheese (Milk), salt"));
        QTest::keyClick(decs->declarationEdit(), Qt::Key_Return);
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("casein"));
        // The editor ends a line with LF, while the preview's text and the stored field use CR LF.
        QCOMPARE(decs->previewBox()->text(), QStringLiteral("Cheese (Milk), salt\r\ncasein"));
        QVERIFY(boldRuns(decs).isEmpty());
        // Typing writes into the tree's current row at once, so the declaration is pending there
        // before this screen is closed.
        QCOMPARE(shell.tree()->logic()->ingredients().text("fulldec"),
                 std::string("Cheese (Milk), salt\r\ncasein"));

        QTest::mouseClick(decs->autoAllergensBox(), Qt::LeftButton);
        QVERIFY(decs->autoAllergensBox()->isChecked());
        // "Milk" keeps its own letters and only gains marks. "casein" stays plain and its output
        // text " (^milk^)" is added after it.
        QCOMPARE(decs->previewBox()->text(),
                 QStringLiteral("Cheese (^Milk^), salt\r\ncasein (^milk^)"));
        QCOMPARE(boldRuns(decs), (QStringList{"Milk", "milk"}));
        // Only the preview changed.
        QCOMPARE(decs->declarationEdit()->toPlainText(),
                 QStringLiteral("Cheese (Milk), salt\ncasein"));
        shell.press(decs, "btnSaveBold");
        // Save Preview puts the marks into the edited text itself, which is why they last when the
        // box is unticked.
        QCOMPARE(decs->declarationEdit()->toPlainText(),
                 QStringLiteral("Cheese (^Milk^), salt\ncasein (^milk^)"));
        QTest::mouseClick(decs->autoAllergensBox(), Qt::LeftButton);
        QVERIFY(decs->savePreviewButton()->isHidden());

        shell.press(shell.tree(), "cmdupdate");
        QCOMPARE(shell.stored("nutridat", 11, "fulldec"),
                 std::string("Cheese (^Milk^), salt\r\ncasein (^milk^)"));
        shell.press(decs, "cmdClose");
        QVERIFY(decs->isReleased());

        // Reopened: the bold runs show.
        shell.press(shell.tree(), "cmddecs");
        decs = shell.tree()->declarationsWindow();
        QCOMPARE(boldRuns(decs), (QStringList{"Milk", "milk"}));
        // Here the marks are gone and lines end with LF, because this is read from the document
        // and not from the given text.
        QCOMPARE(decs->previewBox()->shownText(),
                 QStringLiteral("Cheese (Milk), salt\ncasein (milk)"));
        // Another ingredient in the tree moves the screen along.
        shell.clickIngredient(10);
        QCOMPARE(decs->windowTitle(), QStringLiteral("Declarations Parmesan"));
        QVERIFY(decs->declarationEdit()->toPlainText().isEmpty());
        // Filling the screen for another ingredient must not make its row look changed.
        QVERIFY(!shell.tree()->logic()->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Both declarations belong to the same row: they share the buttons and the save, but each has
    // its own edit box and preview.
    void theShortDeclarationIsEditedAndSavedWithTheFullOne() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(11);
        shell.press(shell.tree(), "cmddecs");
        auto* decs = shell.tree()->declarationsWindow();
        QPlainTextEdit* shortEdit = decs->shortDeclarationEdit();
        QVERIFY(shortEdit != nullptr && shortEdit->isVisible());
        QTest::mouseClick(shortEdit->viewport(), Qt::LeftButton);
        // The last box used becomes the target of the Bold button, and keeps that role while the
        // button itself is clicked.
        QCOMPARE(decs->boldTarget(), shortEdit);
        QTest::keyClicks(shortEdit, QStringLiteral("Cheese (milk)"));
        // "B" bolds the selection of the box last used: "milk" of the short one.
        QTextCursor cursor = shortEdit->textCursor();
        // "Cheese (" is 8 characters long, so 8 to 12 selects "milk".
        cursor.setPosition(8);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        shortEdit->setTextCursor(cursor);
        shell.press(decs, "cmdBold");
        QCOMPARE(shortEdit->toPlainText(), QStringLiteral("Cheese (^milk^)"));
        QCOMPARE(decs->shortPreviewText(), QStringLiteral("Cheese (^milk^)"));
        // The full declaration was not the target and must stay empty.
        QVERIFY(decs->declarationEdit()->toPlainText().isEmpty());

        QTest::mouseClick(decs->declarationEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("Cheddar cheese (milk)"));
        QCOMPARE(decs->boldTarget(), decs->declarationEdit());
        // Auto Allergens previews both; Save Preview takes both.
        QTest::mouseClick(decs->autoAllergensBox(), Qt::LeftButton);
        QCOMPARE(decs->previewText(), QStringLiteral("Cheddar cheese (^milk^)"));
        QTest::keyClick(shortEdit, Qt::Key_End);
        QTest::keyClicks(shortEdit, QStringLiteral(", casein"));
        // "milk" already has its marks and doesn't get a second pair; the newly typed "casein"
        // gets its output text.
        QCOMPARE(decs->shortPreviewText(), QStringLiteral("Cheese (^milk^), casein (^milk^)"));
        shell.press(decs, "btnSaveBold");
        QCOMPARE(shortEdit->toPlainText(), QStringLiteral("Cheese (^milk^), casein (^milk^)"));

        // One save stores both; a discard drops both.
        shell.press(shell.tree(), "cmdupdate");
        QCOMPARE(shell.stored("nutridat", 11, "fulldec"), std::string("Cheddar cheese (^milk^)"));
        QCOMPARE(shell.stored("nutridat", 11, "shortdec"),
                 std::string("Cheese (^milk^), casein (^milk^)"));
        QTest::keyClick(shortEdit, Qt::Key_End);
        // Characters that mean something in markup, and a tab, must show as typed.
        QTest::keyClicks(shortEdit, QStringLiteral(" <&>\t\"x\""));
        QTest::keyClick(decs->declarationEdit(), Qt::Key_End);
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral(", salt"));
        QCOMPARE(decs->shortPreviewBox()->shownText(),
                 QStringLiteral("Cheese (milk), casein (milk) <&>\t\"x\""));
        shell.closeTreeDiscarding(script);
        // The additions typed after the save are dropped from both fields, which keep what that
        // save wrote.
        QCOMPARE(shell.stored("nutridat", 11, "fulldec"), std::string("Cheddar cheese (^milk^)"));
        QCOMPARE(shell.stored("nutridat", 11, "shortdec"),
                 std::string("Cheese (^milk^), casein (^milk^)"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Bold and unbold on a selection, where the marks around it have to be kept paired.
    void boldAndUnboldActOnTheSelection() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(10);
        shell.press(shell.tree(), "cmddecs");
        auto* decs = shell.tree()->declarationsWindow();
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("^milk^ and ^egg^"));
        // Select "and" with the keyboard.
        QTest::keyClick(decs->declarationEdit(), Qt::Key_Home);
        // "^milk^ " takes positions 0 to 6, so seven steps reach the "a" and three more with Shift
        // select "and".
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(decs->declarationEdit(), Qt::Key_Right);
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(decs->declarationEdit(), Qt::Key_Right, Qt::ShiftModifier);
        }
        QCOMPARE(decs->declarationEdit()->textCursor().selectedText(), QStringLiteral("and"));
        shell.press(decs, "cmdBold");
        // Bolding what lies between two bold parts joins all three: the mark after "milk" and the
        // one before "egg" go, and one pair is left.
        QCOMPARE(decs->declarationEdit()->toPlainText(), QStringLiteral("^milk and egg^"));
        QCOMPARE(boldRuns(decs), QStringList{"milk and egg"});

        QTextCursor cursor = decs->declarationEdit()->textCursor();
        // In "^milk and egg^" the word "and" now starts at 6, because one mark before it is gone.
        cursor.setPosition(6);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        decs->declarationEdit()->setTextCursor(cursor);
        shell.press(decs, "cmdUnbold");
        // Unbolding inside a bold part closes it before the word and opens it again after it:
        // "milk " and " egg" stay bold, "and" is plain.
        QCOMPARE(decs->declarationEdit()->toPlainText(), QStringLiteral("^milk ^and^ egg^"));
        QCOMPARE(shell.tree()->logic()->ingredients().text("fulldec"),
                 std::string("^milk ^and^ egg^"));
        shell.closeTreeDiscarding(script);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The declaration and the name are fields of one row, so Cancel has to restore the one field
    // instead of reverting the row.
    void cancelRevertsTheDeclarationOnly() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.clickIngredient(10);
        shell.press(shell.tree(), "cmddecs");
        auto* decs = shell.tree()->declarationsWindow();
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("milk"));
        // A rename in the tree reaches the caption; as a pending change of
        // the same row it stays after Cancel.
        QVERIFY(shell.tree()->logic()->writeChange(QStringLiteral("I10"), QStringLiteral("Grana")));
        QCOMPARE(decs->windowTitle(), QStringLiteral("Declarations Grana"));
        // The rename changes the caption but must not reload the edit box, which would lose typed
        // text.
        QCOMPARE(decs->declarationEdit()->toPlainText(), QStringLiteral("milk"));
        shell.press(decs, "cmdCancel");
        QVERIFY(decs->isReleased());
        data::Cursor& rows = shell.tree()->logic()->ingredients();
        // Moves the shared cursor to the ingredient first; the fields below are read from the
        // current row.
        QVERIFY(shell.tree()->logic()->findIngredient(10));
        QCOMPARE(rows.text("fulldec"), std::string());
        QCOMPARE(rows.text("name"), std::string("Grana"));
        shell.closeTreeDiscarding(script);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // An appended row has no stored version to go back to. Cancel must restore the declaration it
    // had when editing began and leave the row itself in place.
    void cancelOnARowNotYetSavedKeepsTheRow() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        auto ws = shell.tree()->dataWorkspace();
        data::Cursor* rows = ws->cursor("nutridat");
        QVERIFY(rows->append());
        QVERIFY(rows->replace("name", data::Value(std::string("New one"))));
        // Set before the rules object is made, so "flour" is the text that reverting has to bring
        // back.
        QVERIFY(rows->replace("fulldec", data::Value(std::string("flour"))));
        const std::int64_t id = rows->integer("id");
        // Other screens rely on the record pointer: it stays where it was.
        QVERIFY(rows->locate([](const data::Cursor& c) { return c.integer("id") == 11; }));
        {
            // The table's name is given in other letters than in cursor("nutridat") above; both
            // mean the same table.
            DeclarationsRules rules(*ws, QStringLiteral("NutriDat"), id);
            QCOMPARE(rules.itemName(), QStringLiteral("New one"));
            QVERIFY(rules.setDeclaration(QStringLiteral("flour, milk")));
            // The rules work on the new row, yet the pointer is back on ingredient 11 after the
            // call. The same is checked after reverting.
            QCOMPARE(rows->integer("id"), std::int64_t{11});
            QCOMPARE(rules.declaration(), QStringLiteral("flour, milk"));
            QVERIFY(rules.revertDeclaration());
            QCOMPARE(rows->integer("id"), std::int64_t{11});
        }
        QVERIFY(rows->locate([id](const data::Cursor& c) { return c.integer("id") == id; }));
        QCOMPARE(rows->text("fulldec"), std::string("flour"));
        QCOMPARE(rows->text("name"), std::string("New one"));
        shell.closeTreeDiscarding(script);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Two declaration screens can be open at once. Each needs its own alias for the formatting
    // table, so that closing one doesn't take the table from the other.
    void declarationScreensHoldTheirOwnFormattingTable() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        data::Workspace* ws = shell.tree()->dataWorkspace();
        auto first = std::make_unique<DeclarationsRules>(*ws, QStringLiteral("NutriDat"), 10);
        DeclarationsRules second(*ws, QStringLiteral("NutriDat"), 11);
        QVERIFY(first->lookupAlias() != second.lookupAlias());
        first.reset();
        // Still works after the first object has gone, which took only its own alias with it.
        QCOMPARE(second.preview(QStringLiteral("milk"), true), QStringLiteral("^milk^"));
        // A saved change of the table reaches the next preview.
        {
            auto other = data::Workspace::open(shell.dir, std::nullopt);
            auto* w = *(*other)->use("allergenlookup", "", kDirect);
            TreeData::add(*w, {{"in", data::Value(std::string("egg"))}});
        }
        // "egg" also matches "Eggs", which keeps its letters. The lone CR becomes CR LF and the
        // spaces at the end are dropped.
        QCOMPARE(second.preview(QStringLiteral("milk\rEggs  "), true),
                 QStringLiteral("^milk^\r\n^Eggs^"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Takes one word through its whole life: refused entries, adding, changing, saving, deleting
    // and adding again.
    void formattingTableKeepsWords() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.action(QStringLiteral("action_openallergenformatting"))->trigger();
        auto* screen = shell.find<AllergenFormattingWindow>();
        QVERIFY(screen != nullptr);
        // The screen opens on the first word in order, with that word's action and output text.
        QCOMPARE(screen->wordList()->currentText(), QStringLiteral("casein"));
        QVERIFY(screen->option(1)->isChecked());
        QCOMPARE(screen->outputBox()->text(), QStringLiteral(" (^milk^)"));

        // Refused are a blank entry, one holding the bold mark and one made of two words; each
        // brings its message and adds nothing.
        for (const char* refused : {"  ", "mi^lk", "skim milk"}) {
            screen->newWordBox()->clear();
            QTest::keyClicks(screen->newWordBox(), QLatin1String(refused));
            script.expectMessage(QStringLiteral("cannot"));
            shell.press(screen, "cmdAdd");
        }
        QCOMPARE(screen->wordList()->count(), 2);

        // A new word takes the settings shown; stored in lower case.
        screen->newWordBox()->clear();
        QTest::keyClicks(screen->newWordBox(), QStringLiteral(" Whey "));
        shell.press(screen, "cmdAdd");
        QCOMPARE(screen->wordList()->currentText(), QStringLiteral("whey"));
        // The action was taken over from casein, which was shown when Add was pressed.
        QVERIFY(screen->option(1)->isChecked());
        QTest::mouseClick(screen->option(2), Qt::LeftButton);
        screen->outputBox()->setFocus();
        screen->outputBox()->selectAll();
        QTest::keyClicks(screen->outputBox(), QStringLiteral("whey (milk)"));
        // "whey (" is 6 characters long, so this selects the 4 of "milk".
        screen->outputBox()->setSelection(6, 4);
        shell.press(screen, "cmdBold");
        QCOMPARE(screen->outputBox()->text(), QStringLiteral("whey (^milk^)"));
        // The Bold button changes the box from code, and the rules must learn of it as they do of
        // typing.
        QCOMPARE(screen->rules()->outputText(), QStringLiteral("whey (^milk^)"));
        // Adding it again, in other letters, changes nothing.
        QTest::keyClicks(screen->newWordBox(), QStringLiteral("WHEY"));
        shell.press(screen, "cmdAdd");
        QCOMPARE(screen->wordList()->count(), 3);
        // The word keeps its action 2 and isn't reset by being added twice.
        QCOMPARE(screen->rules()->action(), 2);

        // Cancel in the closing question keeps everything; Yes saves.
        script.setNextAnswer(Answer::Cancel, texts::saveFormatting());
        QVERIFY(!screen->frame()->close());
        QCOMPARE(screen->wordList()->count(), 3);
        script.setNextAnswer(Answer::Yes, texts::saveFormatting());
        QVERIFY(screen->frame()->close());
        {
            // Reads the table through a workspace of its own, so this is what was saved.
            auto ws = data::Workspace::open(shell.dir, std::nullopt);
            auto table = loadWordTable(**ws);
            QVERIFY(table);
            const WordRule* rule = table->find("whey");
            QVERIFY(rule != nullptr);
            // The third option button, index 2, is the replacing action.
            QCOMPARE(rule->action, WordAction::Replace);
            QCOMPARE(rule->out, std::string("whey (^milk^)"));
        }

        // Delete, then a deleted word comes back with its own settings.
        shell.action(QStringLiteral("action_openallergenformatting"))->trigger();
        screen = shell.live<AllergenFormattingWindow>();
        screen->wordList()->setCurrentIndex(screen->wordList()->findText(QStringLiteral("whey")));
        // Setting the index from code doesn't emit activated(), which a combo box sends only for a
        // user's choice, so it is emitted here.
        emit screen->wordList()->activated(screen->wordList()->currentIndex());
        shell.press(screen, "cmdDelete");
        QCOMPARE(screen->wordList()->count(), 2);
        // Sets the word now current to action 0. If "whey" took the settings shown, it would come
        // back with 0; it must return with its own 2 and its output text.
        QTest::mouseClick(screen->option(0), Qt::LeftButton);
        QTest::keyClicks(screen->newWordBox(), QStringLiteral("whey"));
        shell.press(screen, "cmdAdd");
        QCOMPARE(screen->rules()->action(), 2);
        QCOMPARE(screen->outputBox()->text(), QStringLiteral("whey (^milk^)"));
        shell.press(screen, "cmdSave");
        QVERIFY(screen->isReleased());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The same two screens serve recipes, working on the recipe's row and the recipe's own
    // assignments.
    void recipeDeclarationsFromTheRecipeTree() {
        ScriptedInteraction script;
        Shell shell;
        // Has to come before open(), which is when the recipe tree appears.
        recipes::registerScreens(shell.app->screenRegister());
        shell.open();
        auto* tree = shell.find<recipes::RecipeTreeWindow>();
        QVERIFY(tree != nullptr);
        QVERIFY(tree->findChild<QPushButton*>(QStringLiteral("cmdallergens"))->isHidden());
        tree->selectItem(100);
        shell.press(tree, "cmddecs");
        using Item = ingredients::TreeWindow::ItemWindow;
        // itemWindow() returns a common base type; the cast relies on the item asked for being
        // this screen.
        auto* decs = static_cast<DeclarationsWindow*>(tree->itemWindow(Item::Declarations));
        QVERIFY(decs != nullptr);
        QCOMPARE(decs->objectName(), QStringLiteral("RDecs"));
        QCOMPARE(decs->windowTitle(), QStringLiteral("Declarations Cheese Scone"));
        // The label program's print options sit behind the hidden "...".
        QVERIFY(decs->optionsButton()->isHidden());
        // Set before the click, because the dialog runs inside it.
        script.setNextDialog([](QDialog& dialog) {
            dialog.reject();
            return static_cast<int>(QDialog::Rejected);
        });
        // click() works on a hidden button, where press() would fail its check.
        decs->optionsButton()->click();
        QCOMPARE(script.dialogsRun.size(), 1);
        QTest::keyClicks(decs->declarationEdit(), QStringLiteral("Flour, cheese (milk)"));
        QTest::mouseClick(decs->autoAllergensBox(), Qt::LeftButton);
        shell.press(decs, "btnSaveBold");
        shell.press(tree, "cmdupdate");
        QCOMPARE(shell.stored("recipegroup", 100, "fulldec"),
                 std::string("Flour, cheese (^milk^)"));
        // The recipe mode of the allergen choice: the recipe's own rows.
        tree->allergensClicked();
        auto* choice = static_cast<AllergenChoiceWindow*>(tree->itemWindow(Item::AllergenChoice));
        QVERIFY(choice != nullptr);
        QCOMPARE(choice->objectName(), QStringLiteral("allergensR"));
        Shell::clickRow(choice->list(), QStringLiteral("Kiwi"));
        shell.press(tree, "cmdupdate");
        // No ingredient has an assignment in this test, so Kiwi can only come from the recipe's
        // own row.
        QCOMPARE(shell.recipeAllergens(), std::string("Kiwi"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aFailedSaveOfTheFormattingKeepsItOpen() {
        ScriptedInteraction script;
        Shell shell;
        shell.open();
        shell.action(QStringLiteral("action_openallergenformatting"))->trigger();
        auto* screen = shell.live<AllergenFormattingWindow>();
        QTest::keyClicks(screen->newWordBox(), QStringLiteral("egg"));
        shell.press(screen, "cmdAdd");
        shell.press(screen, "cmdDelete");  // the new word; casein becomes current
        // Changes casein's action, so an existing row is waiting to be saved.
        QTest::mouseClick(screen->option(2), Qt::LeftButton);
        shell.dropTable("allergenlookup");
        script.expectMessage(QStringLiteral("could not be saved"));
        shell.press(screen, "cmdSave");
        QVERIFY(!screen->isReleased());
        // The new setting must survive the failed save, both as a pending change and on the
        // screen.
        QVERIFY(screen->rules()->hasPendingChanges());
        QCOMPARE(screen->rules()->action(), 2);
        // Leaves without a question here, unlike Cancel in the allergen list, so no answer is
        // scripted.
        shell.press(screen, "cmdCancel");
        QVERIFY(screen->isReleased());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Tests the button alone, without the program, on a plain line edit.
    void boldingButtonEnclosesItsTargetsSelection() {
        BoldButton button;
        QVERIFY(!button.isEnabled());
        QLineEdit box;
        int edits = 0;
        // setText() doesn't emit textEdited, so the count is still 0 when the button is clicked.
        connect(&box, &QLineEdit::textEdited, this, [&edits] { ++edits; });
        box.setText(QStringLiteral("a ^b^ ç d"));
        // Five characters from position 2 select "^b^ ç"; the accented letter counts as one.
        box.setSelection(2, 5);
        button.setCurrentTarget(&box);
        QVERIFY(button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        // The button only puts a mark at each end of the selection and leaves the marks inside it,
        // unlike Bold on the declarations screen, which tidies them.
        QCOMPARE(box.text(), QStringLiteral("a ^^b^ ç^ d"));
        // The change must look like one edit by the user, so that code listening for edits runs
        // once.
        QCOMPARE(edits, 1);
        // Without a target the button has nothing to act on and is disabled again.
        button.setCurrentTarget(nullptr);
        QVERIFY(!button.isEnabled());
    }
};

ALMANOR_GUI_TEST_MAIN(AllergenScreensTest)
#include "tst_allergenscreens.moc"
