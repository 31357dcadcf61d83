// The backup, restore and cleanup screens on real data directories, opened
// from the menu keys, with scripted dialogs.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../shell/apptest.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/uselock.h"
#include "maintenance/backuprules.h"
#include "maintenance/backupscreen.h"
#include "maintenance/cleanupscreen.h"
#include "maintenance/cliplabel.h"
#include "maintenance/maintenance.h"
#include "maintenance/restorerules.h"
#include "maintenance/restorescreen.h"
#include "maintenance/runlog.h"
#include "maintenance/texts.h"
#include "shell/mainwindow.h"

using namespace almanor::app;
using namespace almanor::app::testing;
namespace maintenance = almanor::maintenance;
namespace words = almanor::maintenance::texts;

namespace {

// The shell over a data directory "data", its main window open, with the
// maintenance screens registered.
struct Shell : ShellFixture {
    // The screens are registered here so that a test body can open them by key at once: the
    // openScreen calls with kBackup, kRestore and kCleanup rely on it.
    Shell() : ShellFixture(true) {
        openQuietly();
        registerMaintenanceScreens(app->screenRegister());
    }
    // Runs one statement over a connection of its own, which ends with the call, so a later backup
    // or restore does not meet it. A failed QVERIFY leaves just this helper: the test is marked
    // failed, but its body goes on.
    void exec(const char* sql) {
        auto db = almanor::data::Database::open(folder.toStdString(), std::nullopt);
        QVERIFY(db.ok());
        QVERIFY((*db)->connection().exec(sql).ok());
    }
};

// A mouse click on a disabled button does nothing and reports nothing, so the check turns that
// silent case into a failure. As in exec, the failure returns from the helper and not from the
// test.
void click(QPushButton* button) {
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// A run's log as a list of what the rules wrote, in order.
struct RecordingLog : maintenance::RunLog {
    // One entry per call, a word for the kind of call and then its text, so that a single string
    // comparison checks kind, text and place in the order.
    QStringList events;
    void start(const QString& status, const QString& firstLine) override {
        events << QStringLiteral("start ") + status + QStringLiteral(" | ") + firstLine;
    }
    void addLine(const QString& text) override { events << QStringLiteral("line ") + text; }
    // The flag picks the first word, so an expected "status Backup complete" also shows that the
    // run did not report a failure; with the flag set the entry would read "failed Backup
    // complete".
    void setStatus(const QString& text, bool failed) override {
        events << (failed ? QStringLiteral("failed ") : QStringLiteral("status ")) + text;
    }
    // Has its own word, "text", to keep it apart from setStatus, which also carries the failure
    // flag.
    void setStatusText(const QString& text) override { events << QStringLiteral("text ") + text; }
    void setProgress(int percent) override {
        events << QStringLiteral("progress ") + QString::number(percent);
    }
};

// Closes through the frame, as a user would. A screen without a frame is left as it is.
void closeScreen(BaseForm* screen) {
    if (QWidget* window = screen->frame()) {
        window->close();
    }
}

}  // namespace

class MaintenanceTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function and each data row, so errors reported in one
    // case do not reach the next.
    void init() { ErrorReporting::resetForTesting(); }

    // Three runs share one screen and one archive: the first writes it, the second is cancelled at
    // the question, the third is let past the question and stops at the lock. Each run depends on
    // what the one before left behind.
    void backupProposesAnArchiveAndLogsTheRun() {
        ScriptedInteraction script;
        Shell shell;
        auto* screen =
            qobject_cast<maintenance::BackupScreen*>(shell.app->openScreen(screens::kBackup));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->rules().source(), shell.folder);
        // The file name alone is compared, since the proposed folder is not the point here. The
        // name is AM, the date text of today, then .ZIP.
        const QString proposed = QFileInfo(screen->rules().destination()).fileName();
        QCOMPARE(proposed, QStringLiteral("AM%1.ZIP")
                               .arg(QString::fromStdString(
                                   almanor::data::archiveDateText(almanor::data::today()))));

        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/mine.zip"));
        // The answer has to be queued before the click, because the dialog runs inside it.
        script.setNextSaveFile(archive);
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        QCOMPARE(screen->rules().destination(), archive);
        QCOMPARE(screen->destinationLabel()->path(), archive);
        // Picking a file in the save dialog grants the permission to replace it. The first run
        // spends that permission, which is checked after the run.
        QVERIFY(screen->rules().overwriteAllowed());
        click(screen->backupButton());
        QCOMPARE(screen->statusLabel()->text(), words::backupComplete());
        const QString log = screen->logBox()->toPlainText();
        QVERIFY2(log.startsWith(words::backupCommencing()), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Copying: nutri.dbc")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("0 Files Skipped")), qPrintable(log));
        QVERIFY(QFileInfo::exists(archive));
        QVERIFY(!screen->rules().overwriteAllowed());
        // The registration was paused for the run and is back.
        QVERIFY(shell.gateway.registered.contains(shell.folder + QStringLiteral("*.*")));

        // A second run asks before it replaces the archive; Cancel stops.
        script.setNextAnswer(Answer::Cancel, words::archiveExists());
        // With the log emptied first, an empty log after the click proves that the cancelled run
        // did not even write its opening line.
        screen->logBox()->clear();
        click(screen->backupButton());
        QVERIFY(screen->logBox()->toPlainText().isEmpty());

        // While a screen holds the data the backup refuses.
        {
            // The lock lasts as long as this variable, so the click must stay inside the block.
            auto held = almanor::data::UseLock::acquire(shell.folder.toStdString(), "nutridat",
                                                        almanor::data::UseMode::Shared);
            QVERIFY(held.ok());
            // The archive from the first run is still there and the permission is gone, so this
            // run asks as well. Ok takes it on to the refusal.
            script.setNextAnswer(Answer::Ok, words::archiveExists());
            script.expectMessage(words::databaseInUse());
            // Counted from here, so that beeps from the earlier runs do not matter: exactly one
            // more is expected.
            const int beeps = script.beeps;
            click(screen->backupButton());
            QCOMPARE(script.beeps, beeps + 1);
        }
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void restoreOffersTheLastArchiveAndVerifies() {
        ScriptedInteraction script;
        Shell shell;
        // This row is the proof of the restore: it goes into the backup, is deleted afterwards,
        // and has to be counted again at the end.
        shell.exec("INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'Dairy', 5)");
        auto* saver =
            qobject_cast<maintenance::BackupScreen*>(shell.app->openScreen(screens::kBackup));
        QVERIFY(saver != nullptr);
        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/AM.ZIP"));
        // The archive is set on the rules, without the save dialog, so the permission the dialog
        // would give is set by hand on the next line.
        saver->rules().setDestination(archive);
        saver->rules().setOverwriteAllowed(true);
        QVERIFY(saver->runBackup().complete());
        closeScreen(saver);
        shell.exec("DELETE FROM foodgroups");
        // A file that came after the backup is moved aside, not kept or deleted.
        const QString marker = shell.folder + QStringLiteral("/SampleMap.dbf");
        {
            // The block ends the file's life before the restore starts, so the content is flushed
            // and the file is closed when the restore moves it.
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("sample");
        }

        auto* screen =
            qobject_cast<maintenance::RestoreScreen*>(shell.app->openScreen(screens::kRestore));
        QVERIFY(screen != nullptr);
        // Nobody told this screen which archive to use. The name AM.ZIP has no date in it, so it
        // cannot be a freshly proposed name and must come from the backup run above.
        QCOMPARE(QFileInfo(screen->rules().archive()).fileName(), QStringLiteral("AM.ZIP"));
        screen->findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click();
        QCOMPARE(script.openedUrls.size(), 1);
        QCOMPARE(script.openedUrls.first().fragment(), QStringLiteral("topic12503"));
        QVERIFY(!screen->rules().createdOn().isEmpty());
        // Compared as paths and not as strings, since the same folder can be spelled in more than
        // one way.
        QVERIFY(almanor::data::samePath(screen->rules().createdFrom().toStdString(),
                                        shell.folder.toStdString()));
        // Set by hand so that the later check means something: the flag is off after the click
        // because the restore cleared it.
        shell.app->setIsBadData(true);
        click(screen->restoreButton());  // same folder: no question
        const QString log = screen->logBox()->toPlainText();
        QVERIFY2(log.contains(words::restoreComplete()), qPrintable(log));
        QVERIFY2(log.contains(words::restoredDataValid()), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("The folder's other files were moved to ")),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(!shell.app->isBadData());
        QVERIFY(shell.gateway.structuresVerified.contains(shell.folder));
        {
            // A fresh connection reads what is on disk now. Its block closes it before the next
            // restore is tried.
            auto db = almanor::data::Database::open(shell.folder.toStdString(), std::nullopt);
            QVERIFY(db.ok());
            auto count = (*db)->connection().prepare("SELECT count(*) FROM foodgroups");
            QVERIFY(count.ok() && count->step().ok());
            // The table was emptied after the backup, so a count of 1 can only come from the
            // archive.
            QCOMPARE(count->columnInt64(0), std::int64_t{1});
        }

        // Into another folder it asks; Cancel leaves the folder alone.
        const QString other = shell.place.dir.filePath(QStringLiteral("other"));
        // The archive was made from the shell's folder, so a destination of "other" is what brings
        // up the question about a different origin.
        script.setNextFolder(other);
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        script.setNextAnswer(Answer::Cancel, words::originDifferent());
        click(screen->restoreButton());
        QVERIFY(!QFileInfo::exists(other + QStringLiteral("/nutri.dbc")));

        // The program's folder is refused as the destination.
        script.setNextFolder(programFolder());
        script.expectMessage(words::programFolderRefused());
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        // Checks just that the refused folder was not taken over, not which destination the screen
        // holds instead.
        QVERIFY(!almanor::data::samePath(screen->rules().destination().toStdString(),
                                         programFolder().toStdString()));
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Without a recorded archive the screen starts at the proposed backup
    // folder: no date, an unknown origin and "Restore" off.
    void restoreWithoutArchiveStartsAtTheBackupFolder() {
        ScriptedInteraction script;
        Shell shell;
        auto* screen =
            qobject_cast<maintenance::RestoreScreen*>(shell.app->openScreen(screens::kRestore));
        QVERIFY(screen != nullptr);
        // With no archive on record, archive() holds a folder path instead of a file, which is why
        // the button is off below.
        QVERIFY2(screen->rules().archive().contains(QStringLiteral("Backups/User/Data")),
                 qPrintable(screen->rules().archive()));
        QVERIFY(screen->rules().createdOn().isEmpty());
        QCOMPARE(screen->rules().createdFrom(), QStringLiteral("UNKNOWN SOURCE"));
        QVERIFY(!screen->restoreButton()->isEnabled());
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The backup's rules without a window: the proposed archive, the run's
    // log in its order, and the permission to replace used up by one run.
    void backupRulesWriteTheRunIntoTheLog() {
        ScriptedInteraction script;
        Shell shell;
        maintenance::BackupRules rules(shell.app->screenContext());
        int changes = 0;
        // The test asks for at least one call, not for a number, so the rules may report one
        // change in several steps.
        rules.setChangedHandler([&changes] { ++changes; });
        rules.setSource(shell.folder);
        QCOMPARE(rules.source(), shell.folder);
        // setSource alone fills in a destination; nothing has been set for it yet.
        QVERIFY2(rules.destination().endsWith(QStringLiteral(".ZIP")),
                 qPrintable(rules.destination()));
        QVERIFY(changes > 0);
        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/rules.zip"));
        rules.setDestination(archive);
        QVERIFY(rules.canBackUp());

        RecordingLog log;
        QVERIFY(rules.run(log).complete());
        QVERIFY(QFileInfo::exists(archive));
        QCOMPARE(log.events.first(), QStringLiteral("start Backing up... | Backup commencing"));
        QCOMPARE(log.events.count(QStringLiteral("line Copying: nutri.dbc")), 1);
        // Keeps the slice below honest: with 7 events it starts at index 1, so the "start" entry
        // at index 0 cannot be part of the last six.
        QVERIFY(log.events.size() >= 7);
        const QStringList end = log.events.mid(log.events.size() - 6);
        QCOMPARE(end.at(0), QStringLiteral("text Results"));
        QCOMPARE(end.at(1), QStringLiteral("progress 100"));
        // The number of files depends on the data directory, so the line is checked at both ends
        // and the count is left open.
        QVERIFY2(end.at(2).startsWith(QStringLiteral("line ")) &&
                     end.at(2).endsWith(QStringLiteral(" Files Processed")),
                 qPrintable(end.at(2)));
        QCOMPARE(end.at(3), QStringLiteral("line 0 Files Skipped"));
        QCOMPARE(end.at(4), QStringLiteral("line Backup complete"));
        QCOMPARE(end.at(5), QStringLiteral("status Backup complete"));

        // Chosen in the save dialog, an existing archive is replaced once
        // without a question; the next run asks.
        rules.setOverwriteAllowed(true);
        RecordingLog replaced;
        QVERIFY(rules.run(replaced).complete());
        QVERIFY(!replaced.events.isEmpty());
        QVERIFY(!rules.overwriteAllowed());
        script.setNextAnswer(Answer::Cancel, words::archiveExists());
        RecordingLog refused;
        // A run cancelled at the question also returns a complete result. What tells it from a
        // real run is the empty log, so complete() alone does not prove that an archive was
        // written.
        QVERIFY(rules.run(refused).complete());
        QVERIFY(refused.events.isEmpty());
        QCOMPARE(script.messages.last().text, QStringLiteral("The archive already exists. Do you "
                                                             "want to overwrite it?"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // What the window shows is its rules' state, and the run takes the
    // archive from the rules, not from the label.
    void backupWritesTheArchiveOfItsRules() {
        ScriptedInteraction script;
        Shell shell;
        auto* screen =
            qobject_cast<maintenance::BackupScreen*>(shell.app->openScreen(screens::kBackup));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->sourceLabel()->path(), screen->rules().source());
        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/ruled.zip"));
        screen->rules().setDestination(archive);
        QCOMPARE(screen->destinationLabel()->path(), archive);
        const QString shown = shell.place.dir.filePath(QStringLiteral("saved/shown.zip"));
        // From here the label says shown.zip while the rules still hold ruled.zip. The run must
        // create the second and leave the first uncreated.
        screen->destinationLabel()->setPath(shown);
        QVERIFY(screen->runBackup().complete());
        QVERIFY(QFileInfo::exists(archive));
        QVERIFY(!QFileInfo::exists(shown));
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The restore asks before it puts an archive of another or an unknown
    // folder into the destination; Cancel starts nothing.
    void restoreAsksAboutTheOrigin_data() {
        // Each row pairs the kind of archive with the question it must raise; the test body builds
        // the archive from the flag.
        QTest::addColumn<bool>("unknownOrigin");
        QTest::addColumn<QString>("question");
        QTest::newRow("unknown folder") << true << words::originUnknown();
        QTest::newRow("other folder") << false << words::originDifferent();
    }
    void restoreAsksAboutTheOrigin() {
        QFETCH(bool, unknownOrigin);
        QFETCH(QString, question);
        ScriptedInteraction script;
        Shell shell;
        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/AM.ZIP"));
        if (unknownOrigin) {
            // Opening a file for writing does not create its folder, so the folder is made first.
            QDir().mkpath(QFileInfo(archive).absolutePath());
            QFile odd(archive);
            QVERIFY(odd.open(QIODevice::WriteOnly));
            // Plain text holds no origin to read, which gives the row its "UNKNOWN SOURCE".
            odd.write("not an archive");
        } else {
            // A real backup of the shell's folder, so the archive has a known origin.
            maintenance::BackupRules saver(shell.app->screenContext());
            saver.setSource(shell.folder);
            saver.setDestination(archive);
            RecordingLog saved;
            QVERIFY(saver.run(saved).complete());
        }
        maintenance::RestoreRules rules(shell.app->screenContext());
        QVERIFY(rules.start());
        rules.setArchive(archive);
        QCOMPARE(rules.archive(), archive);
        // One comparison serves both rows: the origin must be unknown exactly when the row says
        // so.
        QCOMPARE(rules.createdFrom() == QStringLiteral("UNKNOWN SOURCE"), unknownOrigin);
        if (!unknownOrigin) {
            // A known origin raises the question when the destination is another folder, so this
            // row needs one. The unknown origin asks with the destination left as it started.
            rules.setDestination(shell.place.dir.filePath(QStringLiteral("other/")));
        }
        QVERIFY(rules.canRestore());
        rules.setArchive(QString());  // no name: the archive stays
        QCOMPARE(rules.archive(), archive);

        script.setNextAnswer(Answer::Cancel, question);
        RecordingLog log;
        // As with the backup, a cancelled restore counts as complete, and the empty log shows that
        // nothing was started.
        QVERIFY(rules.run(log).complete());
        QVERIFY(log.events.isEmpty());
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages.first().title, words::differentData());
        QCOMPARE(script.messages.first().text,
                 question + QStringLiteral("\r\n") + words::restoreAnyway());
        QCOMPARE(script.messages.first().icon, MessageIcon::Question);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cleanupListsAndRepairsOrphans() {
        ScriptedInteraction script;
        Shell shell;
        // The row names parent 42, which the test does not create, so the ingredient is an orphan
        // for the cleanup to find.
        shell.exec("INSERT INTO nutridat (id, parentid, name) VALUES (5, 42, 'Stray')");
        {
            // Cleanup needs the data to itself, so even a shared lock makes openScreen return
            // null. The same call succeeds once the block has released it.
            auto held = almanor::data::UseLock::acquire(shell.folder.toStdString(), "nutridat",
                                                        almanor::data::UseMode::Shared);
            QVERIFY(held.ok());
            script.expectMessage(words::cleanupNeedsExclusiveUse());
            QVERIFY(shell.app->openScreen(screens::kCleanup) == nullptr);
        }
        auto* screen =
            qobject_cast<maintenance::CleanupScreen*>(shell.app->openScreen(screens::kCleanup));
        QVERIFY(screen != nullptr);
        // The report is there as soon as the screen opens, before the button is pressed. Nothing
        // follows the recipe heading, as no recipe item is orphaned.
        QCOMPARE(screen->rules().report(),
                 QStringLiteral("The following Ingredients have no parent:\n"
                                "\tStray\n"
                                "Checking Recipe Items"));
        // One button does two jobs: this click repairs and turns it into "OK", and the second
        // click below closes the window.
        click(screen->cleanUpButton());
        QCOMPARE(screen->cleanUpButton()->text(), QStringLiteral("OK"));
        QVERIFY(
            screen->rules().report().endsWith(QStringLiteral("Cleanup completed successfully")));
        QCOMPARE(screen->logBox()->toPlainText(), screen->rules().report());
        // Taken before the closing click, because the window may be deleted by it. The pointer
        // then turns null, and the wait below tests for that before it asks whether the window is
        // visible.
        QPointer<QWidget> window = screen->frame();
        click(screen->cleanUpButton());
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
