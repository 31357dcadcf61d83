/*
 * Keeps the nodes of a tree, finds them by key and reports changes to one observer. The map keys_
 * owns the nodes, while the children lists and the selection hold plain pointers, so a node has to
 * leave its parent's list and those pointers before its entry is erased. The root is owned apart
 * from the map and is named by an empty key where a parent is asked for. Each child's row equals
 * its place in the parent's list, and a sorted parent keeps its children in lessText() order.
 * Requests are checked first, so a refused one sends the observer no row notice.
 */
#include "tree/treenodes.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace almanor::ingredients {

TreeObserver::~TreeObserver() = default;

TreeNodes::TreeNodes() : root_(std::make_unique<TreeNode>()) {}

TreeNodes::~TreeNodes() = default;

bool TreeNodes::lessText(const QString& a, const QString& b) {
    // Code-point order without letter case puts a blank before every letter
    // and digit, which a locale collator may not.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    // Letter case decides only between texts that are otherwise equal: "Apple" comes before
    // "apple". Equal texts give false both ways, which the sorting and searching below rely on.
    if (folded != 0) {
        return folded < 0;
    }
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// An empty key finds nothing, since add() and addChildren() refuse empty keys.
TreeNode* TreeNodes::node(const QString& key) const {
    const auto it = keys_.find(key);
    return it == keys_.end() ? nullptr : it->second.get();
}

TreeNode* TreeNodes::parentFor(const QString& parentKey) const {
    return parentKey.isEmpty() ? root_.get() : node(parentKey);
}

// In a sorted parent a text goes behind its equals: among Butter, Milk, Milk, Salt a new Milk gets
// position 3. The binary search needs the children to be in order already.
int TreeNodes::insertPosition(const TreeNode* parent, const QString& text) const {
    if (!parent->sorted) {
        return static_cast<int>(parent->children.size());
    }
    const auto it = std::upper_bound(
        parent->children.begin(), parent->children.end(), text,
        [](const QString& value, const TreeNode* child) { return lessText(value, child->text); });
    return static_cast<int>(it - parent->children.begin());
}

// Restores the rule that a child's row is its index. Rows before `from` have not shifted and are
// left alone.
void TreeNodes::renumber(TreeNode* parent, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < parent->children.size(); ++i) {
        parent->children[i]->row = static_cast<int>(i);
    }
}

void TreeNodes::insertAt(TreeNode* parent, TreeNode* child, int position) {
    child->parent = parent;
    parent->children.insert(parent->children.begin() + position, child);
    renumber(parent, position);
}

// Finds the child by its row, so the row must be right. The node stays alive in keys_ but has no
// parent, and the caller has to follow with insertAt() or forget().
void TreeNodes::takeOut(TreeNode* child) {
    TreeNode* parent = child->parent;
    parent->children.erase(parent->children.begin() + child->row);
    renumber(parent, child->row);
    child->parent = nullptr;
}

// Leaves parent and row to the caller, who sets them when the node goes into a list.
std::unique_ptr<TreeNode> TreeNodes::makeNode(const NewNode& node) {
    auto made = std::make_unique<TreeNode>();
    made->key = node.key;
    made->text = node.text;
    made->image = node.image;
    made->sorted = node.sorted;
    made->unloaded = node.unloaded;
    return made;
}

TreeNode* TreeNodes::add(const QString& parentKey, const NewNode& node) {
    TreeNode* parent = parentFor(parentKey);
    if (parent == nullptr || node.key.isEmpty() || contains(node.key)) {
        return nullptr;
    }
    auto owned = makeNode(node);
    // Taken now, because `owned` is empty once the map has the node.
    TreeNode* child = owned.get();
    const int position = insertPosition(parent, node.text);
    if (observer_ != nullptr) {
        observer_->aboutToInsert(parent, position, position);
    }
    keys_.emplace(node.key, std::move(owned));
    insertAt(parent, child, position);
    if (observer_ != nullptr) {
        observer_->inserted();
    }
    return child;
}

// Returns how many nodes were added. Empty keys and keys already in the tree are skipped without
// notice.
int TreeNodes::addChildren(const QString& parentKey, std::vector<NewNode> nodes) {
    TreeNode* parent = parentFor(parentKey);
    if (parent == nullptr) {
        return 0;
    }
    std::vector<NewNode> fresh;
    fresh.reserve(nodes.size());
    for (NewNode& n : nodes) {
        if (!n.key.isEmpty() && !contains(n.key)) {
            fresh.push_back(std::move(n));
        }
    }
    // Equal keys in one call: the first wins.
    std::vector<NewNode> unique;
    unique.reserve(fresh.size());
    {
        // contains() cannot see repeats within the batch, as nothing of it is in the tree yet.
        // They have to go before the counting, because the announced row ranges must match what is
        // really inserted.
        std::unordered_map<QString, bool> seen;
        for (NewNode& n : fresh) {
            if (seen.emplace(n.key, true).second) {
                unique.push_back(std::move(n));
            }
        }
    }
    if (unique.empty()) {
        return 0;
    }
    if (!parent->sorted) {
        // Unsorted children go to the end as one insertion: three new nodes behind four existing
        // ones are announced as rows 4 to 6.
        const int first = static_cast<int>(parent->children.size());
        const int last = first + static_cast<int>(unique.size()) - 1;
        if (observer_ != nullptr) {
            observer_->aboutToInsert(parent, first, last);
        }
        for (const NewNode& n : unique) {
            auto owned = makeNode(n);
            TreeNode* child = owned.get();
            child->parent = parent;
            // Appending shifts no other child, so the row is set directly and no renumber() is
            // needed.
            child->row = static_cast<int>(parent->children.size());
            parent->children.push_back(child);
            keys_.emplace(n.key, std::move(owned));
        }
        if (observer_ != nullptr) {
            observer_->inserted();
        }
        return static_cast<int>(unique.size());
    }
    // Sorted: merge the sorted batch into the children; each run of new
    // nodes between two existing children is announced as one insertion.
    std::stable_sort(unique.begin(), unique.end(),
                     [](const NewNode& a, const NewNode& b) { return lessText(a.text, b.text); });
    std::size_t next = 0;
    // Example: Cumin, Mint and Thyme go into Basil, Salt. Cumin gets position 1 with Salt as
    // bound, Mint also sorts before Salt, so the first run is rows 1 to 2. The list is then Basil,
    // Cumin, Mint, Salt, and Thyme follows as a run of its own at row 4. The position is looked up
    // per run because the runs before have shifted the rows.
    while (next < unique.size()) {
        const int position = insertPosition(parent, unique[next].text);
        // Everything up to the next existing child goes into this run.
        std::size_t end = next + 1;
        if (static_cast<std::size_t>(position) < parent->children.size()) {
            const QString& bound = parent->children[static_cast<std::size_t>(position)]->text;
            // Strictly less: a new text equal to the bound waits for the next run and lands behind
            // the existing child, as insertPosition() would put it.
            while (end < unique.size() && lessText(unique[end].text, bound)) {
                ++end;
            }
        } else {
            end = unique.size();
        }
        const int count = static_cast<int>(end - next);
        if (observer_ != nullptr) {
            observer_->aboutToInsert(parent, position, position + count - 1);
        }
        std::vector<TreeNode*> run;
        run.reserve(end - next);
        for (std::size_t i = next; i < end; ++i) {
            auto owned = makeNode(unique[i]);
            TreeNode* child = owned.get();
            child->parent = parent;
            keys_.emplace(child->key, std::move(owned));
            run.push_back(child);
        }
        parent->children.insert(parent->children.begin() + position, run.begin(), run.end());
        // Also gives the new nodes their rows, which were not set in the loop above.
        renumber(parent, position);
        if (observer_ != nullptr) {
            observer_->inserted();
        }
        next = end;
    }
    return static_cast<int>(unique.size());
}

// Frees a subtree from the leaves up, since a node's list of children is gone once its entry is
// erased. It does not touch the parent's list, so the top node has to be taken out first.
// Selection and highlight are cleared on the way, so that they do not point to freed nodes.
void TreeNodes::forget(TreeNode* node) {
    for (TreeNode* child : node->children) {
        forget(child);
    }
    if (selected_ == node) {
        selected_ = nullptr;
    }
    if (dropHighlight_ == node) {
        dropHighlight_ = nullptr;
    }
    const QString key = node->key;  // the node goes with its entry
    keys_.erase(key);
}

bool TreeNodes::remove(const QString& key) {
    TreeNode* target = node(key);
    if (target == nullptr) {
        return false;
    }
    TreeNode* parent = target->parent;
    const int row = target->row;
    // The selection goes to a neighbour, as the tree view does.
    TreeNode* nextSelection = nullptr;
    const bool selectionInside = selected_ != nullptr && isWithin(selected_->key, key);
    // The next sibling is taken, else the previous one, else the parent; under the root that
    // leaves no selection. Deleting row 2 of three siblings gives row 1, as 2 + 1 is not below 3.
    // This is picked before the removal, while the rows still fit, and lies outside the subtree
    // that goes.
    if (selectionInside) {
        if (static_cast<std::size_t>(row + 1) < parent->children.size()) {
            nextSelection = parent->children[static_cast<std::size_t>(row + 1)];
        } else if (row > 0) {
            nextSelection = parent->children[static_cast<std::size_t>(row - 1)];
        } else if (parent != root_.get()) {
            nextSelection = parent;
        }
    }
    const bool highlightInside = dropHighlight_ != nullptr && isWithin(dropHighlight_->key, key);
    // Reported before the removal, while the highlighted node still exists and the observer can
    // find its row.
    if (highlightInside) {
        TreeNode* previous = dropHighlight_;
        dropHighlight_ = nullptr;
        if (observer_ != nullptr) {
            observer_->dropHighlightChanged(previous, nullptr);
        }
    }
    if (observer_ != nullptr) {
        observer_->aboutToRemove(parent, row, row);
    }
    takeOut(target);
    forget(target);  // frees the node and its subtree
    if (observer_ != nullptr) {
        observer_->removed();
    }
    // Comes after removed(), so that the observer has finished with the rows before it looks up
    // the new selection. The flag is up just during the call and tells it that a removal caused
    // this selection.
    if (selectionInside) {
        selected_ = nextSelection;
        if (observer_ != nullptr) {
            pickingNeighbour_ = true;
            observer_->selectionChanged(selected_);
            pickingNeighbour_ = false;
        }
    }
    return true;
}

// A node counts as within itself. An unknown key on either side gives false, and so does the empty
// key, because the root is not in the map.
bool TreeNodes::isWithin(const QString& key, const QString& ancestorKey) const {
    const TreeNode* ancestor = node(ancestorKey);
    for (const TreeNode* n = node(key); n != nullptr && n != root_.get(); n = n->parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// Counts the others that do not sort after the child, which puts it behind its equals. It does not
// search by halves as insertPosition() does, because the child's text may have just changed and
// the list with it in may be out of order.
int TreeNodes::sortedRow(const TreeNode* child) const {
    const TreeNode* parent = child->parent;
    if (!parent->sorted) {
        return child->row;
    }
    // The position among the other children.
    int position = 0;
    for (const TreeNode* other : parent->children) {
        if (other != child && !lessText(child->text, other->text)) {
            ++position;
        }
    }
    return position;
}

bool TreeNodes::move(const QString& key, const QString& parentKey) {
    TreeNode* target = node(key);
    TreeNode* parent = parentFor(parentKey);
    if (target == nullptr || parent == nullptr) {
        return false;
    }
    // A node must not go under itself or its own descendants, as that would cut the subtree off
    // from the root and make a ring. cyclicAttempt records the refusal, and move() does not reset
    // it.
    if (parent != root_.get() && isWithin(parentKey, key)) {
        cyclicAttempt = true;
        return false;
    }
    // Already there: this counts as success, with no notice and no change of row.
    if (target->parent == parent) {
        return true;
    }
    TreeNode* from = target->parent;
    const int row = target->row;
    // The target is not yet a child of the new parent, so taking it out of the old one does not
    // shift this position.
    const int destination = insertPosition(parent, target->text);
    if (observer_ != nullptr) {
        observer_->aboutToMove(from, row, parent, destination);
    }
    takeOut(target);
    insertAt(parent, target, destination);
    if (observer_ != nullptr) {
        observer_->moved();
    }
    return true;
}

// Looks the node up, applies the change and reports it, even when the new value equals the old
// one. False means the key is unknown and nothing was called.
template <typename Change>
bool TreeNodes::changeNode(const QString& key, Change&& change) {
    TreeNode* target = node(key);
    if (target == nullptr) {
        return false;
    }
    change(*target);
    if (observer_ != nullptr) {
        observer_->changed(target);
    }
    return true;
}

void TreeNodes::moveToSortedRow(TreeNode* child) {
    TreeNode* parent = child->parent;
    const int row = child->row;
    const int wanted = sortedRow(child);
    if (wanted == row) {
        return;
    }
    // The model's destination counts rows before the move.
    if (observer_ != nullptr) {
        // With Anise, Basil, Cumin, Dill, renaming Basil to Fennel gives row 1 and wanted 3. Qt is
        // told 4, before which the node goes in the old count, while insertAt() uses 3 because the
        // node is out of the list by then. Upward moves need no such step.
        observer_->aboutToMove(parent, row, parent, wanted > row ? wanted + 1 : wanted);
    }
    takeOut(child);
    insertAt(parent, child, wanted);
    if (observer_ != nullptr) {
        observer_->moved();
    }
}

bool TreeNodes::setText(const QString& key, const QString& text) {
    if (!changeNode(key, [&text](TreeNode& target) { target.text = text; })) {
        return false;
    }
    // The text is changed and reported first, then the row follows as a separate move; under an
    // unsorted parent sortedRow() returns the present row and nothing moves.
    moveToSortedRow(node(key));
    return true;
}

bool TreeNodes::setImage(const QString& key, int image) {
    return changeNode(key, [image](TreeNode& target) { target.image = image; });
}

bool TreeNodes::setUnloaded(const QString& key, bool unloaded) {
    return changeNode(key, [unloaded](TreeNode& target) { target.unloaded = unloaded; });
}

bool TreeNodes::setExpanded(const QString& key, bool expanded) {
    TreeNode* target = node(key);
    if (target == nullptr) {
        return false;
    }
    // Reported on a real change only, so a view that writes its own state back sets off no further
    // notice. The result is true either way, as it tells whether the key exists.
    if (target->expanded != expanded) {
        target->expanded = expanded;
        if (observer_ != nullptr) {
            observer_->expandedChanged(target);
        }
    }
    return true;
}

void TreeNodes::clear() {
    if (!root_->children.empty()) {
        const int last = static_cast<int>(root_->children.size()) - 1;
        if (observer_ != nullptr) {
            observer_->aboutToRemove(root_.get(), 0, last);
        }
        // The list goes before the map frees the nodes, so the root holds no dead pointers.
        // Selection and highlight are dropped without notices of their own; the observer learns of
        // it through the removal.
        root_->children.clear();
        keys_.clear();
        selected_ = nullptr;
        dropHighlight_ = nullptr;
        if (observer_ != nullptr) {
            observer_->removed();
        }
    }
}

// Climbs from the node to below the root, putting each text in front, so the topmost comes first.
// An unknown key gives an empty string.
QString TreeNodes::fullPath(const QString& key) const {
    QStringList texts;
    for (const TreeNode* n = node(key); n != nullptr && n != root_.get(); n = n->parent) {
        texts.prepend(n->text);
    }
    return texts.join(kPathSeparator);
}

void TreeNodes::setSelected(const QString& key) {
    TreeNode* target = node(key);
    if (target == selected_) {
        return;
    }
    // Stored before the notice, because the observer reads selected() during the call. An unknown
    // or empty key makes this null and so clears the selection.
    selected_ = target;
    if (observer_ != nullptr) {
        observer_->selectionChanged(target);
    }
}

void TreeNodes::setDropHighlight(const QString& key) {
    TreeNode* target = node(key);
    if (target == dropHighlight_) {
        return;
    }
    // The observer gets both nodes, so that it can clear the old mark as well as set the new one;
    // either may be null.
    TreeNode* previous = std::exchange(dropHighlight_, target);
    if (observer_ != nullptr) {
        observer_->dropHighlightChanged(previous, target);
    }
}

void TreeNodes::clean() {
    // Closes the top nodes alone. Deeper nodes keep their expanded flag, so they are still marked
    // open when a top node is opened again.
    for (TreeNode* top : root_->children) {
        setExpanded(top->key, false);
    }
}

}  // namespace almanor::ingredients
