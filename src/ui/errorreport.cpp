/*
 * Ends the run after an unexpected error, leaving a report in the error log. Errors and crash
 * signals meet in fatalError, which marks the workplace, shows at most one message per run,
 * composes and writes the report, and then ends the run through the workplace, the exit handler or
 * a plain exit. File-level flags shared by these steps keep a failure during reporting from
 * starting another report. Folder, configuration file and exit handler are best set early, since a
 * report uses whatever is set when the error comes.
 */
#include "ui/errorreport.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <cstdlib>

#if __has_include(<execinfo.h>) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <execinfo.h>
#define ALMANOR_HAVE_BACKTRACE 1
#endif

#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/screencontext.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::app {

QString formWhichErrored;
QString controlWhichErrored;

namespace {

bool messageFlag = false;  // the first fatal message of the run was shown
bool writing = false;      // a report is being written: further errors are ignored
bool crashing = false;     // a crash signal: the handler ends the process itself
QString fallback;
QString configFile;
std::function<void()> exitHandler;

QString rightAligned(int number) {
    return QStringLiteral("%1").arg(number, 10);
}

#ifdef ALMANOR_HAVE_BACKTRACE
// "module(mangled+0x1f) [0x...]" with the function's name made readable.
QString readableFrame(const char* symbol) {
    QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    // The second test covers both a missing plus sign (-1) and an empty name, as in "prog(+0x1f)",
    // where there is nothing to demangle.
    if (open < 0 || plus <= open + 1) {
        return text;
    }
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    // A plain C name such as main is no mangled name, so demangling fails and the frame keeps its
    // text; freeing the null result is harmless.
    if (status == 0 && name != nullptr) {
        text.replace(open + 1, plus - open - 1, QString::fromLatin1(name));
    }
    std::free(name);  // NOLINT(cppcoreguidelines-no-malloc): allocated by the demangler
    return text;
}
#endif

void writeReport(const QString& report) {
    const QString name = errorLogName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile log(name);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Text;
    // The size is tested before writing, so the log may pass the limit by one report; the next
    // report then empties it and starts afresh.
    if (log.exists() && log.size() > kErrorLogLimit) {
        mode |= QIODevice::Truncate;
    } else {
        mode |= QIODevice::Append;
    }
    if (!log.open(mode)) {
        return;  // a log that cannot be written still ends the run the same way
    }
    log.write(report.toUtf8());
    log.close();
}

// The default action is restored first, so that the raise at the end ends the process by the same
// signal instead of coming back here. A crash while a report is being written skips the second
// report and goes straight to that raise. The report is made with suppress set, so no message box
// opens.
extern "C" void onCrashSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    if (!writing) {
        crashing = true;
        // Best effort: the process is already damaged, but a report is worth it.
        fatalError(kErrorCrashSignalBase + signalNumber,
                   QStringLiteral("The program received signal %1").arg(signalNumber), 0,
                   QStringLiteral("signal handler"), true);
    }
    std::raise(signalNumber);
}

}  // namespace

// Worked out anew for each report, so the log follows the current data directory. That directory
// is joined to the file name as it stands and therefore has to end with a separator; only the
// fallback folder gets one added.
QString errorLogName() {
    QString folder;
    const Workplace* place = ScreenContext::running().workplace;
    if (place != nullptr && !place->dataDirectory().isEmpty()) {
        folder = place->dataDirectory();
    } else {
        folder = withTrailingSeparator(ErrorReporting::fallbackFolder());
    }
    return folder + kErrorLogFileName;
}

QString callStack() {
#ifdef ALMANOR_HAVE_BACKTRACE
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr) {
        return {};
    }
    QStringList lines;
    // Frame 0 is callStack itself and is left out: five captured frames give the lines #0 to #3.
    for (int i = 1; i < count; ++i) {
        lines << QStringLiteral("  #%1 %2").arg(i - 1).arg(readableFrame(symbols[i]));
    }
    // One free is enough, because the strings lie in the same block as the array of pointers.
    std::free(symbols);  // NOLINT(cppcoreguidelines-no-malloc): backtrace_symbols allocates
    return lines.join(QLatin1Char('\n'));
#else
    return {};
#endif
}

QString composeErrorReport(int number, const QString& message, int line, const QString& program) {
    const QDateTime now = QDateTime::currentDateTime();
    QString report;
    QTextStream out(&report);
    out << '\n';
    out << QString(49, QLatin1Char('_')) << '\n';
    out << now.date().toString(Qt::ISODate) << '\n';
    out << now.time().toString(QStringLiteral("HH:mm:ss")) << '\n';
    out << "Error: " << rightAligned(number) << '\n';
    out << "Message: " << message << '\n';
    out << "Line No: " << rightAligned(line) << '\n';
    out << "Program: " << program << '\n';
    out << "Congig File: " << configFile << '\n';
    // The workplace may be null when an error comes before it exists or after it is gone; the
    // report then uses the system's temporary folder and leaves out the workplace's dumps.
    const Workplace* place = ScreenContext::running().workplace;
    out << "Temporary Files: "
        << (place != nullptr ? place->tempFolder() : withTrailingSeparator(QDir::tempPath()))
        << '\n';
    out << "Memory:\n";
    out << "  FormWhichErrored = " << formWhichErrored << '\n';
    out << "  ControlWhichErrored = " << controlWhichErrored << '\n';
    if (place != nullptr) {
        out << place->dumpState();
    }
    out << "Call stack:\n" << callStack() << '\n';
    out << "Status:\n";
    if (place != nullptr) {
        out << place->dumpEnvironment();
    } else {
        out << "  no application object\n";
    }
    out.flush();
    return report;
}

// Can return to its caller: with a workplace it only calls endRun, and an exit handler may return
// too, so code after a call must cope with going on.
void fatalError(int number, const QString& message, int line, const QString& program,
                bool suppress) {
    if (writing) {
        return;
    }
    Workplace* place = ScreenContext::running().workplace;
    if (place != nullptr) {
        // Marked before the message is shown, so that a save question arising from here on is
        // answered No by askSaveChanges.
        place->markFatalError();
    }
    if (!suppress && !messageFlag) {
        // Set before asking, so that a further error while the box is open is logged without
        // opening a second box.
        messageFlag = true;
        const QString text =
            QStringLiteral("Number: %1 %2 %3 %4").arg(number).arg(message).arg(line).arg(program);
        ui().ask({MessageIcon::Critical, MessageButtons::Ok, texts::fatalErrorTitle(), text});
    }
    // Raised only around composing and writing: an error from the dumps is dropped instead of
    // recursing, whereas one that comes during the message still gets its own report.
    writing = true;
    writeReport(composeErrorReport(number, message, line, program));
    writing = false;
    // In a crash the signal handler ends the process, so neither endRun nor the exit handler runs
    // on the damaged state.
    if (crashing) {
        return;
    }
    if (place != nullptr) {
        place->endRun();
        return;
    }
    if (exitHandler) {
        exitHandler();
    } else {
        std::exit(EXIT_FAILURE);
    }
}

void ErrorReporting::setFallbackFolder(const QString& folder) {
    fallback = folder;
}

// The folder that was set wins, then the application's local data folder, then the home folder. It
// need not exist yet, as writeReport creates the path.
QString ErrorReporting::fallbackFolder() {
    if (!fallback.isEmpty()) {
        return fallback;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    return folder;
}

void ErrorReporting::setConfigFile(const QString& file) {
    configFile = file;
}

void ErrorReporting::setExitHandler(std::function<void()> handler) {
    exitHandler = std::move(handler);
}

bool ErrorReporting::messageShown() {
    return messageFlag;
}

void ErrorReporting::installCrashHandlers() {
    for (int signalNumber : {SIGSEGV, SIGABRT, SIGFPE, SIGILL
#ifdef SIGBUS
                             ,
                             SIGBUS
#endif
         }) {
        std::signal(signalNumber, onCrashSignal);
    }
}

// Clears the state of a run but keeps the fallback folder, the configuration file and the exit
// handler, which a test has to set again itself if it needs others.
void ErrorReporting::resetForTesting() {
    messageFlag = false;
    writing = false;
    formWhichErrored.clear();
    controlWhichErrored.clear();
}

}  // namespace almanor::app

namespace almanor::app {

// Cleanup is the one kind treated differently: its message is suppressed, but it is still logged
// and ends the run like the others.
void fatalError(ErrorKind kind, int number, const QString& message, int line,
                const QString& where) {
    fatalError(number, message, line, where, kind == ErrorKind::Cleanup);
}

// Callers see a No after a fatal error exactly as if the user had chosen it, so closing goes on
// without saving. Without a workplace the question is put to the user.
Answer askSaveChanges(const QString& title, const QString& text) {
    const Workplace* place = ScreenContext::running().workplace;
    if (place != nullptr && place->hadFatalError()) {
        return Answer::No;  // nothing of a possibly damaged state is written
    }
    return ui().questionYesNoCancel(title, text);
}

}  // namespace almanor::app
