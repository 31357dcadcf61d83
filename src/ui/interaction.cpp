/*
 * Sends messages, questions, file choices and outside effects through one replaceable object.
 * current() returns the installed object, or the built-in desktop one when none is installed. The
 * shorthands build a Message and pass it to the virtual ask(), so a replacement for ask() answers
 * them too. The desktop version turns the Message into a QMessageBox and the button pressed back
 * into an Answer, while its other methods hand their arguments to Qt. The boxes and choosers it
 * creates take their parent from dialogParent() at the moment they open.
 */
#include "ui/interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>

#include "ui/accessletters.h"
#include "ui/dialogfolders.h"

namespace almanor::app {

namespace {

// Not owned: whoever installs an object keeps it alive until another install() takes its place.
// Null stands for the desktop instance.
Interaction* installed = nullptr;

DesktopInteraction& desktop() {
    static DesktopInteraction instance;
    return instance;
}

}  // namespace

Interaction::~Interaction() = default;

Interaction& Interaction::current() {
    return installed ? *installed : desktop();
}

// Passing the returned pointer back restores the earlier state, so installs can nest if undone in
// reverse: install(&a) returns null, install(&b) returns &a, and a second install(&a) puts a back
// in use.
Interaction* Interaction::install(Interaction* interaction) {
    Interaction* previous = installed;
    installed = interaction;
    return previous;
}

void Interaction::information(const QString& title, const QString& text) {
    ask({MessageIcon::Information, MessageButtons::Ok, title, text});
}

void Interaction::warning(const QString& title, const QString& text) {
    ask({MessageIcon::Warning, MessageButtons::Ok, title, text});
}

// Closing the box gives No from ask(), so a dismissed question counts as false.
bool Interaction::questionYesNo(const QString& title, const QString& text) {
    return ask({MessageIcon::Question, MessageButtons::YesNo, title, text}) == Answer::Yes;
}

Answer Interaction::questionYesNoCancel(const QString& title, const QString& text) {
    return ask({MessageIcon::Question, MessageButtons::YesNoCancel, title, text});
}

bool Interaction::okCancel(const QString& title, const QString& text, MessageIcon icon) {
    return ask({icon, MessageButtons::OkCancel, title, text}) == Answer::Ok;
}

// ------------------------------------------------------------------ desktop

QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    // Null when no window of the program is active; the box then opens without a parent.
    return QApplication::activeWindow();
}

Answer DesktopInteraction::ask(const Message& message) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (message.icon) {
        case MessageIcon::Information:
            icon = QMessageBox::Information;
            break;
        case MessageIcon::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageIcon::Question:
            icon = QMessageBox::Question;
            break;
        case MessageIcon::Critical:
            icon = QMessageBox::Critical;
            break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (message.buttons) {
        case MessageButtons::Ok:
            break;
        case MessageButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            escape = QMessageBox::Cancel;
            break;
        case MessageButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            escape = QMessageBox::No;
            break;
        case MessageButtons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            escape = QMessageBox::Cancel;
            break;
    }
    QMessageBox box(icon, message.title, message.text, buttons, dialogParent());
    box.setObjectName(QStringLiteral("messagebox"));
    box.setEscapeButton(escape);
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        // A result that is none of the four buttons is read as the escape button, so a Yes/No box
        // gives No and a plain Ok box gives Ok.
        default:
            return escape == QMessageBox::Cancel ? Answer::Cancel
                   : escape == QMessageBox::No   ? Answer::No
                                                 : Answer::Ok;
    }
}

void DesktopInteraction::beep() {
    QApplication::beep();
}

QString DesktopInteraction::chooseFolder(const QString& caption, const QString& startFolder) {
    DialogFolders& folders = DialogFolders::program();
    const QString chosen = QFileDialog::getExistingDirectory(
        dialogParent(), caption, folders.startFor(caption, startFolder));
    // Called after a cancel as well, with an empty string. The folder chooser passes true here,
    // the two file choosers false.
    folders.remember(caption, chosen, true);
    return chosen;
}

QString DesktopInteraction::chooseOpenFile(const QString& caption, const QString& startFolder,
                                           const QString& filter) {
    DialogFolders& folders = DialogFolders::program();
    const QString chosen = QFileDialog::getOpenFileName(
        dialogParent(), caption, folders.startFor(caption, startFolder), filter);
    folders.remember(caption, chosen, false);
    return chosen;
}

QString DesktopInteraction::chooseSaveFile(const QString& caption, const QString& startFile,
                                           const QString& filter) {
    DialogFolders& folders = DialogFolders::program();
    const QString chosen = QFileDialog::getSaveFileName(
        dialogParent(), caption, folders.startFor(caption, startFile), filter);
    folders.remember(caption, chosen, false);
    return chosen;
}

QStringList DesktopInteraction::printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

// The dialog works on the caller's printer object, so accepted choices are in it on return.
bool DesktopInteraction::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setObjectName(QStringLiteral("printdialog"));
    return dialog.exec() == QDialog::Accepted;
}

int DesktopInteraction::execDialog(QDialog& dialog) {
    // Has to come before exec(), which returns only once the dialog is closed.
    giveAccessLetters(&dialog);
    return dialog.exec();
}

bool DesktopInteraction::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DesktopInteraction::startDetached(const QString& program, const QStringList& arguments,
                                       const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

// Runs a nested event loop, so clicks and timers are handled meanwhile and the caller's own code
// may be entered again before this returns.
void DesktopInteraction::pause(int milliseconds) {
    QEventLoop loop;
    // Set before exec(), which would otherwise have nothing to end it.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace almanor::app
