// What the windows of the user's trees share (the ingredient tree, form
// `ndatatree`, and the recipe tree, form `recipetree`): the neighbours their
// rules ask for, the buttons, the close and the close without the save
// question (Cancel's path), and the windows of the selected item (its
// declarations and its allergen choice), which work in the tree's workspace,
// follow its selection, give their ticks to the tree before it saves and
// close before it. The base names no screen of another subsystem: the
// concrete tree makes these windows and drives them through its hooks. Each
// tree window keeps its own events and calls these.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <initializer_list>

#include "tree/treerules.h"
#include "ui/baseform.h"
#include "ui/screenports.h"

namespace almanor::ingredients {

// A tree window's button: named, with its tip, never the default button.
QPushButton* prepareTreeButton(QPushButton* button, const QString& name, const QString& tip);
// A plain button of `parent` with its help topic.
QPushButton* makeTreeButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& tip, int helpTopic);

class TreeWindow : public app::BaseForm {
    Q_OBJECT
  public:
    // The windows of the selected item.
    enum class ItemWindow {
        Declarations,    // the item's declarations
        AllergenChoice,  // the item's allergen choice
    };

    explicit TreeWindow(const app::ScreenContext& context);

    void closeClicked();
    void unload() override;

    // The item window `which` as it was last made (it may have closed since),
    // or null.
    app::BaseForm* itemWindow(ItemWindow which) const;

  protected:
    // The fatal error, the recipe editor's suggestUpdate and the rename
    // dialog, as every tree asks for them.
    void fillNeighbours(TreeNeighbours& neighbours);
    bool recipeEditorOpen() const;
    // The open recipe editor, or nullptr.
    app::RecipeEditorPort* recipeEditor() const;

    // The tree over its two rows of buttons.
    void layOutTree(QWidget* tree, std::initializer_list<QPushButton*> upper,
                    std::initializer_list<QPushButton*> lower);

    void closeFrame();
    // Closes the window without its save question.
    void closeWithoutSaveQuestion();
    // True while closeWithoutSaveQuestion closes the window.
    bool discarding() const { return discarding_; }

    // The allergen window's ticks become pending rows of the tree.
    void applyAllergenTicks();
    // The open declarations and allergen windows move to the item.
    void followSelection(std::int64_t itemId);
    // Shows the item's declarations, made once and then only moved to the
    // item.
    void showDeclarations(std::int64_t itemId);
    // Shows the item's allergen choice, made once.
    void showAllergens(std::int64_t itemId);

    // The hooks of the concrete tree, which knows the screens of its item
    // windows. Makes the window `which` for the item, owned by this window
    // and not yet shown.
    virtual app::BaseForm* makeItemWindow(ItemWindow which, std::int64_t itemId) = 0;
    // Shows another item in the open window `which`.
    virtual void moveItemWindow(ItemWindow which, app::BaseForm& window, std::int64_t itemId) = 0;
    // The open allergen window gives its ticks to the tree as pending rows.
    virtual void takeAllergenTicks(app::BaseForm& window) = 0;

  private:
    QPointer<app::BaseForm>& slot(ItemWindow which);
    // The window `which` when it is open (made and not released), or null.
    app::BaseForm* openItemWindow(ItemWindow which) const;
    // Shows the window `which`: the open one, moved to the item when `move`,
    // else a new one; then brings its frame to the front.
    void showItemWindow(ItemWindow which, std::int64_t itemId, bool move);

    bool discarding_ = false;
    QPointer<app::BaseForm> declarationsWindow_;
    QPointer<app::BaseForm> allergenWindow_;
};

}  // namespace almanor::ingredients
