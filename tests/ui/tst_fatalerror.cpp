// fatalError: one box per run, the report and its log, the size rule, the
// suppress flag, the fallback folder, exceptions and crash signals.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <stdexcept>

#include "../shell/apptest.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// Throws from inside event() on a QEvent::User event and passes other events on to QObject.
// exceptionFromAnEventHandlerIsFatal sends it such an event; the object name set here is what the
// report then gives as the program.
class Thrower : public QObject {
  public:
    Thrower() { setObjectName(QStringLiteral("thrower")); }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("boom");
        }
        return QObject::event(event);
    }
};

}  // namespace

// The tests raise errors through fatalError() and look at three outcomes: the messages the script
// collected, the text of AMERROR.LOG, and the flags on the application object. A call with a
// trailing true writes the log without a box, so tests that care just about the log pass it. The
// crash test is the exception: it needs a second process, which main() below turns into the
// crashing child.
class FatalErrorTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init() before each test function and each data row. The rule of one box per run
    // is state of the whole process, so without the reset a box shown by one test would use up the
    // box of the next.
    void init() { ErrorReporting::resetForTesting(); }

    void oneBoxForTwoErrorsBothLogged() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        script.expectMessage(QStringLiteral("Number: 12 first 10 prog1"));
        fatalError(12, QStringLiteral("first"), 10, QStringLiteral("prog1"));
        fatalError(13, QStringLiteral("second"), 20, QStringLiteral("prog2"));
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Fatal Error Encountered"));
        QCOMPARE(script.messages.first().buttons, MessageButtons::Ok);
        QVERIFY(shell.app->hadFatalError);
        QVERIFY(shell.app->eventLoopStopped());
        QCOMPARE(errorLogName(), shell.folder + QStringLiteral("AMERROR.LOG"));
        const QString log = shell.log();
        QVERIFY(log.contains(QStringLiteral("Error:         12\n")));
        QVERIFY(log.contains(QStringLiteral("Error:         13\n")));
        // Each report opens with a line of 49 underscores, so two reports give two matches.
        // QString::count() also counts overlapping matches: a line of 50 would count twice, so
        // this checks the length of the line as well.
        QCOMPARE(log.count(QString(49, QLatin1Char('_'))), 2);
    }

    void reportItemsInOrder() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        formWhichErrored = QStringLiteral("ndatatree");
        fatalError(1705, QStringLiteral("File access denied"), 77, QStringLiteral("tree.save"),
                   true);
        const QStringList lines = shell.log().split(QLatin1Char('\n'));
        // Guards the at() calls below, which must not go past the end of the list.
        QVERIFY(lines.size() > 11);
        QCOMPARE(lines.at(0), QString());  // the report opens with a line break
        QCOMPARE(lines.at(1), QString(49, QLatin1Char('_')));
        // Date and time are checked by form alone, since their values depend on the clock.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"))
                    .match(lines.at(2))
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"))
                    .match(lines.at(3))
                    .hasMatch());
        // The number is right-justified in ten columns after "Error: ", so 1705 gets six spaces of
        // padding besides the one after the colon. The line number below is laid out the same way.
        QCOMPARE(lines.at(4), QStringLiteral("Error:       1705"));
        QCOMPARE(lines.at(5), QStringLiteral("Message: File access denied"));
        QCOMPARE(lines.at(6), QStringLiteral("Line No:         77"));
        QCOMPARE(lines.at(7), QStringLiteral("Program: tree.save"));
        QVERIFY(lines.at(8).startsWith(QStringLiteral("Congig File: ")));
        QVERIFY(lines.at(9).startsWith(QStringLiteral("Temporary Files: ")));
        // From here on the items are looked up by content, not by line position.
        const QString rest = lines.mid(10).join(QLatin1Char('\n'));
        QVERIFY(rest.contains(QStringLiteral("FormWhichErrored = ndatatree")));
        QVERIFY(rest.contains(QStringLiteral("oApp.DataDirectory = ") + shell.folder));
        QVERIFY(rest.contains(QStringLiteral("Call stack:")));
        // A missing "Status:" fails here too: indexOf() gives -1 for it, while the check above has
        // made sure that the left side is at least 0.
        QVERIFY(rest.indexOf(QStringLiteral("Call stack:")) <
                rest.indexOf(QStringLiteral("Status:")));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void logSizeRule_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("at the limit: appended") << qint64(3'000'000) << false;
        QTest::newRow("over the limit: started afresh") << qint64(3'000'001) << true;
    }

    void logSizeRule() {
        QFETCH(qint64, size);
        QFETCH(bool, replaced);
        ScriptedInteraction script;
        ShellFixture shell(true);
        {
            // The inner block closes the file, and so flushes it, before fatalError() looks at its
            // size.
            QFile log(errorLogName());
            QVERIFY(log.open(QIODevice::WriteOnly));
            QVERIFY(log.write(QByteArray(size, 'x')) == size);
        }
        fatalError(1, QStringLiteral("m"), 1, QStringLiteral("p"), true);
        const qint64 after = QFileInfo(errorLogName()).size();
        const QString log = shell.log();
        QVERIFY(log.contains(QStringLiteral("Program: p")));
        // The filler tells the two cases apart. At 3,000,000 bytes the log still starts with x and
        // has grown by the report; at 3,000,001 the filler is gone and the file is smaller than
        // before.
        QCOMPARE(log.startsWith(QLatin1Char('x')), !replaced);
        QCOMPARE(after < size, replaced);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void suppressFlagShowsNothing() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        fatalError(5, QStringLiteral("hidden"), 1, QStringLiteral("p"), true);
        QVERIFY(script.messages.isEmpty());
        QVERIFY(shell.log().contains(QStringLiteral("Message: hidden")));
        // Suppressing hides the box alone: the error is logged and counts as fatal all the same.
        QVERIFY(shell.app->hadFatalError);
        // The first box of the run is still to come.
        script.expectMessage(QStringLiteral("shown"));
        fatalError(6, QStringLiteral("shown"), 1, QStringLiteral("p"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cleanupErrorsAreNeverShown() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        // No suppress flag is passed, so it is the Cleanup kind by itself that keeps the box away.
        fatalError(ErrorKind::Cleanup, 1426, QString(), 3, QStringLiteral("cleanup2"));
        QVERIFY(script.messages.isEmpty());
        QVERIFY(shell.log().contains(QStringLiteral("Program: cleanup2")));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void withoutDataDirectoryTheLogGoesToTheFallbackFolder() {
        ScriptedInteraction script;
        ShellFixture shell(false);
        const QString fallback =
            shell.place.dir.filePath(QStringLiteral("appdata")) + QStringLiteral("/AMERROR.LOG");
        QCOMPARE(errorLogName(), fallback);
        script.expectMessage(QStringLiteral("Number: 7"));
        fatalError(7, QString(), 1, QStringLiteral("p"));
        QVERIFY(QFileInfo::exists(fallback));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void withoutApplicationObjectTheRunEnds() {
        ScriptedInteraction script;
        TestPlace place;
        // No ShellFixture is made here, and none from an earlier test may have left its
        // application object behind.
        QVERIFY(runningApplication == nullptr);
        bool ended = false;
        // The handler takes the place of the real exit, which would end the test process.
        ErrorReporting::setExitHandler([&ended] { ended = true; });
        fatalError(8, QStringLiteral("early"), 1, QStringLiteral("main"), true);
        // The handler holds a reference to the local variable, so it has to go before the function
        // returns.
        ErrorReporting::setExitHandler({});
        QVERIFY(ended);
        QFile log(place.dir.filePath(QStringLiteral("appdata/AMERROR.LOG")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("no application object"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void saveQuestionsAreAnsweredNoAfterAFatalError() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save"));
        QCOMPARE(askSaveChanges(QStringLiteral("Almanor"), QStringLiteral("Save changes?")),
                 Answer::Yes);
        fatalError(9, QString(), 1, QStringLiteral("p"), true);
        QCOMPARE(askSaveChanges(QStringLiteral("Almanor"), QStringLiteral("Save changes?")),
                 Answer::No);
        // Still one message, the one answered Yes: the second question got its No without a box.
        QCOMPARE(script.messages.size(), 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void exceptionFromAnEventHandlerIsFatal() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        Thrower thrower;
        script.expectMessage(QStringLiteral("Number: 9001 boom 0 thrower"));
        QEvent event(QEvent::User);
        // sendEvent() runs the handler at once, through the application's notify(), and leaves the
        // event to its owner, so it can live on the stack. The exception has to be caught on that
        // path or it would come out of this call.
        QCoreApplication::sendEvent(&thrower, &event);
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(shell.app->hadFatalError);
        QVERIFY(shell.app->eventLoopStopped());
        QVERIFY(shell.log().contains(QStringLiteral("Message: boom")));
    }

    void crashSignalWritesTheLog() {
        TestPlace place;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ALMANOR_CRASH_TEST_DIR"), place.dir.path());
        child.setProcessEnvironment(environment);
        // Starts this same executable again. The variable set above makes main() take the crash
        // path, so the signal kills the child and not the test run.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        // Writing the log must not turn the crash into a normal exit: the child still has to die
        // from the signal.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QFile log(place.dir.filePath(QStringLiteral("AMERROR.LOG")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(
            text.contains(QByteArray("Error: ") +
                          QByteArray::number(kErrorCrashSignalBase + SIGSEGV).rightJustified(10)),
            text.constData());
        QVERIFY(text.contains("Call stack:"));
    }
};

// The child of crashSignalWritesTheLog: crashes with the handlers in place.
static int crashChild(const QString& folder) {
    // Set before the handlers go in, so that the log of the crash lands in the folder the parent
    // reads.
    ErrorReporting::setFallbackFolder(folder);
    ErrorReporting::installCrashHandlers();
    std::raise(SIGSEGV);
    // Reached just when raise() returns; the child then exits normally and the parent's CrashExit
    // check fails.
    return 0;
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so the variable has
    // to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuiApplication application(argc, argv);
    prepareTestProcess();
    const QString crashFolder = qEnvironmentVariable("ALMANOR_CRASH_TEST_DIR");
    // Decided before any test runs: a child that went on to the tests would start children of its
    // own.
    if (!crashFolder.isEmpty()) {
        return crashChild(crashFolder);
    }
    FatalErrorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fatalerror.moc"
