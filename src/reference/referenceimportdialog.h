// The import dialog of a reference food: the rename dialog with a check box
// "Preserve M&W Tree Structure". It offers the food's name and the user's
// last choice; OK gives the name typed and the choice, Cancel gives no
// choice at all (the cancel marker), and the close box asks whether to use a
// changed name and goes on with the import.
#pragma once

#include <QString>

#include <optional>

#include "tree/renamedialog.h"

class QCheckBox;

namespace almanor::reference {

class ReferenceImportDialog : public ingredients::RenameDialog {
    Q_OBJECT
  public:
    ReferenceImportDialog(const QString& name, int maxLength, bool preserve,
                          QWidget* parent = nullptr);

    // The check box `Check1`: true keeps the reference groups, false does
    // not, none: the user cancelled.
    std::optional<bool> choice() const;
    // The name chosen: the name offered unless OK or the close box's question
    // took the typed one.
    QString chosenName() const;

    QCheckBox* preserveBox() const { return preserveBox_; }

    // What the caller reads after the dialog hid.
    struct Answer {
        std::optional<bool> preserve;  // none: cancelled
        QString name;
    };
    // Opens the dialog modal (through the program's interaction).
    static Answer ask(const QString& name, int maxLength, bool preserve, QWidget* parent = nullptr);

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString typed() const;
    void ok();
    void cancel();

    QString offered_;  // without leading and trailing blanks
    bool leadingBlank_ = false;
    QString chosen_;
    bool cancelled_ = false;
    bool finished_ = false;
    QCheckBox* preserveBox_ = nullptr;
};

}  // namespace almanor::reference
