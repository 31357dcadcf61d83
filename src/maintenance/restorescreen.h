// "Data Restore" (the `restore` window): the archive with when and from
// which folder it was made, the folder to restore into, and the run with its
// log. What it shows and decides is its rules' (restorerules.h).
#pragma once

#include <memory>

#include "data/archive.h"
#include "maintenance/restorerules.h"
#include "ui/baseform.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace almanor::maintenance {

class ClipLabel;
class RunPanel;

class RestoreScreen : public app::BaseForm {
    Q_OBJECT
  public:
    explicit RestoreScreen(const app::ScreenContext& context);
    ~RestoreScreen() override;
    bool load() override;

    RestoreRules& rules() { return rules_; }

    // "Restore"; the result of the run (Complete when it did not start).
    data::RestoreReport runRestore();

    ClipLabel* archiveLabel() const { return archiveLabel_; }
    ClipLabel* destinationLabel() const { return destinationLabel_; }
    QLabel* createdOnLabel() const { return createdOnLabel_; }
    ClipLabel* createdFromLabel() const { return createdFromLabel_; }
    QPushButton* restoreButton() const { return restoreButton_; }
    QLabel* statusLabel() const;
    QPlainTextEdit* logBox() const;

  private:
    void showState();

    RestoreRules rules_;
    ClipLabel* archiveLabel_ = nullptr;      // "Label1"
    ClipLabel* destinationLabel_ = nullptr;  // "Label8"
    QLabel* createdOnLabel_ = nullptr;       // "lblCreatedOnVal"
    ClipLabel* createdFromLabel_ = nullptr;  // "lblCreatedFrom"
    QPushButton* restoreButton_ = nullptr;
    std::unique_ptr<RunPanel> run_;
};

}  // namespace almanor::maintenance
