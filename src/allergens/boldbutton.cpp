/*
 * Connects Qt text boxes to the bold commands, which work on UTF-8 strings and byte positions. A
 * click reads the target's text and selection with selectionOf(), has encloseSelection() add the
 * marks, and writes the result back with setBoxText().
 */
#include "allergens/boldbutton.h"

#include <QTextCursor>

#include "allergens/core/bolding.h"

namespace almanor::allergens {

namespace {

// Qt counts UTF-16 units, the bold commands count bytes: in "éa" the position 1 becomes 2.
std::size_t bytes(const QString& text, qsizetype characters) {
    return static_cast<std::size_t>(text.left(characters).toUtf8().size());
}

}  // namespace

// Without a selection, start is the cursor position and length is 0. A widget of another kind, or
// null, gives an empty text.
BoxSelection selectionOf(const QWidget* box) {
    BoxSelection s;
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        text = line->text();
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = start + line->selectedText().size();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(box)) {
        text = edit->toPlainText();
        const QTextCursor cursor = edit->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    }
    s.text = text.toStdString();
    s.start = bytes(text, start);
    s.length = bytes(text, end) - s.start;
    return s;
}

void setBoxText(QWidget* box, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        // As if typed: textEdited runs too.
        line->selectAll();
        line->insert(value);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->setPlainText(value);
    }
}

BoldButton::BoldButton(QWidget* parent) : QPushButton(QStringLiteral("B"), parent) {
    setObjectName(QStringLiteral("boldingbutton"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);  // the target keeps its selection
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, &BoldButton::boldSelection);
}

void BoldButton::setCurrentTarget(QWidget* target) {
    target_ = target;
    setEnabled(target != nullptr);
}

// The QPointer becomes null when the target box is destroyed, hence the test. With nothing
// selected, the click puts "^^" at the cursor.
void BoldButton::boldSelection() {
    if (target_ == nullptr) {
        return;
    }
    const BoxSelection s = selectionOf(target_);
    setBoxText(target_, encloseSelection(s.text, {s.start, s.length}));
}

}  // namespace almanor::allergens
