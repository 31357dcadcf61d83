/*
 * Shows a caption and a plain-text list in a small tool window that is read with the mouse only.
 * The constructor builds the widgets once, and each show() replaces both texts before bringing the
 * window up. Closing it deletes it, so a plain pointer to it must not be used afterwards.
 */
#include "ingredients/unquantifiedwindow.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ingredients/close_row.h"
#include "ingredients/edittexts.h"
#include "tree/tied_windows.h"

namespace almanor::ingredients {

UnquantifiedWindow::UnquantifiedWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("unquantified"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(texts::unquantifiedExplanation(), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QPlainTextEdit(this);
    list_->setObjectName(QStringLiteral("edtlist"));
    list_->setReadOnly(true);
    list_->installEventFilter(this);
    layout->addWidget(list_);
    QPushButton* close = addCloseRow(layout, this);
    connect(close, &QPushButton::clicked, this, [this] { closeTied(this); });
    resize(360, 240);
}

void UnquantifiedWindow::show(const QString& caption, const QString& list) {
    setWindowTitle(caption);
    list_->setPlainText(list);
    // Without a parent the window itself is passed, so the second argument is not null.
    showTied(this, parentWidget() != nullptr ? parentWidget() : this);
}

bool UnquantifiedWindow::eventFilter(QObject* watched, QEvent* event) {
    // Read-only alone would still let keys scroll and copy. Stopping the press here also stops Tab
    // from moving the focus on.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        return true;  // the list ignores every key
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace almanor::ingredients
