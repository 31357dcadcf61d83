// The footer texts screen "Report Footer Data": "Section A" (`codetail`,
// suggested use: company info) and "Section B" (`disclaimer`, suggested use:
// a disclaimer) of `repparams`, in a private workspace. "OK" and the close
// box close when mayClose agrees; "Save" saves and closes (or stays with a
// message); "Cancel" closes at once and drops the changes. Escape is the
// close box.
#pragma once

#include <QDialog>

#include <memory>

#include "reports/reportfooterrules.h"

class QPlainTextEdit;
class QPushButton;

namespace almanor::app {
struct ScreenContext;
}

namespace almanor::reports {

class ReportFooterDialog : public QDialog {
    Q_OBJECT
  public:
    // The workspace is the screen's own, open or to be opened with `repparams`.
    ReportFooterDialog(data::Workspace& workspace, app::Interaction& ui, QWidget* parent = nullptr);

    ReportFooterRules& rules() { return rules_; }
    // False when the table could not be opened (the screen then shows nothing to edit).
    bool opened() const { return opened_; }

    QPlainTextEdit* sectionA() const { return sectionA_; }
    QPlainTextEdit* sectionB() const { return sectionB_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Opens the screen modal in a private workspace of the current data
    // directory (through the context's gateway); false when it could not open.
    static bool editFooterTexts(const app::ScreenContext& context, QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape takes the close box's path, with its question.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void okClicked();
    void saveClicked();
    void cancelClicked();

    ReportFooterRules rules_;
    app::Interaction& ui_;
    bool opened_ = false;
    bool closing_ = false;
    QPlainTextEdit* sectionA_ = nullptr;
    QPlainTextEdit* sectionB_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace almanor::reports
