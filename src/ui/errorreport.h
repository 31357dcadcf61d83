// The one routine for unexpected errors: tells the user once per run, writes
// a report to the error log and ends the run in order.
#pragma once

#include <QString>

#include <functional>

#include "ui/errorkind.h"
#include "ui/interaction.h"

namespace almanor::app {

inline const QString kErrorLogFileName = QStringLiteral("AMERROR.LOG");
// A log larger than this is started afresh by the next report.
inline constexpr qint64 kErrorLogLimit = 3'000'000;

// Numbers for failures that bring no number of their own.
inline constexpr int kErrorUnhandledException = 9001;
inline constexpr int kErrorCrashSignalBase = 9100;  // + the signal number

// Names of the screen and control where the last screen error arose.
extern QString formWhichErrored;
extern QString controlWhichErrored;

// Shows the first fatal error of the run (unless `suppress`), appends the
// report to the log (`where` names the place it arose) and requests
// the event loop to end. C++ cannot jump over the event loop's frames, so it
// returns: callers return at once after calling it. Without an application
// object it ends the process through the exit handler.
void fatalError(int number, const QString& message, int line, const QString& where,
                bool suppress = false);
// The same for an error of the given kind: one of the closing clean-up
// (ErrorKind::Cleanup) is logged without being shown.
void fatalError(ErrorKind kind, int number, const QString& message, int line, const QString& where);

// Save questions go through this: after a fatal error it answers No without
// asking. Returns the answer of a Yes/No/Cancel question.
Answer askSaveChanges(const QString& title, const QString& text);

// The full name of the error log: in dataDirectory, else in the fallback
// folder (the user's application-data folder).
QString errorLogName();

// The report that fatalError writes (begins with a line break).
QString composeErrorReport(int number, const QString& message, int line, const QString& program);

// The call stack of the caller, one frame per line ("" where unavailable).
QString callStack();

class ErrorReporting {
  public:
    // Folder of the log when there is no data directory; default: the
    // user's application-data folder for the program.
    static void setFallbackFolder(const QString& folder);
    static QString fallbackFolder();
    // Where the run time keeps its configuration (written to the report).
    static void setConfigFile(const QString& file);
    // Run when a fatal error happens without an application object; the
    // default exits the process with status 1.
    static void setExitHandler(std::function<void()> handler);
    // Whether the first message of the run was shown.
    static bool messageShown();
    // Writes a report and ends the process on SIGSEGV, SIGABRT, SIGFPE,
    // SIGILL and SIGBUS.
    static void installCrashHandlers();
    static void resetForTesting();
};

}  // namespace almanor::app
