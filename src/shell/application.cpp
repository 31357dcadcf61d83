/*
 * Brings up a run from its settings: it checks the stored data directory, opens and verifies the
 * database there, and then owns the main window, the screen factories and the printer.
 * Construction settles dataDirectory first, and run or openMainWindow comes after it. Screen
 * factories receive a ScreenContext whose workplace and register are thin adapters that forward to
 * the application. A screen passes through load and init, is put into the main window or a dialog,
 * and is entered in formTypes if it tracks its instance. The flag hadFatalError is shared by these
 * paths, and once it is set no further screen is shown.
 */
#include "shell/application.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

#include "data/schema.h"
#include "data/upgrade.h"
#include "shell/mainwindow.h"
#include "shell/singleinstance.h"
#include "shell/texts.h"
#include "ui/baseform.h"
#include "ui/errorreport.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/texts.h"

namespace almanor::app {

// The constructor copies both texts into version and versionDescription, so a value set after that
// no longer reaches the application object.
QString programVersion = QStringLiteral("0.0.0");
QString programDescription = QStringLiteral("Unknown");
Application* runningApplication = nullptr;

namespace {

// Default names of the screens for the "not available yet" box.
QString screenTitle(const QString& key) {
    // Built once, at the first call, with the untranslated texts. Translation happens at each
    // lookup, so a title follows the translator installed at that moment.
    static const QMap<QString, const char*> titles = {
        {screens::kIngredientTree, QT_TRANSLATE_NOOP("almanor::app", "Nutrition Data")},
        {screens::kRecipeTree, QT_TRANSLATE_NOOP("almanor::app", "Recipe List")},
        {screens::kDataDirectory, QT_TRANSLATE_NOOP("almanor::app", "Change Data Directory")},
        {screens::kBackup, QT_TRANSLATE_NOOP("almanor::app", "Backup Data")},
        {screens::kRestore, QT_TRANSLATE_NOOP("almanor::app", "Restore Data")},
        {screens::kCleanup, QT_TRANSLATE_NOOP("almanor::app", "Data Cleanup")},
        {screens::kAllergensList, QT_TRANSLATE_NOOP("almanor::app", "Allergens List")},
        {screens::kAllergenFormatting, QT_TRANSLATE_NOOP("almanor::app", "Allergen Formatting")},
        {screens::kPreferences, QT_TRANSLATE_NOOP("almanor::app", "Preferences")},
    };
    const auto it = titles.constFind(key);
    // A key without an entry serves as its own title, so the message box still names something.
    return it == titles.constEnd() ? key : QCoreApplication::translate("almanor::app", *it);
}

}  // namespace

// The run's workplace: the application's data directory, settings, printer
// and folders, as screens see them.
class Application::RunWorkplace final : public Workplace {
  public:
    // The adapter is created in the application's own initializer list, so it may only store the
    // reference here and must not call through it yet.
    explicit RunWorkplace(Application& application) : app_(application) {}
    QString dataDirectory() const override { return app_.dataDirectory; }
    settings::Settings& settings() override { return app_.settings; }
    QPrinter& printer() override { return app_.printer(); }
    QString topFolder() const override { return app_.topFolder(); }
    QString tempFolder() const override { return app_.tempFolder(); }
    void registerDataDirectoryFiles() override { app_.registerDataDirectoryFiles(); }
    bool locateReferenceFolder(QString& folder) override {
        return app_.locateReferenceFolder(folder);
    }
    void forgetReferenceFolder() override { app_.forgetReferenceFolder(); }
    bool isBadData() const override { return app_.isBadData(); }
    void setBadData(bool bad) override {
        app_.setIsBadData(bad);
        // No main window exists during construction or after it has closed; the flag is kept all
        // the same. It is stored before the menu is refreshed, so a read of isBadData during the
        // refresh gives the new value.
        if (app_.liveMainWindow != nullptr) {
            app_.liveMainWindow->refreshMenu();
        }
    }
    QUrl helpUrl(int topic) const override { return MainWindow::helpUrl(topic); }
    bool quitting() const override { return app_.quitting; }
    void markFatalError() override { app_.hadFatalError = true; }
    bool hadFatalError() const override { return app_.hadFatalError; }
    QString dumpState() const override { return app_.dumpState(); }
    QString dumpEnvironment() const override { return app_.dumpEnvironment(); }
    // The stop is also remembered, so a loop that has not started yet will not start later.
    void endRun() override { app_.stopEventLoop(); }

  private:
    Application& app_;
};

// The run's register of screens: the application's factories and open
// screens, and the main window's window menu and status bar.
class Application::RunScreens final : public ScreenRegister {
  public:
    explicit RunScreens(Application& application) : app_(application) {}
    void registerScreen(const QString& key, ScreenFactory factory, const QString& title) override {
        app_.registerScreen(key, std::move(factory), title);
    }
    bool screenAvailable(const QString& key) const override { return app_.screenAvailable(key); }
    BaseForm* openScreen(const QString& key) override { return app_.openScreen(key); }
    bool showForm(BaseForm* form) override { return app_.showForm(form); }
    int showModalForm(BaseForm* form) override { return app_.showModalForm(form); }
    QList<BaseForm*> openForms() const override { return app_.openForms(); }
    void registerForm(BaseForm* form, const QString& type) override {
        app_.registerForm(form, type);
    }
    void unregisterForm(BaseForm* form) override { app_.unregisterForm(form); }
    void addWindowEntry(BaseForm* form) override {
        // Without a main window there is no window menu, and the entry is dropped silently.
        if (app_.liveMainWindow != nullptr) {
            app_.liveMainWindow->addWindowEntry(form);
        }
    }
    void removeWindowEntry(const QString& title) override {
        if (app_.liveMainWindow != nullptr) {
            app_.liveMainWindow->removeWindowEntry(title);
        }
    }
    void showStatus(const QString& text) override {
        if (app_.liveMainWindow != nullptr) {
            // An empty text takes the message away. Other texts are shown without a time limit and
            // stay until they are replaced or cleared.
            if (text.isEmpty()) {
                app_.liveMainWindow->statusBar()->clearMessage();
            } else {
                app_.liveMainWindow->statusBar()->showMessage(text);
            }
        }
    }

  private:
    Application& app_;
};

// Both show methods take ownership of the form, so a form they refuse must be disposed of here, as
// no window holds it yet.
void Application::discard(BaseForm* form) {
    form->discardUnshown();
}

QString expectedStructureVersion() {
    // The length is passed along because the text is not assumed to end in a null character.
    return QString::fromLatin1(data::kFilesVersion.data(),
                               static_cast<qsizetype>(data::kFilesVersion.size()));
}

QString structureVersion(const QString& comment) {
    // Text that is not a number converts to 0, so an empty or wordy comment counts as "0.0". A
    // comment " 3 " gives "3.0" and "2.37" gives "2.4".
    return QString::number(comment.trimmed().toDouble(), 'f', 1);
}

bool structureVersionAccepted(const QString& version) {
    // Older databases are brought up to date first; newer ones are used as they are.
    return data::versionTenths(version.toStdString()) >= data::expectedVersionTenths();
}

QString mainCaption(const QString& version) {
    return version.isEmpty()
               ? texts::mainCaption()
               : texts::mainCaption() + QStringLiteral(" (") + version + QLatin1Char(')');
}

// Setting the mode twice does not stack the suffix, since a caption that already has the words is
// returned as it is. Clearing the mode on a caption without the suffix changes nothing.
QString captionWithRepairMode(const QString& caption, bool repair) {
    const QString suffix = QStringLiteral(" (") + texts::repairMode() + QLatin1Char(')');
    if (repair) {
        return caption.contains(texts::repairMode()) ? caption : caption + suffix;
    }
    QString result = caption;
    result.remove(suffix);
    return result;
}

QString openFailureMessage(const DataError& error, int width) {
    // The store's own text wins; the numbers below are looked at only when it is empty or blank.
    QString cause = error.text.trimmed();
    if (cause.isEmpty()) {
        // The engine's numbers that users meet most.
        switch (error.number) {
            case 14:
                cause = QCoreApplication::translate("almanor::app",
                                                    "The database file cannot be opened or read.");
                break;
            case 26:
                cause = QCoreApplication::translate(
                    "almanor::app",
                    "The file is not an Almanor database, is damaged, or is under another pass "
                    "phrase.");
                break;
            default:
                break;
        }
    }
    if (!cause.isEmpty()) {
        // Turns the cause into a sentence: "disk full" becomes "Disk full.". The index needs the
        // check for an empty text above it.
        cause[0] = cause[0].toUpper();
        if (!cause.endsWith(QLatin1Char('.'))) {
            cause += QLatin1Char('.');
        }
    }
    // The width is a minimum: number 14 with width 10 gets eight blanks in front, and a number
    // longer than the width is not cut.
    const QString number = QStringLiteral("%1").arg(error.number, width);
    return cause.isEmpty() ? texts::couldNotOpenDatabase() + number
                           : texts::couldNotOpenDatabase() + number + QLatin1Char('\n') + cause;
}

// The steps depend on each other: gateway, screen context, stored directory, encryption, open,
// verification. A step that fails leaves dataDirectory empty, and later code takes that as having
// no data directory.
Application::Application(DataGateway& gateway, settings::SettingsLocation settingsLocation)
    : settings(std::move(settingsLocation)),
      workplace_(std::make_unique<RunWorkplace>(*this)),
      register_(std::make_unique<RunScreens>(*this)) {
    runningApplication = this;
    initResources();
    setGateway(&gateway);
    // The gateway must be set before this, because screenContext takes its address.
    ScreenContext::setRunning(screenContext());
    pathList = QStringLiteral("libs;forms;progs;include");
    // Two blank rows are the resting state of the table. registerForm fills blank rows before it
    // appends, and unregisterForm pads the table back to two.
    formTypes = {FormTypeRow{}, FormTypeRow{}};
    settings.appKey = settings::kAlmanorAppKey;
    version = programVersion;
    versionDescription = programDescription;

    dataDirectory.clear();
    QString stored;
    // A directory that fails the check is not used in this run, but its setting stays. A drive
    // that is missing only today is therefore tried again at the next start.
    if (settings.readDataDirectory(stored) && !stored.trimmed().isEmpty()) {
        const QString directory = withTrailingSeparator(stored.trimmed());
        if (checkDataDirectory(directory)) {
            dataDirectory = directory;
        }
    }
    if (dataDirectory.isEmpty()) {
        return;
    }
    // The pass phrase is registered for the directory's files before the database is opened, so
    // that it is in place by then.
    if (encrypt) {
        registerDataDirectoryFiles();
    }
    DataError error;
    // The qualified call is needed because the constructor's parameter hides the method of the
    // same name.
    database_ = this->gateway().openDatabase(dataDirectory, error);
    if (!database_) {
        ui().warning(texts::dataProblem(), openFailureMessage(error, 10));
        dataDirectory.clear();
        // Unlike a failed directory check, a failed open also empties the stored setting, so the
        // next start does not run into the same database again.
        settings.writeDataDirectory(QString());
        setIsBadData(true);
        return;
    }
    // verifyStructures has already told the user what went wrong, so only the directory is dropped
    // here. Bad data is not flagged in this case.
    if (!verifyStructures()) {
        dataDirectory.clear();
        settings.writeDataDirectory(QString());
    } else {
        warnAboutConnection();
    }
    // The handle was held only while the structures were verified; no connection of this object
    // outlives the constructor.
    database_.reset();
}

Application::~Application() {
    // The pointer is emptied before the window is deleted, so code that runs during its
    // destruction finds mainWindow() null. The workplace and register still exist at this point,
    // because members are destroyed after this body.
    delete std::exchange(mainForm_, nullptr);
    // The globals are cleared only if they still belong to this object, so another application
    // object created since keeps its own.
    if (runningApplication == this) {
        runningApplication = nullptr;
        ScreenContext::setRunning({});
    }
}

// Goes from the widest condition to the narrowest, drive, directory, access rights, database file,
// and stops at the first failure, so the user gets one message. The directory must end in a
// separator, since the file name is appended to it directly.
bool Application::checkDataDirectory(const QString& directory) {
    const QString root = driveRoot(directory);
    if (!root.isEmpty() && !QFileInfo(root).isDir()) {
        ui().information(texts::almanorProblem(), texts::dataDriveMissing().arg(directory));
        return false;
    }
    if (!QFileInfo(directory).isDir()) {
        ui().information(texts::almanorProblem(), texts::dataDirectoryMissing().arg(directory));
        return false;
    }
    // On Unix, the execute right on a directory is the right to enter it; reading alone would not
    // let the files inside be opened.
    if (!QFileInfo(directory).isReadable() || !QFileInfo(directory).isExecutable()) {
        ui().information(texts::almanorProblem(), texts::dataDirectoryUnreadable().arg(directory));
        return false;
    }
    // A directory that names a server is accepted without a local database file.
    if (!QFileInfo::exists(directory + databaseFileName) && !namesServer(directory)) {
        ui().information(texts::almanorProblem(),
                         texts::noDatabaseInDataDirectory().arg(directory));
        return false;
    }
    return true;
}

void Application::setIsBadData(bool value) {
    isBadData_ = value;
    if (liveMainWindow != nullptr) {
        liveMainWindow->setWindowTitle(captionWithRepairMode(liveMainWindow->windowTitle(), value));
    }
}

void Application::registerDataDirectoryFiles() {
    // Relies on dataDirectory being set and ending in a separator. With an empty directory the
    // pattern would shrink to a bare "*.*".
    gateway().registerPattern(dataDirectory + QStringLiteral("*.*"), settings.passPhrase());
}

namespace {

// Two folders are the same when their paths, trailing blanks and separators
// aside, name the same place.
bool sameFolder(const QString& a, const QString& b) {
    auto clean = [](const QString& path) {
        QString text = path;
        while (!text.isEmpty() && text.back().isSpace()) {
            text.chop(1);
        }
        if (text.isEmpty()) {
            return text;
        }
        const QFileInfo info(text);
        // The canonical path resolves links, but it is empty for a place that does not exist; the
        // absolute path then stands in. On Unix a missing "/data/food/ " is compared as
        // "/data/food".
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    const QString left = clean(a);
    // Two empty paths do not count as the same folder. While dataDirectory is empty, no candidate
    // can therefore be turned down as the user's own data.
    return !left.isEmpty() && left == clean(b);
}

}  // namespace

bool Application::locateReferenceFolder(QString& folder) {
    const QString key = kReferenceFolderSetting;
    QString stored;
    const bool hasSetting = settings.readKeyValue(key, stored);
    auto holdsDatabase = [this](const QString& directory) {
        return QFileInfo(directory + databaseFileName).isFile();
    };
    QString chosen;
    // The stored folder as long as it still holds a database; the user's own
    // data directory never serves as the reference data.
    if (hasSetting && !stored.trimmed().isEmpty()) {
        const QString candidate = withTrailingSeparator(stored);
        if (holdsDatabase(candidate) && !sameFolder(candidate, dataDirectory)) {
            chosen = candidate;
        }
    }
    // Skipped when the stored folder was good. Otherwise the question is repeated until a folder
    // is accepted or the user gives up, and giving up leaves the setting, referenceFolder and the
    // caller's variable untouched.
    while (chosen.isEmpty()) {
        const QString answer = ui().chooseFolder(texts::referenceFolderCaption(), stored);
        if (answer.isEmpty()) {
            return false;
        }
        QString typed = answer;
        // Trailing blanks must go before the separator is added, or "/ref " would become "/ref /".
        while (!typed.isEmpty() && typed.back().isSpace()) {
            typed.chop(1);
        }
        const QString candidate = withTrailingSeparator(typed);
        // Tested before the database check, because the user's own directory normally holds a
        // database too and would pass it.
        if (sameFolder(candidate, dataDirectory)) {
            ui().beep();
            ui().warning(texts::almanorProblem(), texts::referenceIsCurrentData());
        } else if (holdsDatabase(candidate)) {
            chosen = candidate;
        } else {
            ui().beep();
            ui().warning(texts::almanorProblem(), texts::referenceHasNoData());
        }
    }
    // Done on each success, also for the stored folder, since the setting keeps only the path and
    // not the registration.
    if (encrypt) {
        gateway().registerPattern(chosen + QStringLiteral("*.*"), settings.passPhrase());
    }
    // Writes only when something changed. A stored "/ref" differs from the chosen "/ref/", so it
    // is rewritten with its separator.
    if (!hasSetting || stored != chosen) {
        settings.writeKeyValue(key, chosen);
    }
    referenceFolder = chosen;
    folder = chosen;
    return true;
}

void Application::forgetReferenceFolder() {
    QString stored;
    // The key is opened only if the setting can be read, and closed only if it was opened. The
    // copy in memory is cleared below in either case.
    if (settings.readKeyValue(kReferenceFolderSetting, stored)) {
        const long appKey = settings.openKey(QString(), false);
        if (appKey != settings::kInvalidKey) {
            settings.deleteKey(appKey, kReferenceFolderSetting);
            settings.closeKey(appKey);
        }
    }
    referenceFolder.clear();
}

void Application::warnAboutConnection() {
    const QStringList warnings = gateway().connectionWarnings(dataDirectory);
    if (!warnings.isEmpty()) {
        // The warnings share one box, with a blank line between them.
        ui().warning(texts::serverConnectionWarning(), warnings.join(QStringLiteral("\n\n")));
    }
}

bool Application::verifyStructures() {
    // Starts afresh at each call, so an earlier failure does not stick. hadError, in contrast, is
    // not reset here.
    structuresAreOk = true;
    // The update runs on a connection of its own; a handle open here stays open.
    const StructureCheck check = gateway().verifyStructures(dataDirectory);
    // A database that did not open fails the check without setting hadError; only a failed update
    // step does that.
    if (!check.opened) {
        ui().warning(texts::almanorProblem(), texts::couldNotOpenAlmanorDatabase());
        structuresAreOk = false;
        return false;
    }
    if (!check.ok) {
        ui().beep();
        // The two numbers are the engine's error and the step that failed: error 5 in step 12
        // reads "Error:5/12".
        ui().warning(
            texts::almanorProblem(),
            texts::couldNotUpdateStructures() +
                QStringLiteral("\nError:%1/%2\n").arg(check.error.number).arg(check.failedStep) +
                check.error.text);
        hadError = true;
        structuresAreOk = false;
    }
    return structuresAreOk;
}

void Application::reportError(ErrorKind kind, int number, const QString& where, int line) {
    // A failed structure update does not end in the fatal-error routine. The second number in the
    // message is the line here, not the step as in verifyStructures.
    if (kind == ErrorKind::StructureUpdate) {
        ui().beep();
        ui().warning(texts::almanorProblem(),
                     texts::couldNotUpdateStructures() +
                         QStringLiteral("\nError:%1/%2").arg(number).arg(line));
        hadError = true;
        structuresAreOk = false;
        return;
    }
    // Both conditions count: the same number outside the clean-up is fatal, and so is another
    // number during it.
    if (kind == ErrorKind::Cleanup && number == 1426) {
        ui().beep();
        return;
    }
    fatalError(kind, number, QString(), line, where);
}

bool Application::openMainWindow() {
    // A second call finds the window in place and reports success without creating another.
    if (mainForm_ != nullptr) {
        return true;
    }
    auto* form = new MainWindow(*this);
    // Both pointers are set before init, so that calls arriving through the adapters while the
    // window sets itself up already find it.
    mainForm_ = form;
    liveMainWindow = form;
    // Connected before init, so a title set during init is claimed too. A guard handed over after
    // this point is not connected to an existing window.
    if (instanceGuard_ != nullptr) {
        connect(form, &QWidget::windowTitleChanged, this,
                [this](const QString& title) { instanceGuard_->claim(title); });
    }
    if (!form->init()) {
        // liveMainWindow is a QPointer and empties itself with the deletion; mainForm_ is a plain
        // pointer and has to be reset by hand.
        delete form;
        mainForm_ = nullptr;
        return false;
    }
    form->showMaximized();
    return true;
}

// The name passed in has no effect. The loop starts only if the window opened and still exists,
// and the call returns when the loop ends.
void Application::run(const QString& mainFormName) {
    Q_UNUSED(mainFormName)
    if (!openMainWindow() || liveMainWindow == nullptr) {
        return;
    }
    runEventLoop();
}

void Application::registerScreen(const QString& key, ScreenFactory factory, const QString& title) {
    // Registering a key again replaces its earlier factory and title.
    screens_.insert(key, {std::move(factory), title.isEmpty() ? screenTitle(key) : title});
}

bool Application::screenAvailable(const QString& key) const {
    return screens_.contains(key);
}

BaseForm* Application::openScreen(const QString& key) {
    const auto it = screens_.constFind(key);
    if (it == screens_.constEnd()) {
        ui().information(texts::almanor(), texts::notAvailableYet().arg(screenTitle(key)));
        return nullptr;
    }
    BaseForm* form = it->factory(screenContext());
    // A factory may decline by returning nullptr; nothing more is said here.
    if (form == nullptr) {
        return nullptr;
    }
    // The form may be destroyed while it is being shown. The guard then yields nullptr, where the
    // plain pointer would refer to a deleted object.
    QPointer<BaseForm> guard = form;
    return showForm(form) ? guard.data() : nullptr;
}

// Put together at each call, so a context carries the gateway that is set at that time. It borrows
// its pointers, and they must not be used after the application is gone.
ScreenContext Application::screenContext() {
    ScreenContext context;
    context.workplace = workplace_.get();
    context.screens = register_.get();
    context.gateway = &gateway();
    return context;
}

bool Application::showForm(BaseForm* form) {
    // The order matters: load and init do not run after a fatal error or without a main window,
    // and init runs only after a successful load.
    if (hadFatalError || liveMainWindow == nullptr || !form->load() || !form->init()) {
        discard(form);
        return false;
    }
    FormWindow* window = liveMainWindow->addScreen(form);
    // The position is kept under the object name, so a form without a name has none to restore. It
    // is restored before the window is shown, which keeps the window from jumping.
    if (form->rememberPosition() && !form->objectName().isEmpty()) {
        form->restoreWindowPosition(form->objectName());
    }
    if (form->trackInstance) {
        // The type falls back to the object name, so forms without a type are still grouped by
        // screen.
        registerForm(form, form->formType.isEmpty() ? form->objectName() : form->formType);
        form->markRegistered();
    }
    form->addToWindowMenu();
    window->show();
    return true;
}

int Application::showModalForm(BaseForm* form) {
    // Does not insist on a main window, unlike showForm; the dialog then simply has no parent. A
    // refused form returns Rejected, which the caller cannot tell from a cancelled dialog.
    if (hadFatalError || !form->load() || !form->init()) {
        discard(form);
        return QDialog::Rejected;
    }
    QDialog dialog(liveMainWindow);
    dialog.setObjectName(form->objectName() + QStringLiteral("_dialog"));
    // The customize hint switches off the default decorations, leaving just the title and the
    // close button.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the form to the layout makes it a child of the dialog, which lives on the stack and
    // deletes its children when this method ends.
    layout->addWidget(form);
    // Ties the dialog to the size its content asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (form->trackInstance) {
        registerForm(form, form->formType.isEmpty() ? form->objectName() : form->formType);
        form->markRegistered();
    }
    const int result = ui().execDialog(dialog);
    // Must come before the return, while the dialog and the form inside it still exist.
    form->release();
    return result;
}

QPrinter& Application::printer() {
    // Made at first use, so a run that never prints never creates one. Later calls get the same
    // object, and choices made on it last for the run.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>();
    }
    return *printer_;
}

QString Application::dumpState() const {
    QString text;
    auto line = [&text](const QString& name, const QString& value) {
        text += QStringLiteral("  oApp.%1 = %2\n").arg(name, value);
    };
    auto flag = [](bool value) { return value ? QStringLiteral(".T.") : QStringLiteral(".F."); };
    line(QStringLiteral("DataDirectory"), dataDirectory);
    line(QStringLiteral("Encrypt"), flag(encrypt));
    line(QStringLiteral("MWDirectory"), referenceFolder);
    // The editor is found through its port interface and cast across to the form behind it. The
    // cast gives null when no editor is open, and the line then says "null".
    const auto* editor = dynamic_cast<const BaseForm*>(register_->find<RecipeEditorPort>());
    line(QStringLiteral("oRecipeEdit"),
         editor == nullptr ? QStringLiteral("null") : editor->objectName());
    line(QStringLiteral("cVersion"), version);
    line(QStringLiteral("cVersionDescription"), versionDescription);
    line(QStringLiteral("StdDatabaseName"), databaseFileName);
    line(QStringLiteral("IsBadData"), flag(isBadData_));
    line(QStringLiteral("HadFatalError"), flag(hadFatalError));
    line(QStringLiteral("StructuresAreOk"), flag(structuresAreOk));
    line(QStringLiteral("lQuitting"), flag(quitting));
    line(QStringLiteral("SearchPath"), searchPath_);
    QStringList types;
    for (const FormTypeRow& row : formTypes) {
        // A type with two registered objects reads "name x2"; blank rows are listed as "null".
        types << (row.isNull() ? QStringLiteral("null")
                               : QStringLiteral("%1 x%2").arg(row.type).arg(row.objects.size()));
    }
    line(QStringLiteral("aFormTypes"), types.join(QStringLiteral(", ")));
    return text;
}

QString Application::dumpEnvironment() const {
    QString text;
    const QList<BaseForm*> forms = openForms();
    if (forms.isEmpty()) {
        text += QStringLiteral("  no open screens\n");
    }
    for (const BaseForm* form : forms) {
        text += form->dumpState();
    }
    return text;
}

bool Application::closeAllScreens() {
    return ApplicationBase::closeAllScreens();
}

void Application::releaseRemaining() {
    // The main window goes before the base class marks the run as clean. The pointer is left
    // empty, so the destructor has nothing to delete a second time.
    delete std::exchange(mainForm_, nullptr);
    ApplicationBase::releaseRemaining();
}

}  // namespace almanor::app
