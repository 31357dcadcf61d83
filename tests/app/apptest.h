// Shared set-up of the shell's GUI tests: an application object over a fake
// store with settings in a temporary folder, and scripted dialogs.
#pragma once

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/cvnapplication.h"
#include "app/errorreport.h"
#include "app/guiapplication.h"
#include "app/testing/fakegateway.h"
#include "app/testing/scriptedinteraction.h"
#include "settings/cvregistry.h"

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
    std::unique_ptr<settings::cvregistry> store() const {
        auto registry = std::make_unique<settings::cvregistry>(location());
        registry->cAppKey = settings::kAlmanorAppKey;
        return registry;
    }
    void storeDataDirectory(const QString& directory) const {
        store()->SetDataDirectory(directory);
    }
    QString storedDataDirectory() const {
        QString value;
        store()->GetDataDirectory(value);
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
