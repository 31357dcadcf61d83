// The ingredient tree window (form "NdataTree") and its tree control. The
// window reads as the table of its events: each button, drop and close calls
// the tree's rules (IngredientTreeRules) and refreshes what the buttons allow.
#pragma once

#include <QPointer>

#include <memory>

#include "ingredients/ingredienttreerules.h"
#include "tree/treenodes.h"
#include "tree/treeview.h"
#include "tree/treewindow.h"
#include "ui/baseform.h"

#include <QPushButton>

namespace almanor::app {
class ScreenRegister;
}

namespace almanor::allergens {
class AllergenChoiceWindow;
class DeclarationsWindow;
}  // namespace almanor::allergens

namespace almanor::ingredients {

class UsageWindow;
class IngredientEditorWindow;
class TreeFilterBox;

// The tree control of the ingredient tree ("AMNT") and, with drops off, of
// the reference tree.
class IngredientTreeView : public TreeView {
    Q_OBJECT
  public:
    IngredientTreeView(QString treeId, IngredientTreeRules& logic, QWidget* parent = nullptr);

    void changeName(TreeNode* node) override;
    void handleDrop(const TreeDragPayload& source) override;

  private:
    IngredientTreeRules& logic_;
};

// A button of the lower row of a tree window.
class LowerRowButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
};

class IngredientTreeWindow;

// What the ingredient tree window asks of the reference tree screen that it
// opened (src/reference provides the screen).
class ReferenceSource {
  public:
    virtual ~ReferenceSource() = default;
    // The import of a drop of the node `key` of the tree `sourceTreeId` onto
    // the window's tree. False: refused, the tree beeps.
    virtual bool importDrop(IngredientTreeWindow& target, const QString& sourceTreeId,
                            const QString& key) = 0;
};

class IngredientTreeWindow : public TreeWindow, public app::TreePort {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20000;
    static inline const QString kFormType = QStringLiteral("NdataTree");
    static inline const QString kTreeId = QStringLiteral("AMNT");

    explicit IngredientTreeWindow(const app::ScreenContext& context);
    ~IngredientTreeWindow() override;

    bool init() override;
    bool mayClose() override;
    QSize sizeHint() const override { return {440, 580}; }

    IngredientTreeRules* logic() const { return logic_.get(); }

    // What the recipe editor takes items from (see ui/screenports.h).
    QString treeId() const override { return kTreeId; }
    QString nodeText(const QString& key) const override;
    bool isOkToEdit(const QString& key) override;
    void jumpToItem(std::int64_t id) override;
    QString selectedKey() const override {
        return nodes_.selected() != nullptr ? nodes_.selected()->key : QString();
    }
    IngredientTreeView* tree() const { return tree_; }
    TreeFilterBox* filterBox() const { return filterBox_; }
    TreeNodes& nodes() { return nodes_; }

    // The buttons' actions, as a user would trigger them.
    void addClicked();
    // "Edit" and a double click on the selected ingredient.
    void editClicked();
    void usageClicked();
    // A click on a node: the editor and the usage window follow it.
    void nodeClicked(const QString& key);
    void deleteClicked();
    void findClicked();
    void cleanClicked();
    void cancelClicked();
    void updateClicked();
    // "M&W": opens the reference tree, or brings it to the front.
    void referenceClicked();
    // The declarations and allergen windows of the selected ingredient: made
    // once, then only shown (and moved along with the selection).
    void declarationsClicked();
    void allergensClicked();
    // Shows the ingredient: loads its group, selects and scrolls to it.
    void selectItem(std::int64_t ingredientId);

    // Brings the buttons' enabled state up to date with the selection.
    void refreshButtons();

    // The ingredient editor opened from this window, and the usage window.
    IngredientEditorWindow* ownEditor() const;
    UsageWindow* usageWindow() const;
    // The declarations and allergen windows of the selected ingredient as
    // this window made them last (null once they closed).
    allergens::DeclarationsWindow* declarationsWindow() const;
    allergens::AllergenChoiceWindow* allergenWindow() const;
    // The reference tree opened from this window, or null.
    app::BaseForm* referenceTree() const { return referenceTree_.data(); }

  protected:
    app::BaseForm* makeItemWindow(ItemWindow which, std::int64_t itemId) override;
    void moveItemWindow(ItemWindow which, app::BaseForm& window, std::int64_t itemId) override;
    void takeAllergenTicks(app::BaseForm& window) override;

  private:
    QPushButton* addButton(const QString& name, const QString& caption, const QString& tip,
                           bool lowerRow);
    void selectionChanged();
    // Whether the editor refused a value as the user went from it to the
    // tree: then the tree's selection goes back to the editor's food.
    bool editorRefusedValue() const;
    void selectEditorsFood();
    // The selected ingredient's id, 0 when none is selected.
    std::int64_t selectedIngredient() const;
    // The selected ingredient's id with `nutridat` on its row; 0 (after a
    // beep) when none is selected or its row is gone.
    std::int64_t positionOnSelected();
    // The editor closes without its question (its food went, or the tree
    // discards every change).
    void dropEditor();
    void closeReference();
    // A drop from another tree: the reference tree's import.
    bool importDrop(const QString& sourceTreeId, const QString& key);

    TreeNodes nodes_;
    std::unique_ptr<IngredientTreeRules> logic_;
    QPointer<IngredientEditorWindow> ownEditor_;
    QPointer<UsageWindow> usageWindow_;
    QPointer<app::BaseForm> referenceTree_;
    // The item windows as this window made them (the base keeps them open).
    QPointer<allergens::DeclarationsWindow> declarationsWindow_;
    QPointer<allergens::AllergenChoiceWindow> allergenWindow_;
    IngredientTreeView* tree_ = nullptr;
    TreeFilterBox* filterBox_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* declarations_ = nullptr;
    QPushButton* clean_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* reference_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* allergens_ = nullptr;
    QPushButton* usage_ = nullptr;
};

// Makes the ingredient screens known to the application object.
void registerScreens(app::ScreenRegister& screens);

}  // namespace almanor::ingredients
