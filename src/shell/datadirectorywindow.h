// The data directory screen's window: "Change...", "New...", "Sample...",
// "Close" and "Cancel" over DataDirectoryRules, in a modal window that does
// not close while the choice is not usable.
#pragma once

#include <QDialog>
#include <QString>

#include "shell/datadirectoryrules.h"
#include "ui/baseform.h"

class QLabel;
class QPushButton;

namespace almanor::app {

class Application;

// The window over the logic.
class DataDirectoryWindow : public BaseForm {
    Q_OBJECT
  public:
    DataDirectoryWindow(Application& application, const ScreenContext& context,
                        QWidget* parent = nullptr);
    ~DataDirectoryWindow() override;

    // Needs no database of its own: it opens without a data directory too.
    bool load() override;
    bool init() override;

    DataDirectoryRules& logic() { return logic_; }

  signals:
    void closeRequested();
    void cancelRequested();

  private:
    void changeClicked();
    void createClicked(bool sample);
    void refresh();

    DataDirectoryRules logic_;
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
    DataDirectoryDialog(Application& application, const ScreenContext& context,
                        QWidget* parent = nullptr);
    DataDirectoryWindow* form() const { return form_; }
    void reject() override;

  private:
    DataDirectoryWindow* form_ = nullptr;
};

// Opens the screen modally (File > Change Data Directory...) and refreshes
// the main window's menu when the directory changed.
void runDataDirectoryScreen(Application& application, const ScreenContext& context);

}  // namespace almanor::app
