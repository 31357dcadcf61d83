// The allergen formatting window (`allergentablemanager`): the formatting
// table's words, each with its action (make bold, append text, replace text)
// and output text. Runs in a private workspace; every change is pending
// until "Save" or the closing question's Yes.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "allergens/allergenformattingrules.h"
#include "ui/baseform.h"

namespace almanor::allergens {

class AllergenFormattingWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22400;
    explicit AllergenFormattingWindow(const app::ScreenContext& context);

    bool init() override;
    bool mayClose() override;

    AllergenFormattingRules* rules() const { return rules_.get(); }
    QComboBox* wordList() const { return words_; }
    QRadioButton* option(int action) const;
    QLineEdit* outputBox() const { return output_; }
    QLineEdit* newWordBox() const { return newWord_; }
    QPushButton* boldButton() const { return bold_; }
    QPushButton* unboldButton() const { return unbold_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Events.
    void wordChosen(int index);
    void optionClicked(int action);
    void outputEdited();
    void boldClicked();
    void unboldClicked();
    void addClicked();
    void deleteClicked();
    void saveClicked();
    void cancelClicked();

  private:
    void fillWords(const QString& select);
    void showCurrentWord();
    bool save();

    std::unique_ptr<AllergenFormattingRules> rules_;
    QComboBox* words_ = nullptr;
    QButtonGroup* options_ = nullptr;
    QLineEdit* output_ = nullptr;
    QLineEdit* newWord_ = nullptr;
    QPushButton* bold_ = nullptr;
    QPushButton* unbold_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool closingWithoutQuestion_ = false;
    bool refreshing_ = false;
};

}  // namespace almanor::allergens
