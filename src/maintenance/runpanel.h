// The part of the backup and restore windows that shows a run: "Close", the
// log box, the status beside "Progress" and the progress bar; the RunLog
// that the rules write to.
#pragma once

#include <QString>

#include "maintenance/runlog.h"

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace almanor::app {
class BaseForm;
}

namespace almanor::maintenance {

class RunPanel : public RunLog {
  public:
    // Makes, in this order, the "Close" button (it closes `form`), the log
    // box "Edit1", the status label "Label4" and the bar.
    explicit RunPanel(app::BaseForm* form);

    // From `row` of the screen's grid on: "Progress" with the status, the
    // bar, the log, and the buttons Help, `run` and "Close" at the right.
    // The help topics of the buttons under the log.
    struct ButtonTopics {
        int help = 0;
        int run = 0;
        int close = 0;
    };
    void addRows(QGridLayout* grid, int row, ButtonTopics topics, QPushButton* run) const;

    QPushButton* closeButton() const { return close_; }
    QPlainTextEdit* logBox() const { return log_; }
    QLabel* statusLabel() const { return status_; }
    QProgressBar* progressBar() const { return bar_; }

    void start(const QString& status, const QString& firstLine) override;
    void addLine(const QString& text) override;
    void setStatus(const QString& text, bool failed) override;
    void setStatusText(const QString& text) override;
    void setProgress(int percent) override;
    // Lets the bar and the log paint.
    void settle() override;

  private:
    app::BaseForm* form_;
    QPushButton* close_;
    QPlainTextEdit* log_;
    QLabel* status_;
    QProgressBar* bar_;
};

}  // namespace almanor::maintenance
