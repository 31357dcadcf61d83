/*
 * Connects a line edit to a tree's filter: a change of text narrows the tree, and the keys lead
 * from the box to the matches. When the filter ends by itself the box is emptied quietly, and
 * after a model reset showStore brings the view back in line with the store's open and selected
 * nodes. The box keeps a reference to the tree, so the tree must be there as long as the box is
 * used.
 */
#include "tree/treefilterbox.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>

#include <utility>

#include "tree/treeview.h"

namespace almanor::ingredients {

TreeFilterBox::TreeFilterBox(TreeView& tree, QWidget* parent)
    : QLineEdit(parent),
      tree_(tree),
      filter_(std::make_unique<TreeFilter>(tree.nodes(), *tree.treeModel())) {
    setObjectName(QStringLiteral("filter"));
    setPlaceholderText(tr("Filter names (Ctrl+F)"));
    setToolTip(tr("Shows only the names holding every word typed, in any order"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_->setText(text); });
    filter_->setOnEnded([this] {
        // Without the blocker, clearing would send textChanged and call setText on the filter that
        // has just ended.
        const QSignalBlocker quiet(this);
        clear();
    });
    // A reset makes an item view forget its open rows and current index, while the store still has
    // them.
    connect(tree_.treeModel(), &QAbstractItemModel::modelReset, this, &TreeFilterBox::showStore);
    if (parent != nullptr) {
        auto* find = new QShortcut(QKeySequence::Find, parent);
        // Ctrl+F works while the focus is anywhere inside the parent, not just in the tree.
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, [this] {
            setFocus(Qt::ShortcutFocusReason);
            selectAll();
        });
    }
}

TreeFilterBox::~TreeFilterBox() = default;

// The box belongs to the tree's parent widget. In a box layout it takes the tree's place and
// pushes the tree down, or goes to the top if the tree is not directly in that layout; without a
// box layout the caller must place it.
TreeFilterBox* TreeFilterBox::placeAbove(TreeView& tree, std::function<void()> loadAll) {
    QWidget* owner = tree.parentWidget();
    auto* box = new TreeFilterBox(tree, owner);
    box->filter().setLoadAll(std::move(loadAll));
    if (auto* layout = owner != nullptr ? qobject_cast<QBoxLayout*>(owner->layout()) : nullptr) {
        const int at = layout->indexOf(&tree);
        layout->insertWidget(at < 0 ? 0 : at, box);
    }
    // The two calls give the Tab order: the widget before the tree, the box, the tree.
    if (QWidget* before = tree.previousInFocusChain(); before != nullptr && before != &tree) {
        QWidget::setTabOrder(before, box);
    }
    QWidget::setTabOrder(box, &tree);
    return box;
}

void TreeFilterBox::showStore() {
    TreeModel& model = *tree_.treeModel();
    {
        // The store holds these already: the trees' rules are not told again.
        const QSignalBlocker quiet(&tree_);
        std::vector<const TreeNode*> pending{tree_.nodes().root()};
        while (!pending.empty()) {
            const TreeNode* at = pending.back();
            pending.pop_back();
            for (TreeNode* child : model.shownChildren(at)) {
                if (child->expanded) {
                    tree_.setExpanded(model.indexOf(child), true);
                    // Only open nodes are followed, so nodes under a closed heading are not
                    // visited.
                    pending.push_back(child);
                }
            }
        }
    }
    const QModelIndex current = model.indexOf(tree_.nodes().selected());
    if (current.isValid()) {
        {
            const QSignalBlocker quiet(tree_.selectionModel());
            tree_.selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        }
        // The view didn't hear of the new current index, its signals being blocked, so scrolling
        // and repainting are asked for here.
        tree_.scrollTo(current);
        tree_.viewport()->update();
    }
}

// Selects the match and then sends the click and double-click signals for it, so the tree's
// listeners act as for the mouse. False when the filter is off or nothing matches.
bool TreeFilterBox::openFirstMatch() {
    TreeNode* match = filter_->firstMatch();
    if (match == nullptr) {
        return false;
    }
    // Copied because a listener may change or delete the node between the two signals.
    const QString key = match->key;
    tree_.nodes().setSelected(key);
    tree_.scrollTo(tree_.treeModel()->indexOf(key));
    emit tree_.nodeClicked(key);
    emit tree_.nodeDoubleClicked(key);
    return true;
}

// Keeps the selection if it is a good place to start; otherwise it takes the first match, or the
// top row when there is none. An empty tree still gets the focus.
void TreeFilterBox::goIntoTree() {
    const TreeNode* selected = tree_.nodes().selected();
    // A heading shown only on the way to the matches is no place to start.
    if (selected == nullptr || !tree_.treeModel()->isShown(selected) ||
        (filter_->isActive() && !filter_->isMatch(selected) && selected->isHeading())) {
        const TreeNode* first = filter_->isActive() ? filter_->firstMatch() : nullptr;
        if (first == nullptr) {
            const QModelIndex top = tree_.treeModel()->index(0, 0);
            first = top.isValid() ? tree_.treeModel()->nodeAt(top) : nullptr;
        }
        if (first != nullptr) {
            tree_.nodes().setSelected(first->key);
        }
    }
    tree_.setFocus(Qt::TabFocusReason);
}

void TreeFilterBox::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which must not count; with any other modifier the
    // switch gets 0 and the key goes to QLineEdit.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : 0) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openFirstMatch();
            // Accepted even without a match, so that Enter doesn't travel on to the window, where
            // a default button might take it.
            event->accept();
            return;
        case Qt::Key_Escape:
            if (!text().isEmpty()) {
                // Sends textChanged, by which the filter ends and the whole tree returns.
                clear();
                event->accept();
                return;
            }
            break;  // an empty box leaves Escape to the window
        case Qt::Key_Down:
            goIntoTree();
            event->accept();
            return;
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace almanor::ingredients
