/*
 * Runs one session of the program and works out its exit status. runProgram checks the cipher
 * engine and that no other copy runs, deals with an exposed settings file and a data directory
 * given at the start, then builds the application object, registers its screens and runs it. Order
 * matters: the version must be read before the instance title is made from it, and screen
 * providers must be added before runProgram registers the screens.
 */
#include "shell/startup.h"

#include "ui/folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

#include "data/datadir.h"
#include "maintenance/maintenance.h"
#include "shell/application.h"
#include "shell/datadirectorywindow.h"
#include "shell/mainwindow.h"
#include "shell/preferenceswindow.h"
#include "shell/singleinstance.h"
#include "shell/texts.h"
#include "shell/version.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "ui/texts.h"

namespace almanor::app {

// A description counts only along with a version: "2.1" without a description gives "2.1" and
// "Unknown", while a description alone leaves "0.0.0" and "Unknown".
void readVersion() {
    programVersion = QStringLiteral("0.0.0");
    programDescription = QStringLiteral("Unknown");
    const QString version = QStringLiteral(ALMANOR_APP_VERSION);
    const QString description = QStringLiteral(ALMANOR_APP_DESCRIPTION);
    if (!version.isEmpty()) {
        programVersion = version;
        if (!description.isEmpty()) {
            programDescription = description;
        }
    }
}

namespace {

// For the documentation: once the window has settled, saves what the screen
// shows of it, closes any box over it and ends the run.
void scheduleScreenshot(const QString& file) {
    // The delay counts from this call, before the event loop starts. Without a main window by
    // then, nothing is saved and the run is not ended here.
    QTimer::singleShot(2000, qApp, [file] {
        if (runningApplication == nullptr || runningApplication->mainWindow() == nullptr) {
            return;
        }
        const QRect area = runningApplication->mainWindow()->frameGeometry();
        QScreen* screen = runningApplication->mainWindow()->screen();
        // Window 0 stands for the whole screen, cut here to the window's frame, so a box lying
        // over the window is in the picture too.
        const QPixmap picture =
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        // save() does not make missing folders.
        QDir().mkpath(QFileInfo(file).absolutePath());
        picture.save(file);
        // A modal box may be running an event loop of its own inside the application's, so the
        // boxes go before the outer loop is stopped.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        runningApplication->stopEventLoop();
    });
}

}  // namespace

// Checks the folder first, then its database file or server, then the sample marker, and only then
// tries an opening. A failed check returns before anything is written, so the stored directory
// stays as it was.
bool takeDataDirectoryArgument(const QString& directory, const settings::SettingsLocation& where,
                               DataGateway& gateway, bool sampleExpected) {
    const QFileInfo info(directory);
    const QString folder = withTrailingSeparator(info.absoluteFilePath());
    auto refuse = [&directory](const QString& why) {
        ui().information(texts::almanorProblem(), texts::badDataDirectoryArgument().arg(directory) +
                                                      QStringLiteral("\n") + why);
        return false;
    };
    if (!info.isDir()) {
        return refuse(texts::dataDirectoryMissing().arg(folder));
    }
    if (!info.isReadable() || !info.isExecutable()) {
        return refuse(texts::dataDirectoryUnreadable().arg(folder));
    }
    if (!QFileInfo::exists(folder + databaseFileName()) && !namesServer(folder)) {
        return refuse(texts::noDatabaseInDataDirectory().arg(folder));
    }
    if (!sampleExpected &&
        QFileInfo::exists(folder + QString::fromLatin1(data::kSampleMarkerFileName.data())) &&
        ui().ask({MessageIcon::Critical, MessageButtons::YesNo, texts::dataSourceWarning(),
                  texts::sampleWarning()}) != Answer::Yes) {
        return false;
    }
    settings::Settings store(where);
    store.appKey = settings::kAlmanorAppKey;
    const QString pattern = folder + QStringLiteral("*.*");
    // Registered for the trial opening only, and before it, so that the folder's pass phrase is
    // known when openDatabase runs.
    gateway.registerPattern(pattern, store.passPhrase());
    DataError error;
    const bool opened = gateway.openDatabase(folder, error) != nullptr;
    StructureCheck check;
    if (opened) {
        check = gateway.verifyStructures(folder);
    }
    // The application registers the directory again when it takes it up.
    gateway.unregisterPattern(pattern);
    // `check` is filled only after a successful opening. So the reason comes from `error` when
    // openDatabase failed, and from `check.error` when the database opened but its check could
    // not.
    if (!check.opened) {
        return refuse(openFailureMessage(opened ? check.error : error));
    }
    if (!check.ok) {
        return refuse(
            texts::couldNotUpdateStructures() + QLatin1Char('\n') +
            texts::structureVersionMismatch().arg(check.versionAfter, expectedStructureVersion()));
    }
    // A return of 0 from writeDataDirectory counts as stored.
    return store.writeDataDirectory(folder) == 0;
}

bool checkPassPhraseFile(const settings::SettingsLocation& where) {
    settings::Settings store(where);
    store.appKey = settings::kAlmanorAppKey;
    const QString file = store.passPhraseFile();
    if (file.isEmpty() || settings::settingsFileIsPrivate(file)) {
        return false;
    }
    const QString shown = QDir::toNativeSeparators(file);
    // The condition itself changes the file's rights, so by the time the warning shows, its text
    // already tells the outcome.
    ui().warning(texts::almanorProblem(), settings::makeSettingsFilePrivate(file)
                                              ? texts::settingsExposed().arg(shown)
                                              : texts::settingsStillExposed().arg(shown));
    return true;
}

namespace {

// Made at the first call, so a provider can be added even while other static objects are still
// being set up.
std::vector<std::function<void(ScreenRegister&)>>& screenProviders() {
    static std::vector<std::function<void(ScreenRegister&)>> providers;
    return providers;
}

}  // namespace

void addScreenProvider(std::function<void(ScreenRegister&)> provider) {
    screenProviders().push_back(std::move(provider));
}

void registerProgramScreens(Application& application) {
    // The shell's own screens. The data directory screen is modal: it runs to
    // its end here.
    application.registerScreen(screens::kDataDirectory,
                               [&application](const ScreenContext& context) -> BaseForm* {
                                   runDataDirectoryScreen(application, context);
                                   return nullptr;
                               });
    application.registerScreen(
        screens::kPreferences,
        [](const ScreenContext& context) -> BaseForm* { return new PreferencesWindow(context); });
    registerMaintenanceScreens(application.screenRegister());
    // Screens whose subsystem is not linked in are left out; their menu
    // entries say that they are not available yet.
    for (const auto& provider : screenProviders()) {
        provider(application.screenRegister());
    }
}

namespace {

// The key of the database the start opens first (the directory given, else
// the stored one) is derived on a worker thread while the start goes on; it
// is the first thing the start does, as the first open follows soon.
void prepareDataDirectoryKey(const StartOptions& options, DataGateway& gateway) {
    settings::Settings store(options.settings);
    store.appKey = settings::kAlmanorAppKey;
    QString directory = options.dataDirectory;
    if (directory.isEmpty()) {
        if (!store.readDataDirectory(directory)) {
            return;
        }
        directory = directory.trimmed();
    }
    if (directory.isEmpty()) {
        return;
    }
    // Builds the path just as takeDataDirectoryArgument does, so the key is prepared under the
    // same path by which a given directory is opened.
    gateway.prepareKey(withTrailingSeparator(QFileInfo(directory).absoluteFilePath()),
                       store.passPhrase());
}

}  // namespace

int runProgram(DataGateway& gateway, const StartOptions& options) {
    prepareDataDirectoryKey(options, gateway);
    if (!gateway.cipherEnginePresent()) {
        ui().warning(texts::almanorProblem(), texts::cipherLibraryMissing());
        return 1;
    }
    readVersion();
    // Declared outside the application's block so that it outlives the application, which is given
    // a pointer to it.
    InstanceGuard guard(options.lockFolder);
    if (guard.isRunning(instanceTitle(programVersion))) {
        ui().beep();
        ui().information(texts::almanor(), texts::alreadyRunning());
        return 0;
    }
    checkPassPhraseFile(options.settings);
    // A refusal does not end the start: the result is dropped and the stored directory stays in
    // force.
    if (!options.dataDirectory.isEmpty()) {
        takeDataDirectoryArgument(options.dataDirectory, options.settings, gateway,
                                  options.sampleExpected);
    }
    int status = 0;
    {
        Application application(gateway, options.settings);
        application.setInstanceGuard(&guard);
        registerProgramScreens(application);
        ErrorReporting::setConfigFile(options.settings.settingsFile.isEmpty()
                                          ? QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                      QStringLiteral("Corvane"),
                                                      QStringLiteral("Almabase"))
                                                .fileName()
                                          : options.settings.settingsFile);
        programVersion.clear();  // the application object keeps its own copy
        if (!options.screenshotFile.isEmpty()) {
            scheduleScreenshot(options.screenshotFile);
            if (!options.screenshotScreen.isEmpty()) {
                // Fires a second before the picture is taken at 2000 ms. A modal screen may keep
                // openScreen from returning, but its own event loop still lets the picture's timer
                // fire.
                QTimer::singleShot(1000, qApp, [key = options.screenshotScreen] {
                    if (runningApplication != nullptr &&
                        runningApplication->mainWindow() != nullptr) {
                        // As a user would: the other screens closed first.
                        runningApplication->mainWindow()->mdiArea()->closeAllSubWindows();
                        runningApplication->openScreen(key);
                    }
                });
            }
        }
        application.run(QStringLiteral("CVNMAIN"));
        // The rest is released only when a clean-up is due and closeAllScreens returns true; the
        // screens are closed first.
        if (application.cleanupDue() && application.closeAllScreens()) {
            application.releaseRemaining();
        }
        // Read while the application still exists, as the block's end destroys it.
        status = application.hadFatalError ? 1 : 0;
        application.setInstanceGuard(nullptr);
    }
    // Let go only after the application is destroyed, so a title it claimed stays held until the
    // shutdown is through.
    guard.release();
    return status;
}

}  // namespace almanor::app
