// The ingredient tree's rules over a real workspace, without pixels: lazy
// loading, renaming, moving, deleting, finding and the all-or-nothing save.
#include "../shell/apptest.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Dairy > Cheese > Hard cheese (three ingredients), Vegetables (two, one a
// reference food), Empty > Empty child; an orphan, a group cycle and a group
// under a missing parent that no tree can show.
TreeData standardData() {
    // Group rows give id, parent id and name, with parent 0 for the top level. Groups 7 and 8 name
    // each other as parent, group 9 a parent 77 and ingredient 30 a parent 99 that have no row.
    // The small c in "cheddar" and the blank before "Aged gouda" exercise the sort.
    return TreeData({{1, 0, "Dairy"},
                     {2, 1, "Cheese"},
                     {3, 2, "Hard cheese"},
                     {4, 0, "Vegetables", kImageReferenceGroup},
                     {5, 0, "Empty"},
                     {6, 5, "Empty child"},
                     {7, 8, "Loop one"},
                     {8, 7, "Loop two"},
                     {9, 77, "Lost group"}},
                    {{10, 3, "Parmesan"},
                     {11, 3, "cheddar"},
                     {12, 3, " Aged gouda"},
                     {13, 3, "Zero image", 0},
                     {20, 4, "Carrot", kImageReferenceFood},
                     {21, 4, "Onion"},
                     {30, 99, "Orphan"}},
                    {{100, "Soup", 20}, {100, "Soup", 21}, {101, "Stew", 20}});
}

// Members are built in the order they are declared, not in the order of the initializer list, so
// the workspace and the nodes exist before the logic that is handed both. They go away in reverse,
// the logic first. Reordering the fields would hand the logic objects that are not built yet.
struct Tree {
    explicit Tree(const TreeData& data, IngredientTreeRules::Neighbours neighbours = {})
        : workspace(data.treeWorkspace()), logic(*workspace, nodes, std::move(neighbours)) {
        logic.load();
    }
    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    IngredientTreeRules logic;
};

// A rename dialog that answers with the given name.
IngredientTreeRules::Neighbours renamingTo(const QString& name) {
    IngredientTreeRules::Neighbours neighbours;
    // The name is captured by value because the callback is called after this function has
    // returned. Both arguments are ignored: the answer is the same whichever node is renamed.
    neighbours.rename = [name](const QString&, int) { return name; };
    return neighbours;
}

}  // namespace

// Qt Test runs the private slots one by one. Each test builds its own data and Tree. Answers to
// message boxes are scripted before the call that raises them, and data.stored() reads what is
// really saved, so pending and stored values can be told apart.
class IngredientTreeTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void loadsEveryGroupAndIngredientsOnExpand() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        QCOMPARE(childTexts(tree.nodes), (QStringList{"Dairy", "Empty", "Vegetables"}));
        QCOMPARE(childTexts(tree.nodes, "A1"), QStringList{"Cheese"});
        QCOMPARE(childTexts(tree.nodes, "A2"), QStringList{"Hard cheese"});
        QCOMPARE(childTexts(tree.nodes, "A5"), QStringList{"Empty child"});
        // Groups with ingredients wait to be expanded; empty ones do not.
        QVERIFY(tree.nodes.node("A3")->unloaded);
        QVERIFY(tree.nodes.node("A3")->children.empty());
        QVERIFY(!tree.nodes.node("A2")->unloaded);
        QVERIFY(!tree.nodes.node("A6")->unloaded);
        // Orphans and cycles are left out, and loading ends.
        for (const char* key : {"A7", "A8", "A9", "I30"}) {
            QVERIFY2(!tree.nodes.contains(key), key);
        }
        QCOMPARE(tree.logic.ingredients().order(), std::string("id"));
        QCOMPARE(tree.logic.groups().order(), std::string("id"));

        tree.logic.expand("A3");
        // Sorted without letter case, a leading blank first; image 0 is a
        // real ingredient, not a placeholder.
        QCOMPARE(childTexts(tree.nodes, "A3"),
                 (QStringList{" Aged gouda", "cheddar", "Parmesan", "Zero image"}));
        QCOMPARE(tree.nodes.node("I13")->image, 0);
        QVERIFY(tree.nodes.node("A3")->expanded);
        // A second expand must not fetch the rows again: the count stays at 4 instead of growing
        // to 8.
        tree.logic.expand("A3");
        QCOMPARE(tree.nodes.node("A3")->children.size(), std::size_t{4});
        QCOMPARE(tree.nodes.fullPath("I10"),
                 QStringLiteral("Dairy\\Cheese\\Hard cheese\\Parmesan"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void tenThousandIngredientsInOneGroup() {
        ScriptedInteraction script;
        const TreeData data({{1, 0, "Everything"}, {2, 0, "Nothing"}}, {});
        {
            // Written in one go, past the cursors, to keep the test quick.
            auto database = data::Database::open(data.directory(), std::nullopt);
            data::Connection& c = (*database)->connection();
            auto tx = data::Transaction::begin(c);
            auto insert =
                c.prepare("INSERT INTO nutridat (id, parentid, name, image) VALUES (?1, 1, ?2, 3)");
            // Names count down while ids count up: id 1 is Item 10000 and id 10000 is Item 1. Rows
            // read in id order are therefore far from name order, and a load that skips sorting
            // fails the checks below.
            for (std::int64_t i = 1; i <= 10000; ++i) {
                QVERIFY(insert->reset());
                QVERIFY(insert->bind(1, i));
                QVERIFY(insert->bind(2, std::string_view("Item " + std::to_string(10001 - i))));
                QVERIFY(insert->run());
            }
            QVERIFY(tx->commit());
        }
        Tree tree(data);
        tree.logic.expand("A1");
        const TreeNode* group = tree.nodes.node("A1");
        QCOMPARE(group->children.size(), std::size_t{10000});
        QCOMPARE(group->children.front()->text, QStringLiteral("Item 1"));
        QVERIFY(TreeNodes::lessText(group->children[5000]->text, group->children[5001]->text));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void collapseTakesTheChildrenAlong() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        for (const char* key : {"A1", "A2", "A3"}) {
            tree.logic.expand(key);
        }
        // Collapsing A1 also clears the flag of its child A2. A3, the grandchild, stays marked as
        // expanded while it is out of sight.
        tree.logic.collapse("A1");
        QVERIFY(!tree.nodes.node("A1")->expanded);
        QVERIFY(!tree.nodes.node("A2")->expanded);
        QVERIFY(tree.nodes.node("A3")->expanded);  // one level down only
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void rename_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");   // expected box, "" = none
        // 0 stands for a plain message that is closed with OK; rename() turns it into Answer::Ok.
        // Any other value is an Answer cast to int.
        QTest::addColumn<int>("answer");        // to a question
        QTest::addColumn<QString>("expected");  // the node's text afterwards
        QTest::newRow("used in the group") << "I10"
                                           << "Cheddar"
                                           << "cannot be used" << 0 << "Parmesan";
        // The comparison ignores letter case and does not leave out the node itself, so a change
        // of case alone is refused too.
        QTest::newRow("own name in other case") << "I10"
                                                << "PARMESAN"
                                                << "cannot be used" << 0 << "Parmesan";
        // I21 lies in Vegetables and the name is taken in Hard cheese, so this is a question and
        // not a refusal; the box shows the full path of the node that has the name.
        QTest::newRow("used elsewhere, Yes")
            << "I21"
            << "Parmesan"
            << "[Dairy\\Cheese\\Hard cheese\\Parmesan]" << int(Answer::Yes) << "Parmesan";
        QTest::newRow("used elsewhere, No") << "I21"
                                            << "cheddar"
                                            << "another level" << int(Answer::No) << "Onion";
        QTest::newRow("blank") << "I10"
                               << "   "
                               << "enter a name" << 0 << "Parmesan";
        QTest::newRow("too long") << "I10" << QString(71, QLatin1Char('x')) << "too long" << 0
                                  << "Parmesan";
        QTest::newRow("caret kept") << "I10"
                                    << "^Milk^"
                                    << "" << 0 << "^Milk^";
        QTest::newRow("group used at its level") << "A4"
                                                 << "dairy"
                                                 << "cannot be used" << 0 << "Vegetables";
        QTest::newRow("group elsewhere, Yes") << "A4"
                                              << "Cheese"
                                              << "[Dairy\\Cheese]" << int(Answer::Yes) << "Cheese";
        // 41 letters are one more than the 40 a group name may have.
        QTest::newRow("group too long")
            << "A4" << QString(41, QLatin1Char('g')) << "too long" << 0 << "Vegetables";
    }

    void rename() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data, renamingTo(name));
        tree.logic.expand("A3");
        tree.logic.expand("A4");
        if (!message.isEmpty()) {
            script.setNextAnswer(answer == 0 ? Answer::Ok : static_cast<Answer>(answer), message);
        }
        tree.logic.renameNode(key);
        QCOMPARE(tree.nodes.node(key)->text, expected);
        ALMANOR_VERIFY_SCRIPT(script);
        // Nothing is written before a save.
        const bool ingredient = key.startsWith('I');
        const std::int64_t id = IngredientTreeRules::keyId(key);
        // The original names are spelled out for the three keys in use, I10, I21 and A4. A data
        // row with another key needs its name added here.
        const std::string before = ingredient ? (id == 10 ? "Parmesan" : "Onion") : "Vegetables";
        QCOMPARE(data.stored(ingredient ? "nutridat" : "foodgroups", id, "name"), before);
    }

    void renameKeepsOrderAndMarksReferenceFoods() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data, renamingTo("Beetroot"));
        tree.logic.expand("A4");
        // The rename changes the text and also the image: a reference food that gets a new name is
        // marked as edited, both in the node and in the pending row.
        tree.logic.renameNode("I20");
        QCOMPARE(childTexts(tree.nodes, "A4"), (QStringList{"Beetroot", "Onion"}));
        QCOMPARE(tree.nodes.node("I20")->image, int(kImageReferenceEdited));
        QVERIFY(tree.logic.findIngredient(20));
        QCOMPARE(tree.logic.ingredients().integer("image"), std::int64_t{kImageReferenceEdited});
        // With true as second argument the save runs without asking, so no answer is scripted.
        QVERIFY(tree.logic.commitChanges(false, true));
        QCOMPARE(data.stored("nutridat", 20, "name"), std::string("Beetroot"));
        QCOMPARE(data.stored("nutridat", 20, "image"), std::string("2"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void drops() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        // A drop takes its target from the drop highlight and the dragged node from the key given
        // to dropNode; the first argument says which tree the drag came from. The highlight is
        // therefore set before each drop.
        Tree tree(data);
        tree.logic.expand("A3");
        tree.logic.expand("A4");

        // Onto an ingredient of another group: into that group.
        tree.nodes.setDropHighlight("I10");
        tree.logic.dropNode("AMNT", "I21");
        QCOMPARE(tree.nodes.node("I21")->parent->key, QStringLiteral("A3"));
        QVERIFY(tree.nodes.dropHighlight() == nullptr);
        QVERIFY(tree.logic.findIngredient(21));
        QCOMPARE(tree.logic.ingredients().integer("parentid"), std::int64_t{3});
        QCOMPARE(data.stored("nutridat", 21, "parentid"), std::string("4"));

        // Onto its own group: nothing changes.
        tree.nodes.setDropHighlight("A4");
        tree.logic.dropNode("AMNT", "I20");
        QCOMPARE(tree.nodes.node("I20")->parent->key, QStringLiteral("A4"));

        // A group onto its own subgroup: a beep and nothing else.
        tree.nodes.setDropHighlight("A3");
        tree.logic.dropNode("AMNT", "A1");
        // A3 lies below A1 by way of A2, so the move would close a circle. beeps counts over the
        // whole test, which is why the later refusal expects 2.
        QCOMPARE(script.beeps, 1);
        QVERIFY(!tree.nodes.cyclicAttempt);
        QCOMPARE(tree.nodes.node("A1")->parent, tree.nodes.root());
        QVERIFY(tree.logic.findGroup(1));
        QCOMPARE(tree.logic.groups().integer("parentid"), std::int64_t{0});

        // A group into a group whose ingredients are not loaded: they load first.
        Tree other(data);
        other.nodes.setDropHighlight("A3");
        other.logic.dropNode("AMNT", "A5");
        // Groups and ingredients share one name order here, so Empty lands between cheddar and
        // Parmesan. Without the load, Empty would stand alone.
        QCOMPARE(childTexts(other.nodes, "A3"),
                 (QStringList{" Aged gouda", "cheddar", "Empty", "Parmesan", "Zero image"}));

        // From another tree: refused with a beep.
        other.nodes.setDropHighlight("A1");
        other.logic.dropNode("MWNT", "I5");
        QCOMPARE(script.beeps, 2);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deleteIngredient() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        tree.logic.expand("A4");
        tree.nodes.setSelected("I20");
        // Carrot is used in Soup and Stew, so the question mentions recipes. A scripted text need
        // only be part of the message: the same deletion is matched by "Delete Carrot?" further
        // down.
        script.setNextAnswer(Answer::Cancel, "used in recipes");
        tree.logic.deleteNode();
        QVERIFY(tree.nodes.contains("I20"));
        script.setNextAnswer(Answer::Ok, "Delete Carrot?");
        tree.logic.deleteNode();
        QVERIFY(!tree.nodes.contains("I20"));
        QCOMPARE(tree.nodes.selected()->key, QStringLiteral("I21"));
        QCOMPARE(tree.logic.ingredients().integer("id"), std::int64_t{21});
        QVERIFY(!data.storedDeleted("nutridat", 20));
        QVERIFY(tree.logic.commitChanges(false, true));
        QVERIFY(data.storedDeleted("nutridat", 20));
        tree.nodes.setSelected({});
        tree.logic.deleteNode();
        QCOMPARE(script.beeps, 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deleteGroup() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        // Unloaded ingredients count as if they were loaded.
        tree.nodes.setSelected("A1");
        // The ingredients that block A1 sit two levels down in A3, which this test never expands,
        // so the check has to look at the rows and not only at loaded nodes.
        script.expectMessage("cannot be deleted");
        tree.logic.deleteNode();
        QVERIFY(tree.nodes.contains("A1"));
        // An empty group goes with its empty subgroups.
        tree.nodes.setSelected("A5");
        tree.logic.deleteNode();
        QVERIFY(!tree.nodes.contains("A5"));
        QVERIFY(!tree.nodes.contains("A6"));
        QVERIFY(tree.logic.commitChanges(false, true));
        QVERIFY(data.storedDeleted("foodgroups", 5));
        QVERIFY(data.storedDeleted("foodgroups", 6));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deleteGroupChecksWhatOthersStored() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        // Meanwhile another user puts an ingredient into the empty subgroup.
        auto other = data.otherUser();
        // The tree was loaded before this row is written, so its nodes still show A6 as empty.
        // Only a look at the current store can find the newcomer.
        TreeData::add(*other->cursor("nutridat"), {{"id", data::Value(std::int64_t{40})},
                                                   {"parentid", data::Value(6.0)},
                                                   {"name", data::Value(std::string("Newcomer"))}});
        tree.nodes.setSelected("A5");
        script.expectMessage("cannot be deleted");
        tree.logic.deleteNode();
        QVERIFY(tree.nodes.contains("A5"));
        // A refusal must leave no half of the deletion behind, such as A6 already marked as
        // deleted.
        QVERIFY(!tree.logic.hasPendingChanges());
        // Ingredients deleted here first do not hold the group back.
        tree.logic.expand("A4");
        // Both deletions are still pending, so the store goes on listing Onion and Carrot under
        // group 4. The check for A4 has to set those two off against what it finds stored.
        tree.nodes.setSelected("I21");
        script.setNextAnswer(Answer::Ok, "Delete Onion?");
        tree.logic.deleteNode();
        tree.nodes.setSelected("I20");
        script.setNextAnswer(Answer::Ok, "Delete Carrot?");
        tree.logic.deleteNode();
        tree.nodes.setSelected("A4");
        tree.logic.deleteNode();
        QVERIFY(!tree.nodes.contains("A4"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void saveIsAllOrNothing() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        {
            auto setup = data.otherUser();
            TreeData::add(*setup->cursor("alookup"), {{"id", data::Value(std::int64_t{1})},
                                                      {"allergen", data::Value(std::int64_t{1})},
                                                      {"itemid", data::Value(std::int64_t{10})}});
        }
        Tree tree(data, renamingTo("Gruyere"));
        tree.logic.expand("A3");
        tree.logic.renameNode("I10");
        tree.nodes.setDropHighlight("A4");
        // Together with the rename and the link change below, this makes three pending changes in
        // three tables: nutridat, foodgroups and alookup.
        tree.logic.dropNode("AMNT", "A5");
        data::Cursor& links = *tree.workspace->cursor("Alookup");
        QVERIFY(links.goTop());
        QVERIFY(links.replace("allergen", data::Value(std::int64_t{2})));
        // Another user changes the same allergen link: the third store fails.
        {
            auto other = data.otherUser();
            data::Cursor& theirs = *other->cursor("alookup");
            QVERIFY(theirs.goTop());
            QVERIFY(theirs.replace("allergen", data::Value(std::int64_t{3})));
        }
        script.expectMessage("Another user");
        // The stored name and parent below are untouched although their own rows had no conflict,
        // and the three changes stay pending so that the save can be tried again.
        QVERIFY(!tree.logic.commitChanges(false, true));
        QCOMPARE(script.beeps, 1);
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Parmesan"));
        QCOMPARE(data.stored("foodgroups", 5, "parentid"), std::string("0"));
        QVERIFY(tree.logic.ingredients().hasPendingChanges());
        QVERIFY(tree.logic.groups().hasPendingChanges());
        QVERIFY(links.hasPendingChanges());
        // Without the conflicting change the same save goes through whole.
        links.revert(true);
        // revert dropped only the link's change, so the rename and the move are still pending and
        // now reach the store.
        QVERIFY(tree.logic.commitChanges(false, true));
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Gruyere"));
        QCOMPARE(data.stored("foodgroups", 5, "parentid"), std::string("4"));
        QVERIFY(!tree.logic.hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void closingQuestion() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        bool fatal = false;
        IngredientTreeRules::Neighbours neighbours = renamingTo("Gruyere");
        // fatal is captured by reference so the test can switch it later; it is declared before
        // the tree and so outlives it.
        neighbours.hadFatalError = [&fatal] { return fatal; };
        Tree tree(data, neighbours);
        tree.logic.expand("A3");
        QVERIFY(tree.logic.commitChanges(true, false));  // nothing pending: no question
        tree.logic.renameNode("I10");
        script.setNextAnswer(Answer::Cancel, "save the changes");
        // true as first argument stands for closing. Cancel gives false, which keeps the changes
        // and tells the caller to stay open.
        QVERIFY(!tree.logic.commitChanges(true, false));
        QVERIFY(tree.logic.hasPendingChanges());
        script.setNextAnswer(Answer::Cancel, "save the changes");
        QVERIFY(!tree.logic.commitChanges(false, false));  // OK/Cancel while open
        QCOMPARE(script.messages.last().buttons, app::MessageButtons::OkCancel);
        fatal = true;  // after a fatal error: discarded without a question
        QVERIFY(tree.logic.commitChanges(true, false));
        QVERIFY(!tree.logic.hasPendingChanges());
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Parmesan"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void jumpToItem() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        QVERIFY(tree.logic.selectItem(11));
        QCOMPARE(tree.nodes.selected()->key, QStringLiteral("I11"));
        QVERIFY(tree.nodes.node("A1")->expanded && tree.nodes.node("A3")->expanded);
        QCOMPARE(tree.logic.ingredients().integer("id"), std::int64_t{11});
        script.expectMessage("Orphaned Item");
        // Ingredient 30 has a row but no place in the tree, while 555 has no row at all; the two
        // get different messages.
        QVERIFY(!tree.logic.selectItem(30));
        script.expectMessage("Missing Item");
        QVERIFY(!tree.logic.selectItem(555));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void copyTreeReusesAndCreatesGroups() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        // Dairy and Cheese exist and are reused; only Soft cheese is created, below A2. The id
        // returned is that of the last group in the path.
        const std::int64_t id = tree.logic.createGroupPath({"Dairy", "Cheese", "Soft cheese"});
        QVERIFY(id > 0);
        QCOMPARE(tree.nodes.node(IngredientTreeRules::groupKey(id))->parent->key,
                 QStringLiteral("A2"));
        QCOMPARE(tree.nodes.node(IngredientTreeRules::groupKey(id))->image,
                 int(kImageReferenceGroup));
        QCOMPARE(tree.logic.createGroupPath({"Dairy", "Cheese", "Soft cheese"}), id);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void newRowAsksBeforeEditing() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        QVERIFY(tree.logic.ingredients().append());
        QVERIFY(tree.logic.ingredients().replace("name", data::Value(std::string("Fresh"))));
        script.setNextAnswer(Answer::Cancel, "not saved yet");
        // Without a key the check is about the current row, here the appended one that has never
        // been saved. Cancel means no editing.
        QVERIFY(!tree.logic.isOkToEdit());
        QVERIFY(tree.logic.isOkToEdit("I10"));  // a stored, unchanged row
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void getNodeData() {
        ScriptedInteraction script;
        const TreeData data = standardData();
        Tree tree(data);
        tree.logic.selectItem(20);
        const auto record = tree.logic.selectedIngredientFields();
        QVERIFY(!record.empty());
        bool hasName = false;
        for (const auto& [field, value] : record) {
            // The record leaves out id and parentid, which tie a row to its place in this tree;
            // the rest is handed on as pairs of field name and value.
            QVERIFY(field != "id" && field != "parentid");
            hasName = hasName || (field == "name" && data::valueText(value) == "Carrot");
        }
        QVERIFY(hasName);
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included at its end.
ALMANOR_GUI_TEST_MAIN(IngredientTreeTest)
#include "tst_ingredienttree.moc"
