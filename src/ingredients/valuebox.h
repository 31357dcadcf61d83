// The value box of the ingredient editor and its detail windows, and the
// small pieces their rows are made of: the boxes that only show a value and
// the unit beside a box.
#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace almanor::ingredients {

// A value box bound to one character field of `nutridat`. Leaving it runs
// the entry check; a refused value keeps the focus in the box and reaches
// nothing.
class ValueBox : public QLineEdit {
    Q_OBJECT
  public:
    ValueBox(std::string field, QWidget* parent = nullptr);

    const std::string& field() const { return field_; }
    // The check to run when the box is left: true when the value was taken.
    std::function<bool(ValueBox& box)> onLeave;
    // While true the box takes no input (the form's `justread`).
    void setJustRead(bool justRead);
    // Runs the check now, as leaving the box would.
    bool leave();
    // Shows `text`, except in a box being typed in (unless `all`).
    void showValue(const QString& text, bool all);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::string field_;
    bool checking_ = false;
};

// A box that only shows: the window's background, so that it does not look
// like one that takes input.
void showOnly(QLineEdit* box);
// A read-only box named `name` that takes no focus.
QLineEdit* displayBox(QWidget* parent, const QString& name);
// A box's text laid out again only when it changes.
void showText(QLineEdit* box, const QString& text);
// The unit text beside a box.
QLabel* unitLabel(const QString& unit, QWidget* parent);

}  // namespace almanor::ingredients
