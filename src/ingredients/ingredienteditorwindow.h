// The ingredient editor window (form `ndataedit`, "NDT" + the caller's name):
// three pages of value boxes, the detail windows and the unquantified-items
// window. The window is thin: every event goes to IngredientEditorRules.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ingredients/detailwindow.h"
#include "ingredients/ingredienteditorrules.h"
#include "ingredients/unquantifiedwindow.h"
#include "ingredients/valuebox.h"
#include "ui/baseform.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace almanor::ingredients {

struct DetailDefinition;
struct EditorPage;

class IngredientEditorWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22100;

    // `owner`: the window whose workspace holds `nutridat` (the tree, the
    // reference tree or the recipe editor). `nodes`: the owner's tree.
    IngredientEditorWindow(const app::ScreenContext& context, app::BaseForm* owner, EditorMode mode,
                           TreeNodes* nodes = nullptr);
    ~IngredientEditorWindow() override;

    bool init() override;
    bool mayClose() override;

    // Ingredient and reference modes: the first food (the caller positioned
    // `nutridat` on it).
    void start(const QString& nodeKey, const QString& name);
    // Recipe mode.
    void start(const calc::Recipe& recipe, const QString& recipeName);

    bool loadFood(const QString& nodeKey, const QString& name);
    bool leaveFood(bool force = false);
    void setCaptionName(const QString& name);
    void showRecipe(const calc::Recipe& recipe, const QString& recipeName);
    void showRecipe(const QString& unquantifiedList, double totalWeight, const QString& recipeName,
                    const QString& allergens = {});

    // Closes at once, without the save question (the food was deleted in
    // the tree, or the tree discards everything).
    void closeDiscarding();

    IngredientEditorRules* logic() const { return logic_.get(); }
    const QString& shownNodeKey() const;
    // Whether one of the window's value boxes kept the focus with a value it
    // refused: typed, not taken.
    bool holdsRefusedValue() const;
    bool justRead() const { return logic_ != nullptr && logic_->justRead(); }

    // Shows the food's values afresh, here and in the open detail windows;
    // a box being typed in keeps its text unless `all`.
    void refresh(bool all = false);

    ValueBox* box(const std::string& field) const;
    QLineEdit* kjBox() const { return kjBox_; }
    QLineEdit* kcalBox() const { return kcalBox_; }
    // The read-only allergen line (hidden in reference mode).
    QLabel* allergensBox() const { return allergensBox_; }
    QTabWidget* pages() const { return pages_; }
    QPushButton* button(const QString& name) const;

    // The buttons' actions, as a user triggers them.
    DetailWindow* openSugars();
    DetailWindow* openPhytosterols();
    DetailWindow* openCarotenoids();
    DetailWindow* openVitaminE();
    UnquantifiedWindow* openUnquantified();
    void updateClicked();
    // "Print": the ingredient report of the food shown.
    void printClicked();
    void closeClicked();

    DetailWindow* sugarsWindow() const { return sugarsWindow_; }
    DetailWindow* phytosterolsWindow() const { return phytosterolsWindow_; }
    DetailWindow* carotenoidsWindow() const { return carotenoidsWindow_; }
    DetailWindow* vitaminEWindow() const { return vitaminEWindow_; }
    UnquantifiedWindow* unquantifiedWindow() const { return unquantifiedWindow_; }

    // What a value box asks when it is left.
    bool boxLeft(ValueBox& box);

  protected:
    bool event(QEvent* event) override;

  private:
    QWidget* makePage(const EditorPage& page);
    void makeAllergensLine(QVBoxLayout* layout);
    void makeButtons(QVBoxLayout* layout);
    // The detail and unquantified windows open now.
    std::array<QWidget*, 5> tiedWindows() const;
    ValueBox* makeBox(const std::string& field, QWidget* parent);
    void applyCaption();
    void showAllergens();
    void dropDetails();
    void suggestUpdate(std::int64_t id);
    void rowChanged(const QString& alias, qint64 recno);
    void rowsReset(const QString& alias);
    DetailWindow* openDetail(QPointer<DetailWindow>& slot, const DetailDefinition& detail);

    EditorMode mode_;
    TreeNodes* nodes_;
    std::unique_ptr<IngredientEditorRules> logic_;
    bool discarding_ = false;
    bool ownChange_ = false;  // the rules are at work for this window
    std::vector<ValueBox*> boxes_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* kjBox_ = nullptr;
    QLineEdit* kcalBox_ = nullptr;
    QWidget* allergensLine_ = nullptr;
    QLabel* allergensBox_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* declarations_ = nullptr;
    QPushButton* unquantifiedButton_ = nullptr;
    QPointer<DetailWindow> sugarsWindow_;
    QPointer<DetailWindow> phytosterolsWindow_;
    QPointer<DetailWindow> carotenoidsWindow_;
    QPointer<DetailWindow> vitaminEWindow_;
    QPointer<UnquantifiedWindow> unquantifiedWindow_;
};

}  // namespace almanor::ingredients
