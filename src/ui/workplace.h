// The place a screen works in: the data directory and the settings of the
// run, the printer reports go to, the reference folder and the program's
// own folders. The shell's application object provides it; a test may give
// a screen one of its own.
#pragma once

#include <QString>
#include <QUrl>

class QPrinter;

namespace almanor::settings {
class Settings;
}

namespace almanor::app {

class Workplace {
  public:
    virtual ~Workplace() = default;

    // The data directory in use, with trailing separator, or "".
    virtual QString dataDirectory() const = 0;
    virtual settings::Settings& settings() = 0;
    // The printer reports go to for the rest of the run.
    virtual QPrinter& printer() = 0;
    // The user's base folder for backups and a writable temporary folder,
    // both with trailing separator.
    virtual QString topFolder() const = 0;
    virtual QString tempFolder() const = 0;
    // Registers the data directory's files with the encryption register.
    virtual void registerDataDirectoryFiles() = 0;
    // The reference folder (the food composition data foods are taken over
    // from): the stored one when it holds a database, else the one the user
    // chooses; false when the user gave up. With trailing separator.
    virtual bool locateReferenceFolder(QString& folder) = 0;
    // Forgets the stored reference folder, so that the next opening asks.
    virtual void forgetReferenceFolder() = 0;
    // Whether the data directory failed its checks (the program then runs
    // in repair mode); setting it updates the main window's caption and menu.
    virtual bool isBadData() const = 0;
    virtual void setBadData(bool bad) = 0;
    // The help page and anchor of a help topic, as it is numbered (a
    // screen's or a control's topic; the toolbar adds 99 itself).
    virtual QUrl helpUrl(int topic) const = 0;
    // True once the program has begun to end.
    virtual bool quitting() const = 0;
    // Set by the fatal-error routine before it tells the user; from then on
    // save questions answer No without asking.
    virtual void markFatalError() = 0;
    virtual bool hadFatalError() const = 0;
    // For the error log: the state of the run and its environment.
    virtual QString dumpState() const = 0;
    virtual QString dumpEnvironment() const = 0;
    // Ends the event loop after a fatal error.
    virtual void endRun() = 0;
};

}  // namespace almanor::app
