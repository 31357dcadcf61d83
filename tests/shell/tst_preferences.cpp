// The preferences screen, opened from the File menu: the country it shows and
// writes, OK against Cancel and the close box; and the rules without a window.
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "apptest.h"
#include "shell/preferencesrules.h"
#include "shell/preferenceswindow.h"
#include "shell/startup.h"

using namespace almanor;
using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// A click on the option's caption (its button stretches across the window).
void choose(QRadioButton* option) {
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

struct PreferencesShell : ShellFixture {
    PreferencesShell() : ShellFixture(true) {
        registerProgramScreens(*app);
        openQuietly();
    }
    PreferencesWindow* openPreferences() {
        action(QStringLiteral("action_preferences"))->trigger();
        return app->mainWindow()->findChild<PreferencesWindow*>();
    }
    PreferencesWindow* window() const { return app->mainWindow()->findChild<PreferencesWindow*>(); }
    QString storedCountry() const { return place.store()->country(); }
};

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

  private slots:
    void rulesWriteOnlyWhatWasChosen() {
        TestPlace place;
        auto store = place.store();
        PreferencesRules rules(*store);
        QCOMPARE(rules.country(), settings::kCountryUk);
        QVERIFY(!rules.hasChanges());
        rules.setCountry(QStringLiteral("Narnia"));  // anything else is the UK
        QCOMPARE(rules.country(), settings::kCountryUk);
        QVERIFY(!rules.hasChanges());
        rules.setCountry(settings::kCountryUsa);
        QVERIFY(rules.hasChanges());
        QCOMPARE(place.store()->country(), settings::kCountryUk);  // not before save
        QVERIFY(rules.save());
        QVERIFY(!rules.hasChanges());
        QCOMPARE(place.store()->country(), settings::kCountryUsa);
        PreferencesRules again(*place.store());
        QCOMPARE(again.country(), settings::kCountryUsa);
    }

    // File > Preferences..., the USA chosen and OK; then the UK chosen and
    // left by Cancel, and by the close box: the USA stays.
    void theCountryIsChosenFromTheFileMenu() {
        ScriptedInteraction script;
        PreferencesShell shell;
        PreferencesWindow* window = shell.openPreferences();
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("preferences"));
        QVERIFY(window->ukOption()->isChecked());
        QVERIFY(!window->usaOption()->isChecked());
        // A second choice of the menu entry brings no second window.
        shell.action(QStringLiteral("action_preferences"))->trigger();
        QCOMPARE(shell.app->mainWindow()->findChildren<PreferencesWindow*>().size(), 1);

        choose(window->usaOption());
        QVERIFY(window->usaOption()->isChecked());
        QCOMPARE(shell.storedCountry(), settings::kCountryUk);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(shell.window() == nullptr);
        QCOMPARE(shell.storedCountry(), settings::kCountryUsa);

        window = shell.openPreferences();
        QVERIFY(window != nullptr);
        QVERIFY(window->usaOption()->isChecked());
        choose(window->ukOption());
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(shell.window() == nullptr);
        QCOMPARE(shell.storedCountry(), settings::kCountryUsa);

        window = shell.openPreferences();
        QVERIFY(window != nullptr);
        choose(window->ukOption());
        window->frame()->close();
        QTRY_VERIFY(shell.window() == nullptr);
        QCOMPARE(shell.storedCountry(), settings::kCountryUsa);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // It needs no data directory.
    void opensWithoutADataDirectory() {
        ScriptedInteraction script;
        ShellFixture shell(false);
        registerProgramScreens(*shell.app);
        shell.openQuietly();
        shell.action(QStringLiteral("action_preferences"))->trigger();
        auto* window = shell.app->mainWindow()->findChild<PreferencesWindow*>();
        QVERIFY(window != nullptr);
        choose(window->usaOption());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(shell.place.store()->country(), settings::kCountryUsa);
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
