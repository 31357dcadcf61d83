// Pieces that the backup, restore and cleanup windows are made of: named
// buttons, the path labels, the read-only log box, the "Help" button and
// closing a screen's window.
#pragma once

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace almanor::app {
class BaseForm;
}

namespace almanor::maintenance {

class ClipLabel;

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent);
ClipLabel* makePathLabel(const QString& name, QWidget* parent);
// The read-only log box "Edit1".
QPlainTextEdit* makeLogBox(QWidget* parent);
// "Help": the screen's topic in the help pages, a warning when they do not
// open.
QPushButton* makeHelpButton(app::BaseForm* form, int topic);
// Closes the window that frames `form`.
void closeScreen(app::BaseForm* form);

}  // namespace almanor::maintenance
