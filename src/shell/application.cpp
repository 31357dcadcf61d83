#include "shell/application.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "ui/baseform.h"
#include "shell/mainwindow.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "shell/singleinstance.h"
#include "ui/texts.h"
#include "data/schema.h"
#include "data/upgrade.h"

namespace almanor::app {

QString gcVersion = QStringLiteral("0.0.0");
QString gcVersionDescription = QStringLiteral("Unknown");
CVNApplication* oApp = nullptr;

namespace {

// The root folder of a path's drive: "X:/" for a drive letter, the share of
// a UNC path, "/" for other absolute paths; "" for relative paths.
QString driveRoot(const QString& path) {
    static const QRegularExpression letter(QStringLiteral("^([A-Za-z]:)[/\\\\]"));
    static const QRegularExpression unc(QStringLiteral("^[/\\\\]{2}([^/\\\\]+)[/\\\\]([^/\\\\]+)"));
    if (const auto m = letter.match(path); m.hasMatch()) {
        return m.captured(1) + QLatin1Char('/');
    }
    if (const auto m = unc.match(path); m.hasMatch()) {
        return QStringLiteral("//%1/%2/").arg(m.captured(1), m.captured(2));
    }
    if (QDir::isAbsolutePath(path)) {
        return QDir::rootPath();
    }
    return {};
}

// Default names of the screens for the "not available yet" box.
QString screenTitle(const QString& key) {
    static const QMap<QString, QString> titles = {
        {screens::kIngredientTree, QStringLiteral("Nutrition Data")},
        {screens::kRecipeTree, QStringLiteral("Recipe List")},
        {screens::kDataDirectory, QStringLiteral("Change Data Directory")},
        {screens::kBackup, QStringLiteral("Backup Data")},
        {screens::kRestore, QStringLiteral("Restore Data")},
        {screens::kCleanup, QStringLiteral("Data Cleanup")},
        {screens::kAllergensList, QStringLiteral("Allergens List")},
        {screens::kAllergenFormatting, QStringLiteral("Allergen Formatting")},
    };
    return titles.value(key, key);
}

}  // namespace

void CVNApplication::discard(cvbaseform* form) {
    form->released_ = true;
    form->Unload();
    delete form;
}

QString ExpectedStructureVersion() {
    return QString::fromLatin1(data::AM_FILESVERSION.data(),
                               static_cast<qsizetype>(data::AM_FILESVERSION.size()));
}

QString StructureVersion(const QString& comment) {
    return QString::number(comment.trimmed().toDouble(), 'f', 1);
}

bool StructureVersionAccepted(const QString& version) {
    // Older databases are brought up to date first; newer ones are used as they are.
    return data::versionTenths(version.toStdString()) >= data::expectedVersionTenths();
}

QString WithTrailingSeparator(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

QString mainCaption(const QString& version) {
    return version.isEmpty() ? CS_MAINCAPTION
                             : CS_MAINCAPTION + QStringLiteral(" (") + version + QLatin1Char(')');
}

QString captionWithRepairMode(const QString& caption, bool repair) {
    const QString suffix = QStringLiteral(" (") + CS_REPAIRMODE + QLatin1Char(')');
    if (repair) {
        return caption.contains(CS_REPAIRMODE) ? caption : caption + suffix;
    }
    QString result = caption;
    result.remove(suffix);
    return result;
}

QString OpenFailureMessage(const DataError& error, int width) {
    QString cause = error.text.trimmed();
    if (cause.isEmpty()) {
        // The engine's numbers that users meet most.
        switch (error.number) {
            case 14:
                cause = QStringLiteral("The database file cannot be opened or read.");
                break;
            case 26:
                cause = QStringLiteral(
                    "The file is not an Almanor database, is damaged, or is under another pass "
                    "phrase.");
                break;
            default:
                break;
        }
    }
    if (!cause.isEmpty()) {
        cause[0] = cause[0].toUpper();
        if (!cause.endsWith(QLatin1Char('.'))) {
            cause += QLatin1Char('.');
        }
    }
    const QString number = QStringLiteral("%1").arg(error.number, width);
    return cause.isEmpty() ? CS_NOOPENDB + number
                           : CS_NOOPENDB + number + QLatin1Char('\n') + cause;
}

Answer AskSaveChanges(const QString& title, const QString& text) {
    if (oApp != nullptr && oApp->HadFatalError) {
        return Answer::No;  // nothing of a possibly damaged state is written
    }
    return ui().questionYesNoCancel(title, text);
}

CVNApplication::CVNApplication(DataGateway& gateway, settings::SettingsLocation settings)
    : cvregistry(std::move(settings)) {
    oApp = this;
    initResources();
    setGateway(&gateway);
    PathList = QStringLiteral("libs;forms;progs;include");
    aFormTypes = {FormTypeRow{}, FormTypeRow{}};
    GetTwipsPerPixel();
    cvregistry.cAppKey = settings::kAlmanorAppKey;
    cVersion = gcVersion;
    cVersionDescription = gcVersionDescription;

    DataDirectory.clear();
    QString stored;
    if (cvregistry.GetDataDirectory(stored) && !stored.trimmed().isEmpty()) {
        const QString directory = WithTrailingSeparator(stored.trimmed());
        if (checkDataDirectory(directory)) {
            DataDirectory = directory;
        }
    }
    if (DataDirectory.isEmpty()) {
        return;
    }
    if (Encrypt) {
        RegisterDataDirectory();
    }
    DataError error;
    database_ = this->gateway().openDatabase(DataDirectory, error);
    if (!database_) {
        ui().warning(CS_DATAPROBLEM, OpenFailureMessage(error, 10));
        DataDirectory.clear();
        cvregistry.SetDataDirectory(QString());
        setIsBadData(true);
        return;
    }
    if (!VerifyStructures()) {
        DataDirectory.clear();
        cvregistry.SetDataDirectory(QString());
    }
    database_.reset();
}

CVNApplication::~CVNApplication() {
    delete std::exchange(mainForm_, nullptr);
    if (oApp == this) {
        oApp = nullptr;
    }
}

bool CVNApplication::checkDataDirectory(const QString& directory) {
    const QString root = driveRoot(directory);
    if (!root.isEmpty() && !QFileInfo(root).isDir()) {
        ui().information(CS_AMPROBLEM, CS_NODRIVE.arg(directory));
        return false;
    }
    if (!QFileInfo(directory).isDir()) {
        ui().information(CS_AMPROBLEM, CS_NODIRECTORY.arg(directory));
        return false;
    }
    if (!QFileInfo(directory).isReadable() || !QFileInfo(directory).isExecutable()) {
        ui().information(CS_AMPROBLEM, CS_DATADIRUNREADABLE.arg(directory));
        return false;
    }
    if (!QFileInfo::exists(directory + StdDatabaseName)) {
        ui().information(CS_AMPROBLEM, CS_NODATABASE.arg(directory));
        return false;
    }
    return true;
}

void CVNApplication::setIsBadData(bool value) {
    isBadData_ = value;
    if (oMainForm != nullptr) {
        oMainForm->setWindowTitle(captionWithRepairMode(oMainForm->windowTitle(), value));
    }
}

void CVNApplication::RegisterDataDirectory() {
    gateway().registerPattern(DataDirectory + QStringLiteral("*.*"), cvregistry.PassPhrase());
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
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    const QString left = clean(a);
    return !left.isEmpty() && left == clean(b);
}

}  // namespace

bool CVNApplication::SetupMW(QString& folder) {
    const QString key = CS_MWDIRECTORYKEY;
    QString stored;
    const bool hasSetting = cvregistry.GetValueForKey(key, stored);
    auto holdsDatabase = [this](const QString& directory) {
        return QFileInfo(directory + StdDatabaseName).isFile();
    };
    QString chosen;
    // The stored folder as long as it still holds a database; the user's own
    // data directory never serves as the reference data.
    if (hasSetting && !stored.trimmed().isEmpty()) {
        const QString candidate = WithTrailingSeparator(stored);
        if (holdsDatabase(candidate) && !sameFolder(candidate, DataDirectory)) {
            chosen = candidate;
        }
    }
    while (chosen.isEmpty()) {
        const QString answer = ui().chooseFolder(CS_MWDATACAPTION, stored);
        if (answer.isEmpty()) {
            return false;
        }
        QString typed = answer;
        while (!typed.isEmpty() && typed.back().isSpace()) {
            typed.chop(1);
        }
        const QString candidate = WithTrailingSeparator(typed);
        if (sameFolder(candidate, DataDirectory)) {
            ui().beep();
            ui().warning(CS_AMPROBLEM, CS_MWCURRENTDATA);
        } else if (holdsDatabase(candidate)) {
            chosen = candidate;
        } else {
            ui().beep();
            ui().warning(CS_AMPROBLEM, CS_MWNOVALIDDATA);
        }
    }
    if (Encrypt) {
        gateway().registerPattern(chosen + QStringLiteral("*.*"), cvregistry.PassPhrase());
    }
    if (!hasSetting || stored != chosen) {
        cvregistry.PutValueForKey(key, chosen);
    }
    MWDirectory = chosen;
    folder = chosen;
    return true;
}

void CVNApplication::RemoveMWDirectory() {
    QString stored;
    if (cvregistry.GetValueForKey(CS_MWDIRECTORYKEY, stored)) {
        const long appKey = cvregistry.RegOpenKey(QString(), false);
        if (appKey != settings::kInvalidKey) {
            cvregistry.RegDeleteKey(appKey, CS_MWDIRECTORYKEY);
            cvregistry.RegCloseKey(appKey);
        }
    }
    MWDirectory.clear();
}

void CVNApplication::GetTwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    TwipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
    TwipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();
}

bool CVNApplication::VerifyStructures() {
    StructuresAreOk = true;
    // The update runs on a connection of its own; a handle open here stays open.
    const StructureCheck check = gateway().verifyStructures(DataDirectory);
    if (!check.opened) {
        ui().warning(CS_AMPROBLEM, CS_NOOPENALMANORDB);
        StructuresAreOk = false;
        return false;
    }
    if (!check.ok) {
        ui().beep();
        ui().warning(
            CS_AMPROBLEM,
            CS_NOSTRUCTUREUPDATE +
                QStringLiteral("\nError:%1/%2\n").arg(check.error.number).arg(check.failedStep) +
                check.error.text);
        lHadError = true;
        StructuresAreOk = false;
    }
    return StructuresAreOk;
}

void CVNApplication::Error(int number, const QString& method, int line) {
    if (method.contains(QStringLiteral("verifystructures"), Qt::CaseInsensitive)) {
        ui().beep();
        ui().warning(CS_AMPROBLEM,
                     CS_NOSTRUCTUREUPDATE + QStringLiteral("\nError:%1/%2").arg(number).arg(line));
        lHadError = true;
        StructuresAreOk = false;
        return;
    }
    if (number == 1426 && method.startsWith(QStringLiteral("cleanup"), Qt::CaseInsensitive)) {
        ui().beep();
        return;
    }
    FatalError(number, QString(), line, method);
}

bool CVNApplication::OpenMainForm() {
    if (mainForm_ != nullptr) {
        return true;
    }
    auto* form = new CVNMAIN(*this);
    mainForm_ = form;
    oMainForm = form;
    if (instanceGuard_ != nullptr) {
        connect(form, &QWidget::windowTitleChanged, this,
                [this](const QString& title) { instanceGuard_->claim(title); });
    }
    if (!form->Init()) {
        delete form;
        mainForm_ = nullptr;
        return false;
    }
    form->showMaximized();
    return true;
}

void CVNApplication::Do(const QString& mainFormName) {
    Q_UNUSED(mainFormName)
    if (!OpenMainForm() || oMainForm == nullptr) {
        return;
    }
    ReadEvents();
}

void CVNApplication::RegisterScreen(const QString& key, ScreenFactory factory,
                                    const QString& title) {
    screens_.insert(key, {std::move(factory), title.isEmpty() ? screenTitle(key) : title});
}

bool CVNApplication::ScreenAvailable(const QString& key) const {
    return screens_.contains(key);
}

cvbaseform* CVNApplication::OpenScreen(const QString& key) {
    const auto it = screens_.constFind(key);
    if (it == screens_.constEnd()) {
        ui().information(CS_ALMANOR, CS_NOTAVAILABLE.arg(screenTitle(key)));
        return nullptr;
    }
    cvbaseform* form = it->factory(screenContext());
    if (form == nullptr) {
        return nullptr;
    }
    QPointer<cvbaseform> guard = form;
    return DoForm(form) ? guard.data() : nullptr;
}

ScreenContext CVNApplication::screenContext() {
    ScreenContext context;
    context.application = this;
    context.gateway = &gateway();
    return context;
}

bool CVNApplication::DoForm(cvbaseform* form) {
    if (HadFatalError || oMainForm == nullptr || !form->Load() || !form->Init()) {
        discard(form);
        return false;
    }
    FormWindow* window = oMainForm->AddScreen(form);
    if (form->rememberPosition() && !form->objectName().isEmpty()) {
        form->RestoreWindowPos(form->objectName());
    }
    if (form->lTrackInstance) {
        RegisterForm(form, form->cFormType.isEmpty() ? form->ClassName() : form->cFormType);
        form->registered_ = true;
    }
    form->AddToMenu();
    window->show();
    return true;
}

int CVNApplication::DoModalForm(cvbaseform* form) {
    if (HadFatalError || !form->Load() || !form->Init()) {
        discard(form);
        return QDialog::Rejected;
    }
    QDialog dialog(oMainForm);
    dialog.setObjectName(form->objectName() + QStringLiteral("_dialog"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (form->lTrackInstance) {
        RegisterForm(form, form->cFormType.isEmpty() ? form->ClassName() : form->cFormType);
        form->registered_ = true;
    }
    const int result = ui().execDialog(dialog);
    form->Release();
    return result;
}

QPrinter& CVNApplication::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>();
    }
    return *printer_;
}

QString CVNApplication::DumpState() const {
    QString text;
    auto line = [&text](const QString& name, const QString& value) {
        text += QStringLiteral("  oApp.%1 = %2\n").arg(name, value);
    };
    auto flag = [](bool value) { return value ? QStringLiteral(".T.") : QStringLiteral(".F."); };
    line(QStringLiteral("DataDirectory"), DataDirectory);
    line(QStringLiteral("Encrypt"), flag(Encrypt));
    line(QStringLiteral("MWDirectory"), MWDirectory);
    line(QStringLiteral("oRecipeEdit"),
         oRecipeEdit.isNull() ? QStringLiteral("null") : oRecipeEdit->objectName());
    line(QStringLiteral("cVersion"), cVersion);
    line(QStringLiteral("cVersionDescription"), cVersionDescription);
    line(QStringLiteral("StdDatabaseName"), StdDatabaseName);
    line(QStringLiteral("IsBadData"), flag(isBadData_));
    line(QStringLiteral("HadFatalError"), flag(HadFatalError));
    line(QStringLiteral("StructuresAreOk"), flag(StructuresAreOk));
    line(QStringLiteral("lQuitting"), flag(lQuitting));
    line(QStringLiteral("SearchPath"), searchPath_);
    QStringList types;
    for (const FormTypeRow& row : aFormTypes) {
        types << (row.isNull() ? QStringLiteral("null")
                               : QStringLiteral("%1 x%2").arg(row.type).arg(row.objects.size()));
    }
    line(QStringLiteral("aFormTypes"), types.join(QStringLiteral(", ")));
    return text;
}

QString CVNApplication::DumpEnvironment() const {
    QString text;
    const QList<cvbaseform*> forms = OpenForms();
    if (forms.isEmpty()) {
        text += QStringLiteral("  no open screens\n");
    }
    for (const cvbaseform* form : forms) {
        text += form->DumpState();
    }
    return text;
}

bool CVNApplication::Cleanup() {
    return AppBase::Cleanup();
}

void CVNApplication::Cleanup2() {
    delete std::exchange(mainForm_, nullptr);
    AppBase::Cleanup2();
}

QString CVNApplication::ProgramFolder() {
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

}  // namespace almanor::app
