// The Qt item model over a TreeNodes store: a mirror that reads the store and
// passes on its changes. It never changes the store itself. Narrowed (by the
// tree's filter, treefilter.h) it shows only the nodes it is given; while
// narrowed every change of the store's rows starts the views anew, with the
// nodes the narrowing gives for the changed store.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tree/treenodes.h"

namespace almanor::ingredients {

// What the narrowed model shows: the nodes whose `shownMark` is `mark` (the
// root among them), each with its shown children side by side in
// `children`, in the store's order (TreeNode::shownFirst, shownCount).
struct ShownNodes {
    unsigned mark = 0;
    std::vector<TreeNode*> children;
};

// What a narrowing does when the store's rows change while it is on.
class TreeNarrowing {
  public:
    virtual ~TreeNarrowing();
    // The node was added, moved or renamed while the narrowing is on.
    virtual void touched(const TreeNode& node) = 0;
    // The shown nodes of the store as it is now.
    virtual ShownNodes shownNow() = 0;
    // The views have started anew after the change.
    virtual void changeShown() = 0;
    // The store selected a node the model does not show: the neighbour of a
    // deleted node (`afterRemoval`), or one that is looked for (a find).
    virtual void selectedOutOfSight(bool afterRemoval) = 0;
    // The store was emptied: the narrowing ends (the model shows everything).
    virtual void storeEmptied() = 0;
};

class TreeModel : public QAbstractItemModel, public TreeObserver {
    Q_OBJECT
  public:
    // The role that carries a node's key.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    using IconFor = std::function<QIcon(const TreeNode&)>;

    explicit TreeModel(TreeNodes& nodes, IconFor iconFor = {}, QObject* parent = nullptr);
    ~TreeModel() override;

    TreeNodes& nodes() const { return nodes_; }
    TreeNode* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;
    QModelIndex indexOf(const QString& key) const { return indexOf(nodes_.node(key)); }

    // Shows only the nodes `narrowing` gives, now and after each change of
    // the store; widen() shows every node again. The views start anew.
    void narrow(TreeNarrowing& narrowing);
    void widen();
    bool isNarrowed() const { return shown_.has_value(); }
    // Whether the node has a row in the model.
    bool isShown(const TreeNode* node) const;
    // The node's children as the model shows them.
    std::span<TreeNode* const> shownChildren(const TreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // Relayed from the store for the views.
    void expansionChanged(const QModelIndex& index, bool expanded);
    void currentNodeChanged(const QModelIndex& index);
    void highlightChanged(const QModelIndex& previous, const QModelIndex& current);

  private:
    void aboutToInsert(TreeNode* parent, int first, int last) override;
    void inserted() override;
    void aboutToRemove(TreeNode* parent, int first, int last) override;
    void removed() override;
    void aboutToMove(TreeNode* from, int row, TreeNode* to, int destination) override;
    void moved() override;
    void changed(TreeNode* node) override;
    void expandedChanged(TreeNode* node) override;
    void selectionChanged(TreeNode* node) override;
    void dropHighlightChanged(TreeNode* previous, TreeNode* node) override;

    // While narrowed: the view starts anew around the change.
    void beginChange();
    void endChange(TreeNode* touched);

    TreeNodes& nodes_;
    IconFor iconFor_;
    std::optional<ShownNodes> shown_;
    TreeNarrowing* narrowing_ = nullptr;
    // Between the two halves of a change while narrowed: what it touches.
    TreeNode* changeParent_ = nullptr;
    int changeFirst_ = 0;
    int changeLast_ = -1;
    TreeNode* changeMoved_ = nullptr;
    bool changeEmpties_ = false;
};

}  // namespace almanor::ingredients
