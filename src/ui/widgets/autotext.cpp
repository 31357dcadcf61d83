/*
 * Shows text with paired marks in bold and edits only the lines that changed. The line list
 * mirrors the document, one entry per block, and that match is what lets a line's index serve as a
 * block number. Setting a text parses it into a new list, skips the lines both lists share at the
 * beginning and at the end, and edits the blocks between them. Insertion reads from the stored
 * list, so the new list must be in place before the document is touched. If the block and line
 * counts disagree, the document is rebuilt whole.
 */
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
    // length() counts the separator too: a block at position 10 holding "abc" has length 4, so its
    // text ends at 13.
    return block.position() + block.length() - 1;
}

}  // namespace

AutoText::AutoText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Otherwise each setText() would leave its edits in the document's undo history.
    setUndoRedoEnabled(false);
    // Comes after setReadOnly(), which picks interaction flags of its own.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_ = {Line{}};  // an empty document has one empty block
}

// Goes from pair to pair: "Cheese (^milk^)" gives "Cheese (" plain, "milk" bold and ")" plain. An
// empty pair gives no run but still divides the plain text, so "a^^b" yields two plain runs.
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
        // Empty when the text starts with a mark or two pairs touch; no empty run is stored.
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

// Pairs are looked for in the whole text, not line by line, so a pair may span lines: "^a\nb^"
// gives two lines with one bold run each.
QList<AutoText::Line> AutoText::lines(const QString& given) {
    QString text = given;
    if (text.contains(QLatin1Char('\r'))) {
        // Only the pair is replaced; a carriage return standing alone stays in its line's text.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The runs as runs() finds them, each split at its line ends as it is
    // found, without copying it first.
    QList<Line> result{Line{}};
    // Adds to the last line, so runs that follow each other without a line end share it. A line
    // end always opens a new line, so "a\n" gives two, the second empty.
    const auto addRun = [&result](QStringView run, bool bold) {
        qsizetype at = 0;
        while (true) {
            const qsizetype end = run.indexOf(QLatin1Char('\n'), at);
            const QStringView part = run.mid(at, end < 0 ? run.size() - at : end - at);
            if (!part.isEmpty()) {
                result.last().append({part.toString(), bold});
            }
            if (end < 0) {
                break;
            }
            result.append(Line{});
            at = end + 1;
        }
    };
    const QStringView all(text);
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype open = all.indexOf(kBoldMark, at);
        const qsizetype close = open < 0 ? -1 : all.indexOf(kBoldMark, open + 1);
        if (close < 0) {
            // The rest, an unpaired mark included, is plain text.
            addRun(all.mid(at), false);
            break;
        }
        if (open > at) {
            addRun(all.mid(at, open - at), false);
        }
        if (close > open + 1) {
            addRun(all.mid(open + 1, close - open - 1), true);
        }
        at = close + 1;
    }
    return result;
}

QList<AutoText::Line> AutoText::linesAfter(const QList<Line>& before, const QString& given) {
    if (given.contains(kBoldMark)) {
        return lines(given);
    }
    // Without marks every line is one plain run, or none when empty; a line
    // equal to one shown before (at its place, or at its place counted from
    // the end) is taken from there rather than copied again.
    QString text = given;
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // A bold run never matches, because this path is taken only for text without marks.
    const auto shows = [](const Line& line, QStringView part) {
        return part.isEmpty() ? line.isEmpty()
                              : line.size() == 1 && !line.front().bold && line.front().text == part;
    };
    const qsizetype count = text.count(QLatin1Char('\n')) + 1;
    // Aligns the two lists at their ends. With A, B, C before and A, X, B, C now, shift is -1 and
    // the new B at 2 is found at 1. It can be negative, hence the lower bound below.
    const qsizetype shift = before.size() - count;
    QList<Line> result;
    result.reserve(count);
    const QStringView all(text);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), at);
        const QStringView part = all.mid(at, end < 0 ? all.size() - at : end - at);
        at = end + 1;
        if (i < before.size() && shows(before[i], part)) {
            result.append(before[i]);
        } else if (i + shift >= 0 && i + shift < before.size() && shows(before[i + shift], part)) {
            result.append(before[i + shift]);
        } else if (part.isEmpty()) {
            result.append(Line{});
        } else {
            result.append(Line{Run{part.toString(), false}});
        }
    }
    return result;
}

// Writes separators only between the lines, so n lines add n - 1 blocks; the caller supplies any
// separator before or after them.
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

// clear() leaves one empty block, which takes the first line.
void AutoText::rebuild() {
    document()->clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    insertLines(cursor, 0, lines_.size());
    cursor.endEditBlock();
}

void AutoText::setText(const QString& text) {
    text_ = text;
    // Kept before lines_ is replaced, since the comparison needs both lists.
    const QList<Line> before = lines_;
    lines_ = linesAfter(before, text);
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
    // Stopping at shorter - first keeps a line from being counted at both ends: going from A, A to
    // A, first is 1 and same stays 0.
    while (same < shorter - first &&
           before[before.size() - 1 - same] == lines_[lines_.size() - 1 - same]) {
        ++same;
    }
    const qsizetype oldEnd = before.size() - same;
    const qsizetype newEnd = lines_.size() - same;
    // Nothing to redraw, for example when only CR LF became LF; text_ has been updated all the
    // same.
    if (first == oldEnd && first == newEnd) {
        return;
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // The counts may differ: A, X, B to A, Y, Z, B gives first 1, oldEnd 2 and newEnd 3, so X's
    // block takes Y and one block is added.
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
            // The last line has no separator after it, so the one before the removed lines goes
            // instead. first is at least 1 here, as the new list is never empty.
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
            // Parts the last new line from the old line that stood here.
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
