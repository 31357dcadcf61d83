// The node store of every tree and its item model: the control's skipped
// steps, sorting, moves, paths, selection and collapsing.
#include <QAbstractItemModelTester>

#include "tree/treemodel.h"
#include "tree/treenodes.h"
#include "treetest.h"

using namespace almanor::ingredients;
using almanor::ingredients::testing::childTexts;

namespace {

// Top > (Beta group > (apple, Banana)), Second
void fill(TreeNodes& nodes) {
    // Set before the first top node is added. Below that, parents come before their children,
    // because add() refuses a node whose parent is missing.
    nodes.setRootSorted(true);
    nodes.add({}, {"A1", "Top", 5, true});
    nodes.add({}, {"A2", "Second", 5, true});
    nodes.add("A1", {"A3", "Beta group", 5, true});
    nodes.add("A3", {"I1", "Banana", 3});
    nodes.add("A3", {"I2", "apple", 3});
}

}  // namespace

class TreeNodesTest : public QObject {
    Q_OBJECT
  private slots:
    void failuresAreSkippedSteps() {
        TreeNodes nodes;
        // The tester follows the model's signals and turns a broken model rule into a test
        // failure. It is created before the nodes are filled in, so the insertions are checked as
        // well.
        QAbstractItemModelTester tester(new TreeModel(nodes, {}, this),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(nodes);
        QVERIFY(nodes.add({}, {"A1", "Again", 5}) == nullptr);      // duplicate key
        QVERIFY(nodes.add("A99", {"A7", "Orphan", 5}) == nullptr);  // missing parent
        QVERIFY(!nodes.remove("I99"));                              // missing key
        // The five nodes of fill(); the root is not counted and the refused additions left nothing
        // behind.
        QCOMPARE(nodes.count(), 5);
        QCOMPARE(nodes.node("A1")->text, QStringLiteral("Top"));

        // A3 lies below A1, so this move would cut both off from the root in a loop. It is refused
        // and leaves a mark in cyclicAttempt.
        QVERIFY(!nodes.move("A1", "A3"));  // under its own descendant
        QVERIFY(nodes.cyclicAttempt);
        // Cleared by hand so that the next check can pass only if the second attempt sets the flag
        // again.
        nodes.cyclicAttempt = false;
        QVERIFY(!nodes.move("A1", "A1"));  // under itself
        QVERIFY(nodes.cyclicAttempt);
        QCOMPARE(nodes.node("A3")->parent->key, QStringLiteral("A1"));
        // The path runs from the top node down, joined by backslashes, without the root.
        QCOMPARE(nodes.fullPath("I1"), QStringLiteral("Top\\Beta group\\Banana"));
    }

    void sortedChildren() {
        TreeNodes nodes;
        QAbstractItemModelTester tester(new TreeModel(nodes, {}, this),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(nodes);
        QCOMPARE(childTexts(nodes), (QStringList{"Second", "Top"}));
        QCOMPARE(childTexts(nodes, "A3"), (QStringList{"apple", "Banana"}));
        nodes.add("A3", {"I3", " zest", 3});  // a leading blank sorts first
        nodes.add("A3", {"I4", "Apple", 3});
        // Case is ignored first and decides only between equal words: "Apple" was added last but
        // stands before "apple", so the order of adding does not break the tie.
        QCOMPARE(childTexts(nodes, "A3"), (QStringList{" zest", "Apple", "apple", "Banana"}));
        // Renaming and moving keep the order.
        nodes.setText("I3", "Cherry");
        QCOMPARE(childTexts(nodes, "A3"), (QStringList{"Apple", "apple", "Banana", "Cherry"}));
        nodes.setText("I1", "aardvark");
        QCOMPARE(childTexts(nodes, "A3"), (QStringList{"aardvark", "Apple", "apple", "Cherry"}));
        QVERIFY(nodes.move("I4", "A2"));
        QVERIFY(nodes.move("A3", "A2"));
        QCOMPARE(childTexts(nodes, "A2"), (QStringList{"Apple", "Beta group"}));
        // Many at once, among existing children.
        QCOMPARE(nodes.addChildren("A2", {{"I10", "Zebra", 3},
                                          {"I11", "Avocado", 3},
                                          {"I12", "Bean", 3},
                                          {"I10", "Twice", 3},
                                          {"I4", "Present", 3}}),
                 3);
        // Three of five were added: the second I10 repeats a key of the same batch and I4 is
        // already there. The first text wins both times, so "Zebra" and "Apple" remain.
        QCOMPARE(childTexts(nodes, "A2"),
                 (QStringList{"Apple", "Avocado", "Bean", "Beta group", "Zebra"}));
        // Each node stores its own row, so every insertion has to renumber the siblings after it.
        for (const TreeNode* child : nodes.node("A2")->children) {
            QCOMPARE(nodes.node("A2")->children[static_cast<std::size_t>(child->row)], child);
        }
    }

    void removalMovesTheSelection() {
        TreeNodes nodes;
        QAbstractItemModelTester tester(new TreeModel(nodes, {}, this),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(nodes);
        nodes.setSelected("I2");  // apple, before Banana
        nodes.setDropHighlight("I1");
        QVERIFY(nodes.remove("I2"));
        // The next sibling in sorted order takes over the selection.
        QCOMPARE(nodes.selected()->key, QStringLiteral("I1"));
        QVERIFY(nodes.remove("I1"));  // last child: the parent
        QCOMPARE(nodes.selected()->key, QStringLiteral("A3"));
        // The highlight was on I1, which is gone, so the store must not keep pointing at it.
        QVERIFY(nodes.dropHighlight() == nullptr);
        // The selected A3 goes together with A1, so the selection has to leave the whole subtree;
        // A2 is the only node left to take it.
        QVERIFY(nodes.remove("A1"));  // with its subtree
        QVERIFY(!nodes.contains("A3"));
        QCOMPARE(nodes.selected()->key, QStringLiteral("A2"));
    }

    void cleanCollapsesTheTopLevel() {
        TreeNodes nodes;
        fill(nodes);
        for (const char* key : {"A1", "A2", "A3"}) {
            nodes.setExpanded(key, true);
        }
        nodes.clean();
        QVERIFY(!nodes.node("A1")->expanded);
        QVERIFY(!nodes.node("A2")->expanded);
    }
};

ALMANOR_TREE_TEST_MAIN(TreeNodesTest)
#include "tst_treenodes.moc"
