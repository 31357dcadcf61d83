// The allergen choice window (`allergens`): the allergens of the ingredient
// or recipe selected in the tree window that opened it, ticked or crossed.
// It works in that window's workspace; its ticks become pending assignment
// rows there on "OK", when the tree shows another item and before the tree
// saves. The close box applies nothing.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>

#include "allergens/allergenchoicerules.h"
#include "ui/baseform.h"

namespace almanor::allergens {

class AllergenChoiceWindow : public app::BaseForm {
    Q_OBJECT
  public:
    // Opened by a tree window (`owner`) for one item.
    AllergenChoiceWindow(const app::ScreenContext& context, app::BaseForm* owner,
                         std::int64_t itemId, bool callerIsRecipe);

    bool init() override;

    AllergenChoiceRules* rules() const { return rules_.get(); }
    QListWidget* list() const { return list_; }
    // The item's name above the list.
    QLabel* itemNameLabel() const { return itemName_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* okButton() const { return ok_; }

    // The tree's calls: applies the ticks of the item shown so far, then
    // shows `itemId`; brings the item's assignment rows in line with the ticks.
    void showItem(std::int64_t itemId);
    void applyTicks();

    // Events.
    void rowClicked(QListWidgetItem* item);
    void clearClicked();
    void okClicked();

    // Whether a row shows the tick.
    bool isTicked(int row) const;
    static QIcon tickPicture();
    static QIcon crossPicture();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showPictures();
    void assignmentsReset(const QString& alias);

    std::int64_t firstItem_;
    bool callerIsRecipe_;
    std::unique_ptr<AllergenChoiceRules> rules_;
    QLabel* itemName_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool applying_ = false;
};

}  // namespace almanor::allergens
