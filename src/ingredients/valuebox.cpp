/*
 * Runs an entry check when a value box is left and brings the focus back when the check refuses
 * the value. Losing the focus and pressing Enter both lead to leave(), which calls onLeave; after
 * a refusal caused by the mouse, a SwallowRelease cancels the click on the widget that had taken
 * the focus.
 */
#include "ingredients/valuebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

namespace almanor::ingredients {

namespace {

// Takes the click away from the widget that a refused box lost the focus
// to: the press that moved the focus is not followed by its action.
class SwallowRelease : public QObject {
  public:
    // The target is also the parent, so the filter goes with it if no release ever comes.
    explicit SwallowRelease(QWidget* target) : QObject(target) { target->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) {
            return false;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            // The press has already pushed the button down; without its release it would stay
            // drawn that way.
            button->setDown(false);
        }
        watched->removeEventFilter(this);
        // Deletion has to wait for the event loop, as this object's own eventFilter is still
        // running.
        deleteLater();
        return true;
    }
};

}  // namespace

void showOnly(QLineEdit* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
}

QLineEdit* displayBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMaximumWidth(110);
    showOnly(box);
    return box;
}

void showText(QLineEdit* box, const QString& text) {
    if (box->text() != text) {
        box->setText(text);
    }
    // Needed even when the text is unchanged: showValue takes a modified box with the focus for
    // one being typed in.
    box->setModified(false);
}

QLabel* unitLabel(const QString& unit, QWidget* parent) {
    auto* label = new QLabel(unit, parent);
    label->setMinimumWidth(36);
    return label;
}

ValueBox::ValueBox(std::string field, QWidget* parent)
    : QLineEdit(parent), field_(std::move(field)) {
    setObjectName(QString::fromStdString(field_));
    setMaximumWidth(110);
}

void ValueBox::setJustRead(bool justRead) {
    setReadOnly(justRead);
    setFocusPolicy(justRead ? Qt::NoFocus : Qt::StrongFocus);
    if (justRead) {
        showOnly(this);
    }
}

bool ValueBox::leave() {
    if (checking_ || isReadOnly() || !onLeave) {
        return true;
    }
    // A message box opened by onLeave can take the focus and lead back here; the flag makes that
    // inner call return true without a second check.
    checking_ = true;
    const bool taken = onLeave(*this);
    checking_ = false;
    if (!taken) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return taken;
}

void ValueBox::showValue(const QString& text, bool all) {
    if (all || !(hasFocus() && isModified())) {
        showText(this, text);
    }
}

void ValueBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window coming to the front (a message box among them) is not
    // leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    // Read before leave(), whose setFocus on a refusal would make this box the focus widget again.
    QWidget* takenBy = QApplication::focusWidget();
    if (!leave() && event->reason() == Qt::MouseFocusReason && takenBy != nullptr &&
        takenBy != this) {
        new SwallowRelease(takenBy);
    }
}

void ValueBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (leave()) {
            // Moving on takes the focus away, so onLeave runs again for the same text and must
            // bear that.
            focusNextChild();
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace almanor::ingredients
