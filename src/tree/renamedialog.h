// The rename dialog: takes a name and the field's width, shows the name
// trimmed and without its allergen carets ("Is Allergen" ticked instead)
// and selected, so that typing replaces it, and returns the new name, or the
// name given when the user cancels.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace almanor::ingredients {

class RenameDialog : public QDialog {
    Q_OBJECT
  public:
    RenameDialog(const QString& name, int maxLength, QWidget* parent = nullptr);

    // What the dialog returns: the new name, or the name given.
    QString result() const;

    QLineEdit* nameBox() const { return nameBox_; }
    QCheckBox* allergenBox() const { return allergenBox_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Opens the dialog modal (through the program's interaction) and
    // returns its result.
    static QString askName(const QString& name, int maxLength, QWidget* parent = nullptr);

    // The messages of a name left blank and of the close box's question,
    // which the dialogs built on this one give too.
    static QString emptyNameText();
    static QString useNewNameText();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void updateMaxLength();
    // The name that OK gives for the text shown; empty when blank.
    QString typedName() const;
    void ok();
    void cancel();

    QString given_;  // the name as given, carets included, no leading blank
    bool leadingBlank_ = false;
    int maxLength_ = 0;  // without the leading blank
    QString shown_;      // the text the box showed when the dialog opened
    QString result_;
    bool finished_ = false;
    QLineEdit* nameBox_ = nullptr;
    QCheckBox* allergenBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace almanor::ingredients
