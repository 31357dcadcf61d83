// The data directory screen: choosing, refusing, going back, and making new
// data directories, over real (plain) databases in a test folder.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "apptest.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/encryption.h"
#include "data/passphrase.h"
#include "data/sql.h"
#include "data/upgrade.h"
#include "data/uselock.h"
#include "shell/datadirectorywindow.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// An application on directory "a" with the screen's logic over it.
struct Screen {
    // Directory "a" is made and stored before the Application, which takes its data directory from
    // the settings when it is built. Directory "b" exists in both cases but is never stored here,
    // so with false the application starts without a directory. The rules receive
    // Interaction::current() at this point, so a test sets up its ScriptedInteraction before its
    // Screen.
    explicit Screen(bool withData = true) {
        if (withData) {
            a = place.makeDataDirectory(gateway, QStringLiteral("a"));
            place.storeDataDirectory(a);
        }
        b = place.makeDataDirectory(gateway, QStringLiteral("b"));
        app = std::make_unique<Application>(gateway, place.location());
        logic = std::make_unique<DataDirectoryRules>(*app, gateway, Interaction::current());
        logic->open();
    }
    // Only builds the path and makes nothing on disk. The closing slash matters, because
    // directories are compared as text and the fake gateway's scripts are looked up by the same
    // text.
    QString folder(const QString& name) const {
        return place.dir.filePath(name) + QLatin1Char('/');
    }
    // The directory in use is `expected` everywhere: the application, the
    // stored setting and the encryption registration.
    void verifyInUse(const QString& expected) const {
        QCOMPARE(app->dataDirectory, expected);
        QCOMPARE(place.storedDataDirectory(), expected);
        const QStringList registered =
            expected.isEmpty() ? QStringList{} : QStringList{expected + QStringLiteral("*.*")};
        QCOMPARE(gateway.registered, registered);
    }

    // Members are destroyed from the last to the first: the rules go before the application they
    // work on, and the application before the gateway and the temporary folder.
    TestPlace place;
    FakeGateway gateway;
    QString a;
    QString b;
    std::unique_ptr<Application> app;
    std::unique_ptr<DataDirectoryRules> logic;
};

// Replaces any earlier content. The parent folder must exist already, since opening a QFile does
// not make directories.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class DataDirectoryTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before each test function and each data row. The registry is shared by the
    // whole process, so patterns registered by the test on the real store would otherwise still be
    // there for the next one.
    void init() { almanor::data::EncryptionRegistry::global().clear(); }

    void changeTakesADirectoryIntoUse() {
        ScriptedInteraction script;
        Screen s;
        QVERIFY(s.logic->newIsOk);
        QVERIFY(s.logic->change(s.b));
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(s.logic->newIsOk);
        QCOMPARE(s.logic->shownDirectory, s.b);
        s.verifyInUse(s.b);
        QCOMPARE(s.gateway.structuresVerified.last(), s.b);
        // The new directory takes the old one's place at the end of the search path; "a" must not
        // remain in it.
        QCOMPARE(s.app->searchPath(), s.app->pathList + QStringLiteral(";") + s.b);
    }

    // Folders that cannot be a data directory change nothing at all.
    void unusableFolderChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The kind selects how the test prepares the folder. "missing" has no branch there,
        // because leaving the folder unmade is the whole preparation.
        QTest::newRow("no database") << "empty"
                                     << "does not hold valid Almanor data";
        QTest::newRow("missing") << "missing"
                                 << "This folder does not exist";
        QTest::newRow("a file") << "file"
                                << "This is a file, not a folder";
    }

    void unusableFolderChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        ScriptedInteraction script;
        Screen s;
        const QString searchPath = s.app->searchPath();
        QString chosen = s.folder(QStringLiteral("chosen"));
        if (kind == QLatin1String("empty")) {
            QDir().mkpath(chosen);
        } else if (kind == QLatin1String("file")) {
            // folder() ends its path with a slash, which would name a directory; without it,
            // ".../chosen" can be written as a file.
            chosen.chop(1);
            writeFile(chosen, "not a folder");
        }
        script.expectMessage(message);
        // The refusal comes before the directory in use is given up. That is why newIsOk stays
        // true and no further verification is counted, unlike a failed open, which clears newIsOk
        // and has to go back.
        QVERIFY(!s.logic->change(chosen));
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.beeps, 1);
        s.verifyInUse(s.a);
        QCOMPARE(s.app->searchPath(), searchPath);
        QVERIFY(s.logic->newIsOk);                         // the directory in use is still good
        QCOMPARE(s.gateway.structuresVerified.size(), 1);  // only at start
    }

    void sampleDataIsUsedOnlyWhenConfirmed() {
        // Script and Screen are made anew for each answer, so the first message looked at below
        // belongs to this round and "a" is in use again at its start.
        for (bool yes : {false, true}) {
            ScriptedInteraction script;
            Screen s;
            // The presence of this file is enough to bring up the question; its content is a plain
            // word and not a table.
            writeFile(s.b + QStringLiteral("SampleMap.dbf"), "sample");
            script.setNextAnswer(yes ? Answer::Yes : Answer::No,
                                 QStringLiteral("should not be used for production.\n"));
            QCOMPARE(s.logic->change(s.b), yes);
            ALMANOR_VERIFY_SCRIPT(script);
            QCOMPARE(script.messages.first().title, QStringLiteral("Data Source Warning"));
            QCOMPARE(script.messages.first().buttons, MessageButtons::YesNo);
            s.verifyInUse(yes ? s.b : s.a);
        }
    }

    // Each cause of a failed open has its message, then the no-valid-data
    // message; everything goes back to the directory in use.
    void failedOpenGoesBack_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        // Kinds that are numbers are handed to the fake gateway as the error of its open call. The
        // word kinds put a real file into the folder and script nothing in the gateway for it.
        QTest::newRow("in use elsewhere") << "1705"
                                          << "Access to the database was denied";
        QTest::newRow("damaged") << "2091"
                                 << "The database is damaged";
        QTest::newRow("not a database") << "1552"
                                        << "does not hold valid Almanor data";
        QTest::newRow("empty file") << "empty"
                                    << "does not hold valid Almanor data";
        QTest::newRow("foreign sqlite file") << "foreign"
                                             << "does not hold valid Almanor data";
        QTest::newRow("a table lost") << "droptable"
                                      << "The database is damaged";
        QTest::newRow("another pass phrase") << "encrypted"
                                             << "does not open with this program";
    }

    void failedOpenGoesBack() {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        ScriptedInteraction script;
        Screen s;
        const QString c = s.folder(QStringLiteral("c"));
        QDir().mkpath(c);
        const std::string path = c.toStdString();
        bool isNumber = false;
        // For a word such as "empty" toInt clears isNumber and returns 0, and the number is then
        // not used.
        const int number = kind.toInt(&isNumber);
        if (isNumber) {
            // The database on disk is good, so the failure comes from the scripted error alone.
            QVERIFY(FakeGateway::createDatabase(c));
            FakeDatabase broken;
            broken.openError = number;
            s.gateway.databases.insert(c, broken);
        } else if (kind == QLatin1String("empty")) {
            writeFile(c + QStringLiteral("nutri.dbc"), {});
        } else if (kind == QLatin1String("foreign")) {
            almanor::data::OpenOptions options;
            options.create = true;
            auto foreign = almanor::data::Connection::open(path + "nutri.dbc", options);
            QVERIFY(foreign.ok());
            // SQLite leaves a new file at zero bytes until something is written. Without this
            // table the row would only repeat the "empty file" case.
            QVERIFY(foreign->exec("CREATE TABLE t (x INTEGER)").ok());
        } else if (kind == QLatin1String("truncated")) {
            {
                auto db = almanor::data::Database::create(path, std::nullopt);
                QVERIFY(db.ok());
            }
            QFile file(c + QStringLiteral("nutri.dbc"));
            QVERIFY(file.resize(file.size() / 3));
        } else if (kind == QLatin1String("droptable")) {
            auto db = almanor::data::Database::create(path, std::nullopt);
            QVERIFY(db.ok());
            // The file still opens as a database but lacks one of the expected tables, so the
            // first message speaks of damage and not of missing Almanor data.
            QVERIFY((*db)->connection().exec("DROP TABLE keys").ok());
        } else {
            // Reached by the "encrypted" row: a complete database, but under a phrase that is not
            // the program's own.
            almanor::data::CipherSettings cipher;
            cipher.passPhrase = "some other phrase";
            cipher.kdfIterations = 4000;
            QVERIFY(almanor::data::Database::create(path, cipher).ok());
        }
        // The order counts: first the particular cause, then the general message. For rows whose
        // cause is itself "does not hold valid Almanor data", the same text is expected twice.
        script.expectMessage(first);
        script.expectMessage(QStringLiteral("does not hold valid Almanor data"));
        QVERIFY(!s.logic->change(c));
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Data Error"));
        QVERIFY(script.messages.first().text.contains(QDir::toNativeSeparators(c)));
        // These two describe the last attempt and not the directory in use: newIsOk is false and
        // openError is set although "a" is back in use, as the next check shows.
        QVERIFY(!s.logic->newIsOk);
        QVERIFY(s.logic->openError);
        s.verifyInUse(s.a);
    }

    void failedVerificationGoesBack() {
        ScriptedInteraction script;
        Screen s;
        FakeDatabase failing;
        // The script marks the database as 4.0 and lets step 4.2 fail. Opening therefore works and
        // the failure comes later, while the structures are updated, so a single message is
        // expected.
        failing.comment = QStringLiteral("4.0");
        failing.failingStep = QStringLiteral("4.2");
        s.gateway.databases.insert(s.b, failing);
        script.expectMessage(QStringLiteral("Could not update table structures"));
        QVERIFY(!s.logic->change(s.b));
        ALMANOR_VERIFY_SCRIPT(script);
        s.verifyInUse(s.a);
        // The next start opens the old directory.
        Application next(s.gateway, s.place.location());
        QCOMPARE(next.dataDirectory, s.a);
    }

    // After a first change, a failed second one goes back to the first,
    // with its setting and registration.
    void failedSecondAttemptGoesBackToTheFirst() {
        ScriptedInteraction script;
        Screen s;
        // This success moves the point of return from "a" to "b". If the rules remembered only the
        // directory of the start, the failure below would end in "a".
        QVERIFY(s.logic->change(s.b));
        const QString c = s.folder(QStringLiteral("c"));
        QDir().mkpath(c);
        writeFile(c + QStringLiteral("nutri.dbc"), "garbage that is no database, no, not at all");
        // Random bytes look like a file under another pass phrase.
        script.expectMessage(QStringLiteral("does not open with this program's pass phrase"));
        script.expectMessage(QStringLiteral("does not hold valid Almanor data"));
        QVERIFY(!s.logic->change(c));
        ALMANOR_VERIFY_SCRIPT(script);
        s.verifyInUse(s.b);
        QCOMPARE(s.app->searchPath(), s.app->pathList + QStringLiteral(";") + s.b);
    }

    void cancelRestoresTheDirectoryOfTheStart() {
        ScriptedInteraction script;
        Screen s;
        QVERIFY(s.logic->change(s.b));
        // Cancelling undoes even a successful change: it returns to the directory in use when the
        // screen was opened, not to the last good one.
        s.logic->cancel();
        ALMANOR_VERIFY_SCRIPT(script);
        s.verifyInUse(s.a);
        QCOMPARE(s.logic->shownDirectory, s.a);
        QCOMPARE(s.app->searchPath(), s.app->pathList + QStringLiteral(";") + s.a);
    }

    void theFolderInUseReachedAnotherWayIsNoChange() {
        ScriptedInteraction script;
        Screen s;
        // With a = /t/a/ this is /t/a/../a/./, which normalizes to /t/a/ again. The second call
        // below passes /t/a without the closing slash.
        const QString roundabout = s.a + QStringLiteral("../a/./");
        QVERIFY(s.logic->change(roundabout));
        QVERIFY(s.logic->change(s.a.chopped(1)));
        ALMANOR_VERIFY_SCRIPT(script);
        // change() reports success for the folder already in use without opening or verifying it
        // again, so the count stays at the one from the start.
        QCOMPARE(s.gateway.structuresVerified.size(), 1);  // only at start
        s.verifyInUse(s.a);
        QCOMPARE(DataDirectoryRules::normalizedFolder(roundabout), s.a);
        QVERIFY(DataDirectoryRules::sameFolder(roundabout, s.a));
        QVERIFY(!DataDirectoryRules::sameFolder(s.a, s.b));
    }

    void withoutADirectoryOnlyAUsableChoiceAllowsClosing() {
        ScriptedInteraction script;
        Screen s(false);
        // With no directory in use there is nothing to fall back on, so the screen must stay open.
        // A refused choice keeps it so; only the accepted change to "b" lifts the block.
        QVERIFY(!s.logic->canClose());
        const QString empty = s.folder(QStringLiteral("empty"));
        QDir().mkpath(empty);
        script.expectMessage(QStringLiteral("does not hold valid Almanor data"));
        QVERIFY(!s.logic->change(empty));
        QVERIFY(!s.logic->canClose());
        QVERIFY(s.logic->change(s.b));
        QVERIFY(s.logic->canClose());
        ALMANOR_VERIFY_SCRIPT(script);
        s.verifyInUse(s.b);
    }

    // "New..." makes an empty or a new folder a data directory and uses it;
    // a folder that holds something else is refused.
    void newDataDirectory() {
        ScriptedInteraction script;
        Screen s;
        const QString fresh = s.folder(QStringLiteral("fresh"));
        // The folder is not on disk yet, so createAndUse has to make it as well as the database in
        // it. The second argument asks for sample data.
        QVERIFY(s.logic->createAndUse(fresh, false));
        QCOMPARE(s.gateway.directoriesCreated, QStringList{fresh});
        QVERIFY(QFileInfo::exists(fresh + QStringLiteral("nutri.dbc")));
        s.verifyInUse(fresh);

        const QString occupied = s.folder(QStringLiteral("occupied"));
        QDir().mkpath(occupied);
        // One unrelated file is enough for a refusal. The checks below make sure that no database
        // was put beside it and that "fresh" is still in use.
        writeFile(occupied + QStringLiteral("letter.txt"), "mine");
        script.expectMessage(QStringLiteral("No data directory could be made"));
        QVERIFY(!s.logic->createAndUse(occupied, false));
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(!QFileInfo::exists(occupied + QStringLiteral("nutri.dbc")));
        s.verifyInUse(fresh);
    }

    void sampleDataDirectoryIsUsedWithoutAQuestion() {
        ScriptedInteraction script;
        Screen s;
        const QString sample = s.folder(QStringLiteral("sample"));
        QDir().mkpath(sample);
        QVERIFY(s.logic->createAndUse(sample, true));
        ALMANOR_VERIFY_SCRIPT(script);
        // This is the same file that makes change() ask for confirmation. No answer is scripted
        // here, because asking for sample data already settles the question.
        QVERIFY(QFileInfo::exists(sample + QStringLiteral("SampleMap.dbf")));
        s.verifyInUse(sample);
    }

    // On the program's own store: a database that another program holds to
    // itself is refused as in use, and the registration follows the
    // directory in use; an older database is brought up to date first.
    void realStoreInUseThenUpgraded() {
        ScriptedInteraction script;
        // Screen is tied to the fake gateway, so this test builds its own place, StoreGateway and
        // Application.
        TestPlace place;
        almanor::data::CipherSettings cipher;
        cipher.passPhrase = std::string(almanor::data::kDefaultPassPhrase);
        const QString a = place.dir.filePath(QStringLiteral("a")) + QLatin1Char('/');
        const QString b = place.dir.filePath(QStringLiteral("b")) + QLatin1Char('/');
        QDir().mkpath(a);
        QDir().mkpath(b);
        QVERIFY(almanor::data::Database::create(a.toStdString(), cipher).ok());
        // "b" gets the structure of an earlier version, so that changing to it has real upgrade
        // work to do, while "a" is made with the default structure.
        QVERIFY(almanor::data::Database::create(b.toStdString(), cipher,
                                                almanor::data::structureAtVersion(30))
                    .ok());
        place.storeDataDirectory(a);
        StoreGateway gateway;
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, a);
        DataDirectoryRules logic(app, gateway, Interaction::current());
        logic.open();
        auto& registry = almanor::data::EncryptionRegistry::global();
        const auto pattern = [](const QString& folder) {
            return std::filesystem::path((folder + QStringLiteral("*.*")).toStdString());
        };
        {
            // The exclusive lock lasts as long as this block. The change to "b" fails inside it
            // and succeeds right after it, with nothing else altered in between.
            auto held = almanor::data::UseLock::acquire(b.toStdString(), "",
                                                        almanor::data::UseMode::Exclusive);
            QVERIFY(held.ok());
            script.expectMessage(QStringLiteral("Access to the database was denied"));
            script.expectMessage(QStringLiteral("does not hold valid Almanor data"));
            QVERIFY(!logic.change(b));
            ALMANOR_VERIFY_SCRIPT(script);
            QCOMPARE(app.dataDirectory, a);
            // The failed attempt must leave the registry as it was: "a" registered and no trace of
            // "b".
            QVERIFY(registry.isRegistered(pattern(a)));
            QVERIFY(!registry.isRegistered(pattern(b)));
        }
        QVERIFY(logic.change(b));
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(place.storedDataDirectory(), b);
        QVERIFY(registry.isRegistered(pattern(b)));
        QVERIFY(!registry.isRegistered(pattern(a)));
        // Opened afresh from disk under the same phrase, so the version read below is the one
        // stored in the file and not a value held by the application.
        auto upgraded = almanor::data::Database::open(b.toStdString(), cipher);
        QVERIFY(upgraded.ok());
        QCOMPARE((*upgraded)->comment().value(), std::string("4.4"));

        // "Sample...": the sample data set, enciphered under the pass phrase.
        const QString sample = place.dir.filePath(QStringLiteral("sample")) + QLatin1Char('/');
        QVERIFY(logic.createAndUse(sample, true));
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(app.dataDirectory, sample);
        // Opening with the cipher alone would not prove that the file is enciphered, so its form
        // on disk is checked separately.
        QVERIFY(!almanor::data::isPlainDatabaseFile(
            (sample + QStringLiteral("nutri.dbc")).toStdString()));
        auto made = almanor::data::Database::open(sample.toStdString(), cipher);
        QVERIFY(made.ok());
        auto rows = (*made)->connection().prepare("SELECT count(*) FROM nutridat");
        // The count can be read only after step() has moved to the single result row.
        QVERIFY(rows.ok() && rows->step().ok());
        QVERIFY(rows->columnInt64(0) > 0);
    }

    // From the menu: the screen opens modally, a change shows in the main
    // window at once, and without a usable choice it does not close.
    void fromTheMenu() {
        ScriptedInteraction script;
        TestPlace place;
        FakeGateway gateway;
        // The directory is made but not stored, so the application starts without one, and the
        // first activation brings the message expected below.
        const QString b = place.makeDataDirectory(gateway, QStringLiteral("b"));
        Application app(gateway, place.location());
        registerProgramScreens(app);
        script.expectMessage(QStringLiteral("There is no data directory"));
        app.openMainWindow();
        app.mainWindow()->activate();
        auto* pathLabel = app.mainWindow()->findChild<QLabel*>(QStringLiteral("lbldatapath"));
        QVERIFY(pathLabel != nullptr);
        QString shownBefore;
        QString shownAfter;
        // The flags start with the values that fail the checks at the end, so a dialog function
        // that never ran cannot pass unnoticed.
        bool closedWithoutChoice = true;
        bool closeEnabledBefore = true;
        QString changeCaption;
        // Runs while the dialog is open. Results are collected here and checked after the dialog,
        // because the QVERIFY macros leave by a plain return, which does not fit a function that
        // returns the dialog's result.
        script.setNextDialog([&](QDialog& dialog) {
            QSignalSpy finished(&dialog, &QDialog::finished);
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("lbldirectory"));
            auto* close = dialog.findChild<QPushButton*>(QStringLiteral("cmdclose"));
            shownBefore = label->text();
            closeEnabledBefore = close->isEnabled();
            changeCaption = dialog.findChild<QPushButton*>(QStringLiteral("cmdchange"))->text();
            dialog.reject();  // Escape: refused, nothing usable chosen yet
            // A dialog that really closes emits finished, so an empty spy means that the rejection
            // was refused.
            closedWithoutChoice = !finished.isEmpty();
            // Set before the click, since the click handler asks for the folder and completes the
            // change before mouseClick returns.
            script.setNextFolder(b);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdchange")),
                              Qt::LeftButton);
            shownAfter = label->text();
            QTest::mouseClick(close, Qt::LeftButton);
            return dialog.result();
        });
        // The dialog is modal, so trigger() returns only after the function above has run and the
        // dialog has closed; the collected values are complete from here on.
        app.mainWindow()->findChild<QAction*>(QStringLiteral("action_datadirectory"))->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("datadirectory_dialog")});
        QVERIFY(!closeEnabledBefore);
        QCOMPARE(changeCaption, QStringLiteral("Change..."));
        QVERIFY(!closedWithoutChoice);
        QCOMPARE(shownAfter, QDir::toNativeSeparators(b));
        QCOMPARE(app.dataDirectory, b);
        QCOMPARE(place.storedDataDirectory(), b);
        QVERIFY2(pathLabel->text().contains(QDir::toNativeSeparators(b)),
                 qPrintable(pathLabel->text()));
        // The Application was made without ShellFixture, so the test does that fixture's clean-up
        // itself: the screens close first, and what remains is released only if all of them did.
        if (app.cleanupDue() && app.closeAllScreens()) {
            app.releaseRemaining();
        }
    }
};

// Supplies main() for this test program. The macro selects the offscreen platform before the
// application object exists, so the tests need no display.
ALMANOR_GUI_TEST_MAIN(DataDirectoryTest)
#include "tst_datadirectory.moc"
