// The recipe editor window (form "RecipeEdit"): the grid of the loaded
// recipe's lines, the serving panel and one row of buttons. It reads as the
// table of its events; every rule is in RecipeEditorRules. Other windows find
// it as the app::RecipeEditorPort in the screen register, to tell it of their
// saves (suggestUpdate) or load a recipe into it.
#pragma once

#include <QPointer>

#include <memory>

#include "ingredients/ingredienteditorwindow.h"
#include "recipes/percentageswindow.h"
#include "recipes/recipeeditorrules.h"
#include "tree/tree_drag.h"
#include "ui/baseform.h"
#include "ui/screenports.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace almanor::recipes {

class RecipeGrid;
class RecipeGridModel;

class RecipeEditorWindow : public app::BaseForm, public app::RecipeEditorPort {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20200;
    static constexpr int kWidth = 595;
    static inline const QString kFormType = QStringLiteral("RecipeEdit");

    explicit RecipeEditorWindow(const app::ScreenContext& context);
    ~RecipeEditorWindow() override;

    bool init() override;
    bool mayClose() override;
    void unload() override;
    // Ctrl+S: stores the loaded recipe's changes without asking.
    bool saveByKey() override;

    RecipeEditorRules* logic() const { return logic_.get(); }
    RecipeGrid* grid() const { return grid_; }
    RecipeGridModel* model() const { return model_; }
    // The ingredient editor showing the totals (recipe mode), or null.
    ingredients::IngredientEditorWindow* totals() const;
    PercentagesWindow* percents() const;

    // What other windows call.
    bool loadRecord(const QString& key, const QString& text);
    bool loadRecipe(std::int64_t id) override;
    void suggestUpdate() override;
    void suggestUpdate(std::int64_t ingredientId) override;
    void addLine(const QString& treeId, const QString& key) override;
    void changeName(const QString& name);
    // Closes without the save question, abandoning unsaved changes.
    void closeDiscarding();

    // The buttons' actions, as a user would trigger them.
    void showValueClicked();
    void showPercentClicked();
    void backClicked();
    void usersClicked();
    void deleteClicked();
    void closeClicked();
    void printClicked();
    void labelClicked();
    // The line under the grid's current cell (0 when none).
    std::int64_t currentLine() const;

  private:
    // The serving panel of the country setting: the US one for "USA", else the UK one.
    bool usPanel() const;
    void buildServingPanel(QWidget* panel);
    void buildUsServingPanel(QWidget* panel, QHBoxLayout* row);
    void readServingPanel();
    void refreshResults();
    void refreshButtons();
    void nameChanged(const QString& name);
    void cellClicked(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
    // Walks into a line and puts the grid on the first line of what shows.
    void walkInto(std::int64_t recno);
    void nodeDropped(const ingredients::TreeDragPayload& payload);
    void closeResultWindows();
    bool isOkToEdit(const QString& treeId, const QString& key);
    QString nodeText(const QString& treeId, const QString& key) const;
    void showIngredient(std::int64_t id);
    // The open tree with that id (see RecipeEditorRules::kRecipeTreeId), or null.
    app::TreePort* tree(const QString& treeId) const;

    std::unique_ptr<RecipeEditorRules> logic_;
    RecipeGrid* grid_ = nullptr;
    RecipeGridModel* model_ = nullptr;
    QPointer<ingredients::IngredientEditorWindow> totalsWindow_;
    QPointer<PercentagesWindow> percentWindow_;
    bool discarding_ = false;
    bool loadingPanel_ = false;
    QSpinBox* servings_ = nullptr;
    QComboBox* prodType_ = nullptr;
    QLineEdit* servText_ = nullptr;
    QLineEdit* servingWeight_ = nullptr;  // the US panel's, else null
    QLabel* usersLabel_ = nullptr;
    QPushButton* showValue_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* users_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* label_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* showPercent_ = nullptr;
};

}  // namespace almanor::recipes
