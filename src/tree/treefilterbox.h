// The filter box above a tree: as the user types, the tree narrows to the
// matching names (treefilter.h). Enter opens the first match as a double
// click on it would, Escape empties the box, Down goes into the tree (to the
// first match when the selection is out of sight), and Ctrl+F anywhere in the
// tree's window comes back to the box.
#pragma once

#include <QLineEdit>

#include <functional>
#include <memory>

#include "tree/treefilter.h"

namespace almanor::ingredients {

class TreeView;

class TreeFilterBox : public QLineEdit {
    Q_OBJECT
  public:
    TreeFilterBox(TreeView& tree, QWidget* parent);
    ~TreeFilterBox() override;

    // Makes the box of `tree` and puts it right above the tree in the tree's
    // layout and before it in the tab order. `loadAll` loads what the tree
    // keeps unloaded, before the first narrowing.
    static TreeFilterBox* placeAbove(TreeView& tree, std::function<void()> loadAll = {});

    TreeFilter& filter() const { return *filter_; }
    // Enter's action: selects the first match and opens it; false when
    // nothing matches.
    bool openFirstMatch();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // After the model started anew: the view's open nodes and its current
    // row are the store's again.
    void showStore();
    void goIntoTree();

    TreeView& tree_;
    std::unique_ptr<TreeFilter> filter_;
};

}  // namespace almanor::ingredients
