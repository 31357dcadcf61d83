// The "Export" window (form name "exchangeexport"): what goes out, as what
// and where to, and "Export". Every decision is its rules' (exportrules.h).
#pragma once

#include <memory>

#include "exchange/ui/exportrules.h"
#include "ui/baseform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace almanor::exchange {

class ExportWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22600;
    explicit ExportWindow(const app::ScreenContext& context);
    ~ExportWindow() override;

    bool load() override;
    ExportRules* rules() const { return rules_.get(); }

    // The ingredient and recipe selected in the open trees.
    ChosenItems treeSelection() const;

    // Shows what the rules hold (after a change made through rules()).
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::unique_ptr<ExportRules> rules_;
    QRadioButton* whole_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QLabel* chosen_ = nullptr;
    QRadioButton* json_ = nullptr;
    QRadioButton* csv_ = nullptr;
    QLineEdit* target_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace almanor::exchange
