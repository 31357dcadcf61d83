/*
 * Turns a marked text into formatted runs in the document while text_ keeps the original.
 * setText() rebuilds everything on each call, and boldRuns() reads the result back from the
 * document.
 */
#include "allergens/autotext.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

namespace almanor::allergens {

AutoText::AutoText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
}

// Each paired mark writes out the run so far and flips the weight. "a ^b^ c^" has three marks, two
// of them paired: "a " plain, "b" bold, " c^" plain.
void AutoText::setText(const QString& text) {
    text_ = text;
    clear();
    QString shown = text;
    // CR LF goes first; otherwise its CR would become a second line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(document());
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The last mark of an odd number has no partner and stays visible.
    const qsizetype marks = shown.count(QLatin1Char('^'));
    const qsizetype paired = marks - marks % 2;
    qsizetype seen = 0;
    bool inBold = false;
    QString run;
    for (QChar c : shown) {
        if (c == QLatin1Char('^') && seen < paired) {
            ++seen;
            cursor.insertText(run, inBold ? bold : plain);
            run.clear();
            inBold = !inBold;
        } else {
            run += c;
        }
    }
    cursor.insertText(run, inBold ? bold : plain);
    moveCursor(QTextCursor::Start);
}

// Fragments do not cross blocks, so a bold run over a line break gives one entry per line.
QStringList AutoText::boldRuns() const {
    QStringList runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() >= QFont::Bold && !fragment.text().isEmpty()) {
                runs << fragment.text();
            }
        }
    }
    return runs;
}

}  // namespace almanor::allergens
