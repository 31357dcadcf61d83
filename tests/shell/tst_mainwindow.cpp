// The main window: first activation, the toolbar and its myform rule, the
// menu's availability rules, quit, help, about box, printer and tutorial.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolBar>

#include <functional>

#include "apptest.h"
#include "shell/mainwindow.h"
#include "testscreens.h"
#include "ui/pictures.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// Puts plain test screens under the keys of the two trees, so that the first activation has
// something to open. Tests that leave this out start with no open screen even when there is data.
// The names given here are those isScreenOpen is asked for.
void registerTrees(Application& app) {
    app.registerScreen(screens::kIngredientTree, [](const ScreenContext& context) {
        return new TestScreen(context, QStringLiteral("ndatatree"));
    });
    app.registerScreen(screens::kRecipeTree, [](const ScreenContext& context) {
        return new TestScreen(context, QStringLiteral("recipetree"));
    });
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test and each data row. The error reporting state and the two program
    // strings are global and outlive a ShellFixture, so they are set afresh; aboutBox relies on
    // this description for its tooltip.
    void init() {
        ErrorReporting::resetForTesting();
        programVersion = QStringLiteral("1.2.3");
        programDescription = QStringLiteral("Almanor test build");
    }

    void firstActivationWithoutData() {
        ScriptedInteraction script;
        ShellFixture shell(false);
        // The trees are registered although none may open: the empty openForms() below is then due
        // to the missing data and not to missing screens.
        registerTrees(*shell.app);
        // Expected before open(), because the first activation shows the warning within that call.
        script.expectMessage(QStringLiteral("There is no data directory"));
        MainWindow* main = shell.open();
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Almanor Problem"));
        QCOMPARE(script.beeps, 1);
        QVERIFY(shell.find<QToolBar>(QStringLiteral("mainbar")) != nullptr);
        QCOMPARE(shell.app->toolbar.data(), main->toolbar);
        QVERIFY(shell.app->openForms().isEmpty());  // no tree opens
        // The button depends on whether its tree is open and not on the data, so it stays enabled;
        // the cleanup entry does need data.
        QVERIFY(shell.find<ToolbarButton>(QStringLiteral("N"))->isEnabled());
        QVERIFY(!shell.action(QStringLiteral("action_cleanup"))->isEnabled());
        main->activate();  // later activations do nothing
        QCOMPARE(script.messages.size(), 1);
    }

    // Without a data directory the warning points to what this build has:
    // the data directory screen once there is one, else the start option
    // and the command-line tool.
    void noDataWarningPointsToWhatThereIs() {
        for (bool withScreen : {false, true}) {
            ScriptedInteraction script;
            ShellFixture shell(false);
            if (withScreen) {
                // Only the registration counts here, since the warning asks whether the screen
                // exists. The factory returns nullptr because the test does not open it.
                shell.app->registerScreen(
                    screens::kDataDirectory,
                    [](const ScreenContext&) -> BaseForm* { return nullptr; });
            }
            // An expected text is a part of the message, so this fits both forms of the warning;
            // the full text is taken from script.messages below.
            script.expectMessage(QStringLiteral("There is no data directory"));
            shell.open();
            ALMANOR_VERIFY_SCRIPT(script);
            const QString text = script.messages.first().text;
            // The two hints exclude each other: with the screen the menu entry is named and both
            // command lines are absent, without it the reverse.
            QCOMPARE(text.contains(QStringLiteral("Change Data Directory")), withScreen);
            QCOMPARE(text.contains(QStringLiteral("--data-directory FOLDER")), !withScreen);
            QCOMPARE(text.contains(QStringLiteral("almanor-cli init FOLDER")), !withScreen);
        }
    }

    void firstActivationWithDataOpensBothTrees() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        registerTrees(*shell.app);
        MainWindow* main = shell.open();
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(shell.app->openForms().size(), 2);
        QVERIFY(shell.app->isScreenOpen(QStringLiteral("ndatatree")));
        QVERIFY(shell.app->isScreenOpen(QStringLiteral("recipetree")));
        // Registered at construction and again at the first activation.
        QCOMPARE(shell.gateway.registered.count(shell.folder + QStringLiteral("*.*")), 2);
        // The data directory comes last in the search path, after a semicolon, so folders named
        // before it are searched first.
        QVERIFY(shell.app->searchPath().endsWith(QLatin1Char(';') + shell.folder));
        auto* n = shell.find<ToolbarButton>(QStringLiteral("N"));
        auto* r = shell.find<ToolbarButton>(QStringLiteral("R"));
        // Each button holds the tree opened by the first activation as its myform, and a button
        // with a myform is disabled; the menu entries follow the buttons.
        QVERIFY(!n->isEnabled());
        QVERIFY(!r->isEnabled());
        QVERIFY(!shell.action(QStringLiteral("action_opennutrition"))->isEnabled());
        QVERIFY(!shell.action(QStringLiteral("action_openrecipes"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_cleanup"))->isEnabled());

        // Closing a tree enables its button and its menu entry again.
        auto* tree = qobject_cast<TestScreen*>(n->myform());
        QVERIFY(tree != nullptr);
        tree->closeWindow();
        QVERIFY(n->isEnabled());
        QVERIFY(n->myform() == nullptr);
        QVERIFY(!r->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_opennutrition"))->isEnabled());
        // The menu entry presses the button.
        shell.action(QStringLiteral("action_opennutrition"))->trigger();
        QVERIFY(!n->isEnabled());
        // Two windows are the recipe tree that stayed open and the new ingredient tree; the closed
        // one must no longer be counted.
        QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    }

    // Works on a button alone, without a shell: it is enabled exactly while it has no myform,
    // whether the link is cleared by setMyform(nullptr) or by the screen's release().
    void myformRule() {
        ToolbarButton button;
        QVERIFY(button.isEnabled());
        auto* form = new TestScreen(QStringLiteral("screen"));
        button.setMyform(form);
        QVERIFY(!button.isEnabled());
        button.setMyform(nullptr);
        QVERIFY(button.isEnabled());
        button.setMyform(form);
        // release() tells the button that the screen is going while the object still exists. The
        // button has to drop its pointer at this moment, not at the delete below, or it would hold
        // a screen that is already on its way out.
        form->release();  // the screen goes away
        QVERIFY(button.isEnabled());
        QVERIFY(button.myform() == nullptr);
        // The form was not shown in a window and has no parent, so the test deletes it itself.
        delete form;
    }

    // One open screen is enough to lock the data directory, and closing it unlocks the entry
    // again; secondFormTypeRegistered() changes together with the entry.
    void changeDataDirectoryOnlyWhileNoOtherScreenIsOpen() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        QAction* change = shell.action(QStringLiteral("action_datadirectory"));
        QVERIFY(change->isEnabled());
        auto* screen = new TestScreen(QStringLiteral("one"));
        QVERIFY(shell.app->showForm(screen));
        QVERIFY(shell.app->secondFormTypeRegistered());
        QVERIFY(!shell.action(QStringLiteral("action_datadirectory"))->isEnabled());
        // A disabled QAction does nothing on trigger(). Were it to run, the unregistered screen
        // would bring up the "not available yet" message, which is not scripted and would fail the
        // test.
        change->trigger();  // refused without a box
        screen->closeWindow();
        QVERIFY(!shell.app->secondFormTypeRegistered());
        QVERIFY(shell.action(QStringLiteral("action_datadirectory"))->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // An open screen disables its own menu entry and leaves its neighbour's alone. The screens are
    // opened one after the other and closed together, so the entries are checked in both
    // directions.
    void backupRestoreAndAllergenRules() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        auto* backup = new Backup;
        QVERIFY(shell.app->showForm(backup));
        QVERIFY(!shell.action(QStringLiteral("action_backup"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_restore"))->isEnabled());
        // The shortcut is checked while the entry is disabled: it stays set and is merely without
        // effect.
        QCOMPARE(shell.find<QAction>(QStringLiteral("action_backup"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_B));
        auto* restore = new Restore;
        QVERIFY(shell.app->showForm(restore));
        QVERIFY(!shell.action(QStringLiteral("action_restore"))->isEnabled());
        auto* allergens = new TestScreen(QStringLiteral("allergens"));
        // The screen is known as the allergens list by its tag, so a plain TestScreen will do; the
        // tag is set before the screen is shown.
        allergens->tag = QStringLiteral("AllergensList");
        QVERIFY(shell.app->showForm(allergens));
        QVERIFY(!shell.action(QStringLiteral("action_openallergens"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_openallergenformatting"))->isEnabled());
        backup->closeWindow();
        restore->closeWindow();
        allergens->closeWindow();
        QVERIFY(shell.action(QStringLiteral("action_backup"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_restore"))->isEnabled());
        QVERIFY(shell.action(QStringLiteral("action_openallergens"))->isEnabled());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Each row has the object name of a menu entry and the words its message must begin with. The
    // rows include the two trees, which works because the test registers no screens.
    void laterFeaturesSayNotAvailable_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("feature");
        QTest::newRow("data directory") << "action_datadirectory"
                                        << "Change Data Directory";
        QTest::newRow("backup") << "action_backup"
                                << "Backup Data";
        QTest::newRow("restore") << "action_restore"
                                 << "Restore Data";
        QTest::newRow("cleanup") << "action_cleanup"
                                 << "Data Cleanup";
        QTest::newRow("allergens") << "action_openallergens"
                                   << "Allergens List";
        QTest::newRow("formatting") << "action_openallergenformatting"
                                    << "Allergen Formatting";
        QTest::newRow("nutrition") << "action_opennutrition"
                                   << "Nutrition Data";
        QTest::newRow("recipes") << "action_openrecipes"
                                 << "Recipe List";
    }

    // With data but without registered screens the entries are enabled and have nothing to open,
    // so each answers with a message. A new shell for each row keeps the rows apart.
    void laterFeaturesSayNotAvailable() {
        QFETCH(QString, action);
        QFETCH(QString, feature);
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        script.expectMessage(feature + QStringLiteral(" is not available yet"));
        shell.action(action)->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        // A feature that is missing is told as information, not as a problem, and leaves no
        // half-opened screen behind.
        QCOMPARE(script.messages.first().icon, MessageIcon::Information);
        QVERIFY(shell.app->openForms().isEmpty());
    }

    // The main window's error handler: the data directory out of reach is told
    // and forgotten; any other error is fatal.
    void errorsByKind() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        MainWindow* main = shell.openQuietly();
        script.expectMessage(QStringLiteral("The data directory is not accessible: ") +
                             shell.folder);
        // The number is 1552 here and in the second call, so it is the kind that decides between
        // forgetting the directory and a fatal error.
        main->reportError(ErrorKind::DataDirectoryAccess, 1552, QStringLiteral("init"), 7);
        QVERIFY(shell.app->dataDirectory.isEmpty());
        QVERIFY(!shell.app->hadFatalError);
        // The arguments of the call below appear in the text: number 1552, then 7 after "Error",
        // then the name "refresh".
        script.expectMessage(QStringLiteral("Number: 1552 CVNMain Error 7 refresh"));
        main->reportError(ErrorKind::Unexpected, 1552, QStringLiteral("refresh"), 7);
        QVERIFY(shell.app->hadFatalError);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void quitFromTheMenuDoesNotAsk() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        shell.action(QStringLiteral("action_quit"))->trigger();
        // The stopped event loop stands for the end of the program, so the test can go on after a
        // quit. A question would be unscripted and fail the test.
        QVERIFY(shell.app->eventLoopStopped());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void quitButtonAsksFirst() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        auto* quit = shell.find<QToolButton>(QStringLiteral("Q"));
        // Each answer names a part of the question it belongs to and is set just before the click
        // that asks. No must leave the loop running; the same button then asks again and Yes stops
        // it.
        script.setNextAnswer(Answer::No, QStringLiteral("quit"));
        quit->click();
        QVERIFY(!shell.app->eventLoopStopped());
        script.setNextAnswer(Answer::Yes, QStringLiteral("quit"));
        quit->click();
        QVERIFY(shell.app->eventLoopStopped());
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Almanor"));
        // Questions are recorded among the messages as well, with their buttons, so the box can be
        // checked after it was answered.
        QCOMPARE(script.messages.first().buttons, MessageButtons::YesNo);
    }

    void closingTheMainWindowEndsTheRun() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        // Closing the window has the same end as quitting from the menu and likewise asks nothing.
        shell.open()->close();
        QVERIFY(shell.app->eventLoopStopped());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void helpOpensTheTopicPlus99() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        auto* help = shell.find<QToolButton>(QStringLiteral("H"));
        // Without a screen the number is 0 plus 99, so topic99 opens.
        help->click();  // no screen: the main window's own topic
        auto* screen = new TestScreen(QStringLiteral("tree"));
        screen->helpContextId = 20000;
        QVERIFY(shell.app->showForm(screen));
        // The button looks at the active screen, not at the one shown last, so the screen is
        // activated explicitly; 20000 plus 99 gives topic20099.
        shell.app->mainWindow()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(screen->frame()));
        help->click();
        QCOMPARE(script.openedUrls.size(), 2);
        QCOMPARE(script.openedUrls.at(0).fragment(), QStringLiteral("topic99"));
        QCOMPARE(script.openedUrls.at(1).fragment(), QStringLiteral("topic20099"));
        QVERIFY(script.openedUrls.at(1).toLocalFile().endsWith(QStringLiteral("help/index.html")));
        shell.action(QStringLiteral("action_contents"))->trigger();
        QCOMPARE(script.openedUrls.size(), 3);
        // The Contents entry opens the help at its start, so its URL has no fragment even though a
        // screen with a topic is active.
        QVERIFY(script.openedUrls.at(2).fragment().isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Reads the help page itself, without a window. The searched id includes both quotes, so 99 is
    // not taken for found because of a longer number, and a failure names the missing topic.
    void shippedHelpHasTheTopics() {
        QFile page(QStringLiteral(ALMANOR_HELP_INDEX));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray text = page.readAll();
        for (int topic : {99, 20099, 20799, 11299}) {
            QVERIFY2(text.contains(QStringLiteral("id=\"topic%1\"").arg(topic).toLatin1()),
                     qPrintable(QString::number(topic)));
        }
    }

    // The help number is shown just when the setting Wexbury is there. It is written after the
    // window was opened and works at the next click, so it is read at the click and not at the
    // start.
    void helpNumberOnRightClickOnlyWithWexbury() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        auto* help = shell.find<QToolButton>(QStringLiteral("H"));
        QTest::mouseClick(help, Qt::RightButton);
        QVERIFY(script.messages.isEmpty());
        shell.app->settings.writeKeyValue(QStringLiteral("Wexbury"), QStringLiteral("1"));
        script.expectMessage(QStringLiteral("99"));
        QTest::mouseClick(help, Qt::RightButton);
        ALMANOR_VERIFY_SCRIPT(script);
        // In neither case may the right button open the help as the left one does.
        QVERIFY(script.openedUrls.isEmpty());
    }

    void aboutBoxRefusesWithoutData() {
        ScriptedInteraction script;
        ShellFixture shell(false);
        script.expectMessage(QStringLiteral("There is no data directory"));
        shell.open();
        // A second message of its own, expected after the one of the activation has been used up;
        // the refusal comes before a dialog is run, hence the empty dialogsRun.
        script.expectMessage(QStringLiteral("no data directory, so this screen cannot open"));
        shell.action(QStringLiteral("action_about"))->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        QVERIFY(script.dialogsRun.isEmpty());
    }

    // The first row gives the comment spaces around it, so " 4.2 " must be shown as "4.2". The
    // second row leaves both values empty and expects the replacement texts.
    void aboutBox_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("shownVersion");
        QTest::addColumn<QString>("shownComment");
        QTest::newRow("both") << "1.2.3"
                              << " 4.2 "
                              << "1.2.3"
                              << "4.2";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Not Located"
                                 << "0.0";
    }

    void aboutBox() {
        QFETCH(QString, version);
        QFETCH(QString, comment);
        QFETCH(QString, shownVersion);
        QFETCH(QString, shownComment);
        ScriptedInteraction script;
        ShellFixture shell(true);
        // Both values are set before the window opens: the version on the application, the comment
        // on the database the gateway holds for the data directory.
        shell.app->version = version;
        shell.gateway.databases[shell.folder].comment = comment;
        shell.open();
        QMap<QString, QString> shown;
        QString tooltip;
        bool okClosed = false;
        // The box runs inside trigger(), so its labels can be read only in this callback. The
        // texts are copied out and compared after the dialog has ended.
        script.setNextDialog([&](QDialog& dialog) {
            for (const QString& name :
                 {QStringLiteral("lbltitle"), QStringLiteral("lblversion"),
                  QStringLiteral("lblpath"), QStringLiteral("lbldbversion"),
                  QStringLiteral("lblversionlabel"), QStringLiteral("lblpathlabel"),
                  QStringLiteral("lbldbversionlabel")}) {
                // A label that is not found is left out of the map; value() then gives an empty
                // string and the comparison below fails with the name of the label in sight.
                if (auto* label = dialog.findChild<QLabel*>(name)) {
                    shown.insert(name, label->text());
                }
            }
            tooltip = dialog.findChild<QLabel*>(QStringLiteral("lblversion"))->toolTip();
            shown.insert(QStringLiteral("caption"), dialog.windowTitle());
            // The button's own click must close the box: the result is read afterwards and handed
            // back, instead of the callback choosing Accepted itself.
            dialog.findChild<QPushButton*>(QStringLiteral("cmdok"))->click();
            okClosed = dialog.result() == QDialog::Accepted;
            return dialog.result();
        });
        shell.action(QStringLiteral("action_about"))->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.dialogsRun, QStringList{QStringLiteral("aboutbox_dialog")});
        QCOMPARE(shown.value(QStringLiteral("caption")), QStringLiteral("About Almanor"));
        QCOMPARE(shown.value(QStringLiteral("lbltitle")), QStringLiteral("Almanor Data System"));
        QCOMPARE(shown.value(QStringLiteral("lblversionlabel")),
                 QStringLiteral("Almanor Version:"));
        QCOMPARE(shown.value(QStringLiteral("lblversion")), shownVersion);
        QCOMPARE(tooltip, QStringLiteral("Almanor test build"));
        QCOMPARE(shown.value(QStringLiteral("lblpathlabel")), QStringLiteral("Data Path:"));
        QCOMPARE(shown.value(QStringLiteral("lblpath")), shell.folder);
        QCOMPARE(shown.value(QStringLiteral("lbldbversionlabel")),
                 QStringLiteral("Database Version"));
        QCOMPARE(shown.value(QStringLiteral("lbldbversion")), shownComment);
        QVERIFY(okClosed);
        QCOMPARE(shell.gateway.openDatabases(), 0);  // closed with the box
        // The box counts as an open form while it runs and must be gone from the list, or it would
        // go on locking menu entries.
        QVERIFY(shell.app->openForms().isEmpty());
    }

    void printerChoice() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        shell.open();
        QAction* printer = shell.action(QStringLiteral("action_printer"));
        // The list of printers in the script is empty at first, so the entry gives a message and
        // no choice is offered.
        script.expectMessage(QStringLiteral("No Printers found"));
        printer->trigger();
        script.printers = {QStringLiteral("Office")};
        script.setNextPrinterChoice(true);
        printer->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        // Still one message after the second trigger: with a printer in the list the choice is
        // made without a word.
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages.first().title, QStringLiteral("Almanor Problem"));
    }

    // Each open screen has an entry in the window menu named "window_" and the screen's name.
    // Triggering it activates the screen, and closing the screen removes the entry.
    void windowList() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        MainWindow* main = shell.open();
        auto* first = new TestScreen(QStringLiteral("first"));
        auto* second = new TestScreen(QStringLiteral("second"));
        QVERIFY(shell.app->showForm(first));
        QVERIFY(shell.app->showForm(second));
        auto* entry = shell.find<QAction>(QStringLiteral("window_first"));
        QVERIFY(entry != nullptr);
        QCOMPARE(entry->text(), QStringLiteral("Screen first"));
        // The second screen was shown last, so the first one becoming active is the work of this
        // entry.
        entry->trigger();
        QCOMPARE(main->activeScreen(), first);
        first->closeWindow();
        // Objects given to deleteLater() stay until their event is handled, and no event loop runs
        // here. Without this line the old entry could still be found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main->findChild<QAction*>(QStringLiteral("window_first")) == nullptr);
        QVERIFY(main->findChild<QAction*>(QStringLiteral("window_second")) != nullptr);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The rows vary one thing each: an active screen must not change the page that opens, and a
    // browser that refuses must lead to a message.
    void tutorialOpensTheFirstDayPage_data() {
        QTest::addColumn<bool>("withScreen");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no screen") << false << true;
        QTest::newRow("over a screen") << true << true;
        QTest::newRow("browser refuses") << false << false;
    }

    void tutorialOpensTheFirstDayPage() {
        QFETCH(bool, withScreen);
        QFETCH(bool, opens);
        ScriptedInteraction script;
        ShellFixture shell(true);
        MainWindow* main = shell.open();
        if (withScreen) {
            auto* screen = new TestScreen(QStringLiteral("tree"));
            QVERIFY(shell.app->showForm(screen));
            main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->frame()));
        }
        script.openUrlResult = opens;
        // The message is expected just in the refusing row; in the others an extra message fails
        // the test.
        if (!opens) {
            script.expectMessage(QStringLiteral("help page could not be opened"));
        }
        QTest::mouseClick(shell.find<QToolButton>(QStringLiteral("tutorbutton")), Qt::LeftButton);
        ALMANOR_VERIFY_SCRIPT(script);  // no folder asked for
        QVERIFY(script.launches.isEmpty());
        // The attempt is recorded even when the script refuses it, so the page can be checked in
        // all three rows.
        QCOMPARE(script.openedUrls.size(), 1);
        QVERIFY2(
            script.openedUrls.first().toLocalFile().endsWith(QStringLiteral("help/first-day.html")),
            qPrintable(script.openedUrls.first().toString()));
        QVERIFY(script.openedUrls.first().fragment().isEmpty());
    }

    // Gathers the unnamed actions, menus and buttons first and fails once at the end, so that one
    // run names them all.
    void everyWidgetAndActionHasAName() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        MainWindow* main = shell.open();
        QStringList unnamed;
        // Every action a user can reach: the menu bar's, recursively, and the toolbar's.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                if (action->objectName().isEmpty()) {
                    unnamed << QStringLiteral("action \"%1\"").arg(action->text());
                }
                if (action->menu() != nullptr) {
                    if (action->menu()->objectName().isEmpty()) {
                        unnamed << QStringLiteral("menu \"%1\"").arg(action->text());
                    }
                    walk(action->menu()->actions());
                }
            }
        };
        walk(main->menuBar()->actions());
        walk(main->findChild<QToolBar*>()->actions());
        const QStringList own = {QStringLiteral("CVNMAIN"), QStringLiteral("MAIN"),
                                 QStringLiteral("mainbar"), QStringLiteral("mdiarea")};
        for (const QString& name : own) {
            // findChild does not look at the object it starts from, so the main window's own name
            // is compared separately.
            QVERIFY2(main->findChild<QWidget*>(name) != nullptr || main->objectName() == name,
                     qPrintable(name));
        }
        for (QToolButton* button : main->findChild<QToolBar*>()->findChildren<QToolButton*>()) {
            // Hidden buttons are left out, as a user cannot reach them.
            if (button->objectName().isEmpty() && button->isVisible()) {
                unnamed << QStringLiteral("toolbar button \"%1\"").arg(button->text());
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The script itself: an unscripted or mismatched question fails the
    // running test at once and gets the safest answer; leftovers are reported.
    void unexpectedQuestionsFailLoudly() {
        ScriptedInteraction script;
        // QEXPECT_FAIL applies to the next check that runs, which here is the one the script makes
        // inside ask(), so it must stand directly before the call. Continue lets the test go on
        // and look at the answer.
        QEXPECT_FAIL("", "an unscripted question fails the test", Continue);
        const Answer answer = ui().ask({MessageIcon::Question, MessageButtons::YesNoCancel,
                                        QStringLiteral("Almanor"), QStringLiteral("Save?")});
        QCOMPARE(answer, Answer::Cancel);
        QCOMPARE(script.failures.size(), 1);
        // The failure was wanted. It is cleared so that the next count starts from zero and the
        // final check of the script does not report it.
        script.failures.clear();

        script.setNextAnswer(Answer::Yes, QStringLiteral("Delete"));
        QEXPECT_FAIL("", "a question of another text fails the test", Continue);
        // The scripted Yes is meant for a question with "Delete", so it must not be given to
        // "Quit?"; the caller gets false instead.
        QCOMPARE(ui().questionYesNo(QStringLiteral("Almanor"), QStringLiteral("Quit?")), false);
        QCOMPARE(script.failures.size(), 1);
        script.failures.clear();

        script.setNextFolder(QStringLiteral("/somewhere"));
        // An answer that was set but not yet asked for keeps the script from being done. Asking
        // for the folder below uses it up, after which the final check can pass.
        QVERIFY(!script.done());
        QVERIFY(script.report().contains(QStringLiteral("never asked for")));
        QCOMPARE(ui().chooseFolder(QStringLiteral("Where?"), QString()),
                 QStringLiteral("/somewhere"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Opens each picture with the SVG renderer, as a broken file would otherwise show merely as a
    // blank image in the program.
    void picturesAreOurOwnAndValid() {
        const QStringList files = pictureResources();
        // The lower limit keeps the loop from passing on an empty list, for example when the
        // resources are not linked in.
        QVERIFY(files.size() >= 12);
        for (const QString& file : files) {
            QSvgRenderer renderer(file);
            QVERIFY2(renderer.isValid(), qPrintable(file));
        }
        // The image numbers start at 1: the ingredient tree has 1 to 5 and the recipe tree 1 and
        // 2. Each is drawn at 16 by 16, since an icon can exist and still give no pixmap, and the
        // numbers just outside give a null icon.
        for (int image = 1; image <= 5; ++image) {
            QVERIFY(!ingredientTreeImage(image).pixmap(16, 16).isNull());
        }
        QVERIFY(ingredientTreeImage(0).isNull());
        QVERIFY(ingredientTreeImage(6).isNull());
        QVERIFY(!recipeTreeImage(1).pixmap(16, 16).isNull());
        QVERIFY(!recipeTreeImage(2).pixmap(16, 16).isNull());
        QVERIFY(recipeTreeImage(3).isNull());
    }

    // Of the stored place the main window uses the size and ignores the position.
    void mainWindowTakesOnlyTheStoredSize() {
        ScriptedInteraction script;
        ShellFixture shell(true);
        // The height comes before the width: 500 and 700 become QSize(700, 500), while 10 and 20
        // have no effect and the window stays at 0, 0. It is written before init(), which reads
        // it.
        shell.place.store()->writeWindowPosition(10, 20, 500, 700, QStringLiteral("CVNMAIN"));
        // Built directly instead of through shell.open(), so that just init() has run and no
        // activation has taken place.
        MainWindow main(*shell.app);
        QVERIFY(main.init());
        QCOMPARE(main.size(), QSize(700, 500));
        QCOMPARE(main.pos(), QPoint(0, 0));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
