// The filter of the trees: the matching rule (words in any order, accents
// and case ignored), the narrowed model without a view (which nodes show,
// which headings open, what an empty filter gives back), changes of the tree
// while the filter is on, and the filter box on a real view with real keys.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

#include "tree/namematcher.h"
#include "tree/treefilter.h"
#include "tree/treefilterbox.h"
#include "tree/treeview.h"
#include "treetest.h"

using namespace almanor::ingredients;

namespace {

class TestTree : public TreeView {
  public:
    explicit TestTree(TreeNodes& nodes, QWidget* parent = nullptr)
        : TreeView(QStringLiteral("AMNT"), nodes, {}, parent) {}
    void changeName(TreeNode*) override {}
    void handleDrop(const TreeDragPayload&) override {}
};

std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

// Dairy (Skimmed milk, Crème fraîche, Cheddar); Desserts (Baked (Crème
// brûlée), Fruit salad); Milk products (Butter). Desserts is open.
void fill(TreeNodes& nodes) {
    nodes.setRootSorted(true);
    nodes.add({}, {QStringLiteral("A1"), QStringLiteral("Dairy"), 5, true});
    nodes.add(QStringLiteral("A1"), {QStringLiteral("I1"), QStringLiteral("Skimmed milk"), 3});
    nodes.add(QStringLiteral("A1"), {QStringLiteral("I2"), QStringLiteral("Crème fraîche"), 3});
    nodes.add(QStringLiteral("A1"), {QStringLiteral("I3"), QStringLiteral("Cheddar"), 3});
    nodes.add({}, {QStringLiteral("A2"), QStringLiteral("Desserts"), 5, true});
    nodes.add(QStringLiteral("A2"), {QStringLiteral("A3"), QStringLiteral("Baked"), 5, true});
    nodes.add(QStringLiteral("A3"), {QStringLiteral("I4"), QStringLiteral("Crème brûlée"), 3});
    nodes.add(QStringLiteral("A2"), {QStringLiteral("I5"), QStringLiteral("Fruit salad"), 3});
    nodes.add({}, {QStringLiteral("A4"), QStringLiteral("Milk products"), 5, true});
    nodes.add(QStringLiteral("A4"), {QStringLiteral("I6"), QStringLiteral("Butter"), 3});
    nodes.setExpanded(QStringLiteral("A2"), true);
}

// The texts the model shows, depth first, children indented by two blanks.
QStringList shownTexts(const TreeModel& model, const QModelIndex& parent = {}, int depth = 0) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        texts << QString(depth * 2, QLatin1Char(' ')) + model.data(index).toString();
        texts << shownTexts(model, index, depth + 1);
    }
    return texts;
}

// The rows a view shows (open headings only), depth first.
QStringList visibleTexts(const QTreeView& view) {
    QStringList texts;
    for (QModelIndex at = view.model()->index(0, 0); at.isValid(); at = view.indexBelow(at)) {
        texts << at.data().toString();
    }
    return texts;
}

QStringList openKeys(const TreeNodes& nodes) {
    QStringList keys;
    for (const QString key : {"A1", "A2", "A3", "A4"}) {
        if (nodes.node(key) != nullptr && nodes.node(key)->expanded) {
            keys << key;
        }
    }
    return keys;
}

// The store, its model (checked by Qt's model tester) and a filter.
struct Narrowed {
    Narrowed()
        : model(nodes),
          tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest),
          filter(nodes, model) {
        fill(nodes);
    }
    TreeNodes nodes;
    TreeModel model;
    QAbstractItemModelTester tester;
    TreeFilter filter;
};

// A window of a filter box over a tree view.
struct Walk {
    Walk() {
        tree = new TestTree(nodes, &window);
        fill(nodes);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tree);
        box = TreeFilterBox::placeAbove(*tree, [this] { ++loads; });
        window.resize(300, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
    }
    TreeNodes nodes;
    QWidget window;
    TestTree* tree = nullptr;
    TreeFilterBox* box = nullptr;
    int loads = 0;
};

}  // namespace

class TreeFilterTest : public QObject {
    Q_OBJECT
  private slots:
    void namesMatchByWordsWithoutCaseOrAccents_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("accents") << "creme brulee"
                                 << "Crème brûlée" << true;
        QTest::newRow("accent typed") << "brûlée"
                                      << "Creme brulee" << true;
        QTest::newRow("decomposed") << "cafe" << QStringLiteral("Cafe\u0301 au lait") << true;
        QTest::newRow("any order") << "milk skimmed"
                                   << "Skimmed milk" << true;
        QTest::newRow("case") << "MILK"
                              << "skimmed Milk" << true;
        QTest::newRow("part of a word") << "skim"
                                        << "Skimmed milk" << true;
        QTest::newRow("blanks around") << "  milk   skimmed "
                                       << "Skimmed milk" << true;
        QTest::newRow("sharp s") << "strasse"
                                 << "Straße" << true;
        QTest::newRow("every word needed") << "milk cream"
                                           << "Skimmed milk" << false;
        QTest::newRow("no letter dropped") << "creme"
                                           << "Cream" << false;
        QTest::newRow("one word twice") << "milk milk"
                                        << "Milk" << true;
        QTest::newRow("empty") << ""
                               << "Anything" << true;
    }
    void namesMatchByWordsWithoutCaseOrAccents() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(NameMatcher(u16(filter)).matches(u16(name)), matches);
    }

    void theModelShowsTheMatchesWithTheirHeadingsOpen() {
        Narrowed t;
        t.filter.setText(QStringLiteral("creme"));
        QCOMPARE(shownTexts(t.model), (QStringList{"Dairy", "  Crème fraîche", "Desserts",
                                                   "  Baked", "    Crème brûlée"}));
        QCOMPARE(openKeys(t.nodes), (QStringList{"A1", "A2", "A3"}));
        QCOMPARE(t.filter.matchCount(), 2);
        QCOMPARE(t.filter.firstMatch()->key, QStringLiteral("I2"));
        // Typing on narrows further.
        t.filter.setText(QStringLiteral("creme bru"));
        QCOMPARE(shownTexts(t.model), (QStringList{"Desserts", "  Baked", "    Crème brûlée"}));
        t.filter.setText(QStringLiteral("nothing like it"));
        QCOMPARE(shownTexts(t.model), QStringList());
        QCOMPARE(t.filter.firstMatch(), nullptr);
    }

    void aMatchingHeadingShowsItsMatchesOrAllItHolds() {
        Narrowed t;
        // Only the heading "Milk products" matches: it shows, open, with all
        // it holds, and is the first match.
        t.filter.setText(QStringLiteral("products"));
        QCOMPARE(shownTexts(t.model), (QStringList{"Milk products", "  Butter"}));
        QVERIFY(t.nodes.node(QStringLiteral("A4"))->expanded);
        QCOMPARE(t.filter.firstMatch()->key, QStringLiteral("A4"));
        // With a match under it, the heading shows that match only.
        t.filter.setText({});
        t.nodes.add(QStringLiteral("A4"), {QStringLiteral("I8"), QStringLiteral("Milk powder"), 3});
        t.filter.setText(QStringLiteral("milk"));
        QCOMPARE(shownTexts(t.model),
                 (QStringList{"Dairy", "  Skimmed milk", "Milk products", "  Milk powder"}));
        QCOMPARE(t.filter.matchCount(), 3);
        QCOMPARE(t.filter.firstMatch()->key, QStringLiteral("I1"));
    }

    void anEmptyFilterGivesTheTreeBackAsItWas() {
        Narrowed t;
        t.filter.setText(QStringLiteral("c"));
        t.filter.setText(QStringLiteral("cr"));
        t.filter.setText(QString());
        QVERIFY(!t.filter.isActive());
        QCOMPARE(shownTexts(t.model).size(), 10);
        QCOMPARE(openKeys(t.nodes), QStringList{"A2"});
        // A node selected while filtering stays in sight: its headings open.
        t.filter.setText(QStringLiteral("brulee"));
        t.nodes.setSelected(QStringLiteral("I4"));
        t.filter.setText(QStringLiteral("   "));
        QCOMPARE(openKeys(t.nodes), (QStringList{"A2", "A3"}));
        QCOMPARE(t.nodes.selected()->key, QStringLiteral("I4"));
    }

    void theSelectionNeverRestsOutOfSight() {
        Narrowed t;
        t.nodes.setSelected(QStringLiteral("I1"));
        t.filter.setText(QStringLiteral("milk"));
        QCOMPARE(t.nodes.selected()->key, QStringLiteral("I1"));
        t.filter.setText(QStringLiteral("cheddar"));
        QCOMPARE(t.nodes.selected(), nullptr);
    }

    void aNodeFoundOutOfSightEndsTheFilter() {
        Narrowed t;
        bool ended = false;
        t.filter.setOnEnded([&ended] { ended = true; });
        t.filter.setText(QStringLiteral("creme"));
        // The find dialog (or another window) selects a node the filter hides.
        t.nodes.setSelected(QStringLiteral("I6"));
        QVERIFY(ended);
        QVERIFY(!t.filter.isActive());
        QCOMPARE(t.filter.text(), QString());
        QCOMPARE(t.nodes.selected()->key, QStringLiteral("I6"));
        QVERIFY(t.model.indexOf(QStringLiteral("I6")).isValid());
        QCOMPARE(openKeys(t.nodes), (QStringList{"A2", "A4"}));
    }

    void theTreeChangesCorrectlyWhileFiltered() {
        Narrowed t;
        t.filter.setText(QStringLiteral("creme"));
        // Added under a closed heading, not matching: in sight, its heading
        // open, until the text changes.
        t.nodes.setExpanded(QStringLiteral("A1"), false);
        t.nodes.add(QStringLiteral("A1"), {QStringLiteral("I7"), QStringLiteral("Yoghurt"), 3});
        QVERIFY(t.model.indexOf(QStringLiteral("I7")).isValid());
        QVERIFY(t.nodes.node(QStringLiteral("A1"))->expanded);
        // Renamed so that it no longer matches: still in sight.
        t.nodes.setText(QStringLiteral("I2"), QStringLiteral("Sour cream"));
        QVERIFY(t.model.indexOf(QStringLiteral("I2")).isValid());
        // Moved (a drop) into a heading out of sight: in sight there.
        t.nodes.move(QStringLiteral("I4"), QStringLiteral("A4"));
        QCOMPARE(shownTexts(t.model), (QStringList{"Dairy", "  Sour cream", "  Yoghurt",
                                                   "Milk products", "  Crème brûlée"}));
        QVERIFY(t.model.indexOf(QStringLiteral("A4")).isValid());
        QVERIFY(t.nodes.node(QStringLiteral("A4"))->expanded);
        QCOMPARE(t.model.parent(t.model.indexOf(QStringLiteral("I4"))),
                 t.model.indexOf(QStringLiteral("A4")));
        // Deleted: gone, and the heading left empty goes too.
        t.nodes.setSelected(QStringLiteral("I4"));
        t.nodes.remove(QStringLiteral("I4"));
        QVERIFY(!t.model.indexOf(QStringLiteral("A4")).isValid());
        QCOMPARE(t.nodes.selected(), nullptr);
        QCOMPARE(shownTexts(t.model), (QStringList{"Dairy", "  Sour cream", "  Yoghurt"}));
        // The next keystroke narrows by the names as they are now.
        t.filter.setText(QStringLiteral("cream"));
        QCOMPARE(shownTexts(t.model), (QStringList{"Dairy", "  Sour cream"}));
    }

    void aTreeLoadedAnewEndsTheFilter() {
        Narrowed t;
        bool ended = false;
        t.filter.setOnEnded([&ended] { ended = true; });
        t.filter.setText(QStringLiteral("creme"));
        t.nodes.clear();
        QVERIFY(ended);
        QVERIFY(!t.filter.isActive());
        fill(t.nodes);
        QCOMPARE(shownTexts(t.model).size(), 10);
    }

    void theBoxNarrowsTheViewAsTheUserTypes() {
        Walk w;
        QTest::keyClicks(w.box, QStringLiteral("creme brulee"));
        QCOMPARE(w.loads, 1);  // what is unloaded loads once
        QCOMPARE(visibleTexts(*w.tree), (QStringList{"Desserts", "Baked", "Crème brûlée"}));
        QSignalSpy opened(w.tree, &TreeView::nodeDoubleClicked);
        QTest::keyClick(w.box, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("I4"));
        QCOMPARE(w.tree->currentIndex(), w.tree->treeModel()->indexOf(QStringLiteral("I4")));
        // Escape empties the box; the tree is as it was, the match in sight.
        QTest::keyClick(w.box, Qt::Key_Escape);
        QCOMPARE(w.box->text(), QString());
        QCOMPARE(visibleTexts(*w.tree), (QStringList{"Dairy", "Desserts", "Baked", "Crème brûlée",
                                                     "Fruit salad", "Milk products"}));
        QCOMPARE(w.tree->currentIndex(), w.tree->treeModel()->indexOf(QStringLiteral("I4")));
        QCOMPARE(w.loads, 1);
    }

    void downGoesIntoTheTreeAndCtrlFComesBack() {
        Walk w;
        QTest::keyClicks(w.box, QStringLiteral("milk skimmed"));
        QTest::keyClick(w.box, Qt::Key_Down);
        QVERIFY(w.tree->hasFocus());
        QCOMPARE(w.nodes.selected()->key, QStringLiteral("I1"));
        QCOMPARE(w.tree->currentIndex(), w.tree->treeModel()->indexOf(QStringLiteral("I1")));
        QTest::keyClick(w.tree, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.box->hasFocus());
        QCOMPARE(w.box->selectedText(), QStringLiteral("milk skimmed"));
        // Tab goes from the box to the tree.
        QTest::keyClick(w.box, Qt::Key_Tab);
        QVERIFY(w.tree->hasFocus());
    }

    void theViewFollowsChangesWhileFiltered() {
        Walk w;
        QTest::keyClicks(w.box, QStringLiteral("crem"));
        w.nodes.setSelected(QStringLiteral("I2"));
        // A drop moves the selected match under another heading.
        w.nodes.move(QStringLiteral("I2"), QStringLiteral("A4"));
        QCOMPARE(visibleTexts(*w.tree), (QStringList{"Desserts", "Baked", "Crème brûlée",
                                                     "Milk products", "Crème fraîche"}));
        QCOMPARE(w.tree->currentIndex(), w.tree->treeModel()->indexOf(QStringLiteral("I2")));
        // Emptying the box closes what the filter opened.
        QTest::keyClick(w.box, Qt::Key_Escape);
        QCOMPARE(visibleTexts(*w.tree), (QStringList{"Dairy", "Desserts", "Baked", "Fruit salad",
                                                     "Milk products", "Butter", "Crème fraîche"}));
    }
};

ALMANOR_TREE_TEST_MAIN(TreeFilterTest)
#include "tst_treefilter.moc"
