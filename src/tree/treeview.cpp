/*
 * Shows a node store as a tree widget and turns clicks, keys and drags into changes of that store
 * or into signals, leaving their meaning to the derived tree. Selection and expansion run both
 * ways between view and store, and guards stop a change from echoing back. A rename by slow second
 * click waits on a timer, which a double click, a lost focus or another command cancels. A drag
 * starts from the remembered press point, carries the tree's id and the node's key, and ends in
 * the target's handleDrop.
 */
#include "tree/treeview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cstdlib>
#include <utility>

namespace almanor::ingredients {

namespace {

// One runner shared by all trees and empty at first, in which case startNodeDrag runs a real
// QDrag. It is returned by reference so that setDragRunner can replace it.
TreeView::DragRunner& dragRunner() {
    static TreeView::DragRunner runner;
    return runner;
}

}  // namespace

// Set only while startNodeDrag runs, so the tree receiving a drop can reach the one the drag came
// from. The QPointer turns null if that tree is destroyed meanwhile.
QPointer<TreeView> TreeView::dragSource_;

// ------------------------------------------------------------------ ScrollTimer

ScrollTimer::ScrollTimer(QAbstractItemView* tree) : QObject(tree), view(tree) {
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, &ScrollTimer::tick);
}

void ScrollTimer::setEnabled(bool enabled) {
    // Drag moves enable the timer again and again. Restarting a running QTimer begins its interval
    // anew, so steady pointer movement would keep it from ever firing.
    if (enabled && !timer_.isActive()) {
        timer_.start();
    } else if (!enabled) {
        timer_.stop();
    }
}

void ScrollTimer::tick() {
    if (view == nullptr) {
        return;
    }
    // Direction 0 scrolls one step up, any other value one step down.
    view->verticalScrollBar()->triggerAction(scrollDirection == 0
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
}

// ------------------------------------------------------------------ TreeView

TreeView::TreeView(QString treeId, TreeNodes& nodes, TreeModel::IconFor iconFor, QWidget* parent)
    : QTreeView(parent), id_(std::move(treeId)), nodes_(nodes) {
    model_ = new TreeModel(nodes_, std::move(iconFor), this);
    // Setting the model also creates the selection model, which the handlers connected below use.
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Both triggers arrive in edit(), which asks for a rename instead of opening an editor.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The base starts drags and scrolls by itself; Qt's own ways stay off.
    setDragEnabled(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    timer_ = new ScrollTimer(this);
    renameTimer_.setSingleShot(true);
    connect(&renameTimer_, &QTimer::timeout, this, [this] {
        // The key is emptied before the dialog opens, and the node is looked up only now: if it
        // was removed during the wait, nothing happens.
        if (TreeNode* node = nodes_.node(std::exchange(renameKey_, QString()))) {
            askName(node);
        }
    });

    // The view's expansions are the store's; the derived tree then loads
    // what the node needs.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // The key is copied before the store is told, so nothing after that reads the node or the
        // index, which a listener may have changed.
        const QString key = model_->nodeAt(index)->key;
        nodes_.setExpanded(key, true);
        emit nodeExpanded(key);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        const QString key = model_->nodeAt(index)->key;
        nodes_.setExpanded(key, false);
        emit nodeCollapsed(key);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit nodeClicked(model_->nodeAt(index)->key);
        }
    });
    // The store's state shows in the view.
    connect(model_, &TreeModel::expansionChanged, this,
            [this](const QModelIndex& index, bool isExpanded) {
                // Breaks the circle: when the view itself was expanded, the store's echo finds
                // both sides equal and stops here.
                if (index.isValid() && QTreeView::isExpanded(index) != isExpanded) {
                    // The view's signal reaches the derived tree like a user's click.
                    setExpanded(index, isExpanded);
                }
            });
    connect(model_, &TreeModel::currentNodeChanged, this, [this](const QModelIndex& index) {
        // Set while currentChanged passes the view's own selection to the store, whose echo is
        // dropped here. In the other direction the flag makes currentChanged return early, so one
        // change sends selectedNodeChanged once whichever side began it.
        if (syncing_) {
            return;
        }
        syncing_ = true;
        if (index.isValid()) {
            setCurrentIndex(index);
        } else {
            // Qt keeps selection and current index apart, so both are cleared; NoUpdate leaves the
            // selection as it has just been set.
            selectionModel()->clearSelection();
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
        syncing_ = false;
        emit selectedNodeChanged(index.isValid() ? model_->nodeAt(index)->key : QString());
    });
    connect(model_, &TreeModel::highlightChanged, this, [this] { viewport()->update(); });
}

TreeView::~TreeView() {
    // The timer is a child object, deleted only later by the QObject base, so it is stopped while
    // the view is still whole.
    timer_->setEnabled(false);
}

void TreeView::setDragRunner(DragRunner runner) {
    dragRunner() = std::move(runner);
}

TreeNode* TreeView::nodeAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? model_->nodeAt(index) : nullptr;
}

QRect TreeView::nodeRect(const QString& key) const {
    const QModelIndex index = model_->indexOf(key);
    return index.isValid() ? visualRect(index) : QRect();
}

void TreeView::clean() {
    nodes_.clean();
}

// Stops the wait and forgets the key; harmless when no rename is waiting.
void TreeView::cancelRename() {
    renameTimer_.stop();
    renameKey_.clear();
}

void TreeView::openSelected() {
    TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        return;
    }
    // Copied because expanding sends nodeExpanded, and a listener may change the store before the
    // last signal goes out.
    const QString key = node->key;
    const QModelIndex index = model_->indexOf(key);
    // Repeats what the base does on a double click, so Return and a double click act alike.
    if (index.isValid() && expandsOnDoubleClick() && model_->hasChildren(index)) {
        setExpanded(index, !QTreeView::isExpanded(index));
    }
    emit nodeDoubleClicked(key);
}

void TreeView::renameSelected() {
    if (TreeNode* node = nodes_.selected()) {
        askName(node);
    }
}

// With a visible row whose left edge is 40 and bottom 60, the menu opens at (56, 60) in the
// viewport. With no selection, or a row scrolled out of sight, it opens at the viewport's top left
// corner.
QPoint TreeView::menuPointForKey() const {
    const TreeNode* node = nodes_.selected();
    const QRect rect = node != nullptr ? nodeRect(node->key) : QRect();
    const QPoint local = rect.isValid() && viewport()->rect().intersects(rect)
                             ? QPoint(rect.left() + 16, rect.bottom())
                             : QPoint(0, 0);
    return viewport()->mapToGlobal(local);
}

// The waiting slow click, the edit key, renameSelected and the extra mouse buttons all pass
// through here, so the test for a modal window covers each of them.
void TreeView::askName(TreeNode* node) {
    // One modal window at a time: a question open over the tree wins.
    if (QApplication::activeModalWidget() != nullptr) {
        return;
    }
    changeName(node);
}

// Qt calls the whole top-level window active even when another sub-window has the front, so the
// nearest enclosing sub-window has the last word.
bool TreeView::inActiveWindow() const {
    if (!isActiveWindow()) {
        return false;
    }
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w)) {
            return sub->mdiArea() == nullptr || sub->mdiArea()->activeSubWindow() == sub;
        }
    }
    return true;
}

void TreeView::windowActivated() {
    // Window and sub-window may both report one activation; the second report finds the flag set
    // and starts no further timer.
    if (justActivated_) {
        return;
    }
    justActivated_ = true;
    // The flag falls when the event loop next runs its timers, unless a press or a key clears it
    // sooner.
    QTimer::singleShot(0, this, [this] { justActivated_ = false; });
}

void TreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        windowActivated();
    }
    QTreeView::changeEvent(event);
}

void TreeView::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // Inside a workspace area the sub-window's activation counts too.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            // A tree can be shown many times; remembering the sub-window keeps each show from
            // adding another connection.
            if (watchedSubWindow_ != sub) {
                watchedSubWindow_ = sub;
                connect(sub, &QMdiSubWindow::aboutToActivate, this, &TreeView::windowActivated);
            }
            break;
        }
    }
}

void TreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // The store began this change, so the base's work above is all that is needed.
    if (syncing_) {
        return;
    }
    syncing_ = true;
    nodes_.setSelected(current.isValid() ? model_->nodeAt(current)->key : QString());
    syncing_ = false;
    emit selectedNodeChanged(current.isValid() ? model_->nodeAt(current)->key : QString());
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    nodes_.setDropHighlight({});
    // A drag may have taken its release for itself, leaving the flag set; without this reset the
    // next ordinary click would lose its release.
    swallowRelease_ = false;
    const QPoint point = event->position().toPoint();
    // A press that brings the window to the front is no slow second click.
    pressInActiveWindow_ = inActiveWindow() && !justActivated_;
    // Cleared only after the line above has read it. The result is kept in a member because the
    // base asks for a slow-click edit later, on the release.
    justActivated_ = false;
    if (!pressInActiveWindow_) {
        cancelRename();
    }
    if (event->button() == Qt::LeftButton) {
        // Arms a possible drag. The press point is kept because by the time the drag starts the
        // pointer may be over another node.
        inDrag = true;
        pressX = point.x();
        pressY = point.y();
        QTreeView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        cancelRename();
        // The right button selects the node under the pointer, as the left
        // one does, and asks for the menu over what is then selected.
        if (TreeNode* node = nodeAt(point)) {
            const QString key = node->key;
            // The selection changes first, then the click is signalled, then the menu is asked
            // for, so the menu's handler finds this node selected.
            setCurrentIndex(model_->indexOf(key));
            emit nodeClicked(key);
        }
        event->accept();
        emit contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    // Any other button renames the node under the pointer; the selection
    // stays where it was.
    if (TreeNode* node = nodeAt(point)) {
        askName(node);
    }
    event->accept();
}

void TreeView::keyPressEvent(QKeyEvent* event) {
    // A key typed in the window: it was active already.
    justActivated_ = false;
    // Enter on the number pad carries the keypad modifier; without removing it the comparisons
    // with NoModifier would fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != QAbstractItemView::EditingState) {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            cancelRename();
            openSelected();
            event->accept();
            return;
        }
        if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            // Cancelled before the signal, or the rename dialog could come up on top of whatever
            // the deletion asks.
            cancelRename();
            emit deleteRequested();
            event->accept();
            return;
        }
        if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
            (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            cancelRename();
            emit contextMenuRequested(menuPointForKey());
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TreeView::contextMenuEvent(QContextMenuEvent* event) {
    // A press of the right button asked already; the platform's menu key
    // comes here when it does not come as a key.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        emit contextMenuRequested(menuPointForKey());
    }
    event->accept();
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // While the left button is held the selection does not follow the
    // pointer: only the node under the press point can be dragged.
    if (!inDrag) {
        // The press has already become a drag or been refused one, so further moves do nothing
        // until the next press.
        return;
    }
    const QPoint point = event->position().toPoint();
    // A distance of exactly kDragDistance on both axes is still a click; one pixel more on either
    // axis starts the drag.
    if (std::abs(point.x() - pressX) <= kDragDistance &&
        std::abs(point.y() - pressY) <= kDragDistance) {
        return;
    }
    TreeNode* node = nodeAt(QPoint(pressX, pressY));
    if (node == nullptr) {
        return;  // still pressed: the next move tries again
    }
    // Cleared before the drag, which can run an event loop of its own. A node that canDrag refuses
    // is not tried again during this press.
    inDrag = false;
    nodes_.setSelected(node->key);
    viewport()->update();
    if (canDrag(*node)) {
        startNodeDrag(node);
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    inDrag = false;
    if (std::exchange(swallowRelease_, false)) {
        event->accept();
        return;  // the drag took this press
    }
    // Other buttons did their work on the press; passing their release on would let the base treat
    // it as a click.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair may have started the wait for a rename.
    cancelRename();
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    // Looked up after the base has expanded or collapsed the node, since the listeners of that may
    // change the store.
    if (TreeNode* node = nodeAt(event->position().toPoint())) {
        emit nodeDoubleClicked(node->key);
    }
}

void TreeView::startNodeDrag(TreeNode* node) {
    const std::unique_ptr<QMimeData> payload = makeTreeDragData({id_, node->key});
    // Set before the drag runs, so that a release arriving during it is swallowed too.
    swallowRelease_ = true;
    dragSource_ = this;
    if (dragRunner()) {
        dragRunner()(*this, *payload);
    } else {
        auto* drag = new QDrag(this);
        // QDrag takes ownership of its data, while `payload` stays owned here, so the drag gets a
        // copy.
        auto* copy = new QMimeData;
        copy->setData(kTreeNodeMimeType, payload->data(kTreeNodeMimeType));
        drag->setMimeData(copy);
        const QIcon icon = model_->data(model_->indexOf(node), Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            drag->setPixmap(icon.pixmap(24, 24));
        }
        // Does not return until the drag is over, which keeps dragSource_ valid for the drop. Qt
        // deletes the drag object itself.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    }
    // However the drag ended, the scrolling ends with it.
    dragSource_ = nullptr;
    timer_->setEnabled(false);
}

void TreeView::dragEnterEvent(QDragEnterEvent* event) {
    // A tree that takes no drops shows the no-drop pointer.
    if (!allowDrop || !readTreeDragData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!allowDrop || !readTreeDragData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPoint point = event->position().toPoint();
    const int y = point.y();
    const int height = viewport()->height();
    // The zones leave out the edges: in a viewport 300 high, 0 and 300 do not scroll, and the
    // lower zone ends at 299. Where the view is so low that the zones overlap, the upper one wins.
    if (y > 0 && y < kTopZone) {
        timer_->scrollDirection = 0;
        timer_->setEnabled(true);
    } else if (y > height - kBottomZone && y < height) {
        timer_->scrollDirection = 1;
        timer_->setEnabled(true);
    } else {
        timer_->setEnabled(false);
    }
    // Over empty space the highlight stays on the last node.
    if (TreeNode* node = nodeAt(point)) {
        nodes_.setDropHighlight(node->key);
    }
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    timer_->setEnabled(false);
    nodes_.setDropHighlight({});
    QAbstractItemView::dragLeaveEvent(event);
}

void TreeView::dropEvent(QDropEvent* event) {
    timer_->setEnabled(false);
    // The drag may have come from another tree, whose scrolling has to stop as well.
    if (dragSource_ != nullptr) {
        dragSource_->scrollTimer()->setEnabled(false);
    }
    const std::optional<TreeDragPayload> payload = readTreeDragData(event->mimeData());
    if (!payload || !allowDrop) {
        event->ignore();
        return;
    }
    // The tree moves nothing itself: the derived tree decides.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Called last, with the event already answered. The payload holds an id and a key rather than
    // a node pointer, and the drop highlight has not been cleared here.
    handleDrop(*payload);
}

void TreeView::focusOutEvent(QFocusEvent* event) {
    // Whatever took the focus (a message box among them) took the click too.
    cancelRename();
    timer_->setEnabled(false);
    nodes_.setDropHighlight({});
    QTreeView::focusOutEvent(event);
}

// True tells Qt that the request was taken care of, though no editor opens; false means nothing
// will happen.
bool TreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* /*event*/) {
    // The label editor never opens: the rename dialog takes its place.
    switch (trigger) {
        case QAbstractItemView::SelectedClicked:
            // Only in a window that was active before the press.
            if (index.isValid() && pressInActiveWindow_) {
                renameLater(model_->nodeAt(index)->key);
                return true;
            }
            return false;
        case QAbstractItemView::EditKeyPressed:
            // Takes the store's selected node, not the index passed in.
            if (TreeNode* node = nodes_.selected()) {
                askName(node);
                return true;
            }
            return false;
        // Every other trigger is refused, a call of edit() from code included.
        default:
            return false;
    }
}

void TreeView::renameLater(const QString& key) {
    // A second click that turns out to be half of a double click is no rename.
    renameKey_ = key;
    // Starting again replaces a wait already running, so only the latest key is asked about.
    renameTimer_.start(QApplication::doubleClickInterval());
}

void TreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    const TreeNode* highlight = nodes_.dropHighlight();
    if (highlight != nullptr && index.isValid() && model_->nodeAt(index) == highlight) {
        QStyleOptionViewItem marked = option;
        // Filled first, because the base then draws the row's contents over it. The option is
        // copied since the one passed in is const.
        painter->fillRect(option.rect, palette().color(QPalette::Highlight).lighter(160));
        marked.state |= QStyle::State_MouseOver;
        QTreeView::drawRow(painter, marked, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

}  // namespace almanor::ingredients
