#include "maintenance/maintenance.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "settings/settings.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "ui/interaction.h"
#include "ui/folders.h"
#include "maintenance/texts.h"
#include "ui/texts.h"
#include "data/backuplocator.h"
#include "data/cleanup.h"
#include "data/database.h"
#include "data/encryption.h"

namespace almanor::app {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& text) {
    return fs::path(text.toStdString());
}

QString fromPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

std::string passPhraseOf(const ScreenContext& context) {
    return context.workplace != nullptr
               ? context.workplace->settings().passPhrase().toStdString()
               : std::string();
}

data::CipherSettings cipherOf(const ScreenContext& context) {
    data::CipherSettings cipher;
    cipher.passPhrase = passPhraseOf(context);
    return cipher;
}

QString topFolder(const ScreenContext& context) {
    return context.workplace != nullptr ? context.workplace->topFolder() : QString();
}

// Unregisters a data directory's files for an archive run and registers them
// again on every way out.
class RegistrationPause {
  public:
    RegistrationPause(const ScreenContext& context, const QString& folder, bool active)
        : context_(context), active_(active && context.gateway != nullptr) {
        if (active_) {
            context_.gateway->unregisterPattern(withTrailingSeparator(folder) +
                                                QStringLiteral("*.*"));
        }
    }
    RegistrationPause(const RegistrationPause&) = delete;
    RegistrationPause& operator=(const RegistrationPause&) = delete;
    ~RegistrationPause() { end(); }
    void end() {
        if (active_ && context_.workplace != nullptr) {
            context_.workplace->registerDataDirectoryFiles();
        }
        active_ = false;
    }

  private:
    const ScreenContext& context_;
    bool active_;
};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QPlainTextEdit* logBox(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setReadOnly(true);
    return edit;
}

ClipLabel* pathLabel(const QString& name, QWidget* parent) {
    auto* label = new ClipLabel(parent);
    label->setObjectName(name);
    return label;
}

// The "Help" button of a screen: its help topic in the help pages.
QPushButton* helpButton(BaseForm* form, int helpContextId) {
    auto* help = button(QStringLiteral("cmdHelp"), QStringLiteral("Help"), form);
    QObject::connect(help, &QPushButton::clicked, form, [form, helpContextId] {
        const QUrl url = form->context().workplace != nullptr
                             ? form->context().workplace->helpUrl(helpContextId)
                             : QUrl();
        if (!form->context().ui().openUrl(url)) {
            form->context().ui().warning(texts::almanorProblem(), texts::helpFailed().arg(url.toLocalFile()));
        }
    });
    return help;
}

void closeScreen(BaseForm* form) {
    if (QWidget* window = form->frame()) {
        window->close();
    }
}

// What the backup and restore screens show of a run, made in this order:
// the "Close" button, the log, the progress label and the progress bar.
struct RunWidgets {
    explicit RunWidgets(BaseForm* form)
        : close(button(QStringLiteral("cmdClose"), QStringLiteral("Close"), form)),
          log(logBox(form)),
          label(new QLabel(form)),
          bar(new QProgressBar(form)) {
        label->setObjectName(QStringLiteral("Label4"));
        bar->setRange(0, 100);
        QObject::connect(close, &QPushButton::clicked, form, [form] { closeScreen(form); });
    }
    // From `row` of the screen's grid on: "Progress" with the label, the bar,
    // the log, and the buttons Help, `run` and "Close" at the right.
    void addRows(QGridLayout* grid, int row, BaseForm* form, int helpContextId,
                 QPushButton* run) const {
        grid->addWidget(new QLabel(QStringLiteral("Progress"), form), row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(bar, row + 1, 0, 1, 3);
        grid->addWidget(log, row + 2, 0, 1, 3);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        buttons->addWidget(helpButton(form, helpContextId));
        buttons->addWidget(run);
        buttons->addWidget(close);
        grid->addLayout(buttons, row + 3, 0, 1, 3);
    }

    QPushButton* close;
    QPlainTextEdit* log;
    QLabel* label;
    QProgressBar* bar;
};

}  // namespace

// ---- ClipLabel ----

ClipLabel::ClipLabel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setFrameShape(QFrame::StyledPanel);
    label_->setMinimumWidth(120);
    layout->addWidget(label_);
}

void ClipLabel::setCaption(const QString& path) {
    if (path == data::kUnknownSource.data()) {
        RealValue = path;
    } else {
        QFileInfo info(path);
        const QString canonical = info.exists() ? info.absoluteFilePath() : path;
        RealValue = path.endsWith(QLatin1Char('/')) && !canonical.endsWith(QLatin1Char('/'))
                        ? canonical + QLatin1Char('/')
                        : canonical;
    }
    label_->setToolTip(RealValue);
    refresh();
}

void ClipLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void ClipLabel::refresh() {
    const QFontMetrics metrics(label_->font());
    const int fits = static_cast<int>(0.8 * label_->width() / qMax(1, metrics.averageCharWidth()));
    QString shown = RealValue;
    if (fits > 5 && shown.size() > fits) {
        shown = shown.left(3) + QStringLiteral("...") + shown.right(fits - 6);
    }
    label_->setText(shown);
}

// ---- the log of a run ----

ArchiveLog::ArchiveLog(QPlainTextEdit* log, QLabel* label, QProgressBar* bar)
    : log_(log), label_(label), bar_(bar) {}

void ArchiveLog::start(const QString& labelText, const QString& firstLine) {
    setLabel(labelText, false);
    log_->setPlainText(firstLine);
    currentFile_.clear();
    bar_->setValue(0);
}

void ArchiveLog::line(const QString& text) {
    log_->appendPlainText(text);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void ArchiveLog::setLabel(const QString& text, bool failed) {
    label_->setText(text);
    const QString style = failed ? QStringLiteral("color: red;") : QString();
    label_->setStyleSheet(style);
    log_->setStyleSheet(style);
}

data::ArchiveObserver ArchiveLog::observer(const QString& fileVerb) {
    return [this, fileVerb](const data::ArchiveEvent& e) {
        const QString name = QString::fromStdString(e.name);
        switch (e.kind) {
            case data::ArchiveEvent::Kind::File:
                if (name != currentFile_) {
                    line(fileVerb + QStringLiteral(": ") + name);
                    currentFile_ = name;
                }
                break;
            case data::ArchiveEvent::Kind::Skipped:
                line(BACKUP_FILESKIPPED + QLatin1Char(' ') + name);
                break;
            case data::ArchiveEvent::Kind::Percent:
                bar_->setValue(e.percent);
                break;
            case data::ArchiveEvent::Kind::Completed:
                label_->setText(RESTORE_RESULTS);
                bar_->setValue(100);
                line(QString::number(e.total) + QLatin1Char(' ') + BACKUP_FILESPROCESSED);
                line(QString::number(e.skipped) + QLatin1Char(' ') + BACKUP_FILESSKIPPED);
                break;
        }
        // The run is synchronous: let the bar and the log paint.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// ---- backup ----

BackupScreen::BackupScreen(const ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("backup"));
    setWindowTitle(QStringLiteral("Data Backup"));
    helpContextId = 12400;
    auto* grid = new QGridLayout(this);
    Label8 = pathLabel(QStringLiteral("Label8"), this);
    Label1 = pathLabel(QStringLiteral("Label1"), this);
    auto* sourceButton =
        button(QStringLiteral("cmdSelectSource"), QStringLiteral("Select..."), this);
    auto* destinationButton =
        button(QStringLiteral("cmdSelectDestination"), QStringLiteral("Select..."), this);
    includeLogs = new QCheckBox(QStringLiteral("Include Log Files"), this);
    includeLogs->setObjectName(QStringLiteral("chkLogs"));
    cmdBackup = button(QStringLiteral("cmdBackup"), QStringLiteral("Backup"), this);
    const RunWidgets run(this);
    cmdClose = run.close;
    Edit1 = run.log;
    Label4 = run.label;
    progress = run.bar;
    grid->addWidget(new QLabel(QStringLiteral("Source"), this), 0, 0);
    grid->addWidget(Label8, 0, 1);
    grid->addWidget(sourceButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Destination"), this), 1, 0);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(destinationButton, 1, 2);
    grid->addWidget(includeLogs, 2, 1);
    run.addRows(grid, 3, this, 12402, cmdBackup);
    log_ = std::make_unique<ArchiveLog>(Edit1, Label4, progress);
    connect(sourceButton, &QPushButton::clicked, this, [this] { selectSource(); });
    connect(destinationButton, &QPushButton::clicked, this, [this] { selectDestination(); });
    connect(cmdBackup, &QPushButton::clicked, this, [this] { (void)runBackup(); });
    resize(560, 420);
}

BackupScreen::~BackupScreen() = default;

bool BackupScreen::load() {
    // The screen opens no tables: a backup runs with the data closed.
    Workplace* app = context().workplace;
    if (app == nullptr) {
        return false;
    }
    mainDatabase = app->databaseFileName();
    setSource(app->dataDirectory());
    return true;
}

QString BackupScreen::source() const {
    return Label8->caption();
}

QString BackupScreen::destination() const {
    return Label1->caption();
}

void BackupScreen::setSource(const QString& folder) {
    Label8->setCaption(folder);
    if (!folder.isEmpty()) {
        auto proposed = data::getdefaultbackupfile(toPath(folder), toPath(topFolder(context())),
                                                   passPhraseOf(context()), data::today());
        setDestination(proposed ? fromPath(*proposed) : QString());
    }
    refreshButtons();
}

void BackupScreen::setDestination(const QString& archive) {
    Label1->setCaption(archive);
    refreshButtons();
}

void BackupScreen::refreshButtons() {
    cmdBackup->setEnabled(!source().isEmpty() && !destination().isEmpty());
}

void BackupScreen::selectSource() {
    const QString folder = context().ui().chooseFolder(BACKUP_SOURCEFOLDER, source());
    if (!folder.isEmpty()) {
        setSource(withTrailingSeparator(folder));
    }
}

void BackupScreen::selectDestination() {
    const QString file = context().ui().chooseSaveFile(QStringLiteral("Backup Data"), destination(),
                                                       BACKUP_ZIPFILES);
    if (file.isEmpty()) {
        return;
    }
    QFileInfo info(file);
    if (info.exists() && !info.isWritable()) {
        context().ui().ask(
            {MessageIcon::Warning, MessageButtons::Ok, CS_PROBLEM, BACKUP_FILEREADONLY});
        return;
    }
    setDestination(file);
    OverwriteOK = true;
}

data::ArchiveReport BackupScreen::runBackup() {
    Workplace* app = context().workplace;
    data::ArchiveReport report;
    if (app == nullptr || source().isEmpty() || destination().isEmpty()) {
        return report;
    }
    const bool current = !app->dataDirectory().isEmpty() &&
                         data::samePath(toPath(source()), toPath(app->dataDirectory())) &&
                         !app->isBadData();
    if (!OverwriteOK && QFileInfo::exists(destination())) {
        if (!context().ui().okCancel(BACKUP_FILEEXISTS, BACKUP_FILEEXISTS + QLatin1Char('.') +
                                                            BACKUP_OVERWRITE + QLatin1Char('?'))) {
            return report;
        }
    }
    OverwriteOK = false;
    RegistrationPause pause(context(), source(), current);
    log_->start(BACKUP_PROGRESS, BACKUP_COMMENCING);
    data::BackupOptions options;
    options.passPhrase = passPhraseOf(context());
    options.cipher = cipherOf(context());
    options.includeLogFiles = includeLogs->isChecked();
    options.holdExclusiveUse = current;
    options.observer = log_->observer(BACKUP_COPYING);
    report = data::backup(toPath(source()), toPath(destination()), options);
    pause.end();
    if (report.outcome == data::ArchiveOutcome::InUse) {
        context().ui().beep();
        log_->setLabel(BACKUP_INCOMPLETE, true);
        context().ui().ask(
            {MessageIcon::Warning, MessageButtons::Ok, BACKUP_CANNOTBACKUP, BACKUP_DBINUSE});
        return report;
    }
    if (!report.complete()) {
        context().ui().beep();
        log_->setLabel(BACKUP_INCOMPLETE + QStringLiteral(" (%1)").arg(report.code()), true);
        log_->line(BACKUP_INCOMPLETE + QStringLiteral(": ") +
                   QString::fromStdString(report.message));
        return report;
    }
    log_->line(BACKUP_COMPLETE);
    log_->setLabel(BACKUP_COMPLETE, false);
    return report;
}

// ---- restore ----

RestoreScreen::RestoreScreen(const ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("restore"));
    setWindowTitle(QStringLiteral("Data Restore"));
    helpContextId = 12500;
    auto* grid = new QGridLayout(this);
    Label1 = pathLabel(QStringLiteral("Label1"), this);
    Label8 = pathLabel(QStringLiteral("Label8"), this);
    lblCreatedOnVal = new QLabel(this);
    lblCreatedOnVal->setObjectName(QStringLiteral("lblCreatedOnVal"));
    lblCreatedFrom = pathLabel(QStringLiteral("lblCreatedFrom"), this);
    auto* archiveButton =
        button(QStringLiteral("cmdSelectArchive"), QStringLiteral("Select..."), this);
    auto* destinationButton =
        button(QStringLiteral("cmdSelectDestination"), QStringLiteral("Select..."), this);
    cmdRestore = button(QStringLiteral("cmdRestore"), QStringLiteral("Restore"), this);
    const RunWidgets run(this);
    cmdClose = run.close;
    Edit1 = run.log;
    Label4 = run.label;
    progress = run.bar;
    grid->addWidget(new QLabel(QStringLiteral("Source"), this), 0, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(archiveButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Created on:"), this), 1, 0);
    grid->addWidget(lblCreatedOnVal, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("From:"), this), 2, 0);
    grid->addWidget(lblCreatedFrom, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Destination"), this), 3, 0);
    grid->addWidget(Label8, 3, 1);
    grid->addWidget(destinationButton, 3, 2);
    run.addRows(grid, 4, this, 12503, cmdRestore);
    log_ = std::make_unique<ArchiveLog>(Edit1, Label4, progress);
    connect(archiveButton, &QPushButton::clicked, this, [this] { selectArchive(); });
    connect(destinationButton, &QPushButton::clicked, this, [this] { selectDestination(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { (void)runRestore(); });
    resize(560, 460);
}

RestoreScreen::~RestoreScreen() = default;

bool RestoreScreen::load() {
    Workplace* app = context().workplace;
    if (app == nullptr) {
        return false;
    }
    mainDatabase = app->databaseFileName();
    Label8->setCaption(app->dataDirectory());
    if (!app->dataDirectory().isEmpty()) {
        auto proposed = data::getdefaultrestorefile(
            toPath(app->dataDirectory()), toPath(topFolder(context())), passPhraseOf(context()));
        if (proposed) {
            setfile(fromPath(*proposed));
        }
    }
    refreshButtons();
    return true;
}

QString RestoreScreen::archive() const {
    return Label1->caption();
}

QString RestoreScreen::destination() const {
    return Label8->caption();
}

QString RestoreScreen::createdOn() const {
    return lblCreatedOnVal->text();
}

QString RestoreScreen::createdFrom() const {
    return lblCreatedFrom->caption();
}

void RestoreScreen::setDestination(const QString& folder) {
    Label8->setCaption(folder);
    refreshButtons();
}

void RestoreScreen::setfile(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    Label1->setCaption(name);
    const QFileInfo info(name);
    if (info.isFile()) {
        const QDateTime modified = info.lastModified();
        lblCreatedOnVal->setText(QLocale().toString(modified.date(), QLocale::ShortFormat) +
                                 QLatin1Char(' ') +
                                 QLocale().toString(modified.time(), QLocale::ShortFormat));
    } else {
        lblCreatedOnVal->clear();
    }
    lblCreatedFrom->setCaption(QString::fromStdString(
        data::getoriginalsourcefolder(toPath(name), passPhraseOf(context()))));
    refreshButtons();
}

void RestoreScreen::refreshButtons() {
    cmdRestore->setEnabled(!archive().isEmpty() && QFileInfo(archive()).isFile() &&
                           !destination().isEmpty());
}

void RestoreScreen::selectArchive() {
    const QFileInfo current(archive());
    const QString start = current.isDir() ? archive() : current.absolutePath();
    const QString file = context().ui().chooseOpenFile(BACKUPLOCATOR_SELECTBACKUP, start,
                                                       BACKUPLOCATOR_COMPRESSEDZIP);
    if (file.isEmpty()) {
        return;
    }
    if (!QFileInfo::exists(file)) {
        context().ui().ask({MessageIcon::Warning, MessageButtons::Ok, BACKUPLOCATOR_SELECTBACKUP,
                            BACKUPLOCATOR_NOSUCHFILE});
        return;
    }
    setfile(file);
}

void RestoreScreen::selectDestination() {
    const QString folder = context().ui().chooseFolder(RESTORE_FOLDER, destination());
    if (folder.isEmpty()) {
        return;
    }
    if (data::samePath(toPath(folder), toPath(programFolder()))) {
        context().ui().beep();
        context().ui().ask(
            {MessageIcon::Warning, MessageButtons::Ok, RESTORE_INVALIDDEST, RESTORE_PROGFOLDER});
        return;
    }
    setDestination(withTrailingSeparator(folder));
    if (auto last = data::getlastbackupfile(toPath(folder), passPhraseOf(context()))) {
        setfile(fromPath(*last));
    }
}

data::RestoreReport RestoreScreen::runRestore() {
    Workplace* app = context().workplace;
    data::RestoreReport report;
    if (app == nullptr || archive().isEmpty() || destination().isEmpty()) {
        return report;
    }
    QString question;
    if (createdFrom() == data::kUnknownSource.data()) {
        question = RESTORE_FROMUNKNOWN;
    } else if (!data::samePath(toPath(createdFrom()), toPath(destination()))) {
        question = RESTORE_FROMDIFFERENT;
    }
    if (!question.isEmpty() &&
        !context().ui().okCancel(RESTORE_DIFFERENTDB,
                                 question + QStringLiteral("\r\n") + RESTORE_RESTOREANYWAY,
                                 MessageIcon::Question)) {
        return report;
    }
    const bool current = !app->dataDirectory().isEmpty() &&
                         data::samePath(toPath(destination()), toPath(app->dataDirectory()));
    RegistrationPause pause(context(), destination(), current);
    log_->start(RESTORE_COMMENCE, RESTORE_COMMENCE);
    data::RestoreOptions options;
    options.cipher = cipherOf(context());
    options.observer = log_->observer(RESTORE_RESTORING);
    report = data::restore(toPath(archive()), toPath(destination()), options);
    pause.end();
    if (report.outcome == data::ArchiveOutcome::InUse) {
        context().ui().beep();
        log_->setLabel(RESTORE_INCOMPLETE, true);
        context().ui().ask(
            {MessageIcon::Warning, MessageButtons::Ok, RESTORE_CANNOTRESTORE, RESTORE_DBINUSE});
        return report;
    }
    if (!report.complete()) {
        const QString code = QStringLiteral(" (%1)").arg(report.code());
        log_->setLabel(RESTORE_INCOMPLETE + code, true);
        context().ui().beep();
        const QString text =
            report.outcome == data::ArchiveOutcome::EmptyArchive   ? RESTORE_EMPTYZIP
            : report.outcome == data::ArchiveOutcome::PrematureEnd ? RESTORE_PREM_END
            : report.outcome == data::ArchiveOutcome::CannotOpen   ? RESTORE_INCOMPLETE
                                                                   : RESTORE_UNEXPECTEDERROR;
        log_->line(text + code + QStringLiteral(": ") + QString::fromStdString(report.message));
        return report;
    }
    log_->setLabel(RESTORE_COMPLETE, false);
    log_->line(RESTORE_COMPLETE);
    if (current && context().gateway != nullptr) {
        const StructureCheck check = context().gateway->verifyStructures(app->dataDirectory());
        const bool valid = check.opened && check.ok;
        report.structureValid = valid;
        app->setBadData(!valid);
        log_->line(valid ? RESTORE_DBCVALID : RESTORE_DBCINVALID);
    }
    return report;
}

// ---- cleanup ----

CleanupScreen::CleanupScreen(const ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("CLEANUP"));
    setWindowTitle(QStringLiteral("Data Clean Up"));
    setRememberPosition(false);
    auto* layout = new QVBoxLayout(this);
    Edit1 = logBox(this);
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cmdCleanUp = button(QStringLiteral("cmdCleanUp"), QStringLiteral("Clean Up"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    buttons->addWidget(cmdCleanUp);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdCleanUp, &QPushButton::clicked, this, [this] { cleanUp(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    resize(520, 380);
}

CleanupScreen::~CleanupScreen() = default;

bool CleanupScreen::load() {
    Workplace* app = context().workplace;
    if (app == nullptr || app->dataDirectory().isEmpty()) {
        return false;
    }
    mainDatabase = app->databaseFileName();
    const fs::path directory = toPath(app->dataDirectory());
    auto cipher = data::registeredCipher(directory, data::EncryptionRegistry::global());
    auto opened = data::Cleanup::open(directory, cipher);
    if (!opened) {
        context().ui().ask(
            {MessageIcon::Warning, MessageButtons::Ok, texts::almanorProblem(), CLEANUP_COULDNTGETEXCL});
        return false;
    }
    cleanup_ = std::move(*opened);
    auto found = cleanup_->shiftorphans();
    if (!found) {
        context().ui().warning(texts::almanorProblem(), QString::fromStdString(found.error().describe()));
        cleanup_.reset();
        return false;
    }
    Edit1->setPlainText(QString::fromStdString(found->text()).remove(QLatin1Char('\r')).trimmed());
    Edit1->verticalScrollBar()->setValue(Edit1->verticalScrollBar()->maximum());
    return true;
}

void CleanupScreen::unload() {
    cleanup_.reset();
    BaseForm::unload();
}

QString CleanupScreen::report() const {
    return Edit1->toPlainText();
}

void CleanupScreen::cleanUp() {
    if (done_) {
        close();
        return;
    }
    if (!cleanup_) {
        return;
    }
    auto result = cleanup_->run();
    if (!result) {
        context().ui().ask({MessageIcon::Warning, MessageButtons::Ok, texts::almanorProblem(),
                            data::kCleanupSaveFailed.data()});
        Edit1->appendPlainText(QString::fromLatin1(data::kCleanupFailed.data()));
        return;
    }
    done_ = true;
    cmdCleanUp->setText(QStringLiteral("OK"));
    Edit1->appendPlainText(QString::fromLatin1(data::kCleanupSucceeded.data()));
}

void CleanupScreen::close() {
    closeScreen(this);
}

void registerMaintenanceScreens(ScreenRegister& application) {
    application.registerScreen(screens::kBackup,
                               [](const ScreenContext& context) { return new BackupScreen(context); });
    application.registerScreen(screens::kRestore,
                               [](const ScreenContext& context) { return new RestoreScreen(context); });
    application.registerScreen(screens::kCleanup,
                               [](const ScreenContext& context) { return new CleanupScreen(context); });
}

}  // namespace almanor::app
