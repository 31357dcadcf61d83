// The backup, restore and cleanup screens on real data directories, opened
// from the menu keys, with scripted dialogs.
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "shell/mainwindow.h"
#include "maintenance/maintenance.h"
#include "maintenance/texts.h"
#include "apptest.h"
#include "data/backuplocator.h"
#include "data/database.h"
#include "data/uselock.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// The shell over a data directory "data", its main window open, with the
// maintenance screens registered.
struct Shell : ShellFixture {
    // Without the registration here the tests could not open the backup, restore and cleanup
    // screens by their keys.
    Shell() : ShellFixture(true) {
        openQuietly();
        registerMaintenanceScreens(app->screenRegister());
    }
    // Runs one statement on a connection of its own, which closes on return, so it does not stay
    // open while a screen works on the same folder. A failed QVERIFY leaves only this helper; the
    // test that called it goes on.
    void exec(const char* sql) {
        auto db = almanor::data::Database::open(folder.toStdString(), std::nullopt);
        QVERIFY(db.ok());
        QVERIFY((*db)->connection().exec(sql).ok());
    }
};

// Checks the button first, because a disabled button ignores a mouse click and the test would then
// fail later, at a less telling place.
void click(QPushButton* button) {
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Closes the window around the form instead of deleting the form. A screen without a frame is left
// as it is.
void closeScreen(BaseForm* screen) {
    if (QWidget* window = screen->frame()) {
        window->close();
    }
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init. The tests build their own script and
// shell, with the script first so that it outlives the shell and can still answer while the shell
// shuts down.
class MaintenanceTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test, so errors reported in one do not carry over into the
    // next.
    void init() { ErrorReporting::resetForTesting(); }

    void backupProposesAnArchiveAndLogsTheRun() {
        ScriptedInteraction script;
        Shell shell;
        auto* screen = qobject_cast<BackupScreen*>(shell.app->openScreen(screens::kBackup));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->source(), shell.folder);
        const QString proposed = QFileInfo(screen->destination()).fileName();
        QCOMPARE(proposed, QStringLiteral("AM%1.ZIP")
                               .arg(QString::fromStdString(
                                   almanor::data::archiveDateText(almanor::data::today()))));

        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/mine.zip"));
        // The answer has to be queued before the click, since the click itself asks for the file
        // name.
        script.setNextSaveFile(archive);
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        QCOMPARE(screen->destination(), archive);
        // Picking the file in the save dialog counts as consent to overwrite, so the first run
        // below asks nothing.
        QVERIFY(screen->OverwriteOK);
        click(screen->cmdBackup);
        QCOMPARE(screen->Label4->text(), BACKUP_COMPLETE);
        const QString log = screen->Edit1->toPlainText();
        QVERIFY2(log.startsWith(BACKUP_COMMENCING), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Copying: nutri.dbc")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("0 Files Skipped")), qPrintable(log));
        QVERIFY(QFileInfo::exists(archive));
        // The consent is good for one run only. With the flag down again, the next run finds the
        // archive and has to ask.
        QVERIFY(!screen->OverwriteOK);
        // The registration was paused for the run and is back.
        QVERIFY(shell.gateway.registered.contains(shell.folder + QStringLiteral("*.*")));

        // A second run asks before it replaces the archive; Cancel stops.
        script.setNextAnswer(Answer::Cancel, BACKUP_FILEEXISTS);
        // Emptied so that the check after the click proves the cancelled run wrote nothing to the
        // log.
        screen->Edit1->clear();
        click(screen->cmdBackup);
        QVERIFY(screen->Edit1->toPlainText().isEmpty());

        // While a screen holds the data the backup refuses.
        {
            // A shared lock on one table is enough to block the backup. It is released at the end
            // of this block, before the screen closes.
            auto held = almanor::data::UseLock::acquire(shell.folder.toStdString(), "nutridat",
                                                        almanor::data::UseMode::Shared);
            QVERIFY(held.ok());
            // Answers Ok this time, so that the run gets past the overwrite question and reaches
            // the check for data in use.
            script.setNextAnswer(Answer::Ok, BACKUP_FILEEXISTS);
            script.expectMessage(BACKUP_DBINUSE);
            // The script's beep count adds up over the whole test, so only the difference across
            // this click matters.
            const int beeps = script.beeps;
            click(screen->cmdBackup);
            QCOMPARE(script.beeps, beeps + 1);
        }
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void restoreOffersTheLastArchiveAndVerifies() {
        ScriptedInteraction script;
        Shell shell;
        // This row is the witness for the whole test: it is saved in the archive, deleted, and
        // must be counted once after the restore.
        shell.exec("INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'Dairy', 5)");
        auto* saver = qobject_cast<BackupScreen*>(shell.app->openScreen(screens::kBackup));
        QVERIFY(saver != nullptr);
        const QString archive = shell.place.dir.filePath(QStringLiteral("saved/AM.ZIP"));
        saver->setDestination(archive);
        // Gives by hand the consent that the save dialog gives in the backup test, so runBackup
        // has no question to ask.
        saver->OverwriteOK = true;
        QVERIFY(saver->runBackup().complete());
        closeScreen(saver);
        // Deleted after the archive is made, so the row can only come back through the restore.
        shell.exec("DELETE FROM foodgroups");

        auto* screen = qobject_cast<RestoreScreen*>(shell.app->openScreen(screens::kRestore));
        QVERIFY(screen != nullptr);
        // Nobody told this screen about the archive; it offers the one that the backup run just
        // made.
        QCOMPARE(QFileInfo(screen->archive()).fileName(), QStringLiteral("AM.ZIP"));
        screen->findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click();
        QCOMPARE(script.openedUrls.size(), 1);
        // The fragment comes to "topic12602".
        QCOMPARE(script.openedUrls.first().fragment(), QStringLiteral("topic%1").arg(12503 + 99));
        QVERIFY(!screen->createdOn().isEmpty());
        QVERIFY(almanor::data::samePath(screen->createdFrom().toStdString(),
                                        shell.folder.toStdString()));
        // Set by hand, so that finding the flag cleared afterwards shows that a verified restore
        // resets it.
        shell.app->setIsBadData(true);
        click(screen->cmdRestore);  // same folder: no question
        const QString log = screen->Edit1->toPlainText();
        QVERIFY2(log.contains(RESTORE_COMPLETE), qPrintable(log));
        QVERIFY2(log.contains(RESTORE_DBCVALID), qPrintable(log));
        QVERIFY(!shell.app->isBadData());
        QVERIFY(shell.gateway.structuresVerified.contains(shell.folder));
        {
            // Counts over a fresh connection, which the block closes again before the screen is
            // used for another restore.
            auto db = almanor::data::Database::open(shell.folder.toStdString(), std::nullopt);
            QVERIFY(db.ok());
            auto count = (*db)->connection().prepare("SELECT count(*) FROM foodgroups");
            QVERIFY(count.ok() && count->step().ok());
            QCOMPARE(count->columnInt64(0), std::int64_t{1});
        }

        // Into another folder it asks; Cancel leaves the folder alone.
        const QString other = shell.place.dir.filePath(QStringLiteral("other"));
        script.setNextFolder(other);
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        // The destination now differs from the folder the archive was made from, which is what
        // brings up the question.
        script.setNextAnswer(Answer::Cancel, RESTORE_FROMDIFFERENT);
        click(screen->cmdRestore);
        QVERIFY(!QFileInfo::exists(other + QStringLiteral("/nutri.dbc")));

        // The program's folder is refused as the destination.
        script.setNextFolder(programFolder());
        // The refusal shows this message and must not take over the chosen folder as the
        // destination.
        script.expectMessage(RESTORE_PROGFOLDER);
        click(screen->findChild<QPushButton*>(QStringLiteral("cmdSelectDestination")));
        QVERIFY(!almanor::data::samePath(screen->destination().toStdString(),
                                         programFolder().toStdString()));
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Without a recorded archive the screen starts at the proposed backup
    // folder: no date, an unknown origin and "Restore" off.
    void restoreWithoutArchiveStartsAtTheBackupFolder() {
        ScriptedInteraction script;
        Shell shell;
        auto* screen = qobject_cast<RestoreScreen*>(shell.app->openScreen(screens::kRestore));
        QVERIFY(screen != nullptr);
        QVERIFY2(screen->archive().contains(QStringLiteral("Backups/User/Data")),
                 qPrintable(screen->archive()));
        QVERIFY(screen->createdOn().isEmpty());
        QCOMPARE(screen->createdFrom(), QStringLiteral("UNKNOWN SOURCE"));
        QVERIFY(!screen->cmdRestore->isEnabled());
        closeScreen(screen);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cleanupListsAndRepairsOrphans() {
        ScriptedInteraction script;
        Shell shell;
        // No row with id 42 is inserted, so this ingredient has a parent that does not exist and
        // must turn up in the report by its name.
        shell.exec("INSERT INTO nutridat (id, parentid, name) VALUES (5, 42, 'Stray')");
        {
            auto held = almanor::data::UseLock::acquire(shell.folder.toStdString(), "nutridat",
                                                        almanor::data::UseMode::Shared);
            QVERIFY(held.ok());
            script.expectMessage(CLEANUP_COULDNTGETEXCL);
            // Cleanup needs the tables exclusively, so a shared lock held elsewhere keeps the
            // screen from opening at all and openScreen returns null. The lock ends with the
            // block, and the same call then succeeds.
            QVERIFY(shell.app->openScreen(screens::kCleanup) == nullptr);
        }
        auto* screen = qobject_cast<CleanupScreen*>(shell.app->openScreen(screens::kCleanup));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->report(), QStringLiteral("The following Ingredients have no parent:\n"
                                                  "\tStray\n"
                                                  "Checking Recipe Items"));
        // One button serves two steps: the first click repairs and turns the caption into "OK",
        // the second closes the screen.
        click(screen->cmdCleanUp);
        QCOMPARE(screen->cmdCleanUp->text(), QStringLiteral("OK"));
        QVERIFY(screen->report().endsWith(QStringLiteral("Cleanup completed successfully")));
        // The window may be deleted once it closes, so a QPointer watches it, turning null instead
        // of dangling. QTRY_VERIFY keeps the event loop running until the window is gone or
        // hidden.
        QPointer<QWidget> window = screen->frame();
        click(screen->cmdCleanUp);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
