// The base of every tree of the program: a thin Qt tree view over a TreeNodes
// store. It starts a drag only after the pointer moved more than 10 pixels
// from the press point, keeps its own drop highlight, scrolls by itself near
// its top and bottom edges while a drag is over it, hands drops to the
// derived tree, renames through a dialog (never in place) and collapses the
// whole tree. Keys: Return or Enter opens the selected node as a double click
// does, Delete and the menu key (or Shift+F10) ask the window for its
// deletion and its context menu; the right button selects the node under the
// pointer and asks for the menu, any other button renames that node. A slow second click renames
// only in a window that was already active, on the node selected before the press, and never while
// another modal window is open. What touches data lives in the two hooks of the derived tree.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "tree/tree_drag.h"
#include "tree/treemodel.h"
#include "tree/treenodes.h"

namespace almanor::ingredients {

// The auto-scroll timer: each tick scrolls its tree one line up
// (scrollDirection 0) or down (1). Tests call tick() instead of waiting.
class ScrollTimer : public QObject {
    Q_OBJECT
  public:
    static constexpr int kInterval = 75;
    explicit ScrollTimer(QAbstractItemView* tree);

    int interval() const { return timer_.interval(); }
    int scrollDirection = 0;
    QPointer<QAbstractItemView> view;

    void setEnabled(bool enabled);
    bool isEnabled() const { return timer_.isActive(); }
    // One tick: one single step of the tree's vertical scroll bar.
    void tick();

  private:
    QTimer timer_;
};

class TreeView : public QTreeView {
    Q_OBJECT
  public:
    static constexpr int kDragDistance = 10;  // more than this, in x or in y
    static constexpr int kTopZone = 25;
    static constexpr int kBottomZone = 50;

    TreeView(QString treeId, TreeNodes& nodes, TreeModel::IconFor iconFor,
             QWidget* parent = nullptr);
    ~TreeView() override;

    // Which tree a dragged node comes from ("AMNT", "AMRT", "MWNT").
    const QString& id() const { return id_; }
    bool allowDrop = true;
    ScrollTimer* scrollTimer() const { return timer_; }
    bool inDrag = false;
    int pressX = 0;
    int pressY = 0;

    TreeNodes& nodes() const { return nodes_; }
    TreeModel* treeModel() const { return model_; }
    // The node under a point of the viewport, or null.
    TreeNode* nodeAt(const QPoint& point) const;
    // The viewport rectangle of a node's row (empty when not shown).
    QRect nodeRect(const QString& key) const;

    // Collapses every top-level node.
    void clean();
    // Forgets the rename a slow second click has asked for (the click was
    // taken for something else).
    void cancelRename();
    // What a double click on the selected node does: a node with children
    // opens or closes, then nodeDoubleClicked. Nothing without a selection.
    void openSelected();
    // Renames the selected node (unless a modal window is open).
    void renameSelected();

    // The hooks of the derived tree.
    virtual void changeName(TreeNode* node) = 0;
    virtual void handleDrop(const TreeDragPayload& source) = 0;
    // Whether a drag starts on the node once it has been selected.
    virtual bool canDrag(const TreeNode& /*node*/) const { return true; }

    // Runs instead of the platform's drag loop (the offscreen platform has
    // none): gets the source tree and the drag's data, and returns when the
    // drag is over. Null goes back to QDrag.
    using DragRunner = std::function<void(TreeView& source, const QMimeData& data)>;
    static void setDragRunner(DragRunner runner);

  signals:
    void nodeExpanded(const QString& key);
    void nodeCollapsed(const QString& key);
    void nodeClicked(const QString& key);
    void nodeDoubleClicked(const QString& key);
    void selectedNodeChanged(const QString& key);
    // The Delete key.
    void deleteRequested();
    // The right button or the menu key: the context menu, at a global point.
    void contextMenuRequested(const QPoint& globalPoint);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void startNodeDrag(TreeNode* node);
    // Where the menu key opens the menu: by the selected node, else at the
    // view's top left corner.
    QPoint menuPointForKey() const;
    void renameLater(const QString& key);
    // Renames `node` unless a modal window is open.
    void askName(TreeNode* node);
    // Whether the tree's window, and within a workspace its sub-window, is
    // the active one.
    bool inActiveWindow() const;
    // The window became active: until the events of that moment are handled
    // (or a key or a press came), a press is the one that brought it to the
    // front.
    void windowActivated();

    QString id_;
    TreeNodes& nodes_;
    TreeModel* model_ = nullptr;
    ScrollTimer* timer_ = nullptr;
    QTimer renameTimer_;  // the slow second click
    QString renameKey_;
    bool syncing_ = false;
    bool swallowRelease_ = false;
    bool justActivated_ = false;
    bool pressInActiveWindow_ = false;
    QPointer<QWidget> watchedSubWindow_;
    static QPointer<TreeView> dragSource_;
};

}  // namespace almanor::ingredients
