/*
 * Decides which nodes of a tree are shown for a filter text and keeps the open headings and the
 * selection in step. setText records the open nodes when the filter starts, hands itself to the
 * model, then opens the headings that shownNow gathered in ways_. Results are stamped on the nodes
 * with a number, mark_, so a new pass outdates the old one without clearing it. While the filter
 * is on, touched and changeShown follow changes of the store; end restores the open nodes and
 * widens the model.
 */
#include "tree/treefilter.h"

#include <string_view>
#include <utility>

namespace almanor::ingredients {

namespace {

// The view borrows the string's characters, so the QString must outlive it.
std::u16string_view textView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Calls `visit` on every node below `from`, parents before their children.
template <typename Visit>
void eachBelow(const TreeNode* from, Visit&& visit) {
    for (TreeNode* child : from->children) {
        visit(*child);
        eachBelow(child, visit);
    }
}

}  // namespace

TreeFilter::TreeFilter(TreeNodes& nodes, TreeModel& model) : nodes_(nodes), model_(&model) {}

TreeFilter::~TreeFilter() {
    // The store may be gone already; the model shows everything again.
    if (active_ && model_ != nullptr) {
        model_->widen();
    }
}

void TreeFilter::setText(const QString& text) {
    text_ = text;
    matcher_ = NameMatcher(textView(text));
    if (matcher_.isEmpty()) {
        if (active_) {
            end();
        }
        return;
    }
    // Done at the first text only: a second letter typed must not record the headings the filter
    // itself opened as open before.
    if (!active_) {
        begin();
    }
    // Nodes kept in sight because they were changed lose that right with a new text.
    touched_.clear();
    lastTouched_.clear();
    if (model_ != nullptr) {
        model_->narrow(*this);
    }
    // Needs the ways_ of the new text, so the model is narrowed first.
    openWays();
    keepSelectionInSight();
}

void TreeFilter::begin() {
    // Names must be loaded before they can match, and before the open nodes are recorded.
    if (loadAll_) {
        loadAll_();
    }
    openBefore_.clear();
    eachBelow(nodes_.root(), [this](const TreeNode& node) {
        if (node.expanded) {
            openBefore_.insert(node.key);
        }
    });
    active_ = true;
}

void TreeFilter::end() {
    active_ = false;
    matchCount_ = 0;
    ways_.clear();
    touched_.clear();
    // The nodes close first (a closing heading may close those below it),
    // then those open before open again, with the selected node's headings.
    std::vector<QString> close;
    // Keys are gathered before anything is opened or closed, so the walk doesn't run over nodes
    // while they change. A node open before is listed even if it is open now, because the closing
    // pass may shut it.
    std::vector<QString> open;
    eachBelow(nodes_.root(), [&](const TreeNode& node) {
        const bool wasOpen = openBefore_.count(node.key) != 0;
        if (node.expanded && !wasOpen) {
            close.push_back(node.key);
        } else if (wasOpen) {
            open.push_back(node.key);
        }
    });
    if (const TreeNode* selected = nodes_.selected()) {
        std::vector<QString> way;
        for (const TreeNode* n = selected->parent; n != nullptr && n != nodes_.root();
             n = n->parent) {
            way.push_back(n->key);
        }
        // The way was climbed from the inside out; a node in B under A gives B, A, and reversing
        // opens A first.
        open.insert(open.end(), way.rbegin(), way.rend());
    }
    for (const QString& key : close) {
        nodes_.setExpanded(key, false);
    }
    for (const QString& key : open) {
        nodes_.setExpanded(key, true);
    }
    openBefore_.clear();
    // Comes last, so the whole tree is shown with its open nodes already restored.
    if (model_ != nullptr) {
        model_->widen();
    }
}

// Comparing addresses is enough because foldedFrom shares the text's buffer: it can't be freed and
// reused meanwhile, and a write to node.text moves that text to a new buffer. Equal text in
// another buffer merely costs one more folding.
const std::u16string& TreeFilter::folded(TreeNode& node) {
    // A text set anew is another string (shared until then).
    if (node.foldedFrom.constData() != node.text.constData() ||
        node.foldedFrom.size() != node.text.size()) {
        node.foldedFrom = node.text;
        node.folded = foldForSearch(textView(node.text));
    }
    return node.folded;
}

// Builds the shown children as one flat list, each node holding the start and length of its run.
// If a1, a2 and B match and A holds a1 and a2, the list is a1, a2, A, B: A has first 0 and count
// 2, the root first 2 and count 2.
ShownNodes TreeFilter::shownNow() {
    // Marks of every filter of the program apart: none is taken twice.
    static unsigned lastMark = 0;
    mark_ = ++lastMark;
    matchCount_ = 0;
    ways_.clear();
    pending_.clear();
    ShownNodes shown;
    shown.mark = mark_;
    shown.children.reserve(static_cast<std::size_t>(nodes_.count()) + 1);
    TreeNode* root = nodes_.root();
    bool leads = false;
    for (TreeNode* child : root->children) {
        if (collect(child, false, shown, leads)) {
            child->shownRow = static_cast<int>(pending_.size());
            pending_.push_back(child);
        }
    }
    root->shownMark = mark_;
    root->shownFirst = static_cast<int>(shown.children.size());
    root->shownCount = static_cast<int>(pending_.size());
    shown.children.insert(shown.children.end(), pending_.begin(), pending_.end());
    pending_.clear();
    return shown;
}

// pending_ serves as a stack shared by the recursion: entries from `first` on are this node's
// shown children, and they are cut off again before returning, when the caller pushes the node
// itself. The caller's entries below `first` stay untouched.
bool TreeFilter::collect(TreeNode* node, bool whole, ShownNodes& shown, bool& leads) {
    const bool own = matcher_.matchesFolded(folded(*node));
    if (own) {
        node->matchMark = mark_;
        ++matchCount_;
    }
    const bool kept = !touched_.empty() && touched_.count(node->key) != 0;
    bool below = false;
    const std::size_t first = pending_.size();
    const auto collectChildren = [&](bool all) {
        for (TreeNode* child : node->children) {
            if (collect(child, all, shown, below)) {
                child->shownRow = static_cast<int>(pending_.size() - first);
                pending_.push_back(child);
            }
        }
    };
    collectChildren(whole);
    if (below) {
        // For "dairy", a heading "Dairy" with "Milk" and "Butter" collects nothing in the first
        // pass; the second takes both. No match is counted twice, as this branch runs only when
        // none lies below.
        ways_.push_back(node);
    } else if (own && !whole && !node->children.empty()) {
        // A heading that matches with no match under it shows, open, all
        // that it holds (nothing under it was collected).
        collectChildren(true);
        ways_.push_back(node);
    }
    leads = leads || own || kept || below;
    const bool seen = whole || own || kept || pending_.size() > first;
    if (seen) {
        node->shownMark = mark_;
        node->shownFirst = static_cast<int>(shown.children.size());
        node->shownCount = static_cast<int>(pending_.size() - first);
        shown.children.insert(shown.children.end(),
                              pending_.begin() + static_cast<std::ptrdiff_t>(first),
                              pending_.end());
    }
    pending_.resize(first);
    return seen;
}

void TreeFilter::openWays() {
    // Gathered children first: backwards, every heading opens before the
    // headings below it.
    for (auto it = ways_.rbegin(); it != ways_.rend(); ++it) {
        if (!(*it)->expanded) {
            nodes_.setExpanded((*it)->key, true);
        }
    }
}

void TreeFilter::keepSelectionInSight() {
    if (model_ != nullptr && nodes_.selected() != nullptr && !model_->isShown(nodes_.selected())) {
        nodes_.setSelected({});
    }
}

// touched_ keeps the node in sight until the text changes; lastTouched_ lasts just until
// changeShown opens its headings.
void TreeFilter::touched(const TreeNode& node) {
    touched_.insert(node.key);
    lastTouched_.push_back(node.key);
}

void TreeFilter::changeShown() {
    // What the change added or moved comes into sight.
    std::vector<QString> open;
    // The list is emptied before any heading opens, so nodes touched from then on start a new
    // list. A key whose node is gone adds nothing.
    for (const QString& key : std::exchange(lastTouched_, {})) {
        const TreeNode* node = nodes_.node(key);
        std::vector<QString> way;
        for (const TreeNode* n = node != nullptr ? node->parent : nullptr;
             n != nullptr && n != nodes_.root(); n = n->parent) {
            way.push_back(n->key);
        }
        open.insert(open.end(), way.rbegin(), way.rend());
    }
    for (const QString& key : open) {
        nodes_.setExpanded(key, true);
    }
    keepSelectionInSight();
}

void TreeFilter::selectedOutOfSight(bool afterRemoval) {
    if (afterRemoval) {
        // The store's pick of a neighbour of the deleted node.
        nodes_.setSelected({});
        return;
    }
    // A node looked for (a find, a jump from another window) comes into
    // sight: the filter ends.
    text_.clear();
    matcher_ = NameMatcher();
    end();
    if (ended_) {
        ended_();
    }
}

// Nothing is opened or closed as end() would do, because the nodes recorded in openBefore_ are
// gone.
void TreeFilter::storeEmptied() {
    active_ = false;
    text_.clear();
    matcher_ = NameMatcher();
    matchCount_ = 0;
    ways_.clear();
    touched_.clear();
    lastTouched_.clear();
    openBefore_.clear();
    if (ended_) {
        ended_();
    }
}

// Walks the shown nodes with a stack, pushing children backwards so that they come off in display
// order. A heading "Milk" is only remembered while the walk goes on; "Skimmed milk" under it is
// returned at once.
TreeNode* TreeFilter::firstMatch() const {
    if (model_ == nullptr) {
        return nullptr;
    }
    TreeNode* firstHeading = nullptr;
    std::vector<const TreeNode*> pending{nodes_.root()};
    while (!pending.empty()) {
        const TreeNode* at = pending.back();
        pending.pop_back();
        const std::span<TreeNode* const> children = model_->shownChildren(at);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back(*it);
        }
        if (at == nodes_.root() || !isMatch(at)) {
            continue;
        }
        if (!at->isHeading()) {
            return const_cast<TreeNode*>(at);
        }
        if (firstHeading == nullptr) {
            firstHeading = const_cast<TreeNode*>(at);
        }
    }
    return firstHeading;
}

}  // namespace almanor::ingredients
