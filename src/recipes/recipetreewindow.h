// The recipe tree window (form "RecipeTreeRules", caption "Recipe List") and its
// tree control ("AMRT"). The window reads as the table of its events: each
// button, click, drop and close calls the tree's rules (RecipeTreeRules) and
// opens, feeds or closes the recipe editor that belongs to it.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <memory>

#include "recipes/recipetreerules.h"
#include "tree/treefilterbox.h"
#include "tree/treenodes.h"
#include "tree/treeview.h"
#include "tree/treewindow.h"
#include "ui/baseform.h"

namespace almanor::app {
class ScreenRegister;
}

namespace almanor::allergens {
class AllergenChoiceWindow;
class DeclarationsWindow;
}  // namespace almanor::allergens

namespace almanor::recipes {

class RecipeEditorWindow;

class RecipeTreeView : public ingredients::TreeView {
    Q_OBJECT
  public:
    RecipeTreeView(RecipeTreeRules& logic, QWidget* parent = nullptr);

    void changeName(TreeNode* node) override;
    void handleDrop(const ingredients::TreeDragPayload& source) override;

  signals:
    void renamed(const QString& key);

  private:
    RecipeTreeRules& logic_;
};

class RecipeTreeWindow : public ingredients::TreeWindow, public app::TreePort {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20100;
    static inline const QString kFormType = QStringLiteral("RecipeTree");
    static inline const QString kTreeId = QStringLiteral("AMRT");

    explicit RecipeTreeWindow(const app::ScreenContext& context);
    ~RecipeTreeWindow() override;

    bool init() override;
    bool mayClose() override;
    void unload() override;

    RecipeTreeRules* logic() const { return logic_.get(); }

    // What the recipe editor takes items from (see ui/screenports.h).
    QString treeId() const override { return kTreeId; }
    QString nodeText(const QString& key) const override;
    bool isOkToEdit(const QString& key) override;
    void jumpToItem(std::int64_t id) override;
    QString selectedKey() const override {
        return nodes_.selected() != nullptr ? nodes_.selected()->key : QString();
    }
    RecipeTreeView* tree() const { return tree_; }
    ingredients::TreeFilterBox* filterBox() const { return filterBox_; }
    TreeNodes& nodes() { return nodes_; }
    // The recipe editor opened from this window, or null.
    RecipeEditorWindow* ownEditor() const;

    // The buttons' and the tree's events, as a user would trigger them.
    void addClicked();
    void deleteClicked();
    void editClicked();
    void findClicked();
    void cancelClicked();
    void updateClicked();
    void nodeDoubleClicked(const QString& key);
    void nodeClicked(const QString& key);
    void selectItem(std::int64_t id);
    // The declarations of the selected recipe: made once, then only shown
    // and moved along with the selection. The allergen choice of a recipe
    // exists too, but its button stays hidden.
    void declarationsClicked();
    void allergensClicked();

    void refreshButtons();

    // The item windows of the selected recipe while they are open, or null.
    allergens::DeclarationsWindow* declarationsWindow() const;
    allergens::AllergenChoiceWindow* allergenWindow() const;

  protected:
    app::BaseForm* makeItemWindow(ItemWindow which, std::int64_t itemId) override;
    void moveItemWindow(ItemWindow which, app::BaseForm& window, std::int64_t itemId) override;
    void takeAllergenTicks(app::BaseForm& window) override;

  private:
    void openSelected(const QString& key);
    // The id of the selected recipe, positioned on; 0 (after a beep) when
    // no recipe is selected.
    std::int64_t selectedRecipe();

    TreeNodes nodes_;
    std::unique_ptr<RecipeTreeRules> logic_;
    RecipeTreeView* tree_ = nullptr;
    ingredients::TreeFilterBox* filterBox_ = nullptr;
    QPointer<RecipeEditorWindow> ownEditor_;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* decs_ = nullptr;
    QPushButton* allergens_ = nullptr;
};

// Makes the recipe screens known to the application object.
void registerScreens(app::ScreenRegister& screens);

}  // namespace almanor::recipes
