// The ingredient tree's add dialog, the usage window and the print options
// dialog, over a real workspace with real clicks on their widgets.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "../shell/apptest.h"
#include "ingredients/additemdialog.h"
#include "ingredients/ingredientoptionsdialog.h"
#include "ingredients/usagewindow.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Dairy > Cheese (Parmesan), Vegetables (Carrot, used by Soup and Stew).
TreeData addData() {
    // The repeated Soup line is deliberate: the usage window has to list that recipe once. Stew
    // comes before Soup here so that a sorted list can be told from one in stored order.
    return TreeData({{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables"}},
                    {{10, 2, "Parmesan"}, {20, 3, "Carrot"}},
                    {{100, "Stew", 20}, {101, "Soup", 20}, {101, "Soup", 20}});
}

// The tree's rules on their own workspace and nodes, without a window. The members' order counts:
// logic is built on the workspace and the nodes, so it must be declared after them and is
// destroyed before them.
struct Tree {
    explicit Tree(const TreeData& data)
        : workspace(data.treeWorkspace()), logic(*workspace, nodes) {
        logic.load();
    }
    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    IngredientTreeRules logic;
};

// The box is cleared first because a refused name stays in it, and the next name would be typed
// onto its end. The click has no effect while the Add button is disabled.
void typeAndAdd(AddItemDialog& dialog, const QString& name) {
    dialog.nameBox()->clear();
    QTest::keyClicks(dialog.nameBox(), name);
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
}

}  // namespace

class AddDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // Error reporting keeps state outside the test object, so it is reset before each test to keep
    // one test's errors out of the next.
    void init() { app::ErrorReporting::resetForTesting(); }

    void nothingSelectedOffersATopLevelHeading() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Nutritional Information"));
        // With no group selected there is nothing to put a sub-heading or an ingredient into, so a
        // top-level heading is the only choice left.
        QVERIFY(dialog.optionButton(AddItemDialog::Option::Heading)->isChecked());
        QVERIFY(!dialog.optionButton(AddItemDialog::Option::SubHeading)->isEnabled());
        QVERIFY(!dialog.optionButton(AddItemDialog::Option::Item)->isEnabled());
        QVERIFY(!dialog.addButton()->isEnabled());
        typeAndAdd(dialog, QStringLiteral("  Fruit  "));
        QVERIFY(!dialog.lastAdded().isEmpty());
        // The new key is kept here to follow the same node through closing the dialog and saving
        // the tree.
        const QString key = dialog.lastAdded();
        QCOMPARE(tree.nodes.node(key)->parent, tree.nodes.root());
        // The blanks around the typed name are dropped: "  Fruit  " becomes "Fruit" in the node
        // and in the row.
        QCOMPARE(tree.nodes.node(key)->text, QStringLiteral("Fruit"));
        QCOMPARE(tree.nodes.node(key)->image, int{kImageUserGroup});
        QVERIFY(dialog.nameBox()->text().isEmpty());
        // A successful add empties the box and so disables Add again; a second click cannot add
        // the same name twice.
        QVERIFY(!dialog.addButton()->isEnabled());
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QCOMPARE(tree.nodes.selected()->key, key);
        // findGroup() also moves the groups cursor to the row it finds. The reads below depend on
        // that position, so this check has to come first.
        QVERIFY(tree.logic.findGroup(IngredientTreeRules::keyId(key)));
        QCOMPARE(tree.logic.groups().text("name"), std::string("Fruit"));
        QCOMPARE(tree.logic.groups().integer("parentid"), std::int64_t{0});
        // Pending for the tree until it saves.
        QCOMPARE(data.stored("foodgroups", IngredientTreeRules::keyId(key), "name"),
                 std::string("<none>"));
        QVERIFY(tree.logic.commitChanges(false, true));
        QCOMPARE(data.stored("foodgroups", IngredientTreeRules::keyId(key), "name"),
                 std::string("Fruit"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A name of blanks only is refused with a message, as an ingredient
    // whose only letters are its allergen marks.
    void aBlankNameIsRefusedWithAMessage() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        tree.nodes.setSelected(QStringLiteral("A2"));
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        const QStringList before = childTexts(tree.nodes, QStringLiteral("A2"));
        for (auto option : {AddItemDialog::Option::Heading, AddItemDialog::Option::Item}) {
            dialog.setOption(option);
            // The tick is set for the ingredient only. That pass shows that the blank check looks
            // at the name itself, not at a text that already has carets around it.
            dialog.allergenBox()->setChecked(option == AddItemDialog::Option::Item);
            // The message appears while the click is being handled, so it has to be announced to
            // the script beforehand.
            script.expectMessage(QStringLiteral("Please enter a name."));
            // Three blanks are enough to enable Add, since the click gets as far as the message.
            // The button looks for text, and blanks are sorted out only on adding.
            typeAndAdd(dialog, QStringLiteral("   "));
            QVERIFY(dialog.lastAdded().isEmpty());
        }
        // One beep for each refusal, the heading's and the ingredient's.
        QCOMPARE(script.beeps, 2);
        QCOMPARE(childTexts(tree.nodes, QStringLiteral("A2")), before);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // With an ingredient selected the dialog works on its group.
    void anIngredientSelectedWorksOnItsGroup() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        // An ingredient's node exists only once its group has been expanded, so this must come
        // before I10 is selected.
        tree.logic.expand(QStringLiteral("A2"));
        tree.nodes.setSelected(QStringLiteral("I10"));
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        // Creating the dialog already moves the tree's selection from the ingredient to its group.
        QCOMPARE(tree.nodes.selected()->key, QStringLiteral("A2"));
        QVERIFY(dialog.windowTitle().endsWith(QStringLiteral(":Cheese")));
        for (auto option : {AddItemDialog::Option::Heading, AddItemDialog::Option::SubHeading,
                            AddItemDialog::Option::Item}) {
            QVERIFY(dialog.optionButton(option)->isEnabled());
        }
        QVERIFY(dialog.optionButton(AddItemDialog::Option::Heading)->isChecked());
        QVERIFY(dialog.allergenBox()->isHidden());
        typeAndAdd(dialog, QStringLiteral("Milk"));
        // A heading goes beside the selected group and a sub-heading into it. Cheese (A2) lies in
        // Dairy (A1), so Milk gets A1 as its parent, while Soft cheese below gets A2.
        QCOMPARE(tree.nodes.node(dialog.lastAdded())->parent->key, QStringLiteral("A1"));
        dialog.setOption(AddItemDialog::Option::SubHeading);
        typeAndAdd(dialog, QStringLiteral("Soft cheese"));
        QCOMPARE(tree.nodes.node(dialog.lastAdded())->parent->key, QStringLiteral("A2"));
        // Two ingredients in a row; the second stays selected.
        QTest::mouseClick(dialog.optionButton(AddItemDialog::Option::Item), Qt::LeftButton);
        QVERIFY(dialog.optionButton(AddItemDialog::Option::Item)->isChecked());
        QVERIFY(!dialog.allergenBox()->isHidden());
        typeAndAdd(dialog, QStringLiteral("Gouda"));
        // lastAdded() holds just the latest key, so the first is copied before Brie replaces it.
        const QString first = dialog.lastAdded();
        typeAndAdd(dialog, QStringLiteral("Brie"));
        const QString second = dialog.lastAdded();
        QVERIFY(first != second);
        // Groups and ingredients are sorted together by name: the sub-heading Soft cheese comes
        // after the ingredients here, and Brie before Gouda although it was added later.
        QCOMPARE(childTexts(tree.nodes, QStringLiteral("A2")),
                 (QStringList{"Brie", "Gouda", "Parmesan", "Soft cheese"}));
        QCOMPARE(tree.nodes.node(second)->image, int{kImageUserIngredient});
        // Cancel does not take back what was added. Brie stays in the tree and is selected, as
        // after Close.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(tree.nodes.selected()->key, second);
        QVERIFY(tree.logic.findIngredient(IngredientTreeRules::keyId(second)));
        QCOMPARE(tree.logic.ingredients().integer("parentid"), std::int64_t{2});
        QCOMPARE(tree.logic.ingredients().integer("image"), std::int64_t{kImageUserIngredient});
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void allergenNamesGetCarets() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        tree.nodes.setSelected(QStringLiteral("A3"));
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        dialog.setOption(AddItemDialog::Option::Item);
        QTest::mouseClick(dialog.allergenBox(), Qt::LeftButton);
        QVERIFY(dialog.allergenBox()->isChecked());
        // The blanks are trimmed before the carets are put around the name, so " Celery " becomes
        // "^Celery^" and not "^ Celery ^".
        typeAndAdd(dialog, QStringLiteral(" Celery "));
        QCOMPARE(tree.nodes.node(dialog.lastAdded())->text, QStringLiteral("^Celery^"));
        QVERIFY(tree.logic.findIngredient(IngredientTreeRules::keyId(dialog.lastAdded())));
        QCOMPARE(QString::fromStdString(tree.logic.ingredients().text("name")).trimmed(),
                 QStringLiteral("^Celery^"));
        // Switching to a group drops the tick and every caret.
        QTest::keyClicks(dialog.nameBox(), QStringLiteral("^Nuts^"));
        // The box was emptied by the last add, so it holds exactly "^Nuts^" at this point. Carets
        // mark allergens among the ingredients, and a group's name does without them.
        dialog.setOption(AddItemDialog::Option::SubHeading);
        QVERIFY(!dialog.allergenBox()->isChecked());
        QVERIFY(dialog.allergenBox()->isHidden());
        QCOMPARE(dialog.nameBox()->text(), QStringLiteral("Nuts"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void refusedNamesChangeNothing() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        tree.logic.expand(QStringLiteral("A3"));
        tree.nodes.setSelected(QStringLiteral("A3"));
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        dialog.setOption(AddItemDialog::Option::Item);
        // The comparison ignores case: "carrot" clashes with the stored "Carrot" in the same
        // group. This is a plain refusal, and the name stays in the box to be corrected.
        script.setNextAnswer(Answer::Ok, QStringLiteral("already used at this level"));
        typeAndAdd(dialog, QStringLiteral("carrot"));
        QVERIFY(dialog.lastAdded().isEmpty());
        QCOMPARE(dialog.nameBox()->text(), QStringLiteral("carrot"));
        // In another group it asks; No refuses.
        dialog.setOption(AddItemDialog::Option::Heading);
        // A heading beside Vegetables would be on the top level, while the existing Cheese lies
        // under Dairy. The same name on another level is allowed after a question, so the answer
        // No is what stops it here.
        script.setNextAnswer(Answer::No, QStringLiteral("another level"));
        typeAndAdd(dialog, QStringLiteral("Cheese"));
        script.expectMessage(QStringLiteral("too long"));
        typeAndAdd(dialog, QString(41, QLatin1Char('x')));
        QVERIFY(dialog.lastAdded().isEmpty());
        // Checked after all three attempts: a refusal leaves neither a node nor a half-filled row
        // in the buffers.
        QVERIFY(!tree.logic.hasPendingChanges());
        // The three groups and Carrot. Parmesan is not counted because its group was never
        // expanded.
        QCOMPARE(tree.nodes.count(), 4);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A deleted row is used again, under a fresh id: nothing that pointed
    // at the old ingredient points at the new one.
    void deletedRowsAreReusedUnderAFreshId() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        tree.logic.expand(QStringLiteral("A2"));
        tree.nodes.setSelected(QStringLiteral("I10"));
        tree.logic.deleteNode();
        // The deletion is saved before counting, because the count below comes from a separate
        // workspace that sees saved rows only.
        QVERIFY(tree.logic.commitChanges(false, true));
        // The count includes deleted rows. Taken before the add, it is the measure for the check
        // at the end: an appended row would make it one higher, a reused one leaves it unchanged.
        const std::size_t rows = [&data] {
            auto ws = data::Workspace::open(data.directory(), std::nullopt);
            auto* c = *(*ws)->use("nutridat", "", kDirect);
            c->setShowDeleted(true);
            return c->visibleCount();
        }();
        tree.nodes.setSelected(QStringLiteral("A2"));
        AddIngredientDialog dialog(tree.logic, nullptr, nullptr);
        dialog.setOption(AddItemDialog::Option::Item);
        typeAndAdd(dialog, QStringLiteral("Stilton"));
        const std::int64_t id = IngredientTreeRules::keyId(dialog.lastAdded());
        // The freed row is Parmesan's, so a new ingredient that kept its id would get 10 and
        // inherit whatever still refers to it.
        QVERIFY(id != 10);
        QVERIFY(id > 0);
        QVERIFY(tree.logic.commitChanges(false, true));
        auto ws = data::Workspace::open(data.directory(), std::nullopt);
        auto* c = *(*ws)->use("nutridat", "", kDirect);
        c->setShowDeleted(true);
        QCOMPARE(c->visibleCount(), rows);
        QCOMPARE(data.stored("nutridat", id, "name"), std::string("Stilton"));
        // The row that carried id 10 now carries the new one, so the old id is found nowhere.
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("<none>"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void usageWindowListsTheRecipes() {
        ScriptedInteraction script;
        TreeData data = addData();
        Tree tree(data);
        QList<qlonglong> loaded;
        bool editorOpen = false;
        // The callback stands in for the recipe editor and returns false when none is open. It
        // captures by reference, so setting editorOpen later changes what the same window gets.
        UsageWindow window(tree.workspace->database(), [&](std::int64_t id) {
            if (!editorOpen) {
                return false;
            }
            loaded << id;
            return true;
        });
        window.showUsage(QStringLiteral("I20"), QStringLiteral("Carrot"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Carrot"));
        QCOMPARE(window.label()->text(), QStringLiteral("Carrot is used in:"));
        QCOMPARE(window.list()->count(), 2);  // Soup once, though it has two lines
        // The recipes are sorted by name: Soup (101) comes first although Stew (100) was stored
        // first.
        QCOMPARE(window.list()->item(0)->text(), QStringLiteral("Soup"));
        QCOMPARE(window.list()->item(1)->text(), QStringLiteral("Stew"));
        window.show();
        // The list needs its layout on screen before an item's rectangle can be used as a place to
        // click.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The rectangle is in the viewport's coordinates, so the clicks go to the viewport and not
        // to the list widget.
        const QRect stew = window.list()->visualItemRect(window.list()->item(1));
        QTest::mouseDClick(window.list()->viewport(), Qt::LeftButton, {}, stew.center());
        QVERIFY(loaded.isEmpty());  // no recipe editor: nothing happens
        editorOpen = true;
        QTest::mouseClick(window.list()->viewport(), Qt::LeftButton, {}, stew.center());
        QTest::mouseDClick(window.list()->viewport(), Qt::LeftButton, {}, stew.center());
        // The callback gets the recipe's id, not its name or its place in the list, and gets it
        // once for the double-click.
        QCOMPARE(loaded, (QList<qlonglong>{100}));
        // The same window is used again, so the rows of Carrot must be gone and the label must
        // change to its other wording.
        window.showUsage(QStringLiteral("I10"), QStringLiteral("Parmesan"));
        QCOMPARE(window.list()->count(), 0);
        QCOMPARE(window.label()->text(),
                 QStringLiteral("Parmesan is not currently used in any recipe."));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void printOptionsShowAndWritePrefs() {
        ScriptedInteraction script;
        TreeData data = addData();
        auto ws = data::Workspace::open(data.directory(), std::nullopt);
        // The changes are read back through this same buffered cursor, so the test needs no
        // commit.
        auto* recipes =
            *(*ws)->use("recipegroup", "", {false, data::Buffering::OptimisticTable, ""});
        QVERIFY(recipes->locate([](const data::Cursor& c) { return c.integer("id") == 101; }));
        // One character for each choice, by position: T shows the percentages, F hides the
        // weights, and the blank leaves the declarations at their default.
        QVERIFY(recipes->replace("prefs", data::Value(std::string("TF "))));
        {
            IngredientOptionsDialog dialog(*recipes, QStringLiteral(" Soup "));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Print options for Soup"));
            QCOMPARE(dialog.choice(IngredientOptionsDialog::Percentages),
                     IngredientOptionsDialog::Show);
            QCOMPARE(dialog.choice(IngredientOptionsDialog::Weights),
                     IngredientOptionsDialog::Hide);
            QCOMPARE(dialog.choice(IngredientOptionsDialog::Declarations),
                     IngredientOptionsDialog::Default);
            QTest::mouseClick(dialog.group(IngredientOptionsDialog::Percentages)
                                  ->button(IngredientOptionsDialog::Default),
                              Qt::LeftButton);
            QTest::mouseClick(dialog.group(IngredientOptionsDialog::Declarations)
                                  ->button(IngredientOptionsDialog::Hide),
                              Qt::LeftButton);
            // Another window moved the pointer meanwhile.
            recipes->goTop();
            dialog.show();
            dialog.close();  // the close box writes too
        }
        // After writing, the dialog leaves the pointer where the other window had put it.
        QCOMPARE(recipes->integer("id"), std::int64_t{100});
        QVERIFY(recipes->locate([](const data::Cursor& c) { return c.integer("id") == 101; }));
        // "TF " has become " FF": percentages back to the default, weights untouched, declarations
        // hidden.
        QCOMPARE(recipes->text("prefs"), std::string(" FF"));
        // Stew was the current row when the dialog closed; its empty prefs show that the write did
        // not land there.
        QVERIFY(recipes->locate([](const data::Cursor& c) { return c.integer("id") == 100; }));
        QCOMPARE(recipes->text("prefs"), std::string(""));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(AddDialogsTest)
#include "tst_adddialogs.moc"
