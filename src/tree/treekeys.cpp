/*
 * Builds the context menu of a tree window and ties its entries and keys to the window's buttons.
 * The constructor makes the entries once, according to the TreeButtons it is given, and connects
 * the tree's menu and delete requests. The state of the entries is not kept up to date in between:
 * refreshEntries() reads the buttons and the selection anew when the menu is about to show. Most
 * entries click their button; Open, Rename and Add to Recipe act on the tree or the recipe editor
 * directly.
 */
#include "tree/treekeys.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>

#include "tree/treefilterbox.h"
#include "tree/treeview.h"
#include "ui/baseform.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"

namespace almanor::ingredients {

namespace {

// A button the window shows (or would show once it is shown itself).
bool offered(const QPushButton* button) {
    return button != nullptr && !button->isHidden();
}

}  // namespace

TreeKeys::TreeKeys(app::BaseForm* window, TreeView* tree, const TreeButtons& buttons)
    : QObject(window), window_(window), tree_(tree), buttons_(buttons) {
    menu_ = new QMenu(window);
    menu_->setObjectName(QStringLiteral("treemenu"));
    if (buttons_.open != nullptr) {
        open_ = menu_->addAction(tr("&Open"));
        open_->setObjectName(QStringLiteral("menuopen"));
        connect(open_, &QAction::triggered, this, [this] {
            // tree_ is a QPointer and turns null when the tree is destroyed, while the menu
            // belongs to the window and may still be there.
            if (tree_ != nullptr) {
                tree_->openSelected();
            }
        });
    }
    if (buttons_.rename) {
        rename_ = menu_->addAction(tr("&Rename"));
        rename_->setObjectName(QStringLiteral("menurename"));
        connect(rename_, &QAction::triggered, this, [this] {
            if (tree_ != nullptr) {
                tree_->renameSelected();
            }
        });
    }
    addButtonEntry(tr("&Add"), buttons_.add);
    addButtonEntry(tr("&Delete"), buttons_.remove);
    addButtonEntry(tr("&Usage"), buttons_.usage);
    addButtonEntry(tr("A&llergens"), buttons_.allergens);
    addButtonEntry(tr("D&eclarations"), buttons_.declarations);
    addButtonEntry(tr("De&scription"), buttons_.description);
    if (buttons_.addToRecipe) {
        menu_->addSeparator();
        addToRecipe_ = menu_->addAction(tr("Add &to Recipe"));
        addToRecipe_->setObjectName(QStringLiteral("menuaddtorecipe"));
        connect(addToRecipe_, &QAction::triggered, this, [this] {
            // A key that is not empty also proves that tree_ is still there, so tree_->id() below
            // needs no check of its own.
            const QString key = selectedItem();
            if (app::RecipeEditorPort* editor = recipeEditor();
                editor != nullptr && !key.isEmpty()) {
                editor->addLine(tree_->id(), key);
            }
        });
    }
    connect(menu_, &QMenu::aboutToShow, this, &TreeKeys::refreshEntries);

    connect(tree, &TreeView::contextMenuRequested, this, &TreeKeys::showMenu);
    connect(tree, &TreeView::deleteRequested, this, &TreeKeys::deleteKey);
    // Finding is one shortcut of the window: the filter box's, where the tree
    // has one (it finds as the name is typed), else the Find button's.
    if (buttons_.find != nullptr && window->findChild<TreeFilterBox*>() == nullptr) {
        // The window is searched for a filter box once, here, so the box has to be in the window
        // before TreeKeys is made. With two shortcuts on the same keys Qt would report an
        // ambiguous activation and run neither.
        find_ = new QShortcut(QKeySequence::Find, window);
        find_->setContext(Qt::WidgetWithChildrenShortcut);
        // The button is the context of the connection, so the connection ends with the button and
        // the captured pointer is not used after it.
        connect(find_, &QShortcut::activated, buttons_.find, [button = buttons_.find] {
            if (button->isEnabled()) {
                button->click();
            }
        });
    }
}

void TreeKeys::addButtonEntry(const QString& text, QPushButton* button) {
    if (button == nullptr) {
        return;
    }
    QAction* entry = menu_->addAction(text);
    // Drops the first three characters of the button's name as its prefix: "btnusage" would give
    // "menuusage".
    entry->setObjectName(QStringLiteral("menu") + button->objectName().mid(3));
    // Stored as QObject* because refreshEntries() reads exactly that type back; another pointer
    // type here would come out as null there.
    entry->setData(QVariant::fromValue(static_cast<QObject*>(button)));
    connect(entry, &QAction::triggered, button, [button] {
        if (button->isEnabled()) {
            button->click();
        }
    });
}

void TreeKeys::refreshEntries() {
    const bool selected = tree_ != nullptr && tree_->nodes().selected() != nullptr;
    if (open_ != nullptr) {
        // open_ exists only when buttons_.open was given, so the button can be used unchecked.
        open_->setEnabled(selected && buttons_.open->isEnabled());
        open_->setVisible(offered(buttons_.open));
    }
    if (rename_ != nullptr) {
        rename_->setEnabled(selected);
    }
    if (addToRecipe_ != nullptr) {
        addToRecipe_->setEnabled(recipeEditor() != nullptr && !selectedItem().isEmpty());
    }
    // Entries without a button in their data (Open, Rename, Add to Recipe, the separator) yield
    // null here and keep what was set above.
    for (QAction* entry : menu_->actions()) {
        if (auto* button = qobject_cast<QPushButton*>(entry->data().value<QObject*>())) {
            entry->setVisible(offered(button));
            entry->setEnabled(button->isEnabled());
        }
    }
}

void TreeKeys::showMenu(const QPoint& globalPoint) {
    if (menu_->isVisible()) {
        return;  // one request, one menu
    }
    refreshEntries();
    menu_->popup(globalPoint);
}

// Asked anew on each use and not stored, so the answer follows what the register holds at that
// moment.
app::RecipeEditorPort* TreeKeys::recipeEditor() const {
    const app::ScreenRegister* screens = window_->context().screens;
    return screens != nullptr ? screens->find<app::RecipeEditorPort>() : nullptr;
}

QString TreeKeys::selectedItem() const {
    const TreeNode* node = tree_ != nullptr ? tree_->nodes().selected() : nullptr;
    return node != nullptr && (node->isIngredient() || node->isRecipe()) ? node->key : QString();
}

// A hidden or disabled button makes the Delete key do nothing, just as its entry would be hidden
// or disabled.
void TreeKeys::deleteKey() {
    // Exactly what the button does, its question included.
    if (QPushButton* button = buttons_.remove; offered(button) && button->isEnabled()) {
        button->click();
    }
}

}  // namespace almanor::ingredients
