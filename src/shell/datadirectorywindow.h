// The data directory screen's window: "Change..", "New...", "Sample...",
// "Close" and "Cancel" over DataDirectoryLogic, in a modal window that does
// not close while the choice is not usable.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/baseform.h"
#include "shell/datadirectoryrules.h"

class QLabel;
class QPushButton;

namespace almanor::app {

// The window over the logic.
class DataDirectoryForm : public cvbaseform {
    Q_OBJECT
  public:
    explicit DataDirectoryForm(const ScreenContext& context, QWidget* parent = nullptr);
    ~DataDirectoryForm() override;

    // Needs no database of its own: it opens without a data directory too.
    bool Load() override;
    bool Init() override;

    DataDirectoryLogic& logic() { return logic_; }

  signals:
    void closeRequested();
    void cancelRequested();

  private:
    void changeClicked();
    void createClicked(bool sample);
    void refresh();

    DataDirectoryLogic logic_;
    QLabel* directoryLabel_ = nullptr;
    QPushButton* changeButton_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* sampleButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// The modal window that holds the form: closing it is refused while the
// choice is not usable.
class DataDirectoryDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DataDirectoryDialog(const ScreenContext& context, QWidget* parent = nullptr);
    DataDirectoryForm* form() const { return form_; }
    void reject() override;

  private:
    DataDirectoryForm* form_ = nullptr;
};

// Opens the screen modally (File > Change Data Directory...) and refreshes
// the main window's menu when the directory changed.
void RunDataDirectoryScreen(const ScreenContext& context);

}  // namespace almanor::app
