// The allergen list window (`allergenslist`, tag "AllergensList"): the one
// list of allergens, where names are added and deleted and each may be given
// the name US labels use. Reads as the table
// of its events; the rules are AllergenListRules.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

#include "allergens/allergenlistrules.h"
#include "ui/baseform.h"

namespace almanor::allergens {

class AllergenListWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22300;
    explicit AllergenListWindow(const app::ScreenContext& context);

    bool init() override;
    bool mayClose() override;

    AllergenListRules* rules() const { return rules_.get(); }
    QListWidget* list() const { return list_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* usNameBox() const { return usName_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void addClicked();
    void deleteClicked();
    void okClicked();
    void cancelClicked();
    // Typing in the US name box names the current allergen so.
    void usNameEdited(const QString& text);

  private:
    // Fills the list afresh; the allergen `select` becomes current.
    void fillList(std::int64_t select = 0);
    void refreshButtons();

    std::unique_ptr<AllergenListRules> rules_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* usName_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool discarding_ = false;
};

}  // namespace almanor::allergens
