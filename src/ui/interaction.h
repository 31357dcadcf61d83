// The one door through which the program talks to the user and to the
// desktop: message boxes and questions, the bell, file, folder and printer
// dialogs, modal windows, the browser and detached programs. Screens never
// call QMessageBox or QFileDialog themselves, so tests can script every answer
// (testing/scriptedinteraction.h) and no test ever waits on a dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QPrinter;
class QWidget;

namespace almanor::app {

enum class MessageIcon { Information, Warning, Question, Critical };
// The standard sets of buttons.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    QString title;
    QString text;
};

class Interaction {
  public:
    virtual ~Interaction();

    // Shows a message box and returns the button chosen. Closing the box
    // counts as Cancel where there is one, else as No, else as Ok.
    virtual Answer ask(const Message& message) = 0;
    virtual void beep() = 0;

    // Dialogs; an empty result means the user cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& startFolder) = 0;
    virtual QString chooseOpenFile(const QString& caption, const QString& startFolder,
                                   const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& startFile,
                                   const QString& filter) = 0;
    // The names of the system's printers.
    virtual QStringList printerNames() = 0;
    // The system's printer choice dialog on `printer`; true when accepted.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // Runs a modal window of the program and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;

    // Effects outside the program.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program without a shell and without waiting for it.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;
    // Lets `milliseconds` pass while events are handled (waiting for a disk).
    virtual void pause(int milliseconds) = 0;

    // Shorthands for the standard boxes.
    void information(const QString& title, const QString& text);
    void warning(const QString& title, const QString& text);
    bool questionYesNo(const QString& title, const QString& text);
    Answer questionYesNoCancel(const QString& title, const QString& text);
    bool okCancel(const QString& title, const QString& text,
                  MessageIcon icon = MessageIcon::Warning);

    // The instance in use; the desktop one unless a test installed another.
    static Interaction& current();
    // Installs `interaction` (not owned) and returns the one it replaces;
    // nullptr goes back to the desktop implementation.
    static Interaction* install(Interaction* interaction);
};

// The parent of a box or dialog the program opens: the topmost modal window
// when one is open (a box under it would take no clicks), else the active
// window.
QWidget* dialogParent();

// The real dialogs, parented to dialogParent().
class DesktopInteraction : public Interaction {
  public:
    Answer ask(const Message& message) override;
    void beep() override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QString chooseOpenFile(const QString& caption, const QString& startFolder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& startFile,
                           const QString& filter) override;
    QStringList printerNames() override;
    bool choosePrinter(QPrinter& printer) override;
    int execDialog(QDialog& dialog) override;
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override;
    void pause(int milliseconds) override;
};

// Shorthand for Interaction::current().
inline Interaction& ui() {
    return Interaction::current();
}

}  // namespace almanor::app
