// The Qt item model over a TreeNodes store: a mirror that reads the store and
// passes on its changes. It never changes the store itself.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>

#include "tree/treenodes.h"

namespace almanor::ingredients {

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

    TreeNodes& nodes_;
    IconFor iconFor_;
};

}  // namespace almanor::ingredients
