// The one application object of a run, held in the global runningApplication.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "settings/settings.h"
#include "shell/applicationbase.h"
#include "ui/errorreport.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/pictures.h"
#include "ui/screencontext.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

class QPrinter;
class QToolBar;

namespace almanor::app {

class MainWindow;
class InstanceGuard;

// The structure version this build expects (data::kFilesVersion) as text.
QString expectedStructureVersion();

// A database comment as a structure version with one decimal ("" = "0.0").
QString structureVersion(const QString& comment);
// Whether this build can work with a database of that version as it is.
bool structureVersionAccepted(const QString& version);

// Set by the entry program before the application object is created.
extern QString programVersion;
extern QString programDescription;

class Application : public ApplicationBase {
    Q_OBJECT
  public:
    // Construction steps of the application object; never refuses. Failures
    // leave dataDirectory empty or set isBadData.
    explicit Application(DataGateway& gateway, settings::SettingsLocation settingsLocation = {});
    ~Application() override;

    bool encrypt = true;
    QString referenceFolder;
    QString version;
    QString versionDescription;
    QString databaseFileName = app::databaseFileName();
    QString helpFile = QString::fromLatin1(kManualPage);  // a shipped file (shippedFile)
    QString pathList;
    QPointer<MainWindow> liveMainWindow;
    QPointer<QToolBar> toolbar;
    bool hadFatalError = false;
    bool structuresAreOk = true;
    bool hadError = false;
    settings::Settings settings;

    bool isBadData() const { return isBadData_; }
    // Also adds or removes the repair-mode suffix of the main window's caption.
    void setIsBadData(bool value);

    // Opens the main window and runs the event loop until it is ended.
    void run(const QString& mainFormName = QStringLiteral("CVNMAIN"));
    // Only the first half of run: creates and shows the main window.
    bool openMainWindow();
    // The main window while it exists.
    MainWindow* mainWindow() const { return mainForm_; }

    bool verifyStructures();
    // Tells the user what the data directory's server connection lacks (a TLS
    // mode weaker than verify-full for a remote host); said when a directory
    // is taken into use.
    void warnAboutConnection();
    // The error handler of the application object: a failed structure
    // update is told and remembered, a busy engine during the clean-up only
    // beeps, anything else goes to the fatal-error routine (`where` is written
    // to the log).
    void reportError(ErrorKind kind, int number, const QString& where, int line);

    // Registers the data directory's files with the encryption library.
    void registerDataDirectoryFiles();

    // Locates the reference folder (the published food composition data
    // beside the user's own): the stored setting when its folder holds a
    // database, else the folder the user chooses. Registers its files with
    // the encryption library, stores it in the setting and in referenceFolder
    // and passes it back (with trailing separator); false when the user gave
    // up.
    bool locateReferenceFolder(QString& folder);
    // Removes the stored reference folder, so that the next opening asks.
    void forgetReferenceFolder();

    // Screens that later parts of the program provide register a factory;
    // opening one without a factory says that it is not available yet. The
    // factory passes the context on to the screen's constructor.
    using ScreenFactory = ScreenRegister::ScreenFactory;
    void registerScreen(const QString& key, ScreenFactory factory, const QString& title = {});
    // The keys of every registered screen, in key order.
    QStringList screenKeys() const { return screens_.keys(); }
    bool screenAvailable(const QString& key) const;
    // Loads the screen and shows it in the main window; nullptr when it did
    // not open (its own messages were shown).
    BaseForm* openScreen(const QString& key);
    // What a screen opened now is given: the run's workplace, the register
    // of screens, the gateway and the interaction in use.
    ScreenContext screenContext();
    Workplace& workplace() { return *workplace_; }
    ScreenRegister& screenRegister() { return *register_; }
    // Loads `form` (taking ownership) and shows it inside the main window.
    bool showForm(BaseForm* form);
    // Loads `form` (taking ownership) and runs it as a modal window.
    int showModalForm(BaseForm* form);

    // The printer reports go to for the rest of the run.
    QPrinter& printer();

    // Single-instance guard that follows the main window's title (optional,
    // not owned).
    InstanceGuard* instanceGuard() const { return instanceGuard_; }
    void setInstanceGuard(InstanceGuard* guard) { instanceGuard_ = guard; }

    // Where the program looks for its files: the path list and the data
    // directory, as the main window last set it.
    const QString& searchPath() const { return searchPath_; }
    void setSearchPath(const QString& path) { searchPath_ = path; }

    // For the error log: the application's properties and open screens.
    QString dumpState() const;
    QString dumpEnvironment() const;

    bool closeAllScreens() override;
    void releaseRemaining() override;

  private:
    class RunWorkplace;
    class RunScreens;
    static void discard(BaseForm* form);
    std::unique_ptr<Workplace> workplace_;
    std::unique_ptr<ScreenRegister> register_;
    bool checkDataDirectory(const QString& directory);

    bool isBadData_ = false;
    InstanceGuard* instanceGuard_ = nullptr;
    QString searchPath_;
    std::unique_ptr<DatabaseHandle> database_;  // open only during construction/verification
    struct ScreenEntry {
        ScreenFactory factory;
        QString title;
    };
    QMap<QString, ScreenEntry> screens_;
    std::unique_ptr<QPrinter> printer_;
    MainWindow* mainForm_ = nullptr;  // owned
};

// The application object of the run, or nullptr.
extern Application* runningApplication;

// The caption of the main window for a version ("" = none).
QString mainCaption(const QString& version);
// "Repair Mode Only" added or removed.
QString captionWithRepairMode(const QString& caption, bool repair);

// "Could not open database. Error: " with the number (right-aligned in
// `width` characters) and, on the next line, why: the store's own words
// where it gave them.
QString openFailureMessage(const DataError& error, int width = 0);

}  // namespace almanor::app
