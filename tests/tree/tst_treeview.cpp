// The tree view base driven by real Qt events on a real view: the drag
// threshold, rename by other buttons and by the edit gestures, the drop
// highlight, auto-scroll and clean().
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "tree/treeview.h"
#include "treetest.h"

using namespace almanor::ingredients;

namespace {

// Notes what reaches the two hooks and changes no nodes. Because handleDrop() does not clear the
// drop highlight either, a test can still inspect it after a drop.
class TestTree : public TreeView {
  public:
    explicit TestTree(TreeNodes& nodes) : TreeView(QStringLiteral("AMNT"), nodes, {}) {}
    QStringList renamed;
    QList<TreeDragPayload> drops;
    void changeName(TreeNode* node) override { renamed << node->key; }
    void handleDrop(const TreeDragPayload& source) override { drops << source; }
};

// Groups of two ingredients each.
void fill(TreeNodes& nodes, int groups) {
    nodes.setRootSorted(true);
    for (int g = 1; g <= groups; ++g) {
        const QString group = QStringLiteral("A%1").arg(g);
        // The number is padded to two digits because the groups are sorted by text: "Group 02"
        // comes before "Group 10", while "Group 2" would come after it.
        nodes.add({}, {group, QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0')), 5, true});
        // Group 3 gets I30 and I31; the factor of ten keeps the keys of different groups apart.
        nodes.add(group, {QStringLiteral("I%1").arg(g * 10), QStringLiteral("Item a"), 3});
        nodes.add(group, {QStringLiteral("I%1").arg(g * 10 + 1), QStringLiteral("Item b"), 3});
    }
}

// Sends the event directly and returns when it has been handled, so the caller can check the
// result on the next line. The point is in viewport coordinates. The drag must have entered
// before.
void sendDrag(QWidget* viewport, const QPoint& point, const QMimeData& data) {
    QDragMoveEvent move(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// Ends a drag with a drop at the point. It takes the same data as the enter and move events, since
// each event carries only a pointer to it.
void sendDrop(QWidget* viewport, const QPoint& point, const QMimeData& data) {
    QDropEvent drop(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

// Has to come before the moves: Qt remembers the widget that the drag entered and passes the later
// move, drop and leave events to it.
void enterDrag(QWidget* viewport, const QPoint& point, const QMimeData& data) {
    QDragEnterEvent enter(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
}

// A tree of forty expanded groups, or of five when `small` (with room below).
struct Fixture {
    // The view is shown and exposed before the groups are opened, so the rectangles that the tests
    // click on come from a real layout.
    explicit Fixture(bool small = false) : tree(nodes) {
        fill(nodes, small ? 5 : 40);
        tree.resize(300, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.expandAll();
    }
    // A drag a test left open (entered, never dropped or left) would leave Qt's
    // drag target pointing at this tree after it is gone; a leave ends it.
    ~Fixture() {
        // The runner is set for the class and not for one tree, so it would outlast the test, and
        // the tests' runners refer to local variables that are about to go.
        TreeView::setDragRunner({});
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree.viewport(), &leave);
    }
    // Works only for a node that is shown: a node in a closed group has an empty rectangle, whose
    // centre is no useful point.
    QPoint centre(const QString& key) const { return tree.nodeRect(key).center(); }
    QWidget* viewport() const { return tree.viewport(); }
    // Where there is no node: right of the last row of a short tree.
    QPoint empty() const {
        // Only the left edge of this rectangle is used; the height comes from the viewport, two
        // pixels above its lower edge. It is empty space only while the tree is short, so callers
        // use the small fixture and collapse it.
        const QRect last = tree.nodeRect(QStringLiteral("A1"));
        return {last.left() + 5, tree.viewport()->height() - 2};
    }
    // Declared before the tree, which works on these nodes, so they are built first and destroyed
    // last.
    TreeNodes nodes;
    TestTree tree;
};

}  // namespace

class TreeViewTest : public QObject {
    Q_OBJECT
  private slots:
    // The threshold holds for each axis separately and in both directions. A move of 10 and 10 is
    // about 14 pixels long and still starts nothing, while 11 along one axis is enough.
    void dragStartsPastTenPixels_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("starts");
        QTest::newRow("10 both ways") << QPoint(10, 10) << false;
        QTest::newRow("-10 both ways") << QPoint(-10, -10) << false;
        QTest::newRow("11 in x") << QPoint(11, 0) << true;
        QTest::newRow("11 in y") << QPoint(0, 11) << true;
        QTest::newRow("-11 in x") << QPoint(-11, 3) << true;
    }
    void dragStartsPastTenPixels() {
        QFETCH(QPoint, offset);
        QFETCH(bool, starts);
        Fixture f;
        QList<TreeDragPayload> started;
        // Takes the place of the real drag, which would hold the test in its own loop until the
        // button is released. It only keeps the payload.
        TreeView::setDragRunner(
            [&started](TreeView&, const QMimeData& data) { started << *readTreeDragData(&data); });
        // Another node is selected first, so that the selection of I20 further down can come only
        // from the press or the drag.
        f.nodes.setSelected(QStringLiteral("A1"));
        const QPoint press = f.centre(QStringLiteral("I20")) + QPoint(30, 0);
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(f.viewport(), press + offset);
        // The runner is called within the mouse move, so the count is final as soon as the move
        // returns.
        QCOMPARE(started.size(), starts ? 1 : 0);
        if (starts) {
            // The node under the press point goes, whatever is under the pointer.
            QCOMPARE(started.first().treeId, QStringLiteral("AMNT"));
            QCOMPARE(started.first().key, QStringLiteral("I20"));
            QCOMPARE(f.nodes.selected()->key, QStringLiteral("I20"));
            // Already cleared when the runner returns, with the button still down. Where no drag
            // started, the release below clears it.
            QVERIFY(!f.tree.inDrag);
        }
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, press + offset);
        QVERIFY(!f.tree.inDrag);
    }

    void pressOnEmptySpaceStartsNothing() {
        Fixture f(true);
        f.tree.collapseAll();
        int started = 0;
        TreeView::setDragRunner([&started](TreeView&, const QMimeData&) { ++started; });
        f.nodes.setSelected({});
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.empty());
        // Far more than ten pixels, so the distance is not what stops the drag. The press point
        // decides, and there was no node under it, wherever the pointer goes afterwards.
        QTest::mouseMove(f.viewport(), f.empty() - QPoint(0, 200));
        QTest::mouseMove(f.viewport(), f.empty() - QPoint(0, 250));
        QCOMPARE(started, 0);
        QVERIFY(f.tree.inDrag);  // still pressed: each move tries again
        QVERIFY(f.nodes.selected() == nullptr);
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.empty());
        QVERIFY(!f.tree.inDrag);
    }

    void otherButtonsRenameTheNodeUnderThePointer() {
        Fixture f;
        f.nodes.setSelected(QStringLiteral("A1"));
        // The clicked node and the selected node differ on purpose: the rename must go to I30
        // while A1 stays selected.
        QTest::mouseClick(f.viewport(), Qt::MiddleButton, {}, f.centre(QStringLiteral("I30")));
        QCOMPARE(f.tree.renamed, QStringList{QStringLiteral("I30")});
        QCOMPARE(f.nodes.selected()->key, QStringLiteral("A1"));
        // The selection lives in the node store and in the view's current index; both have to stay
        // where they were.
        QCOMPARE(f.tree.currentIndex(), f.tree.treeModel()->indexOf(QStringLiteral("A1")));
    }

    void editGesturesOpenTheRenameHookNeverAnEditor() {
        Fixture f;
        f.nodes.setSelected(QStringLiteral("I10"));
        f.tree.setFocus();
        QTest::keyClick(&f.tree, Qt::Key_F2);
        QCOMPARE(f.tree.renamed, QStringList{QStringLiteral("I10")});
        // The view's standard editor for a text would be a line edit among its children, so
        // finding none shows that only the hook ran.
        QVERIFY(f.tree.findChild<QLineEdit*>() == nullptr);
        // A slow second click on the selected node.
        const int interval = QApplication::doubleClickInterval();
        // A rename by a slow click waits until a double click is no longer possible. With an
        // interval of 1 ms it is due almost at once. The setting belongs to the whole application,
        // so the old value is put back.
        QApplication::setDoubleClickInterval(1);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centre(QStringLiteral("I10")));
        QTRY_COMPARE(f.tree.renamed.size(), 2);
        QApplication::setDoubleClickInterval(interval);
        QCOMPARE(f.tree.renamed.last(), QStringLiteral("I10"));
        QVERIFY(f.tree.findChild<QLineEdit*>() == nullptr);
    }

    // A slow second click renames only in a window that was active before
    // the press, on the node selected before it, and never while another
    // modal window is open or after one took the focus.
    void slowSecondClickOnlyInTheActiveWindow_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("renames");
        QTest::newRow("active, selected") << "" << true;
        QTest::newRow("another window active") << "inactive" << false;
        QTest::newRow("node not selected before") << "unselected" << false;
        QTest::newRow("modal window opens") << "modal" << false;
        QTest::newRow("modal window came and went") << "modal closed" << false;
    }
    void slowSecondClickOnlyInTheActiveWindow() {
        QFETCH(QString, before);
        QFETCH(bool, renames);
        Fixture f;
        // In the "unselected" case the click on I10 is the one that selects it, so it is a first
        // click and must not rename.
        f.nodes.setSelected(before == QLatin1String("unselected") ? QStringLiteral("I11")
                                                                  : QStringLiteral("I10"));
        QWidget other;
        if (before == QLatin1String("inactive")) {
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!f.tree.isActiveWindow());
        } else {
            QApplication::setActiveWindow(&f.tree);
            QVERIFY(QTest::qWaitForWindowActive(&f.tree));
            QTest::qWait(20);  // active a moment before the press
        }
        const int interval = QApplication::doubleClickInterval();
        // Long enough for the dialog to open while the rename is still pending, which is the
        // situation the modal cases are about.
        QApplication::setDoubleClickInterval(200);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centre(QStringLiteral("I10")));
        QDialog dialog;
        if (before.startsWith(QLatin1String("modal"))) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            if (before == QLatin1String("modal closed")) {
                // Hidden again before the wait, so at the end no modal window is open; having lost
                // the focus in between must be enough to cancel the rename.
                dialog.hide();
            }
        }
        // Twice the double click interval, so that a missing rename is really cancelled and not
        // just late.
        QTest::qWait(400);
        QApplication::setDoubleClickInterval(interval);
        QCOMPARE(f.tree.renamed, renames ? QStringList{QStringLiteral("I10")} : QStringList());
        // The click itself counts in every case: I10 is selected even where the rename is held
        // back.
        QCOMPARE(f.nodes.selected()->key, QStringLiteral("I10"));
    }

    void dropHighlightStaysOverEmptySpaceAndDropsReachTheHook() {
        Fixture f(true);
        f.tree.collapseAll();
        // The runner plays the target's part on the same tree: enter, moves and drop all happen
        // inside the mouse move that starts the drag.
        TreeView::setDragRunner([&f](TreeView&, const QMimeData& data) {
            enterDrag(f.viewport(), f.centre(QStringLiteral("A2")), data);
            sendDrag(f.viewport(), f.centre(QStringLiteral("A2")), data);
            QCOMPARE(f.nodes.dropHighlight()->key, QStringLiteral("A2"));
            sendDrag(f.viewport(), f.centre(QStringLiteral("A3")), data);
            // 62 pixels above the lower edge, still below the five closed rows. No node is there,
            // so the highlight stays on A3, the last node the drag passed.
            sendDrag(f.viewport(), f.empty() - QPoint(0, 60), data);
            QCOMPARE(f.nodes.dropHighlight()->key, QStringLiteral("A3"));
            sendDrop(f.viewport(), f.empty() - QPoint(0, 60), data);
        });
        const QPoint press = f.centre(QStringLiteral("A1"));
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, press);
        // 15 pixels down is past the threshold, so the runner has finished, drop included, when
        // this line returns.
        QTest::mouseMove(f.viewport(), press + QPoint(0, 15));
        QCOMPARE(f.tree.drops.size(), 1);
        QCOMPARE(f.tree.drops.first().key, QStringLiteral("A1"));
        QCOMPARE(f.nodes.dropHighlight()->key, QStringLiteral("A3"));  // the hook clears it
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, press + QPoint(0, 15));
        // A press clears it.
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, press);
        QVERIFY(f.nodes.dropHighlight() == nullptr);
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, press);
    }

    void dropHighlightGoesWhenTheDragLeaves() {
        Fixture f(true);
        f.tree.collapseAll();
        // The data is made by hand, so the target's side is tested without a press or a running
        // drag. It has to live until the last event that uses it.
        const auto data = makeTreeDragData({QStringLiteral("AMNT"), QStringLiteral("I10")});
        enterDrag(f.viewport(), f.centre(QStringLiteral("A2")), *data);
        sendDrag(f.viewport(), f.centre(QStringLiteral("A2")), *data);
        QCOMPARE(f.nodes.dropHighlight()->key, QStringLiteral("A2"));
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.viewport(), &leave);
        QVERIFY(f.nodes.dropHighlight() == nullptr);
    }

    void autoScrollNearTheEdges() {
        Fixture f;
        QScrollBar* bar = f.tree.verticalScrollBar();
        // The bar needs more than five steps of range, or the value set next would be cut to the
        // maximum.
        QVERIFY(bar->maximum() > 5);
        // Away from both ends, so that a step up and a step down can each be seen.
        bar->setValue(5);
        ScrollTimer* timer = f.tree.scrollTimer();
        QCOMPARE(timer->interval(), 75);
        const auto data = makeTreeDragData({QStringLiteral("AMNT"), QStringLiteral("I10")});
        const int height = f.viewport()->height();
        enterDrag(f.viewport(), QPoint(40, 100), *data);
        sendDrag(f.viewport(), QPoint(40, 10), *data);
        QVERIFY(timer->isEnabled());
        QCOMPARE(timer->scrollDirection, 0);
        // Called directly, so the test does not depend on real time: direction 0 takes the bar
        // from 5 to 4, and direction 1 below takes it back to 5.
        timer->tick();
        QCOMPARE(bar->value(), 4);  // one line per tick
        // 30 pixels from the top is already outside the upper zone, while 40 from the bottom,
        // tried next, is still inside the lower one. The two zones are not equally high.
        sendDrag(f.viewport(), QPoint(40, 30), *data);
        QVERIFY(!timer->isEnabled());
        sendDrag(f.viewport(), QPoint(40, height - 40), *data);
        QVERIFY(timer->isEnabled());
        QCOMPARE(timer->scrollDirection, 1);
        timer->tick();
        QCOMPARE(bar->value(), 5);
        // However the drag ends, the timer stops.
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.viewport(), &leave);
        QVERIFY(!timer->isEnabled());
        // The leave ended the drag, so each further way of ending it starts again with an enter.
        enterDrag(f.viewport(), QPoint(40, 10), *data);
        sendDrag(f.viewport(), QPoint(40, 10), *data);
        sendDrop(f.viewport(), QPoint(40, 10), *data);
        QVERIFY(!timer->isEnabled());
        enterDrag(f.viewport(), QPoint(40, 10), *data);
        sendDrag(f.viewport(), QPoint(40, 10), *data);
        QVERIFY(timer->isEnabled());
        // Sent to the tree and not to its viewport, unlike the drag events. Losing the focus has
        // to stop the timer and clear the highlight as a leave does.
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(&f.tree, &focusOut);
        QVERIFY(!timer->isEnabled());
        QVERIFY(f.nodes.dropHighlight() == nullptr);
        // A drag that the source ends (a cancel) stops the source's timer.
        TreeView::setDragRunner([&](TreeView& source, const QMimeData& dragged) {
            enterDrag(source.viewport(), QPoint(40, 10), dragged);
            sendDrag(source.viewport(), QPoint(40, 10), dragged);
            // The runner returns with the timer running and sends neither drop nor leave, so only
            // the source's own cleanup after the drag can stop it.
            QVERIFY(source.scrollTimer()->isEnabled());
        });
        // The bar still stands a few lines down, and A1 must be in sight to be pressed.
        f.tree.scrollToTop();
        const QPoint press = f.centre(QStringLiteral("A1"));
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(f.viewport(), press + QPoint(20, 0));
        QVERIFY(!timer->isEnabled());
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, press + QPoint(20, 0));
    }

    void withoutAllowDropNothingHappens() {
        Fixture f;
        // With this off the tree must ignore the whole sequence: no scrolling near the edge, no
        // highlight and no call of the drop hook.
        f.tree.allowDrop = false;
        const auto data = makeTreeDragData({QStringLiteral("AMNT"), QStringLiteral("I10")});
        enterDrag(f.viewport(), QPoint(40, 10), *data);
        sendDrag(f.viewport(), QPoint(40, 10), *data);
        QVERIFY(!f.tree.scrollTimer()->isEnabled());
        QVERIFY(f.nodes.dropHighlight() == nullptr);
        sendDrop(f.viewport(), QPoint(40, 10), *data);
        QVERIFY(f.tree.drops.isEmpty());
        // Foreign data is not a drag of the program's trees.
        f.tree.allowDrop = true;
        QMimeData text;
        // The text equals a real key, so the refusal must come from the kind of data and not from
        // an unknown node.
        text.setText(QStringLiteral("I10"));
        sendDrop(f.viewport(), QPoint(40, 10), text);
        QVERIFY(f.tree.drops.isEmpty());
    }

    void cleanLeavesOnlyTheTopLevel() {
        Fixture f;
        // Makes sure that there is something to close; otherwise the checks after clean() would
        // pass on a tree that was never open.
        QVERIFY(f.tree.isExpanded(f.tree.treeModel()->indexOf(QStringLiteral("A1"))));
        f.tree.clean();
        for (const TreeNode* top : f.nodes.root()->children) {
            QVERIFY(!f.tree.isExpanded(f.tree.treeModel()->indexOf(top)));
        }
        // A row in sight has a rectangle and a hidden one has an empty one: the group remains
        // visible while its ingredient is gone from view.
        QVERIFY(!f.tree.nodeRect(QStringLiteral("A2")).isEmpty());
        QVERIFY(f.tree.nodeRect(QStringLiteral("I20")).isEmpty());
    }
};

ALMANOR_TREE_TEST_MAIN(TreeViewTest)
#include "tst_treeview.moc"
