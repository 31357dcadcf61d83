// The base form: load's refusals and their messages, the data environment,
// shared workspaces, window positions and the register of open screens.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

#include "../shell/apptest.h"
#include "../shell/testscreens.h"
#include "data/workspace.h"
#include "shell/mainwindow.h"

using namespace almanor::app;
using namespace almanor::app::testing;

class BaseFormTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before each test function and each data row, so error state left by one
    // case does not reach the next.
    void init() { ErrorReporting::resetForTesting(); }

    // Each row names a failure, the messages expected in order and the error number the screen
    // must keep. A database that fails to open leaves that number at 0, while failing tables set
    // it: 1705 from the workspace, 9999 for a missing table.
    void refusals_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("openTablesError");
        QTest::newRow("no data directory")
            << "nodata" << QStringList{QStringLiteral("no data directory")} << 0;
        QTest::newRow("database won't open")
            << "database" << QStringList{QStringLiteral("Opening the database failed. 1705")} << 0;
        QTest::newRow("database held by a restore")
            << "restoring"
            << QStringList{QStringLiteral("Opening the database failed. 8: the data directory "
                                          "\"/data\" is being restored")}
            << 0;
        QTest::newRow("missing table")
            << "table"
            << QStringList{QStringLiteral("A file is inaccessible: pfields"),
                           QStringLiteral("The data is not accessible (9999)")}
            << 9999;
        QTest::newRow("tables won't open")
            << "workspace" << QStringList{QStringLiteral("The data is not accessible (1705)")}
            << 1705;
    }

    // Tries every refusal twice: by calling load() directly, where the screen's error fields can
    // be read, and through the application, where nothing may be left in the window area or among
    // the open forms.
    void refusals() {
        QFETCH(QString, failure);
        QFETCH(QStringList, messages);
        QFETCH(int, openTablesError);
        ScriptedInteraction script;
        // False leaves the shell without a data directory, which is the whole setup of the
        // "nodata" row. The script is declared before the shell and so outlives it.
        ShellFixture shell(failure != QLatin1String("nodata"));
        shell.openQuietly();
        // The gateway's faults are filed under the data folder and must be set before load() opens
        // anything.
        if (failure == QLatin1String("database")) {
            shell.gateway.databases[shell.folder].openError = 1705;
        } else if (failure == QLatin1String("restoring")) {
            // With an error text the message reads "8: " and the text; the 1705 row sets no text
            // and shows the number alone.
            shell.gateway.databases[shell.folder].openError = 8;
            shell.gateway.databases[shell.folder].openErrorText =
                QStringLiteral("the data directory \"/data\" is being restored");
        } else if (failure == QLatin1String("workspace")) {
            shell.gateway.databases[shell.folder].workspaceError = 1705;
        } else if (failure == QLatin1String("table")) {
            shell.gateway.databases[shell.folder].missingTables = {QStringLiteral("pfields")};
        }
        // A screen of "nutridat", and of "pfields" too where that table is missing.
        const auto screenNamed = [&failure](const QString& name) {
            auto* made =
                new TestScreen(name, {QStringLiteral("nutridat"), QStringLiteral("pfields")});
            // The list is cut to "nutridat" for the other rows, so "pfields" takes part only where
            // its absence is the point.
            if (failure != QLatin1String("table")) {
                made->dataEnvironment.removeLast();
            }
            return made;
        };
        // The expected messages are queued before the call that raises them.
        for (const QString& message : messages) {
            script.expectMessage(message);
        }
        auto* screen = screenNamed(QStringLiteral("screen"));
        QPointer<TestScreen> guard = screen;
        QVERIFY(!screen->load());
        QCOMPARE(screen->openTablesError, openTablesError);
        // The failed flag and the error number are separate: the two database rows set the flag
        // while the number stays 0. Without a data directory neither is set.
        QCOMPARE(screen->openTablesFailed, failure != QLatin1String("nodata"));
        delete screen;
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(shell.gateway.openDatabases(), 0);  // nothing of the screen stays open
        QCOMPARE(shell.gateway.openWorkspaces(), 0);

        // Through the application the refused screen is not shown at all.
        for (const QString& message : messages) {
            // The first script check used up the queue, so the second attempt needs its messages
            // queued again.
            script.expectMessage(message);
        }
        auto* again = screenNamed(QStringLiteral("again"));
        QVERIFY(!shell.app->showForm(again));
        QVERIFY(shell.app->mainWindow()->mdiArea()->subWindowList().isEmpty());
        QVERIFY(shell.app->openForms().isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
        const QString title = script.messages.last().title;
        // The title depends on the stage that failed: the two database rows give "Data Error", and
        // the rest, including the missing data directory, give "File Open Failure".
        const bool opening =
            failure == QLatin1String("database") || failure == QLatin1String("restoring");
        QCOMPARE(title,
                 opening ? QStringLiteral("Data Error") : QStringLiteral("File Open Failure"));
    }

    // A screen whose data environment lists just "recipeedit" loads without a message and opens
    // one workspace.
    void screenOfViewsOnlyOpens() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        auto* screen = new TestScreen(QStringLiteral("editor"), {QStringLiteral("recipeedit")});
        QVERIFY(shell.app->showForm(screen));
        QCOMPARE(shell.gateway.workspacesOpened.size(), 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Follows a private data session from opening to closing: the screen's two tables become two
    // cursors of one workspace, on the database file in the data folder.
    void cursorsPointAtTheDataDirectory() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        auto* screen = new TestScreen(QStringLiteral("tree"),
                                      {QStringLiteral("nutridat"), QStringLiteral("foodgroups")});
        QVERIFY(shell.app->showForm(screen));
        QCOMPARE(screen->setUpCalls, 1);
        QCOMPARE(screen->mainDatabase(), QStringLiteral("nutri.dbc"));
        // Each opened workspace is recorded with its cursor list, so 2 stands for "nutridat" and
        // "foodgroups".
        QCOMPARE(shell.gateway.workspacesOpened.last().size(), 2);
        almanor::data::Workspace* workspace = screen->dataWorkspace();
        QVERIFY(workspace != nullptr);
        QCOMPARE(QString::fromStdString(workspace->database().file().string()),
                 shell.folder + QStringLiteral("nutri.dbc"));
        QVERIFY(workspace->cursor("nutridat") != nullptr);
        QVERIFY(workspace->cursor("foodgroups") != nullptr);
        QCOMPARE(shell.gateway.openDatabases(), 1);
        // The dump for the error log names the screen and its cursors.
        const QString dump = shell.app->dumpEnvironment();
        QVERIFY2(dump.contains(QStringLiteral("screen tree")), qPrintable(dump));
        QVERIFY2(dump.contains(QStringLiteral("foodgroups (table foodgroups)")), qPrintable(dump));
        // Closing the window must release the workspace and the database, or the two counts below
        // would not return to 0.
        screen->closeWindow();
        QCOMPARE(shell.gateway.openDatabases(), 0);  // unload closed it
        QCOMPARE(shell.gateway.openWorkspaces(), 0);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A screen built with an owner has no data session of its own. It therefore opens even though
    // this shell has no data directory, and it opens no database.
    void sharedWorkspaceScreenOpensWithoutData() {
        ScriptedInteraction script;
        ShellFixture shell(false);
        shell.openQuietly();
        // The owner lives on the stack and is never loaded; the detail screen needs just its
        // workspace. It is declared before the detail is made and outlives the detail's closing.
        TestScreen owner(QStringLiteral("owner"));
        auto* detail = new TestScreen(QStringLiteral("detail"), {}, &owner);
        QVERIFY(!detail->hasPrivateDataSession());
        QVERIFY(shell.app->showForm(detail));
        QCOMPARE(detail->mainDatabase(), QStringLiteral("nutri.dbc"));
        QCOMPARE(shell.gateway.databasesOpened, 0);
        // The set-up step that ran once for a screen with its own tables is not run for this one.
        QCOMPARE(detail->setUpCalls, 0);
        QVERIFY(detail->workspace() == owner.workspace());
        detail->closeWindow();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A detail screen reaches the cursors of its owner's workspace, reads
    // rows without moving the pointer and hears of the owner's changes.
    void sharedWorkspaceCarriesCursorsAndChanges() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        auto* owner = new TestScreen(QStringLiteral("tree"), {QStringLiteral("foodgroups")});
        QVERIFY(shell.app->showForm(owner));
        auto* detail = new TestScreen(QStringLiteral("detail"), {}, owner);
        QVERIFY(shell.app->showForm(detail));
        // Both screens get the same workspace and notifier objects, not copies. The steps below
        // rest on this.
        QVERIFY(detail->dataWorkspace() == owner->dataWorkspace());
        QVERIFY(detail->notifier() == owner->notifier());

        QSignalSpy changed(detail->notifier(), &WorkspaceNotifier::rowChanged);
        almanor::data::Cursor* groups = owner->dataWorkspace()->cursor("foodgroups");
        QVERIFY(groups != nullptr);
        QVERIFY(groups->append().ok());
        QVERIFY(groups->replace("name", almanor::data::Value(std::string("Fruit"))).ok());
        // The test announces the change itself, after append and replace; the signal carries the
        // table name and the record number.
        owner->notifier()->announceRowChanged(QStringLiteral("foodgroups"), groups->recno());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toString(), QStringLiteral("foodgroups"));
        const auto recno = changed.first().at(1).toLongLong();
        almanor::data::Cursor* seen = detail->dataWorkspace()->cursor("foodgroups");
        // The row is read by its record number before tableUpdate() has stored it, so the detail
        // screen sees the owner's pending change.
        QCOMPARE(seen->row(recno)->text("name"), std::string("Fruit"));
        // The test gateway's store is a real one: a stored row is there for
        // the next workspace.
        QVERIFY(groups->tableUpdate().ok());
        DataError error;
        // A second database opened straight from the gateway shares no buffer with the screens, so
        // finding "Fruit" there shows that tableUpdate() reached the store.
        auto again = shell.gateway.openDatabase(shell.folder, error);
        QVERIFY(again != nullptr);
        auto other = again->openWorkspace(
            {{QString(), QStringLiteral("foodgroups"), QString(), Buffering::None}}, error);
        QVERIFY2(other != nullptr, qPrintable(error.text));
        almanor::data::Cursor* stored = other->workspace().cursor("foodgroups");
        QVERIFY(stored->locate(
            [](const almanor::data::Cursor& row) { return row.text("name") == "Fruit"; }));
        // The detail screen closes first, while the workspace it borrows from its owner is still
        // open.
        detail->closeWindow();
        owner->closeWindow();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Screens opened from the menu get the application's context.
    void factoryPassesTheContext() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        ScreenContext given;
        // The factory runs inside openScreen(), so the captured context is filled in by the time
        // the checks below read it.
        shell.app->registerScreen(screens::kBackup, [&](const ScreenContext& context) {
            given = context;
            return new TestScreen(context, QStringLiteral("backup"));
        });
        BaseForm* screen = shell.app->openScreen(screens::kBackup);
        QVERIFY(screen != nullptr);
        QVERIFY(given.workplace == &shell.app->workplace());
        QVERIFY(given.screens == &shell.app->screenRegister());
        QVERIFY(given.gateway == &shell.gateway);
        // The screen must keep the context its factory was given, and messages sent through it
        // must reach the script.
        QVERIFY(screen->context().gateway == &shell.gateway);
        QVERIFY(&screen->context().ui() == &script);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Open screens are grouped by form type, with the main window's type at index 0. Two screens
    // of one type share an entry, and a screen with trackInstance off is left out of it.
    void registerOfOpenScreens() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        QVERIFY(!shell.app->secondFormTypeRegistered());  // only the main window
        QCOMPARE(shell.app->formTypes.at(0).type, QStringLiteral("CVNMain"));
        auto* first = new TestScreen(QStringLiteral("a"));
        first->formType = QStringLiteral("NdataTree");
        auto* second = new TestScreen(QStringLiteral("b"));
        second->formType = QStringLiteral("NdataTree");
        auto* untracked = new TestScreen(QStringLiteral("c"));
        untracked->trackInstance = false;
        QVERIFY(shell.app->showForm(first));
        QVERIFY(shell.app->showForm(second));
        QVERIFY(shell.app->showForm(untracked));
        QCOMPARE(shell.app->formTypes.at(1).type, QStringLiteral("NdataTree"));
        QCOMPARE(shell.app->formTypes.at(1).objects.size(), 2);
        // Three screens are shown but two are counted, because the untracked one is not among the
        // open forms.
        QCOMPARE(shell.app->openForms().size(), 2);
        first->closeWindow();
        // One screen of the type is still open, so the type counts as registered until the second
        // closes.
        QVERIFY(shell.app->secondFormTypeRegistered());
        second->closeWindow();
        QVERIFY(!shell.app->secondFormTypeRegistered());
        // The emptied entry stays in the list, so the size of formTypes does not tell whether a
        // second type is open.
        QCOMPARE(shell.app->formTypes.size(), 2);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A position is stored under the screen's name on closing and applied when a screen of that
    // name is next shown.
    void windowPositionRoundTrip() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        auto* screen = new TestScreen(QStringLiteral("tree"));
        QVERIFY(shell.app->showForm(screen));
        screen->frame()->setGeometry(30, 40, 300, 200);
        screen->closeWindow();
        QString stored;
        QVERIFY(shell.app->settings.readWindowPosition(QStringLiteral("tree"), stored));
        // The stored order is top, left, height, width, while setGeometry takes x, y, width,
        // height. So 30, 40, 300, 200 becomes "40,30,200,300"; reading it in the wrong order would
        // swap the sides.
        QCOMPARE(stored, QStringLiteral("40,30,200,300"));
        auto* again = new TestScreen(QStringLiteral("tree"));
        QVERIFY(shell.app->showForm(again));
        QCOMPARE(again->frame()->geometry(), QRect(30, 40, 300, 200));
        // A window pushed off the top left edge stores 0 there.
        again->frame()->setGeometry(-15, -5, 300, 200);
        again->closeWindow();
        QVERIFY(shell.app->settings.readWindowPosition(QStringLiteral("tree"), stored));
        // The corner at x -15 and y -5 is stored as 0,0 while the size is kept, so a negative
        // coordinate never reaches the settings here.
        QCOMPARE(stored, QStringLiteral("0,0,200,300"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Words count from 1. In "1,2,3,45,6" the fourth is 45, so text after a further comma does not
    // spoil the number. A word that is not there gives 0, and blanks around a number are ignored.
    void getWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("word");
        QTest::newRow("top") << "10,20,300,400" << 1 << 10;
        QTest::newRow("left") << "10,20,300,400" << 2 << 20;
        QTest::newRow("height") << "10,20,300,400" << 3 << 300;
        QTest::newRow("width") << "10,20,300,400" << 4 << 400;
        QTest::newRow("fourth runs to the end") << "1,2,3,45,6" << 4 << 45;
        QTest::newRow("missing") << "1,2" << 3 << 0;
        QTest::newRow("blanks") << " 7 , 8 ,9,10" << 2 << 8;
    }

    void getWord() {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, word);
        QCOMPARE(BaseForm::positionWord(text, n), word);
    }

    // An error reported as OpeningTables is kept on the screen, without a message and without
    // stopping the program, so that load() can refuse with it later.
    void dataEnvironmentErrorsAreKept() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        TestScreen screen(QStringLiteral("tree"));
        screen.reportError(ErrorKind::OpeningTables, 1705, QStringLiteral("opentables"), 12);
        QCOMPARE(screen.openTablesError, 1705);
        QVERIFY(screen.openTablesFailed);
        QVERIFY(!shell.app->hadFatalError);
        ALMANOR_VERIFY_SCRIPT(script);
        // The kind decides, not the method's name.
        script.expectMessage(QStringLiteral("Number: 12  34 dataenvironment.refresh"));
        // This overload takes no kind, so the error is fatal although the method name begins with
        // "dataenvironment". The message gives the number, then the line, then the method: "12
        // 34". The 1705 kept earlier is not overwritten.
        screen.reportError(12, QStringLiteral("dataenvironment.refresh"), 34);
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(screen.openTablesError, 1705);
        QVERIFY(shell.app->hadFatalError);
    }

    // An error outside the opening of tables shows its message, records the screen's name, writes
    // the log and stops the event loop.
    void otherScreenErrorsAreFatal() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.openQuietly();
        auto* screen = new TestScreen(QStringLiteral("tree"));
        QVERIFY(shell.app->showForm(screen));
        script.expectMessage(QStringLiteral("Number: 12  34 tree.refresh"));
        screen->reportError(12, QStringLiteral("tree.refresh"), 34);
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(formWhichErrored, QStringLiteral("tree"));
        QVERIFY(shell.app->hadFatalError);
        QVERIFY(shell.app->eventLoopStopped());
        // The log is written in the data folder and names the failing screen, which lets a report
        // be traced to it.
        QFile log(shell.folder + QStringLiteral("AMERROR.LOG"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("FormWhichErrored = tree"));
        // After a fatal error no screen opens any more.
        QVERIFY(!shell.app->showForm(new TestScreen(QStringLiteral("late"))));
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ALMANOR_GUI_TEST_MAIN(BaseFormTest)
#include "tst_baseform.moc"
