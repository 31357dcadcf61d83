// The bold-capable text display: a read-only text box that shows the runs
// between paired "^" marks in bold, without the marks. A mark without a
// partner after it is shown as it is. The text is never read as markup, so
// names holding "<" or "&" show as typed.
//
// Setting a text that differs from the shown one in a few lines (a recipe's
// percentages after one amount changed) replaces only those lines, so a long
// text costs little to keep up to date.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>

namespace almanor::app {

class AutoText : public QPlainTextEdit {
    Q_OBJECT
  public:
    static constexpr QChar kBoldMark = QLatin1Char('^');

    struct Run {
        QString text;
        bool bold = false;
        friend bool operator==(const Run&, const Run&) = default;
    };
    using Line = QList<Run>;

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
    // The runs of a text split into its lines (CR LF or LF end a line).
    static QList<Line> lines(const QString& text);

  private:
    // lines(text), sharing the lines it has in common with `before`.
    static QList<Line> linesAfter(const QList<Line>& before, const QString& text);
    void rebuild();
    void insertLines(class QTextCursor& cursor, qsizetype from, qsizetype to);

    QString text_;
    QList<Line> lines_;  // what the document shows, one block per line
};

}  // namespace almanor::app
