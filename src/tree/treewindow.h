// What the windows of the user's trees share (the ingredient tree `ndatatree`
// and the recipe tree `recipetree`): the neighbours their rules ask for, the
// buttons, the close and the close without the save question (Cancel's
// path), and the declarations and allergen windows of the selected item,
// which work in the tree's workspace, follow its selection, give their ticks
// to the tree before it saves and close before it. Each window keeps its
// own events (`createdecwindow`, `updateClicked`, `cancelClicked`, ...) and
// calls these.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "ui/baseform.h"
#include "ui/screenports.h"
#include "tree/treerules.h"

namespace almanor::allergens {
class AllergenChoiceWindow;
class DeclarationsWindow;
}  // namespace almanor::allergens

namespace almanor::ingredients {

// A tree window's button: named, with its tip, never the default button.
QPushButton* prepareTreeButton(QPushButton* button, const QString& name, const QString& tip);
// A plain button of `parent` with its help topic.
QPushButton* makeTreeButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& tip, int helpTopic);

class TreeWindow : public app::BaseForm {
    Q_OBJECT
  public:
    explicit TreeWindow(const app::ScreenContext& context);

    void closeClicked();
    void unload() override;

    // The declarations and allergen windows of the selected item, or null.
    allergens::AllergenChoiceWindow* oallergenswindow() const;
    allergens::DeclarationsWindow* odecwindow() const;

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
    // Shows the item's declarations (of `table`), made once and then only
    // moved to the item; `prepare` sets up a window when it is made.
    void showDeclarations(std::int64_t itemId, const QString& table,
                          const std::function<void(allergens::DeclarationsWindow&)>& prepare = {});
    // Shows the item's allergen choice (a recipe's when `recipe`), made once.
    void showAllergens(std::int64_t itemId, bool recipe);

  private:
    bool discarding_ = false;
    QPointer<allergens::AllergenChoiceWindow> oallergenswindow_;
    QPointer<allergens::DeclarationsWindow> odecwindow_;
};

}  // namespace almanor::ingredients
