// start-up: the stored data directory's checks, the database's open and
// structure check, registration, the caption, the single instance and the
// entry program's order.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "apptest.h"
#include "data/database.h"
#include "data/datadir.h"
#include "shell/mainwindow.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// Runs `step` once the main window's first activation is over.
void afterFirstActivation(std::function<void()> step) {
    // The queued call only posts the step and returns, so a test can set it up before runProgram()
    // blocks in its event loop. The lambda holds its own copy of `step`, so the step survives
    // however many rounds it waits.
    QMetaObject::invokeMethod(
        qApp,
        [step] {
            // Early rounds can come before there is an application or a main window, so both
            // pointers are checked before firstActivate is read.
            if (MainWindow* main =
                    runningApplication != nullptr ? runningApplication->mainWindow() : nullptr;
                main != nullptr && !main->firstActivate) {
                step();
            } else {
                // Posting again gives control back to the event loop between two looks. A loop
                // that waited here would hold up the very events that bring the activation.
                afterFirstActivation(step);
            }
        },
        Qt::QueuedConnection);
}

// Starts this test program again as a copy that holds `title` in `folder`
// (see holdInstance) and waits until it says so.
void startHolder(QProcess& holder, const QString& folder, const QString& title) {
    // The copy inherits the whole environment and gets two more variables. main() looks for the
    // folder variable and then goes to holdInstance() instead of running the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ALMANOR_HOLD_INSTANCE_DIR"), folder);
    environment.insert(QStringLiteral("ALMANOR_HOLD_INSTANCE_TITLE"), title);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(holder.waitForStarted());
    // A started process does not yet hold the lock. holdInstance() prints its line only after its
    // claim has succeeded, so the test waits for output before it goes on.
    QVERIFY(holder.waitForReadyRead(60000));
    // A failed check here returns from this helper only, not from the test that called it. Callers
    // must therefore ask QTest::currentTestFailed() before they rely on the holder.
    QCOMPARE(holder.readLine().trimmed(), QByteArray("holding"));
}

}  // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot it is
// named after. The tests run in one process and share its globals, such as programVersion,
// programDescription and runningApplication, while settings, folders and fake databases are made
// anew inside each test.
class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    // QtTest calls this before every test function and again before every data row. Without it a
    // version set by caption() or readVersion() would carry over: after the "no version" row the
    // next test would start with an empty programVersion.
    void init() {
        ErrorReporting::resetForTesting();
        programVersion = QStringLiteral("1.2.3");
        programDescription = QStringLiteral("Almanor test build");
    }

    // The program answers --help and --version with no window system at all.
    void helpAndVersionNeedNoDisplay() {
        // One run of the real program: the option given and a piece of the text its standard
        // output must contain.
        struct Case {
            const char* option;
            const char* says;
        };
        for (const Case& c :
             {Case{"--help", "--data-directory <DIR>"}, Case{"--version", "Almanor "}}) {
            // main() below sets QT_QPA_PLATFORM to offscreen and a child would inherit that.
            // Unless it is taken out along with the display names, a program that wrongly asked
            // for a window system would still pass.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QLatin1String(name));
            }
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(ALMANOR_PROGRAM), {QLatin1String(c.option)});
            QVERIFY(program.waitForFinished(60000));
            const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(program.readAllStandardError());
            // The exit code means something only after a normal exit, so both are checked
            // together. The child's error output goes into the failure text, as it is the only
            // trace of why it stopped.
            QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                     qPrintable(c.option + QStringLiteral(": ") + err));
            QVERIFY2(out.contains(QLatin1String(c.says)), qPrintable(out + err));
        }
    }

    // Constructing an Application already runs the stored directory's checks; no window is needed.
    // With nothing stored, the data directory stays empty, no database is opened, and this does
    // not count as bad data.
    void noStoredDirectoryStartsWithoutData() {
        TestPlace place;
        FakeGateway gateway;
        ScriptedInteraction script;
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, QString());
        QVERIFY(!app.isBadData());
        QCOMPARE(app.version, QStringLiteral("1.2.3"));
        QCOMPARE(app.versionDescription, QStringLiteral("Almanor test build"));
        QCOMPARE(app.formTypes.size(), 2);
        // The list starts with two entries, and the second must be a null string, which isNull()
        // tells apart from one that is merely empty.
        QVERIFY(app.formTypes.at(1).isNull());
        QCOMPARE(gateway.databasesOpened, 0);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Each row fails one check further along: the drive, then the folder, then the database in it.
    // The expected text is only a fragment of the message, enough to tell the three apart.
    void unusableStoredDirectory_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drive missing") << "drive"
                                       << "drive of the data directory";
        QTest::newRow("directory missing") << "directory"
                                           << "was not found";
        QTest::newRow("database missing") << "database"
                                          << "does not hold the Almanor database";
    }

    void unusableStoredDirectory() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TestPlace place;
        FakeGateway gateway;
        QString stored;
        if (kind == QLatin1String("drive")) {
            // A drive letter that no Linux or test machine has mounted as such.
            stored = QStringLiteral("Q:/no/such/folder/");
        } else if (kind == QLatin1String("directory")) {
            // The folder is named but never made, so the drive check passes and the folder check
            // fails. The closing slash gives the setting the same form as a usable directory has.
            stored = place.dir.filePath(QStringLiteral("gone")) + QLatin1Char('/');
        } else {
            // This folder does exist but is empty, so only the search for the database can fail.
            stored = place.dir.filePath(QStringLiteral("empty")) + QLatin1Char('/');
            QDir().mkpath(stored);
        }
        place.storeDataDirectory(stored);
        ScriptedInteraction script;
        script.expectMessage(expected);
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.size(), 1);  // the first failure only
        QCOMPARE(script.messages.first().icon, MessageIcon::Information);
        // An unusable folder leaves the program without data for this run only: the setting stays
        // and repair mode stays off. A database that is found but won't open is treated
        // differently, as databaseThatWontOpenGivesRepairMode() shows.
        QCOMPARE(app.dataDirectory, QString());
        QCOMPARE(place.storedDataDirectory(), stored);  // the setting is not changed
        QVERIFY(!app.isBadData());
    }

    void storedDirectoryWithoutTrailingSeparatorIsUsed() {
        TestPlace place;
        FakeGateway gateway;
        const QString folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        // makeDataDirectory() returns the folder with its closing separator, and chopped(1) takes
        // that off. The setting then ends in "data" while the Application must still report
        // "data/", which matters because file names are appended to it directly.
        place.storeDataDirectory(folder.chopped(1));
        ScriptedInteraction script;
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, folder);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void databaseThatWontOpenGivesRepairMode() {
        TestPlace place;
        FakeGateway gateway;
        FakeDatabase broken;
        broken.openError = 1705;
        const QString folder = place.makeStoredDataDirectory(gateway, broken);
        ScriptedInteraction script;
        // The number is right-aligned in eleven columns after the colon: 1705 has seven blanks
        // before it, while 26 in the next test has nine. The spacing is part of the text compared.
        script.expectMessage(QStringLiteral("Could not open database. Error:       1705"));
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Data Problem"));
        QCOMPARE(script.messages.first().icon, MessageIcon::Warning);
        QCOMPARE(app.dataDirectory, QString());
        // A database that won't open clears the stored setting and turns on repair mode, so the
        // next start does not run into the same failure again.
        QCOMPARE(place.storedDataDirectory(), QString());
        QVERIFY(app.isBadData());
    }

    // The open failure keeps the engine's number and says why in the
    // store's words, or in words for the number where the store gave none.
    void openFailureNamesTheCause_data() {
        // The two rows with number 26 differ only in the store's text, which shows that the
        // store's words win over the words for the number. Those words are made into a sentence:
        // "the database file ..." gets a capital T and a full stop.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("store's words")
            << 26 << QStringLiteral("the database file \"/d/nutri.dbc\" is damaged")
            << QStringLiteral(
                   "Could not open database. Error:         26\n"
                   "The database file \"/d/nutri.dbc\" is damaged.");
        QTest::newRow("permission") << 14 << QString()
                                    << QStringLiteral(
                                           "Could not open database. Error:         14\n"
                                           "The database file cannot be opened or read.");
        QTest::newRow("not ours")
            << 26 << QString()
            << QStringLiteral(
                   "Could not open database. Error:         26\nThe file is not an "
                   "Almanor database, is damaged, or is under another pass phrase.");
    }

    void openFailureNamesTheCause() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestPlace place;
        FakeGateway gateway;
        FakeDatabase broken;
        broken.openError = number;
        // A row without text hands over a single blank, and the expected message is then the one
        // chosen by number. A blank text must therefore count as no text at all.
        broken.openErrorText = text.isEmpty() ? QStringLiteral(" ") : text;
        const QString folder = place.makeStoredDataDirectory(gateway, broken);
        ScriptedInteraction script;
        script.expectMessage(expected);
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        // The script is satisfied by a fragment, so the whole text is compared once more here.
        // Anything added before or after the expected words would otherwise go unnoticed.
        QCOMPARE(script.messages.first().text, expected);
    }

    // A stored or given folder that cannot be read is refused as such, not
    // as one without a database.
    void unreadableDirectoryIsNamedAsSuch() {
        // Permission bits do not hold the superuser back, so the refusal cannot be brought about
        // when the tests run as root, as they may in a container.
        if (::geteuid() == 0) {
            QSKIP("the superuser reads every folder");
        }
        TestPlace place;
        FakeGateway gateway;
        const QString folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        // Only the write bit is left. The folder still exists and still has a database in it, but
        // it can be neither listed nor entered.
        QFile::setPermissions(folder, QFileDevice::WriteOwner);
        place.storeDataDirectory(folder);
        ScriptedInteraction script;
        // Two messages are expected because the same folder is refused twice: first as the stored
        // directory when the Application starts, then as the command line's argument.
        script.expectMessage(QStringLiteral("cannot be read (permission denied)"));
        script.expectMessage(QStringLiteral("cannot be read (permission denied)"));
        {
            Application app(gateway, place.location());
            QCOMPARE(app.dataDirectory, QString());
        }
        QVERIFY(!takeDataDirectoryArgument(folder, place.location(), gateway));
        // The owner's rights come back before the test ends, as the files inside could not be
        // reached or removed without them.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // `comment` is the structure version kept in the database's comment, and `after` is what must
    // stand there once the start is over. A step that succeeded is kept even if a later one fails:
    // from 4.0 with 4.2 failing, 4.1 is done and stays, so the comment ends as 4.1.
    void structureCheck_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");
        QTest::newRow("current") << "4.4"
                                 << "" << true << "4.4";
        QTest::newRow("current, blanks") << " 4.4 "
                                         << "" << true << " 4.4 ";
        QTest::newRow("older, brought up to date") << "4.1"
                                                   << "" << true << "4.4";
        QTest::newRow("empty is 0.0") << ""
                                      << "" << true << "4.4";
        QTest::newRow("newer, left as it is") << "5.0"
                                              << "" << true << "5.0";
        QTest::newRow("a step fails") << "4.0"
                                      << "4.2" << false << "4.1";  // 4.1 was done
    }

    void structureCheck() {
        QFETCH(QString, comment);
        QFETCH(QString, failingStep);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        TestPlace place;
        FakeGateway gateway;
        FakeDatabase database;
        database.comment = comment;
        database.failingStep = failingStep;
        const QString folder = place.makeStoredDataDirectory(gateway, database);
        {
            // The block ends the first Application and its script before the second start below,
            // so that start depends on nothing but the settings and the files on disk.
            ScriptedInteraction script;
            if (!accepted) {
                // The part after the slash is the step that failed, here 4.2, and not the last
                // version reached, which is 4.1.
                script.expectMessage(
                    QStringLiteral("Could not update table structures\nError:8/4.2"));
            }
            Application app(gateway, place.location());
            ALMANOR_VERIFY_SCRIPT(script);
            QCOMPARE(app.dataDirectory, accepted ? folder : QString());
            QCOMPARE(app.structuresAreOk, accepted);
            // A failed update takes away the data directory but does not turn on repair mode. That
            // is kept for databases that cannot be opened.
            QVERIFY(!app.isBadData());
            QCOMPARE(gateway.structuresVerified, QStringList{folder});
            // The file is opened with the data layer itself and not through the gateway, so the
            // comment is read from disk and the gateway's count of open databases is left alone.
            auto stored = almanor::data::Database::open(folder.toStdString(), std::nullopt);
            QVERIFY(stored.ok());
            QCOMPARE(QString::fromStdString((*stored)->comment().value()), after);
            QCOMPARE(gateway.openDatabases(), 0);  // closed again after the check
        }
        QCOMPARE(place.storedDataDirectory(), accepted ? folder : QString());
        // The next start finds no stored directory and says nothing.
        ScriptedInteraction again;
        Application next(gateway, place.location());
        QCOMPARE(next.dataDirectory, accepted ? folder : QString());
        ALMANOR_VERIFY_SCRIPT(again);
    }

    void dataDirectoryIsRegisteredBeforeItOpens() {
        TestPlace place;
        FakeGateway gateway;
        const QString folder = place.makeStoredDataDirectory(gateway);
        ScriptedInteraction script;
        Application app(gateway, place.location());
        // Comparing the whole list shows the pattern as well as the number of registrations: one
        // entry, the folder with its closing separator followed by "*.*".
        QCOMPARE(gateway.registered, QStringList{folder + QStringLiteral("*.*")});
        // The open test and the structure check share one opening of the database; a second one
        // would raise this count to 2.
        QCOMPARE(gateway.databasesOpened, 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The version follows the program's name in brackets. An empty version leaves out the brackets
    // too, while 0.0.0 is shown like any other.
    void caption_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::newRow("version") << "1.2.3"
                                 << "Almanor Nutritional Data Management (1.2.3)";
        QTest::newRow("unreadable version") << "0.0.0"
                                            << "Almanor Nutritional Data Management (0.0.0)";
        QTest::newRow("no version") << ""
                                    << "Almanor Nutritional Data Management";
    }

    void caption() {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        TestPlace place;
        FakeGateway gateway;
        // The row's version replaces the 1.2.3 from init() and has to be in place before the
        // Application is made, which takes its version from this global.
        programVersion = version;
        ScriptedInteraction script;
        Application app(gateway, place.location());
        QVERIFY(app.openMainWindow());
        QCOMPARE(app.mainWindow()->windowTitle(), caption);
        app.setIsBadData(true);
        app.setIsBadData(true);  // the suffix is added once
        QCOMPARE(app.mainWindow()->windowTitle(), caption + QStringLiteral(" (Repair Mode Only)"));
        // Leaving repair mode must give back the exact first caption. A suffix added twice above
        // would still be partly there.
        app.setIsBadData(false);
        QCOMPARE(app.mainWindow()->windowTitle(), caption);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void instanceGuardFollowsTheTitle() {
        TestPlace place;
        const QString title = instanceTitle(QStringLiteral("1.2.3"));
        const QString repair = title + QStringLiteral(" (Repair Mode Only)");
        // Two guards on one folder stand in for two copies of the program. Both live in this
        // process, so the lock has to tell guards apart and not only processes.
        InstanceGuard first(place.dir.path());
        InstanceGuard second(place.dir.path());
        QVERIFY(!second.isRunning(title));
        QVERIFY(first.claim(title));
        QVERIFY(second.isRunning(title));
        QVERIFY(!second.claim(title));
        // A copy in repair mode has another title and stops nobody.
        QVERIFY(first.claim(repair));
        QVERIFY(!second.isRunning(title));
        QVERIFY(second.isRunning(repair));
        first.release();
        QVERIFY(!second.isRunning(repair));
    }

    // Another process holding the title stops this one until it ends.
    void instanceGuardAcrossProcesses() {
        TestPlace place;
        const QString title = instanceTitle(QStringLiteral("1.2.3"));
        QProcess holder;
        startHolder(holder, place.dir.path(), title);
        if (QTest::currentTestFailed()) {
            return;
        }
        InstanceGuard here(place.dir.path());
        QVERIFY(here.isRunning(title));
        QVERIFY(!here.claim(title));
        // Closing the pipe gives the holder the end of its input. Its read loop stops, the guard
        // goes out of scope and the process returns 0, so this is the orderly way for a lock to
        // end.
        holder.closeWriteChannel();  // lets the holder end
        QVERIFY(holder.waitForFinished(60000));
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY(!here.isRunning(title));
        QVERIFY(here.claim(title));
    }

    // The lock is this user's session's: it lives in the user's runtime
    // folder, and copies of other users or sessions in the same folder are
    // not stopped by it.
    void instanceLockIsPerUserSession() {
        const QString title = instanceTitle(QStringLiteral("1.2.3"));
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QVERIFY(!runtime.isEmpty());
        QCOMPARE(defaultLockFolder(), runtime);
        // Both sides are made absolute first, so that only the folder counts and not how its path
        // happens to be written.
        QCOMPARE(QFileInfo(InstanceGuard().lockFileFor(title)).absolutePath(),
                 QFileInfo(runtime).absoluteFilePath());
        QVERIFY(sessionKey().contains(QLatin1Char('@')));

        TestPlace place;
        // The second argument takes the place of the session key, in the form user@display. All
        // four guards share folder and title, so the key alone decides: bob@:0 and alice@:1 are
        // free to claim, while the second alice@:0 is stopped.
        InstanceGuard alice(place.dir.path(), QStringLiteral("alice@:0"));
        InstanceGuard bob(place.dir.path(), QStringLiteral("bob@:0"));
        InstanceGuard aliceElsewhere(place.dir.path(), QStringLiteral("alice@:1"));
        InstanceGuard aliceAgain(place.dir.path(), QStringLiteral("alice@:0"));
        QVERIFY(alice.claim(title));
        QVERIFY(!bob.isRunning(title));
        QVERIFY(bob.claim(title));
        QVERIFY(!aliceElsewhere.isRunning(title));
        QVERIFY(aliceElsewhere.claim(title));
        QVERIFY(aliceAgain.isRunning(title));
        QVERIFY(!aliceAgain.claim(title));
    }

    // A copy killed while it ran leaves its lock behind; the next copy
    // finds its process gone and takes the lock over.
    void staleLockOfAKilledCopyIsTakenOver() {
        TestPlace place;
        const QString title = instanceTitle(QStringLiteral("1.2.3"));
        QProcess holder;
        startHolder(holder, place.dir.path(), title);
        if (QTest::currentTestFailed()) {
            return;
        }
        InstanceGuard here(place.dir.path());
        QVERIFY(here.isRunning(title));
        // A killed process runs no destructors, so its guard never gets to remove the lock file.
        holder.kill();
        // Waiting also collects the ended child. Until that is done its process number still
        // exists on Unix, and the lock could still look as if it were held by a live process.
        QVERIFY(holder.waitForFinished(60000));
        QVERIFY(QFileInfo::exists(here.lockFileFor(title)));  // left behind
        QVERIFY(!here.isRunning(title));
        QVERIFY(here.claim(title));
    }

    // A settings file that holds the pass phrase and that others may read
    // is made owner-only at start, with a warning naming it.
    void passPhraseFileReadableByOthersIsWarnedOf() {
        TestPlace place;
        const QString file = place.location().settingsFile;
        ScriptedInteraction script;
        // Storing a directory first makes sure there is a settings file whose permissions can be
        // widened. At this point it holds no pass phrase, so being readable by others gives no
        // warning yet.
        place.storeDataDirectory(place.dir.path());
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
        QVERIFY(!checkPassPhraseFile(place.location()));  // no pass phrase in it
        // Zero means the phrase was written. Writing it also narrows the file's permissions again,
        // although the lines above had opened it to others, and the next check relies on that.
        QVERIFY(place.store()->writePassPhrase(QStringLiteral("site phrase")) == 0);
        QVERIFY(!checkPassPhraseFile(place.location()));  // written owner-only
        QFile::setPermissions(
            file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        script.expectMessage(QStringLiteral("holds the pass phrase of your data"));
        QVERIFY(checkPassPhraseFile(place.location()));
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(script.messages.first().text.contains(QDir::toNativeSeparators(file)));
        QCOMPARE(script.messages.first().icon, MessageIcon::Warning);
        QVERIFY(almanor::settings::settingsFileIsPrivate(file));
        // The check mends the permissions as it warns, so a second look finds nothing and the user
        // is told only once.
        QVERIFY(!checkPassPhraseFile(place.location()));
    }

    void secondCopyIsRefused() {
        TestPlace place;
        FakeGateway gateway;
        // runProgram() claims the title of the built version, not the 1.2.3 from init(). The
        // version is read here first so that the lock taken below bears the same title.
        readVersion();
        InstanceGuard running(place.dir.path());
        QVERIFY(running.claim(instanceTitle(programVersion)));
        ScriptedInteraction script;
        script.expectMessage(QStringLiteral("Almanor is already running on this machine"));
        StartOptions options;
        options.settings = place.location();
        options.lockFolder = place.dir.path();
        // Being the second copy is no failure: the user gets a message and a beep, and the exit
        // code is still 0. A missing cipher engine, in the next test, gives 1.
        QCOMPARE(runProgram(gateway, options), 0);
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Almanor"));
        QCOMPARE(script.beeps, 1);
        QCOMPARE(runningApplication, nullptr);
    }

    void missingCipherEngineStopsAtOnce() {
        TestPlace place;
        FakeGateway gateway;
        gateway.cipherPresent = false;
        ScriptedInteraction script;
        script.expectMessage(QStringLiteral("FLL Library not found"));
        StartOptions options;
        options.settings = place.location();
        options.lockFolder = place.dir.path();
        QCOMPARE(runProgram(gateway, options), 1);
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().icon, MessageIcon::Warning);
    }

    void versionComesFromTheBuild() {
        readVersion();
        QVERIFY(!programVersion.isEmpty());
        // 0.0.0 is the version shown when none could be read, so it must not come out of a proper
        // build.
        QVERIFY(programVersion != QStringLiteral("0.0.0"));
        QCOMPARE(programDescription, QStringLiteral("Almanor Nutritional Data Management"));
    }

    // The whole run: start without data, the warning, the quit from the
    // menu, the clean-up and the stored window place; the lock held under
    // the title while the window is up.
    void wholeRunWithoutData() {
        TestPlace place;
        FakeGateway gateway;
        ScriptedInteraction script;
        script.expectMessage(QStringLiteral("There is no data directory"));
        StartOptions options;
        options.settings = place.location();
        options.lockFolder = place.dir.path();
        bool lockHeld = false;
        // The step is queued before runProgram() because that call returns only when the program
        // ends. Taking the locals by reference works because the step runs inside that call, while
        // they still exist.
        afterFirstActivation([&] {
            InstanceGuard probe(place.dir.path());
            // The probe asks with the window's own caption. This holds the caption and the lock's
            // title together: if one changed without the other, the lock would not be found.
            lockHeld = probe.isRunning(runningApplication->mainWindow()->windowTitle());
            runningApplication->mainWindow()
                ->findChild<QAction*>(QStringLiteral("action_quit"))
                ->trigger();
        });
        QCOMPARE(runProgram(gateway, options), 0);
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(lockHeld);
        QCOMPARE(runningApplication, nullptr);
        QString stored;
        QVERIFY(place.store()->readWindowPosition(QStringLiteral("CVNMAIN"), stored));
        // Three commas mean four values were stored for the window's place.
        QCOMPARE(stored.count(QLatin1Char(',')), 3);
        InstanceGuard after(place.dir.path());
        readVersion();
        QVERIFY(!after.isRunning(instanceTitle(programVersion)));
    }

    // A fatal error during the run ends it in order: the clean-up runs and
    // the report is in the log.
    void fatalErrorEndsTheRun() {
        TestPlace place;
        FakeGateway gateway;
        const QString folder = place.makeStoredDataDirectory(gateway);
        ScriptedInteraction script;
        script.expectMessage(QStringLiteral("Number: 42"));
        StartOptions options;
        options.settings = place.location();
        options.lockFolder = place.dir.path();
        bool cleanedUp = false;
        afterFirstActivation([&] {
            // The main window's destruction serves as the sign that the clean-up ran. The flag is
            // read only after runProgram() has returned, so a fatal error that skipped the
            // clean-up would leave it false.
            connect(runningApplication->mainWindow(), &QObject::destroyed,
                    [&] { cleanedUp = true; });
            fatalError(42, QStringLiteral("broken"), 7, QStringLiteral("test.step"));
        });
        QCOMPARE(runProgram(gateway, options), 1);
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(cleanedUp);
        // The log is written into the data directory in use, which is why this test needs a stored
        // one. `folder` already ends with its separator, so the name is simply appended.
        QFile log(folder + QStringLiteral("AMERROR.LOG"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("Message: broken"));
        QVERIFY(text.contains(("Congig File: " + place.location().settingsFile).toUtf8()));
    }

    void applicationErrorHandler() {
        TestPlace place;
        FakeGateway gateway;
        ScriptedInteraction script;
        Application app(gateway, place.location());
        script.expectMessage(QStringLiteral("Could not update table structures\nError:1705/12"));
        // A structure error is reported as number and line, "1705/12". It sets hadError and clears
        // structuresAreOk, but it is not fatal and the program may go on.
        app.reportError(ErrorKind::StructureUpdate, 1705, QStringLiteral("VerifyStructures"), 12);
        QVERIFY(app.hadError);
        QVERIFY(!app.structuresAreOk);
        QVERIFY(!app.hadFatalError);
        app.reportError(ErrorKind::Cleanup, 1426, QStringLiteral("cleanup"),
                        3);  // ignored after a bell
        // The count runs from the start of the test, so the 2 covers both reports so far.
        QCOMPARE(script.beeps, 2);
        QVERIFY(!app.hadFatalError);
        script.expectMessage(QStringLiteral("Number: 5  9 init"));
        // An unexpected error is the one kind of the three tried here that counts as fatal. Its
        // message gives the number, the line and then the place: 5, 9 and init.
        app.reportError(ErrorKind::Unexpected, 5, QStringLiteral("init"), 9);
        QVERIFY(app.hadFatalError);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void dataDirectoryArgument() {
        TestPlace place;
        FakeGateway gateway;
        const QString folder = place.makeDataDirectory(gateway, QStringLiteral("sample"));
        ScriptedInteraction script;
        QVERIFY(takeDataDirectoryArgument(folder.chopped(1), place.location(), gateway));
        QCOMPARE(place.storedDataDirectory(), folder);
        QVERIFY(gateway.registered.isEmpty());  // registered only while it was checked
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, folder);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Sample data given on the command line asks as the data directory
    // screen does, unless the caller says it is sample data on purpose.
    void sampleDataArgumentAsksFirst() {
        struct Case {
            bool expected;
            std::optional<Answer> answer;  // none: no question
            bool taken;
        };
        // The three cases are: asked and refused, asked and accepted, and not asked because the
        // caller already expects sample data. Only the first leaves the old setting in place.
        for (const Case& c : {Case{false, Answer::No, false}, Case{false, Answer::Yes, true},
                              Case{true, std::nullopt, true}}) {
            TestPlace place;
            FakeGateway gateway;
            const QString current = place.makeStoredDataDirectory(gateway);
            const QString sample = place.makeDataDirectory(gateway, QStringLiteral("sample"));
            // The marker works by its name alone; opening it for writing and closing it leaves an
            // empty file, which is enough for the folder to count as sample data.
            QFile marker(sample + QString::fromLatin1(almanor::data::kSampleMarkerFileName.data()));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            ScriptedInteraction script;
            if (c.answer) {
                script.setNextAnswer(*c.answer, QStringLiteral("This appears to be sample data"));
            }
            QCOMPARE(takeDataDirectoryArgument(sample, place.location(), gateway, c.expected),
                     c.taken);
            ALMANOR_VERIFY_SCRIPT(script);
            QCOMPARE(script.messages.size(), qsizetype(c.answer ? 1 : 0));
            QCOMPARE(place.storedDataDirectory(), c.taken ? sample : current);
        }
    }

    void badDataDirectoryArgumentKeepsTheSetting_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The rows follow the order of the checks, from a missing folder to a failing update. Here
        // the number comes after a single blank, "Error: 26", unlike the padded form used at
        // start-up.
        QTest::newRow("no folder") << "folder"
                                   << "was not found";
        QTest::newRow("no database") << "database"
                                     << "does not hold the Almanor database";
        QTest::newRow("won't open") << "open"
                                    << "Could not open database. Error: 26";
        QTest::newRow("upgrade fails") << "version"
                                       << "Could not update table structures";
    }

    void badDataDirectoryArgumentKeepsTheSetting() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestPlace place;
        FakeGateway gateway;
        const QString current = place.makeStoredDataDirectory(gateway);
        // For the "folder" row this path is never made, and for "database" it is made but left
        // empty. The other two rows replace it with a complete data directory whose database is
        // set to fail.
        QString given = place.dir.filePath(QStringLiteral("given"));
        if (kind == QLatin1String("database")) {
            QDir().mkpath(given);
        } else if (kind != QLatin1String("folder")) {
            FakeDatabase database;
            if (kind == QLatin1String("open")) {
                database.openError = 26;
            } else {
                // The database is older than the first step tried, 4.0, and that step fails, so
                // the update stops before anything has been brought up to date.
                database.comment = QStringLiteral("3.9");
                database.failingStep = QStringLiteral("4.0");
            }
            given = place.makeDataDirectory(gateway, QStringLiteral("given"), database);
        }
        ScriptedInteraction script;
        script.expectMessage(reason);
        QVERIFY(!takeDataDirectoryArgument(given, place.location(), gateway));
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(script.messages.first().text.contains(QStringLiteral("--data-directory")));
        // A refused argument must not cost the user the directory that worked before, and the
        // folder registered for the check must be given back on failure as well.
        QCOMPARE(place.storedDataDirectory(), current);
        QVERIFY(gateway.registered.isEmpty());
    }
};

// The child of the instance guard's tests: holds a title until its input ends.
static int holdInstance(const QString& folder, const QString& title) {
    // The guard lives as long as this function does, so the title stays held through the whole
    // read loop and is let go on return.
    InstanceGuard guard(folder);
    // A failed claim ends the process without a word. startHolder() then gets no line to read and
    // fails there instead of testing against a lock nobody holds.
    if (!guard.claim(title)) {
        return 1;
    }
    std::fputs("holding\n", stdout);
    // Standard output is a pipe here and so is buffered in full. Without the flush the line would
    // stay in this process while the parent waits for it.
    std::fflush(stdout);
    // What is read is thrown away; only the end of the input counts. It also comes if the parent
    // process dies, so no holder is left running after it.
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is made, so this has to come first. It
    // lets the tests run on machines without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuiApplication application(argc, argv);
    prepareTestProcess();
    const QString holdFolder = qEnvironmentVariable("ALMANOR_HOLD_INSTANCE_DIR");
    // This branch must come before the tests are run. A copy started by startHolder() would
    // otherwise run the whole suite itself and start further copies.
    if (!holdFolder.isEmpty()) {
        return holdInstance(holdFolder, qEnvironmentVariable("ALMANOR_HOLD_INSTANCE_TITLE"));
    }
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
