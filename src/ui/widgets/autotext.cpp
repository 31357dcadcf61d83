#include "ui/widgets/autotext.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace almanor::app {

namespace {

QTextCharFormat formatFor(bool bold) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// The end of a block's text, before its separator.
int endOfText(const QTextBlock& block) {
    return block.position() + block.length() - 1;
}

}  // namespace

AutoText::AutoText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_ = {Line{}};  // an empty document has one empty block
}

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

QList<AutoText::Line> AutoText::lines(const QString& given) {
    QString text = given;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QList<Line> result{Line{}};
    for (const Run& run : runs(text)) {
        qsizetype at = 0;
        while (true) {
            const qsizetype end = run.text.indexOf(QLatin1Char('\n'), at);
            const QString part = run.text.mid(at, end < 0 ? -1 : end - at);
            if (!part.isEmpty()) {
                result.last().append({part, run.bold});
            }
            if (end < 0) {
                break;
            }
            result.append(Line{});
            at = end + 1;
        }
    }
    return result;
}

void AutoText::insertLines(QTextCursor& cursor, qsizetype from, qsizetype to) {
    const QTextCharFormat plain = formatFor(false);
    const QTextCharFormat bold = formatFor(true);
    for (qsizetype i = from; i < to; ++i) {
        if (i > from) {
            cursor.insertBlock();
        }
        cursor.setCharFormat(plain);
        for (const Run& run : lines_[i]) {
            cursor.insertText(run.text, run.bold ? bold : plain);
        }
    }
}

void AutoText::rebuild() {
    document()->clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    insertLines(cursor, 0, lines_.size());
    cursor.endEditBlock();
}

void AutoText::setText(const QString& text) {
    text_ = text;
    const QList<Line> before = lines_;
    lines_ = lines(text);
    QTextDocument* doc = document();
    if (doc->blockCount() != before.size()) {
        rebuild();
        return;
    }
    // Only the lines between the common beginning and the common end change.
    const qsizetype shorter = std::min(before.size(), lines_.size());
    qsizetype first = 0;
    while (first < shorter && before[first] == lines_[first]) {
        ++first;
    }
    qsizetype same = 0;
    while (same < shorter - first &&
           before[before.size() - 1 - same] == lines_[lines_.size() - 1 - same]) {
        ++same;
    }
    const qsizetype oldEnd = before.size() - same;
    const qsizetype newEnd = lines_.size() - same;
    if (first == oldEnd && first == newEnd) {
        return;
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (oldEnd > first && newEnd > first) {
        // Replace the changed lines' text, keeping the blocks around them.
        cursor.setPosition(doc->findBlockByNumber(static_cast<int>(first)).position());
        cursor.setPosition(endOfText(doc->findBlockByNumber(static_cast<int>(oldEnd - 1))),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        insertLines(cursor, first, newEnd);
    } else if (oldEnd > first) {
        // Lines removed, with one separator.
        if (oldEnd < before.size()) {
            cursor.setPosition(doc->findBlockByNumber(static_cast<int>(first)).position());
            cursor.setPosition(doc->findBlockByNumber(static_cast<int>(oldEnd)).position(),
                               QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(endOfText(doc->findBlockByNumber(static_cast<int>(first - 1))));
            cursor.setPosition(endOfText(doc->findBlockByNumber(static_cast<int>(oldEnd - 1))),
                               QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    } else {
        // Lines added.
        if (first < before.size()) {
            cursor.setPosition(doc->findBlockByNumber(static_cast<int>(first)).position());
            insertLines(cursor, first, newEnd);
            cursor.insertBlock();
        } else {
            cursor.setPosition(endOfText(doc->findBlockByNumber(static_cast<int>(first - 1))));
            cursor.insertBlock();
            insertLines(cursor, first, newEnd);
        }
    }
    cursor.endEditBlock();
    if (doc->blockCount() != lines_.size()) {
        rebuild();  // never expected; the display must show the text
    }
}

}  // namespace almanor::app
