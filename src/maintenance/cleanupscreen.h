// "Data Clean Up" (the `CLEANUP` window): the report of the orphans found in
// the data directory, "Clean Up" to repair them and "Cancel". What it shows
// and decides is its rules' (cleanuprules.h).
#pragma once

#include "maintenance/cleanuprules.h"
#include "ui/baseform.h"

class QPlainTextEdit;
class QPushButton;

namespace almanor::maintenance {

class CleanupScreen : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22500;
    explicit CleanupScreen(const app::ScreenContext& context);
    ~CleanupScreen() override;
    bool load() override;
    void unload() override;

    CleanupRules& rules() { return rules_; }

    // "Clean Up", and "OK" once a cleanup succeeded (then it closes).
    void cleanUp();

    QPlainTextEdit* logBox() const { return logBox_; }
    QPushButton* cleanUpButton() const { return cleanUpButton_; }

  private:
    void closeWindow();

    CleanupRules rules_;
    QPlainTextEdit* logBox_ = nullptr;  // "Edit1"
    QPushButton* cleanUpButton_ = nullptr;
};

}  // namespace almanor::maintenance
