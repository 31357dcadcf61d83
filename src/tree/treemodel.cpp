#include "tree/treemodel.h"

#include <utility>

namespace almanor::ingredients {

TreeModel::TreeModel(TreeNodes& nodes, IconFor iconFor, QObject* parent)
    : QAbstractItemModel(parent), nodes_(nodes), iconFor_(std::move(iconFor)) {
    nodes_.setObserver(this);
}

TreeModel::~TreeModel() {
    nodes_.setObserver(nullptr);
}

TreeNode* TreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nodes_.root();
}

QModelIndex TreeModel::indexOf(const TreeNode* node) const {
    if (node == nullptr || node == nodes_.root()) {
        return {};
    }
    return createIndex(node->row, 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TreeNode* owner = nodeAt(parent);
    if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= owner->children.size()) {
        return {};
    }
    return createIndex(row, 0, owner->children[static_cast<std::size_t>(row)]);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    return indexOf(nodeAt(child)->parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    return static_cast<int>(nodeAt(parent)->children.size());
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const {
    const TreeNode* owner = nodeAt(parent);
    return !owner->children.empty() || owner->unloaded;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const TreeNode* node = nodeAt(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return node->text;
        case Qt::DecorationRole:
            return iconFor_ ? QVariant(iconFor_(*node)) : QVariant();
        case kKeyRole:
            return node->key;
        default:
            return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Not editable: names change through the rename dialog only.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TreeModel::aboutToInsert(TreeNode* parent, int first, int last) {
    beginInsertRows(indexOf(parent), first, last);
}

void TreeModel::inserted() {
    endInsertRows();
}

void TreeModel::aboutToRemove(TreeNode* parent, int first, int last) {
    beginRemoveRows(indexOf(parent), first, last);
}

void TreeModel::removed() {
    endRemoveRows();
}

void TreeModel::aboutToMove(TreeNode* from, int row, TreeNode* to, int destination) {
    beginMoveRows(indexOf(from), row, row, indexOf(to), destination);
}

void TreeModel::moved() {
    endMoveRows();
}

void TreeModel::changed(TreeNode* node) {
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at);
}

void TreeModel::expandedChanged(TreeNode* node) {
    emit expansionChanged(indexOf(node), node->expanded);
}

void TreeModel::selectionChanged(TreeNode* node) {
    emit currentNodeChanged(indexOf(node));
}

void TreeModel::dropHighlightChanged(TreeNode* previous, TreeNode* node) {
    emit highlightChanged(indexOf(previous), indexOf(node));
}

}  // namespace almanor::ingredients
