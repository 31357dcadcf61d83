/*
 * Turns the rename dialog into the question asked before a reference food is copied. ask() builds
 * the dialog, runs it modally and reads choice() and chosenName() once it has closed. There are
 * three ways out: ok() takes the typed name, cancel() leaves no choice, and the close box lets the
 * import go on after a question about the name. They share finished_, which marks the answer as
 * settled, so that a later reject() does not turn it into a cancel.
 */
#include "reference/referenceimportdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "reference/texts.h"
#include "tree/keepposition.h"
#include "ui/interaction.h"

namespace almanor::reference {

namespace {

using ingredients::withoutTrailingBlanks;

}  // namespace

ReferenceImportDialog::ReferenceImportDialog(const QString& name, int maxLength, bool preserve,
                                             QWidget* parent)
    : RenameDialog(name, maxLength, parent) {
    setObjectName(QStringLiteral("namechangemw"));
    setWindowTitle(texts::importCaption());
    // A leading blank is kept apart from the editable text: for " Oat " offered_ is "Oat" and
    // chosen_ is " Oat".
    leadingBlank_ = name.startsWith(QLatin1Char(' '));
    offered_ = name.trimmed();
    chosen_ = leadingBlank_ ? QLatin1Char(' ') + offered_ : offered_;

    // The name is taken as typed: no allergen marks of the rename dialog.
    allergenBox()->setChecked(false);
    allergenBox()->hide();
    // The blank that typed() puts back takes one place, so a limit of 40 lets 39 characters be
    // typed; the floor of 1 keeps the box usable.
    nameBox()->setMaxLength(std::max(1, leadingBlank_ ? maxLength - 1 : maxLength));
    nameBox()->setText(offered_);

    preserveBox_ = new QCheckBox(texts::preserveTree(), this);
    preserveBox_->setObjectName(QStringLiteral("Check1"));
    preserveBox_->setChecked(preserve);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->insertWidget(1, preserveBox_);
    }

    // OK and Cancel are this dialog's own.
    disconnect(okButton(), nullptr, this, nullptr);
    disconnect(cancelButton(), nullptr, this, nullptr);
    connect(okButton(), &QPushButton::clicked, this, &ReferenceImportDialog::ok);
    connect(cancelButton(), &QPushButton::clicked, this, &ReferenceImportDialog::cancel);
}

QString ReferenceImportDialog::typed() const {
    // Trimmed, with the leading blank of the name offered put back.
    const QString text = nameBox()->text().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    return leadingBlank_ ? QLatin1Char(' ') + text : text;
}

// An unticked box gives false, which still imports; only the empty value stops the import.
std::optional<bool> ReferenceImportDialog::choice() const {
    if (cancelled_) {
        return std::nullopt;
    }
    return preserveBox_->isChecked();
}

QString ReferenceImportDialog::chosenName() const {
    return chosen_;
}

void ReferenceImportDialog::ok() {
    const QString name = typed();
    if (name.isEmpty()) {
        app::ui().warning(windowTitle(), emptyNameText());
        nameBox()->setFocus();
        return;
    }
    chosen_ = name;
    finished_ = true;
    accept();
}

void ReferenceImportDialog::cancel() {
    cancelled_ = true;
    finished_ = true;
    QDialog::reject();
}

void ReferenceImportDialog::reject() {
    // Escape is the Cancel button; the close box comes through closeEvent.
    if (!finished_) {
        cancel();
        return;
    }
    QDialog::reject();
}

void ReferenceImportDialog::closeEvent(QCloseEvent* event) {
    if (!finished_) {
        // Set before the base handler runs: QDialog::closeEvent calls reject(), which would
        // otherwise go to cancel() and lose the import.
        finished_ = true;
        const QString name = typed();
        const bool changed = withoutTrailingBlanks(nameBox()->text()) != offered_;
        // A ticked box brings the question even for an unchanged name; a No or an empty box leaves
        // chosen_ as offered.
        if ((changed || preserveBox_->isChecked()) && !name.isEmpty() &&
            app::ui().questionYesNo(windowTitle(), useNewNameText())) {
            chosen_ = name;
        }
    }
    QDialog::closeEvent(event);
}

ReferenceImportDialog::Answer ReferenceImportDialog::ask(const QString& name, int maxLength,
                                                         bool preserve, QWidget* parent) {
    ReferenceImportDialog dialog(name, maxLength, preserve, parent);
    app::ui().execDialog(dialog);
    return {dialog.choice(), dialog.chosenName()};
}

}  // namespace almanor::reference
