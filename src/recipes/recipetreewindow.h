// The recipe tree window (form "RecipeTree", caption "Recipe List") and its
// tree control ("AMRT"). The window reads as the table of its events: each
// button, click, drop and close calls the tree's rules (RecipeTree) and
// opens, feeds or closes the recipe editor that belongs to it.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <memory>

#include "ui/baseform.h"
#include "tree/treeview.h"
#include "tree/treenodes.h"
#include "tree/treewindow.h"
#include "recipes/recipetreerules.h"

namespace almanor::app {
class CVNApplication;
}

namespace almanor::recipes {

class recipeedit;

class recipetreeview : public ingredients::commontree {
    Q_OBJECT
  public:
    recipetreeview(RecipeTree& logic, QWidget* parent = nullptr);

    void changename(TreeNode* node) override;
    void handledrop(const ingredients::TreeDragPayload& source) override;

  signals:
    void renamed(const QString& key);

  private:
    RecipeTree& logic_;
};

class recipetree : public ingredients::TreeWindow {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20100;
    static inline const QString kFormType = QStringLiteral("RecipeTree");
    static inline const QString kTreeId = QStringLiteral("AMRT");

    explicit recipetree(const app::ScreenContext& context);
    ~recipetree() override;

    bool Init() override;
    bool QueryUnload() override;
    void Unload() override;

    RecipeTree* logic() const { return logic_.get(); }
    recipetreeview* tree() const { return tree_; }
    TreeNodes& nodes() { return nodes_; }
    // The recipe editor opened from this window, or null.
    recipeedit* contentform() const;

    // The buttons' and the tree's events, as a user would trigger them.
    void addClicked();
    void deleteClicked();
    void editClicked();
    void findClicked();
    void cancelClicked();
    void updateClicked();
    void nodeDoubleClicked(const QString& key);
    void nodeClicked(const QString& key);
    void jumptoitem(std::int64_t id);
    // The declarations of the selected recipe: made once, then only shown
    // and moved along with the selection. The allergen choice of a recipe
    // exists too, but its button stays hidden.
    void createdecwindow();
    void createallergenswindow();

    void RefreshButtons();

  private:
    void openSelected(const QString& key);

    TreeNodes nodes_;
    std::unique_ptr<RecipeTree> logic_;
    recipetreeview* tree_ = nullptr;
    QPointer<recipeedit> contentform_;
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
void RegisterScreens(app::CVNApplication& application);

}  // namespace almanor::recipes
