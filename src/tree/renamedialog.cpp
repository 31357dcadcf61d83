/*
 * Edits one name in a form without its storage marks: a leading blank is split off in the
 * constructor and put back by result(), and the carets become the check box and return in
 * typedName(). OK, Cancel and the close box each settle result_ and set finished_, which tells
 * closeEvent that the decision is already made. Callers read result() after the dialog has ended.
 */
#include "tree/renamedialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/interaction.h"

namespace almanor::ingredients {

namespace {

QString withoutCarets(QString text) {
    return text.remove(QLatin1Char('^'));
}

}  // namespace

RenameDialog::RenameDialog(const QString& name, int maxLength, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("namechange"));
    setWindowTitle(tr("Change Name"));
    leadingBlank_ = name.startsWith(QLatin1Char(' '));
    given_ = leadingBlank_ ? name.mid(1) : name;
    // With " ^Milk^" and a width of 50, 49 characters remain after the blank and the box takes 47,
    // so that text, two carets and the blank fit the 50 exactly.
    maxLength_ = leadingBlank_ ? maxLength - 1 : maxLength;
    // An ending that stores no other name thus returns the one given.
    result_ = given_;

    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("txtname"));
    allergenBox_ = new QCheckBox(tr("Is Allergen"), this);
    allergenBox_->setObjectName(QStringLiteral("chkallergen"));
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setObjectName(QStringLiteral("cmdok"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cmdcancel"));

    allergenBox_->setChecked(given_.contains(QLatin1Char('^')));
    // The check box must be set before this, as it decides the limit, and the limit must stand
    // before the text goes in.
    updateMaxLength();
    shown_ = withoutCarets(given_).trimmed();
    nameBox_->setText(shown_);
    // Read back because the box may have cut the text to its limit; otherwise an untouched box
    // would look changed in closeEvent.
    shown_ = nameBox_->text();
    // Typing replaces the old name.
    nameBox_->selectAll();
    nameBox_->setMinimumWidth(nameBox_->fontMetrics().averageCharWidth() * 48);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameBox_);
    auto* row = new QHBoxLayout;
    row->addWidget(allergenBox_);
    row->addStretch();
    row->addWidget(okButton_);
    row->addWidget(cancelButton_);
    layout->addLayout(row);

    connect(allergenBox_, &QCheckBox::toggled, this, [this] { updateMaxLength(); });
    connect(okButton_, &QPushButton::clicked, this, &RenameDialog::ok);
    connect(cancelButton_, &QPushButton::clicked, this, &RenameDialog::cancel);
}

// Runs again whenever the box is ticked or cleared. QLineEdit cuts text that is longer than a new
// limit, so ticking can shorten a name that filled the field.
void RenameDialog::updateMaxLength() {
    // The carets take two characters of the field.
    const int room = allergenBox_->isChecked() ? maxLength_ - 2 : maxLength_;
    nameBox_->setMaxLength(room > 0 ? room : 1);
}

QString RenameDialog::emptyNameText() {
    return tr("Please enter a name.");
}

QString RenameDialog::useNewNameText() {
    return tr("Do you want to use the new name?");
}

// Carets typed by hand are dropped first, so the check box alone decides whether the name is
// wrapped in them; "Mi^lk" with the box ticked gives "^Milk^".
QString RenameDialog::typedName() const {
    const QString text = withoutCarets(nameBox_->text()).trimmed();
    if (text.isEmpty()) {
        return {};
    }
    return allergenBox_->isChecked() ? QLatin1Char('^') + text + QLatin1Char('^') : text;
}

QString RenameDialog::result() const {
    const QString name = result_.trimmed();
    return leadingBlank_ ? QLatin1Char(' ') + name : name;
}

// A blank name keeps the dialog open with result_ unchanged.
void RenameDialog::ok() {
    const QString name = typedName();
    if (name.isEmpty()) {
        app::ui().warning(tr("Change Name"), emptyNameText());
        nameBox_->setFocus();
        return;
    }
    result_ = name;
    finished_ = true;
    accept();
}

void RenameDialog::cancel() {
    result_ = given_;
    finished_ = true;
    reject();
}

// Closing without OK or Cancel keeps the given name unless the user agrees to take the typed one.
// A blank name is dropped without a question. As finished_ is set before asking, a further close
// event skips this block.
void RenameDialog::closeEvent(QCloseEvent* event) {
    if (!finished_) {
        finished_ = true;
        result_ = given_;
        const QString name = typedName();
        // Only a change of what the box showed is a new name.
        if ((nameBox_->text() != shown_ ||
             allergenBox_->isChecked() != given_.contains(QLatin1Char('^'))) &&
            !name.isEmpty() && app::ui().questionYesNo(tr("Change Name"), useNewNameText())) {
            result_ = name;
        }
    }
    QDialog::closeEvent(event);
}

QString RenameDialog::askName(const QString& name, int maxLength, QWidget* parent) {
    RenameDialog dialog(name, maxLength, parent);
    app::ui().execDialog(dialog);
    return dialog.result();
}

}  // namespace almanor::ingredients
