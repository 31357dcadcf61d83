// The preview of a declaration: a read-only text box that shows the runs
// between paired "^" marks in bold, without the marks. A mark without a
// partner is shown as it is. The text is never read as markup.
#pragma once

#include <QString>
#include <QTextEdit>

namespace almanor::allergens {

class AutoText : public QTextEdit {
    Q_OBJECT
  public:
    explicit AutoText(QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as given, marks included.
    const QString& text() const { return text_; }
    // What is shown.
    QString shownText() const { return toPlainText(); }
    // The bold parts as shown, in order.
    QStringList boldRuns() const;

  private:
    QString text_;
};

}  // namespace almanor::allergens
