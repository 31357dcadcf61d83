// The filter of a tree, without pixels: narrows the tree's model to the
// nodes whose names match the typed text (namematcher.h), with the headings
// on the way to each match, and opens those headings. A heading whose own
// name matches shows the matches under it; when there are none, it shows
// (open) everything it holds. An empty text shows the tree as it was: the nodes open before the
// filter began are open again, the others closed, and the selected node's headings open so it stays
// in sight.
//
// While the filter is on the tree still changes: a node added, moved or
// renamed stays in sight until the text changes (even when it does not
// match), one deleted goes; the selection never rests on a node out of sight.
// When the store is emptied (the tree loads anew) or a node out of sight is
// selected (found by the find dialog, or jumped to from another window) the
// filter ends.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tree/namematcher.h"
#include "tree/treemodel.h"
#include "tree/treenodes.h"

namespace almanor::ingredients {

class TreeFilter : private TreeNarrowing {
  public:
    TreeFilter(TreeNodes& nodes, TreeModel& model);
    TreeFilter(const TreeFilter&) = delete;
    TreeFilter& operator=(const TreeFilter&) = delete;
    ~TreeFilter() override;

    // Loads what the tree keeps unloaded (the groups' ingredients), once,
    // before the first narrowing.
    void setLoadAll(std::function<void()> loadAll) { loadAll_ = std::move(loadAll); }
    // Told when the filter ended by itself (the store was emptied).
    void setOnEnded(std::function<void()> ended) { ended_ = std::move(ended); }

    // Narrows the tree to `text` ("" or blanks only: the whole tree).
    void setText(const QString& text);
    const QString& text() const { return text_; }
    bool isActive() const { return active_; }

    // Whether the node's own name matches (not just a heading on the way).
    bool isMatch(const TreeNode* node) const {
        return active_ && node != nullptr && node->matchMark == mark_;
    }
    int matchCount() const { return matchCount_; }
    // The first match in the order shown that is not a heading, else the
    // first match; null when none.
    TreeNode* firstMatch() const;

  private:
    void touched(const TreeNode& node) override;
    ShownNodes shownNow() override;
    void changeShown() override;
    void selectedOutOfSight(bool afterRemoval) override;
    void storeEmptied() override;

    // The node's folded name, made again when its text changed.
    static const std::u16string& folded(TreeNode& node);
    // Marks the node shown when it is to be seen, its shown children put in
    // `shown`; whether it is. `whole`: inside a heading that matched with
    // no match under it.
    // `leads`: set when a match or a touched node lies below it (or is it).
    bool collect(TreeNode* node, bool whole, ShownNodes& shown, bool& leads);
    // Opens the headings on the way to the matches.
    void openWays();
    void begin();
    void end();
    // The selection leaves a node out of sight.
    void keepSelectionInSight();

    TreeNodes& nodes_;
    QPointer<TreeModel> model_;  // it may go first
    std::function<void()> loadAll_;
    std::function<void()> ended_;
    QString text_;
    bool active_ = false;
    NameMatcher matcher_;
    unsigned mark_ = 0;  // of the nodes shown and matching now
    int matchCount_ = 0;
    std::vector<TreeNode*> pending_;  // shown children of the nodes being collected
    std::vector<TreeNode*> ways_;     // the nodes with a match below them
    std::unordered_set<QString> touched_;
    std::vector<QString> lastTouched_;        // by the change going on
    std::unordered_set<QString> openBefore_;  // the open nodes before the filter
};

}  // namespace almanor::ingredients
