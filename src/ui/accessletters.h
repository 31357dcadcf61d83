// Access letters (the underlined letter that Alt presses) for the buttons of
// a window. A text that has its own letter ("&Add") keeps it; every other
// button gets the first free letter of its words' first letters, else of its
// other letters, so that no two controls of one window share a letter. Runs
// on the shown texts, so every language gets letters of its own words.
#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace almanor::app {

// The access letter of a text, lower case, or a null QChar ("&&" is a plain
// ampersand).
QChar accessLetter(const QString& text);
// The text as shown: without its access mark, "&&" a plain ampersand.
QString withoutAccessLetter(const QString& text);
// `text` with an access letter taken from `taken` (letters in lower case),
// which it extends; unchanged when it has a letter or none is free.
QString withAccessLetter(const QString& text, QString& taken);
// Gives every button of `window` (push buttons, check boxes, radio buttons,
// group boxes' titles count as taken) that has none a letter of its own.
void giveAccessLetters(QWidget* window);

}  // namespace almanor::app
