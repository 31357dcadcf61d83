// The bold button: "B", enabled while it has a target text box; a click
// encloses the target's selection in marks (without tidying) and lets the
// target's change handling run as if the user had typed.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace almanor::allergens {

class BoldButton : public QPushButton {
    Q_OBJECT
  public:
    explicit BoldButton(QWidget* parent = nullptr);

    // A QLineEdit or QPlainTextEdit, or nothing.
    void setCurrentTarget(QWidget* target);
    QWidget* currentTarget() const { return target_; }

    void boldSelection();

  private:
    QPointer<QWidget> target_;
};

// The selection of a text box as (text, start, length) in UTF-8 bytes, and
// the text box given a new text, for the bold commands.
struct BoxSelection {
    std::string text;
    std::size_t start = 0;
    std::size_t length = 0;
};
BoxSelection selectionOf(const QWidget* box);
void setBoxText(QWidget* box, const std::string& text);

}  // namespace almanor::allergens
