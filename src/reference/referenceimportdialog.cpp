#include "reference/referencerenamedialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/interaction.h"
#include "tree/cursorposition.h"
#include "ingredients/texts.h"
#include "reference/texts.h"

namespace almanor::reference {

namespace {

using ingredients::withoutTrailingBlanks;

}  // namespace

ReferenceRenameDialog::ReferenceRenameDialog(const QString& name, int maxLength, bool preserve, QWidget* parent)
    : RenameDialog(name, maxLength, parent) {
    setObjectName(QStringLiteral("namechangemw"));
    setWindowTitle(CS_IMPORTCAPTION);
    leadingBlank_ = name.startsWith(QLatin1Char(' '));
    offered_ = name.trimmed();
    chosen_ = leadingBlank_ ? QLatin1Char(' ') + offered_ : offered_;

    // The name is taken as typed: no allergen marks of the rename dialog.
    allergenBox()->setChecked(false);
    allergenBox()->hide();
    nameBox()->setMaxLength(std::max(1, leadingBlank_ ? maxLength - 1 : maxLength));
    nameBox()->setText(offered_);

    check1_ = new QCheckBox(CS_PRESERVETREE, this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setChecked(preserve);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->insertWidget(1, check1_);
    }

    // OK and Cancel are this dialog's own.
    disconnect(okButton(), nullptr, this, nullptr);
    disconnect(cancelButton(), nullptr, this, nullptr);
    connect(okButton(), &QPushButton::clicked, this, &ReferenceRenameDialog::ok);
    connect(cancelButton(), &QPushButton::clicked, this, &ReferenceRenameDialog::cancel);
}

QString ReferenceRenameDialog::typed() const {
    // Trimmed, with the leading blank of the name offered put back.
    const QString text = nameBox()->text().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    return leadingBlank_ ? QLatin1Char(' ') + text : text;
}

std::optional<bool> ReferenceRenameDialog::choice() const {
    if (cancelled_) {
        return std::nullopt;
    }
    return check1_->isChecked();
}

QString ReferenceRenameDialog::lcRetValue() const {
    return chosen_;
}

void ReferenceRenameDialog::ok() {
    const QString name = typed();
    if (name.isEmpty()) {
        app::ui().warning(windowTitle(), ingredients::CS_NAMEEMPTY);
        nameBox()->setFocus();
        return;
    }
    chosen_ = name;
    finished_ = true;
    accept();
}

void ReferenceRenameDialog::cancel() {
    cancelled_ = true;
    finished_ = true;
    QDialog::reject();
}

void ReferenceRenameDialog::reject() {
    // Escape is the Cancel button; the close box comes through closeEvent.
    if (!finished_) {
        cancel();
        return;
    }
    QDialog::reject();
}

void ReferenceRenameDialog::closeEvent(QCloseEvent* event) {
    if (!finished_) {
        finished_ = true;
        const QString name = typed();
        const bool changed = withoutTrailingBlanks(nameBox()->text()) != offered_;
        if ((changed || check1_->isChecked()) && !name.isEmpty() &&
            app::ui().questionYesNo(windowTitle(), ingredients::CS_USENEWNAME)) {
            chosen_ = name;
        }
    }
    QDialog::closeEvent(event);
}

ReferenceRenameDialog::Answer ReferenceRenameDialog::Ask(const QString& name, int maxLength, bool preserve,
                                       QWidget* parent) {
    ReferenceRenameDialog dialog(name, maxLength, preserve, parent);
    app::ui().execDialog(dialog);
    return {dialog.choice(), dialog.lcRetValue()};
}

}  // namespace almanor::reference
