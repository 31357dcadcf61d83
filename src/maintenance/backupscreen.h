// "Data Backup" (the `backup` window): the folder to back up, the archive to
// write, whether to include the log files, and the run with its log. What it
// shows and decides is its rules' (backuprules.h).
#pragma once

#include <memory>

#include "data/archive.h"
#include "maintenance/backuprules.h"
#include "ui/baseform.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace almanor::maintenance {

class ClipLabel;
class RunPanel;

class BackupScreen : public app::BaseForm {
    Q_OBJECT
  public:
    explicit BackupScreen(const app::ScreenContext& context);
    ~BackupScreen() override;
    bool load() override;

    BackupRules& rules() { return rules_; }

    // "Backup"; the result of the run (Complete when it did not start).
    data::ArchiveReport runBackup();

    ClipLabel* sourceLabel() const { return sourceLabel_; }
    ClipLabel* destinationLabel() const { return destinationLabel_; }
    QPushButton* backupButton() const { return backupButton_; }
    QLabel* statusLabel() const;
    QPlainTextEdit* logBox() const;

  private:
    void showState();

    BackupRules rules_;
    ClipLabel* sourceLabel_ = nullptr;       // "Label8"
    ClipLabel* destinationLabel_ = nullptr;  // "Label1"
    QCheckBox* includeLogsBox_ = nullptr;
    QPushButton* backupButton_ = nullptr;
    std::unique_ptr<RunPanel> run_;
};

}  // namespace almanor::maintenance
