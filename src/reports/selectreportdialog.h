// The report choice "Select Report": "Standard Report" (chosen at first) or
// "Full Report"; "..." beside "Footer Information" opens the footer texts
// while the choice stays open. Modal, on top, centred on its parent.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace almanor::app {
class Interaction;
}

namespace almanor::reports {

class SelectReportDialog : public QDialog {
    Q_OBJECT
  public:
    // What the choice returns.
    enum Choice { Cancelled = 0, Standard = 1, Full = 2 };

    // `editFooter` runs when "..." is pressed.
    explicit SelectReportDialog(std::function<void()> editFooter, QWidget* parent = nullptr);

    int reportChoice() const { return choice_; }

    QRadioButton* standardOption() const { return standard_; }
    QRadioButton* fullOption() const { return full_; }
    QPushButton* footerButton() const { return footer_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Runs the choice modal through `ui`; its result.
    static int chooseReport(app::Interaction& ui, std::function<void()> editFooter,
                            QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> editFooter_;
    int choice_ = Cancelled;
    QRadioButton* standard_ = nullptr;
    QRadioButton* full_ = nullptr;
    QPushButton* footer_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace almanor::reports
