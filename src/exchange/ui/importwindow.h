// The "Import" window (form name "exchangeimport"): the document, merge or
// into an empty book, the choice for conflicting items, "Preview" with the
// list of what would change, and "Import" to confirm. Every decision is its
// rules' (importrules.h).
#pragma once

#include <memory>

#include "exchange/ui/importrules.h"
#include "ui/baseform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace almanor::exchange {

class ImportWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22700;
    explicit ImportWindow(const app::ScreenContext& context);
    ~ImportWindow() override;

    bool load() override;
    ImportRules* rules() const { return rules_.get(); }
    QTreeWidget* changeList() const { return list_; }
    QLabel* summaryLabel() const { return summary_; }

    // Shows what the rules hold (after a change made through rules()).
    void refresh();

  private:
    std::unique_ptr<ImportRules> rules_;
    QLineEdit* file_ = nullptr;
    QRadioButton* merge_ = nullptr;
    QRadioButton* empty_ = nullptr;
    QComboBox* conflict_ = nullptr;
    QPushButton* preview_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* import_ = nullptr;
};

}  // namespace almanor::exchange
