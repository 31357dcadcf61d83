/*
 * Presents the TreeNodes store to Qt views and turns the store's notices into model signals. The
 * store calls the first half of a notice before it changes its rows and the second half after,
 * which is the order Qt's begin and end calls need. While shown_ is empty, rows come straight from
 * the store and changes go out as row inserts, removals and moves. While it is set, rows come from
 * the marks and ranges in shown_, and a change of rows becomes a model reset that asks the
 * narrowing for a new set.
 */
#include "tree/treemodel.h"

#include <cstddef>
#include <utility>

namespace almanor::ingredients {

TreeModel::TreeModel(TreeNodes& nodes, IconFor iconFor, QObject* parent)
    : QAbstractItemModel(parent), nodes_(nodes), iconFor_(std::move(iconFor)) {
    nodes_.setObserver(this);
}

TreeModel::~TreeModel() {
    // Uses the store, so the store has to outlive the model.
    nodes_.setObserver(nullptr);
}

TreeNarrowing::~TreeNarrowing() = default;

// Keeps a pointer to the narrowing, which therefore has to live until widen() or storeEmptied().
// The new set is fetched inside the reset, so that views do not read rows while it is being
// replaced.
void TreeModel::narrow(TreeNarrowing& narrowing) {
    beginResetModel();
    shown_ = narrowing.shownNow();
    narrowing_ = &narrowing;
    endResetModel();
}

void TreeModel::widen() {
    beginResetModel();
    shown_.reset();
    narrowing_ = nullptr;
    endResetModel();
}

bool TreeModel::isShown(const TreeNode* node) const {
    if (node == nullptr) {
        return false;
    }
    return !shown_ || node == nodes_.root() || node->shownMark == shown_->mark;
}

std::span<TreeNode* const> TreeModel::shownChildren(const TreeNode* node) const {
    if (!shown_) {
        return node->children;
    }
    // Without the current mark, the node's shownFirst and shownCount do not belong to this set and
    // must not be used.
    if (node->shownMark != shown_->mark) {
        return {};
    }
    // With shown children a, b, c, d, a node with shownFirst 1 and shownCount 2 gets b and c. The
    // span points into shown_ and is good until the set is replaced.
    return std::span<TreeNode* const>(shown_->children)
        .subspan(static_cast<std::size_t>(node->shownFirst),
                 static_cast<std::size_t>(node->shownCount));
}

void TreeModel::beginChange() {
    beginResetModel();
}

// The narrowing hears of the touched nodes before shownNow(), so that it can take them into the
// new set, and gets changeShown() after the reset, when the views can be worked with again.
void TreeModel::endChange(TreeNode* touched) {
    if (changeEmpties_ && nodes_.root()->children.empty()) {
        // Emptied (a reload): the narrowing ends.
        TreeNarrowing* narrowing = std::exchange(narrowing_, nullptr);
        shown_.reset();
        endResetModel();
        // Called last, when the model is wide again and the reset is over, so the narrowing finds
        // a finished state.
        if (narrowing != nullptr) {
            narrowing->storeEmptied();
        }
        return;
    }
    if (narrowing_ != nullptr) {
        if (touched != nullptr) {
            narrowing_->touched(*touched);
        }
        if (changeParent_ != nullptr) {
            for (int row = changeFirst_; row <= changeLast_; ++row) {
                narrowing_->touched(*changeParent_->children[static_cast<std::size_t>(row)]);
            }
        }
        shown_ = narrowing_->shownNow();
    }
    changeParent_ = nullptr;
    changeLast_ = -1;
    changeEmpties_ = false;
    endResetModel();
    if (narrowing_ != nullptr) {
        narrowing_->changeShown();
    }
}

// An invalid index stands for the root, as Qt uses it for the parent of the top rows; indexOf()
// does the reverse.
TreeNode* TreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nodes_.root();
}

QModelIndex TreeModel::indexOf(const TreeNode* node) const {
    if (node == nullptr || node == nodes_.root()) {
        return {};
    }
    if (shown_) {
        // A node out of sight gets an invalid index, the same answer as for the root; isShown()
        // tells the two apart.
        return node->shownMark == shown_->mark
                   ? createIndex(node->shownRow, 0, const_cast<TreeNode*>(node))
                   : QModelIndex();
    }
    return createIndex(node->row, 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    const std::span<TreeNode* const> children = shownChildren(nodeAt(parent));
    if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= children.size()) {
        return {};
    }
    return createIndex(row, 0, children[static_cast<std::size_t>(row)]);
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
    return static_cast<int>(shownChildren(nodeAt(parent)).size());
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const {
    const TreeNode* owner = nodeAt(parent);
    // An unloaded node claims children before it has them, so that a view lets the user open it.
    // While narrowed, only shown children count.
    return !shownChildren(owner).empty() || (!shown_ && owner->unloaded);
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
    if (shown_) {
        beginChange();
        // The new rows are there once the change is over.
        changeParent_ = parent;
        changeFirst_ = first;
        changeLast_ = last;
        return;
    }
    // Must run while the store still has its old rows, since Qt reads the parent's index and the
    // range against them.
    beginInsertRows(indexOf(parent), first, last);
}

void TreeModel::inserted() {
    if (shown_) {
        return endChange(nullptr);
    }
    endInsertRows();
}

void TreeModel::aboutToRemove(TreeNode* parent, int first, int last) {
    if (shown_) {
        beginChange();
        // True when the range covers all top nodes: with three of them, rows 0 to 2 give 2 + 1 ==
        // 3. Removing a single remaining top node counts too, not just clear().
        changeEmpties_ = parent == nodes_.root() && first == 0 &&
                         last + 1 == static_cast<int>(parent->children.size());
        return;
    }
    beginRemoveRows(indexOf(parent), first, last);
}

void TreeModel::removed() {
    if (shown_) {
        return endChange(nullptr);
    }
    endRemoveRows();
}

void TreeModel::aboutToMove(TreeNode* from, int row, TreeNode* to, int destination) {
    if (shown_) {
        beginChange();
        // Remembered by pointer, because the row is no longer right after the move while the node
        // itself stays alive.
        changeMoved_ = from->children[static_cast<std::size_t>(row)];
        return;
    }
    beginMoveRows(indexOf(from), row, row, indexOf(to), destination);
}

void TreeModel::moved() {
    if (shown_) {
        return endChange(std::exchange(changeMoved_, nullptr));
    }
    endMoveRows();
}

// No rows change here, so there is no reset: a hidden node gives an invalid index and no signal,
// and touched() shows its effect when the set is next fetched.
void TreeModel::changed(TreeNode* node) {
    if (narrowing_ != nullptr) {
        // A renamed node stays in sight until the filter changes.
        narrowing_->touched(*node);
    }
    const QModelIndex at = indexOf(node);
    if (at.isValid()) {
        emit dataChanged(at, at);
    }
}

void TreeModel::expandedChanged(TreeNode* node) {
    emit expansionChanged(indexOf(node), node->expanded);
}

void TreeModel::selectionChanged(TreeNode* node) {
    if (narrowing_ != nullptr && node != nullptr && !isShown(node)) {
        narrowing_->selectedOutOfSight(nodes_.pickingNeighbour());
        // The narrowing may have selected another node from within the call above, which already
        // sent its own signal. Going on would make the older node current in the views.
        if (nodes_.selected() != node) {
            return;  // the narrowing selected another node instead
        }
    }
    emit currentNodeChanged(indexOf(node));
}

void TreeModel::dropHighlightChanged(TreeNode* previous, TreeNode* node) {
    emit highlightChanged(indexOf(previous), indexOf(node));
}

}  // namespace almanor::ingredients
