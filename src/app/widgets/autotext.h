// The bold-capable text display: a read-only text box that shows the runs
// between paired "^" marks in bold, without the marks. A mark without a
// partner after it is shown as it is. The text is never read as markup, so
// names holding "<" or "&" show as typed.
#pragma once

#include <QList>
#include <QString>
#include <QTextEdit>

namespace almanor::app {

class AutoText : public QTextEdit {
    Q_OBJECT
  public:
    static constexpr QChar kBoldMark = QLatin1Char('^');

    struct Run {
        QString text;
        bool bold = false;
        friend bool operator==(const Run&, const Run&) = default;
    };

    explicit AutoText(QWidget* parent = nullptr);

    // Shows `text`; the marks decide what is bold.
    void setText(const QString& text);
    // The text as given, marks included.
    const QString& text() const { return text_; }
    // What is shown, without the marks of paired runs.
    QString shownText() const { return toPlainText(); }

    // The runs of a text: plain and bold parts in order, marks of pairs
    // removed, an unpaired mark kept in its plain run.
    static QList<Run> runs(const QString& text);

  private:
    QString text_;
};

}  // namespace almanor::app
