// The nodes of a tree control, without pixels: keys, texts, images, parents
// with their (optionally sorted) children, expanded flags, full paths, the
// selected node and the drop-highlight node. The tree views are mirrors of
// this store (treemodel.h); every rule of the trees works on it, so tests
// drive it directly.
//
// The control's own failures are skipped steps: adding a key that is already
// there or under a parent that is not, removing a key that is not there, and
// moving a node under itself or one of its descendants leave the tree as it
// was and report false. The refused move also sets `cyclicAttempt`.
#pragma once

#include <QHash>  // std::hash<QString>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace almanor::ingredients {

struct TreeNode {
    QString key;
    QString text;
    int image = 0;
    TreeNode* parent = nullptr;  // the invisible root for top-level nodes
    std::vector<TreeNode*> children;
    int row = 0;  // index among the parent's children
    bool expanded = false;
    bool sorted = false;    // children stay in the order of their texts
    bool unloaded = false;  // has children that are not loaded yet

    // Kept by the tree's filter (treefilter.h), read by the narrowed model:
    // while `shownMark` is the narrowing's mark the node is shown at
    // `shownRow`, its shown children the `shownCount` entries from
    // `shownFirst` of the narrowing's list; while `matchMark` is the filter's
    // mark its own name matches. `folded` is the name as the filter compares
    // it, made from `foldedFrom`.
    unsigned shownMark = 0;
    int shownRow = 0;
    int shownFirst = 0;
    int shownCount = 0;
    unsigned matchMark = 0;
    QString foldedFrom;
    std::u16string folded;

    bool isHeading() const { return key.startsWith(QLatin1Char('A')); }
    bool isIngredient() const { return key.startsWith(QLatin1Char('I')); }
    bool isRecipe() const { return key.startsWith(QLatin1Char('R')); }
};

// What a mirror of the store is told, before and after each change.
class TreeObserver {
  public:
    virtual ~TreeObserver();
    virtual void aboutToInsert(TreeNode* parent, int first, int last) = 0;
    virtual void inserted() = 0;
    virtual void aboutToRemove(TreeNode* parent, int first, int last) = 0;
    virtual void removed() = 0;
    virtual void aboutToMove(TreeNode* from, int row, TreeNode* to, int destination) = 0;
    virtual void moved() = 0;
    virtual void changed(TreeNode* node) = 0;
    virtual void expandedChanged(TreeNode* node) = 0;
    virtual void selectionChanged(TreeNode* node) = 0;
    virtual void dropHighlightChanged(TreeNode* previous, TreeNode* node) = 0;
};

// A new node for TreeNodes::addChildren.
struct NewNode {
    QString key;
    QString text;
    int image = 0;
    bool sorted = false;
    bool unloaded = false;
};

class TreeNodes {
  public:
    TreeNodes();
    TreeNodes(const TreeNodes&) = delete;
    TreeNodes& operator=(const TreeNodes&) = delete;
    ~TreeNodes();

    // The order of sorted children: letter case ignored, a leading blank
    // before anything else, then the exact text.
    static bool lessText(const QString& a, const QString& b);
    static constexpr QChar kPathSeparator = QLatin1Char('\\');

    void setObserver(TreeObserver* observer) { observer_ = observer; }

    // The invisible root; its children are the top-level nodes.
    TreeNode* root() const { return root_.get(); }
    TreeNode* node(const QString& key) const;
    bool contains(const QString& key) const { return keys_.count(key) != 0; }
    int count() const { return static_cast<int>(keys_.size()); }
    // Whether the top-level nodes are kept sorted.
    void setRootSorted(bool sorted) { root_->sorted = sorted; }

    // Adds a node under `parentKey` ("" = top level); null when skipped.
    TreeNode* add(const QString& parentKey, const NewNode& node);
    // Adds many children at once; keys already present are skipped. Returns
    // how many were added (0 when the parent is missing).
    int addChildren(const QString& parentKey, std::vector<NewNode> nodes);
    // Removes a node with everything below it.
    bool remove(const QString& key);
    // Makes `parentKey` ("" = top level) the node's parent.
    bool move(const QString& key, const QString& parentKey);
    bool setText(const QString& key, const QString& text);
    bool setImage(const QString& key, int image);
    bool setUnloaded(const QString& key, bool unloaded);
    bool setExpanded(const QString& key, bool expanded);
    void clear();

    // The texts from the top level down to the node, joined by the separator.
    QString fullPath(const QString& key) const;
    // Whether `key` is `ancestorKey` or lies below it.
    bool isWithin(const QString& key, const QString& ancestorKey) const;

    TreeNode* selected() const { return selected_; }
    // True while the mirror is told of the neighbour that a removal selected
    // in place of the removed node.
    bool pickingNeighbour() const { return pickingNeighbour_; }
    void setSelected(const QString& key);  // "" or an unknown key: none
    TreeNode* dropHighlight() const { return dropHighlight_; }
    void setDropHighlight(const QString& key);

    // Collapses every top-level node.
    void clean();

    // Set when a move was refused because it would make a node its own
    // descendant; the caller reads and clears it.
    bool cyclicAttempt = false;

  private:
    static std::unique_ptr<TreeNode> makeNode(const NewNode& node);
    TreeNode* parentFor(const QString& parentKey) const;
    int insertPosition(const TreeNode* parent, const QString& text) const;
    void insertAt(TreeNode* parent, TreeNode* child, int position);
    void takeOut(TreeNode* child);
    void renumber(TreeNode* parent, int from);
    void forget(TreeNode* node);
    // Where the node's sorted parent wants it; its current row when unsorted.
    int sortedRow(const TreeNode* child) const;
    // Moves the node to that row among its siblings.
    void moveToSortedRow(TreeNode* child);
    // Applies `change` to the node of `key` and tells the mirror; false when
    // there is no such node.
    template <typename Change>
    bool changeNode(const QString& key, Change&& change);

    std::unique_ptr<TreeNode> root_;
    std::unordered_map<QString, std::unique_ptr<TreeNode>> keys_;  // owns every node
    TreeNode* selected_ = nullptr;
    TreeNode* dropHighlight_ = nullptr;
    TreeObserver* observer_ = nullptr;
    bool pickingNeighbour_ = false;
};

}  // namespace almanor::ingredients
