/*
 * Splits text at paired marks and shows the pieces in a read-only box. setText keeps the given
 * string for text() and works on a copy with folded line ends. Text without a mark goes straight
 * to the display; otherwise the pieces from runs() are inserted in order through one cursor.
 */
#include "app/widgets/autotext.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace almanor::app {

AutoText::AutoText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Marks pair from left to right: "a^b^c^" gives plain "a", bold "b" and plain "c^".
QList<AutoText::Run> AutoText::runs(const QString& text) {
    QList<Run> result;
    QString plain;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(kBoldMark, at);
        if (open < 0) {
            plain += text.mid(at);
            break;
        }
        const qsizetype close = text.indexOf(kBoldMark, open + 1);
        if (close < 0) {
            // No partner: the mark and the rest are plain text.
            plain += text.mid(at);
            break;
        }
        plain += text.mid(at, open - at);
        if (!plain.isEmpty()) {
            result.append({plain, false});
            plain.clear();
        }
        // An empty pair leaves no run of its own, so "a^^b" gives two plain runs.
        if (close > open + 1) {
            result.append({text.mid(open + 1, close - open - 1), true});
        }
        at = close + 1;
    }
    if (!plain.isEmpty()) {
        result.append({plain, false});
    }
    return result;
}

void AutoText::setText(const QString& given) {
    text_ = given;
    // Lines may end in CR LF; the display breaks at the LF alone.
    QString text = given;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.contains(kBoldMark)) {
        setPlainText(text);
        return;
    }
    clear();
    QTextCursor cursor(document());
    // Plain runs carry an explicit format, or one after a bold run would take over its weight.
    QTextCharFormat plainFormat;
    plainFormat.setFontWeight(QFont::Normal);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    cursor.beginEditBlock();
    for (const Run& run : runs(text)) {
        cursor.insertText(run.text, run.bold ? boldFormat : plainFormat);
    }
    cursor.endEditBlock();
}

}  // namespace almanor::app
