// Shared set-up of the shell's GUI tests: an application object over a fake
// store with settings in a temporary folder, and scripted dialogs.
#pragma once

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "settings/settings.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "ui/errorreport.h"
#include "ui/testing/fakegateway.h"
#include "ui/testing/scriptedinteraction.h"

namespace almanor::app::testing {

// A temporary home for one test: settings, data directories, error logs.
class TestPlace {
  public:
    TestPlace() { ErrorReporting::setFallbackFolder(dir.filePath(QStringLiteral("appdata"))); }
    ~TestPlace() { ErrorReporting::setFallbackFolder(QString()); }

    QTemporaryDir dir;

    settings::SettingsLocation location() const {
        return {dir.filePath(QStringLiteral("settings.ini")), dir.path()};
    }
    std::unique_ptr<settings::Settings> store() const {
        auto registry = std::make_unique<settings::Settings>(location());
        registry->appKey = settings::kAlmanorAppKey;
        return registry;
    }
    void storeDataDirectory(const QString& directory) const {
        store()->writeDataDirectory(directory);
    }
    QString storedDataDirectory() const {
        QString value;
        store()->readDataDirectory(value);
        return value;
    }
    // A folder holding a plain "nutri.dbc" with every table, scripted in
    // `gateway` by `script`.
    QString makeDataDirectory(FakeGateway& gateway, const QString& name,
                              const FakeDatabase& script = {}) const {
        const QString folder = dir.filePath(name) + QLatin1Char('/');
        QDir().mkpath(folder);
        if (!FakeGateway::createDatabase(folder)) {
            qWarning("no database created in %s", qPrintable(folder));
        }
        gateway.databases.insert(folder, script);
        return folder;
    }
    // The folder "data" made as by makeDataDirectory and stored as the data
    // directory setting.
    QString makeStoredDataDirectory(FakeGateway& gateway, const FakeDatabase& script = {}) const {
        const QString folder = makeDataDirectory(gateway, QStringLiteral("data"), script);
        storeDataDirectory(folder);
        return folder;
    }
};

// An application over the fake gateway, with settings in a temporary folder
// and, when `withData`, a data directory "data" scripted by `script`.
struct ShellFixture {
    // The application is made later by the test's own fixture (`app = …`),
    // once it has filled its data directory.
    struct MadeLater {};
    explicit ShellFixture(MadeLater) {}
    explicit ShellFixture(bool withData, const FakeDatabase& script = {}) {
        if (withData) {
            folder = place.makeStoredDataDirectory(gateway, script);
        }
        app = std::make_unique<Application>(gateway, place.location());
    }
    ~ShellFixture() {
        if (app != nullptr && app->cleanupDue() && app->closeAllScreens()) {
            app->releaseRemaining();
        }
    }
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    // Opens the main window and runs its first activation.
    MainWindow* open() {
        app->openMainWindow();
        MainWindow* main = app->mainWindow();
        main->activate();
        return main;
    }
    // Opens the main window without the boxes of its first activation.
    MainWindow* openQuietly() {
        app->openMainWindow();
        app->mainWindow()->firstActivate = false;
        return app->mainWindow();
    }
    // The error log written so far.
    QString log() const {
        QFile file(errorLogName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // An object of the main window by name.
    template <typename T>
    T* find(const QString& name) const {
        T* object = app->mainWindow()->findChild<T*>(name);
        if (object == nullptr) {
            qWarning("no object named %s", qPrintable(name));
        }
        return object;
    }
    // A menu action, with the menu's rules brought up to date as when it is shown.
    QAction* action(const QString& name) const {
        QAction* found = find<QAction>(name);
        if (found != nullptr) {
            emit find<QMenu>(QStringLiteral("menu_file"))->aboutToShow();
        }
        return found;
    }

    TestPlace place;
    FakeGateway gateway;
    QString folder;
    std::unique_ptr<Application> app;
};

inline void prepareTestProcess() {
    QLocale::setDefault(QLocale::c());
    QStandardPaths::setTestModeEnabled(true);
    // Outside a test's own script every dialog fails the test instead of
    // waiting for a user.
    static ScriptedInteraction safetyNet;
}

}  // namespace almanor::app::testing

// A Qt Test main that runs under the program's own application class.
#define ALMANOR_GUI_TEST_MAIN(TestClass)                      \
    int main(int argc, char** argv) {                         \
        qputenv("QT_QPA_PLATFORM", "offscreen");              \
        almanor::app::GuiApplication application(argc, argv); \
        almanor::app::testing::prepareTestProcess();          \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
