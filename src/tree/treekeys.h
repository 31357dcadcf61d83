// The keys and the context menu of a tree window. The tree's Delete key
// presses the window's Delete button, its right button and menu key open a
// menu of what the window's buttons do to the selected node (each entry
// enabled when its button is, absent when the window has no such button or
// hides it), and Ctrl+F presses the window's Find button where the tree has no
// filter box above it (the box takes Ctrl+F itself). Every entry runs
// exactly what its button runs, questions included.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

class QMenu;
class QShortcut;

namespace almanor::app {
class BaseForm;
class RecipeEditorPort;
}  // namespace almanor::app

namespace almanor::ingredients {

class TreeView;

// The buttons of a tree window behind the menu's entries; null: the window
// has none.
struct TreeButtons {
    QPushButton* open = nullptr;  // enables "Open" (a double click on the node)
    bool rename = false;          // the tree renames its nodes
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* usage = nullptr;
    QPushButton* allergens = nullptr;
    QPushButton* declarations = nullptr;
    QPushButton* description = nullptr;
    QPushButton* find = nullptr;  // Ctrl+F
    // "Add to Recipe": the selected ingredient or recipe goes into the open
    // recipe editor as a drop would put it there.
    bool addToRecipe = false;
};

class TreeKeys : public QObject {
    Q_OBJECT
  public:
    // Works on `tree` inside `window`, which owns it.
    TreeKeys(app::BaseForm* window, TreeView* tree, const TreeButtons& buttons);

    // The menu, made once (hidden until asked for).
    QMenu* menu() const { return menu_; }
    // Shows the menu at a global point, its entries as the buttons are now.
    void showMenu(const QPoint& globalPoint);

  private:
    // One entry for a button: runs its click.
    void addButtonEntry(const QString& text, QPushButton* button);
    void refreshEntries();
    void deleteKey();
    app::RecipeEditorPort* recipeEditor() const;
    // The selected node, when it is an item a recipe can hold.
    QString selectedItem() const;

    app::BaseForm* window_;
    QPointer<TreeView> tree_;
    TreeButtons buttons_;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* addToRecipe_ = nullptr;
    QShortcut* find_ = nullptr;
};

}  // namespace almanor::ingredients
