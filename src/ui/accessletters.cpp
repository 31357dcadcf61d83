/*
 * Finds, strips and assigns the letters marked by an ampersand in control texts. For a window, the
 * letters already in use are collected first, and then each button without one is marked from what
 * remains, the used letters being passed along in one growing string.
 */
#include "ui/accessletters.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace almanor::app {

QChar accessLetter(const QString& text) {
    // Stopping one short of the end means that a lone ampersand as last character marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            continue;
        }
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;  // a plain ampersand
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Each ampersand is dropped and the character after it kept, so "Save && &Close" becomes "Save &
// Close"; a single ampersand at the very end stays.
QString withoutAccessLetter(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// With "s" taken, "Save as" becomes "Save &as" in the first pass, while "Save" finds no free word
// start and becomes "S&ave" in the second. Both leave `taken` as "sa".
QString withAccessLetter(const QString& text, QString& taken) {
    if (!accessLetter(text).isNull()) {
        return text;
    }
    auto isFree = [&](QChar c) { return c.isLetterOrNumber() && !taken.contains(c.toLower()); };
    auto markAt = [&](qsizetype i) {
        taken += text[i].toLower();
        QString marked = text;
        marked.insert(i, QLatin1Char('&'));
        return marked;
    };
    // The first letters of the words, then any other letter; a plain
    // ampersand ("M&&W") is no letter.
    for (const bool wordStarts : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            const bool starts = i == 0 || !text[i - 1].isLetterOrNumber();
            if ((starts || !wordStarts) && isFree(text[i])) {
                return markAt(i);
            }
        }
    }
    return text;
}

void giveAccessLetters(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    QString taken;
    auto take = [&](const QString& text) {
        if (const QChar letter = accessLetter(text); !letter.isNull()) {
            taken += letter;
        }
    };
    // All existing letters are gathered before any is given out; otherwise an early button could
    // get the letter a later one already has.
    for (const QAbstractButton* button : buttons) {
        take(button->text());
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // Without a buddy, a label's ampersand is no shortcut, so it takes no letter.
        if (label->buddy() != nullptr) {
            take(label->text());
        }
    }
    for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
        take(box->title());
    }
    for (QAbstractButton* button : buttons) {
        // Buttons of a view's own (a header's corner) have no text.
        if (button->text().isEmpty()) {
            continue;
        }
        if (const QString marked = withAccessLetter(button->text(), taken);
            marked != button->text()) {
            button->setText(marked);
        }
    }
}

}  // namespace almanor::app
