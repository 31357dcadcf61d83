#include "shell/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStorageInfo>
#include <QSvgRenderer>
#include <QToolBar>
#include <QUrl>

#include "shell/aboutbox.h"
#include "ui/baseform.h"
#include "shell/application.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "ui/texts.h"

namespace almanor::app {

namespace {

const QString kTutorialFile = QStringLiteral("nutri+.dbd");
const QString kTutorialPlayer = QStringLiteral("Demo32.exe");
const QString kMainPositionName = QStringLiteral("CVNMAIN");

// The entry of `folder` named `name` in any letter case, or "".
QString findFileNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

bool isCdRom(const QStorageInfo& storage) {
    const QByteArray type = storage.fileSystemType().toLower();
    return type == "iso9660" || type == "udf" || type == "cdfs";
}

}  // namespace

// ------------------------------------------------------------------ tbutton

tbutton::tbutton(QWidget* parent) : QToolButton(parent) {}

void tbutton::setMyform(cvbaseform* form) {
    disconnect(releasedConnection_);
    myform_ = form;
    setEnabled(form == nullptr);
    if (form != nullptr) {
        releasedConnection_ =
            connect(form, &cvbaseform::released, this, [this] { setMyform(nullptr); });
    }
}

void helpbutton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightClicked();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// ------------------------------------------------------------------ FormWindow

FormWindow::FormWindow(cvbaseform* form, QWidget* parent) : QMdiSubWindow(parent), form_(form) {
    setObjectName(form->objectName() + QStringLiteral("_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(form);
    setWindowTitle(form->windowTitle());
    setWindowIcon(form->windowIcon().isNull() ? QIcon(QStringLiteral(":/icons/almanor.svg"))
                                              : form->windowIcon());
    if (QMenu* menu = systemMenu()) {
        menu->setObjectName(objectName() + QStringLiteral("_systemmenu"));
        for (QAction* action : menu->actions()) {
            QString name = action->text().remove(QLatin1Char('&')).toLower();
            name.remove(QLatin1Char(' '));
            action->setObjectName(objectName() + QStringLiteral("_") +
                                  (name.isEmpty() ? QStringLiteral("separator") : name));
        }
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_ != nullptr && !form_->Released()) {
        if (!form_->QueryUnload()) {
            event->ignore();
            return;
        }
        form_->Release();
    }
    QMdiSubWindow::closeEvent(event);
}

// ------------------------------------------------------------------ CVNMAIN

CVNMAIN::CVNMAIN(CVNApplication& application, QWidget* parent)
    : QMainWindow(parent), app_(application) {
    setObjectName(QStringLiteral("CVNMAIN"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/almanor.svg")));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiarea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->viewport()->installEventFilter(this);
    setCentralWidget(mdi_);
    statusBar()->setObjectName(QStringLiteral("statusbar"));
    dataPathLabel_ = new QLabel(statusBar());
    dataPathLabel_->setObjectName(QStringLiteral("lbldatapath"));
    statusBar()->addPermanentWidget(dataPathLabel_);
}

CVNMAIN::~CVNMAIN() {
    // Screens still inside go first, while this is still the main window.
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (auto* form = qobject_cast<cvbaseform*>(window->widget())) {
            form->Release();
        }
        delete window;
    }
    app_.oMainForm = nullptr;
    hide();
    const QRect g = geometry();
    app_.cvregistry.SaveWindowPos(g.top(), g.left(), g.height(), g.width(), kMainPositionName);
    app_.UnregisterForm(this);
}

bool CVNMAIN::Init() {
    QString stored;
    if (app_.cvregistry.GetWindowPos(kMainPositionName, stored) && !stored.isEmpty()) {
        const int height = cvbaseform::GetWord(stored, 3);
        const int width = cvbaseform::GetWord(stored, 4);
        if (height > 0 && width > 0) {
            resize(width, height);
        }
    } else {
        resize(1024, 720);
    }
    FitPicture();
    setWindowTitle(mainCaption(app_.cVersion));
    app_.RegisterForm(this, cFormType);
    BuildMenu();
    connect(&app_, &AppBase::formsChanged, this, &CVNMAIN::RefreshMenu);
    return true;
}

void CVNMAIN::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MAIN"));

    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("menu_file"));
    fileMenu_->menuAction()->setObjectName(QStringLiteral("pad_file"));
    openMenu_ = fileMenu_->addMenu(QStringLiteral("&Open..."));
    openMenu_->setObjectName(QStringLiteral("menu_open"));
    openMenu_->menuAction()->setObjectName(QStringLiteral("action_open"));
    openNutritionAction_ = openMenu_->addAction(QStringLiteral("&Nutrition Data"));
    openNutritionAction_->setObjectName(QStringLiteral("action_opennutrition"));
    connect(openNutritionAction_, &QAction::triggered, this, [this] {
        RefreshMenu();
        if (nButton_ != nullptr && nButton_->isEnabled()) {
            nButton_->click();
        }
    });
    openRecipesAction_ = openMenu_->addAction(QStringLiteral("&Recipe List"));
    openRecipesAction_->setObjectName(QStringLiteral("action_openrecipes"));
    connect(openRecipesAction_, &QAction::triggered, this, [this] {
        RefreshMenu();
        if (rButton_ != nullptr && rButton_->isEnabled()) {
            rButton_->click();
        }
    });
    openAllergensAction_ = openMenu_->addAction(QStringLiteral("&Allergens List"));
    openAllergensAction_->setObjectName(QStringLiteral("action_openallergens"));
    connect(openAllergensAction_, &QAction::triggered, this, [this] {
        if (!app_.TagIsUp(screens::kAllergensList)) {
            OpenFromMenu(screens::kAllergensList);
        }
    });
    openFormattingAction_ = openMenu_->addAction(QStringLiteral("Allergen &Formatting"));
    openFormattingAction_->setObjectName(QStringLiteral("action_openallergenformatting"));
    connect(openFormattingAction_, &QAction::triggered, this,
            [this] { OpenFromMenu(screens::kAllergenFormatting); });

    QAction* printer = fileMenu_->addAction(QStringLiteral("&Printer..."));
    printer->setObjectName(QStringLiteral("action_printer"));
    connect(printer, &QAction::triggered, this, &CVNMAIN::ChoosePrinter);
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file1"));
    dataDirectoryAction_ = fileMenu_->addAction(QStringLiteral("&Change Data Directory..."));
    dataDirectoryAction_->setObjectName(QStringLiteral("action_datadirectory"));
    connect(dataDirectoryAction_, &QAction::triggered, this, [this] {
        if (!app_.SecondFormTypeRegistered()) {
            OpenFromMenu(screens::kDataDirectory);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file2"));
    backupAction_ = fileMenu_->addAction(QStringLiteral("&Backup Data..."));
    backupAction_->setObjectName(QStringLiteral("action_backup"));
    backupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(backupAction_, &QAction::triggered, this, [this] {
        if (!app_.ClassIsUp(screens::kBackup)) {
            OpenFromMenu(screens::kBackup);
        }
    });
    restoreAction_ = fileMenu_->addAction(QStringLiteral("&Restore Data..."));
    restoreAction_->setObjectName(QStringLiteral("action_restore"));
    connect(restoreAction_, &QAction::triggered, this, [this] {
        if (!app_.ClassIsUp(screens::kRestore)) {
            OpenFromMenu(screens::kRestore);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file3"));
    cleanupAction_ = fileMenu_->addAction(QStringLiteral("&Data Cleanup"));
    cleanupAction_->setObjectName(QStringLiteral("action_cleanup"));
    connect(cleanupAction_, &QAction::triggered, this, [this] {
        if (!app_.DataDirectory.isEmpty()) {
            OpenFromMenu(screens::kCleanup);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file4"));
    QAction* quit = fileMenu_->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("action_quit"));
    connect(quit, &QAction::triggered, this, &CVNMAIN::EndRun);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menu_help"));
    help->menuAction()->setObjectName(QStringLiteral("pad_help"));
    QAction* contents = help->addAction(QStringLiteral("&Contents..."));
    contents->setObjectName(QStringLiteral("action_contents"));
    connect(contents, &QAction::triggered, this, &CVNMAIN::ShowContents);
    help->addSeparator()->setObjectName(QStringLiteral("separator_help1"));
    QAction* about = help->addAction(QStringLiteral("&About Almanor..."));
    about->setObjectName(QStringLiteral("action_about"));
    connect(about, &QAction::triggered, this, &CVNMAIN::ShowAbout);

    windowMenu_ = bar->addMenu(QStringLiteral("Select &Window"));
    windowMenu_->setObjectName(QStringLiteral("menu_window"));
    windowMenu_->menuAction()->setObjectName(QStringLiteral("pad_window"));
    windowMenu_->menuAction()->setStatusTip(QStringLiteral("Window"));

    connect(fileMenu_, &QMenu::aboutToShow, this, &CVNMAIN::RefreshMenu);
    connect(openMenu_, &QMenu::aboutToShow, this, &CVNMAIN::RefreshMenu);
    RefreshMenu();
}

void CVNMAIN::RefreshMenu() {
    if (fileMenu_ == nullptr) {
        return;
    }
    dataDirectoryAction_->setEnabled(!app_.SecondFormTypeRegistered());
    backupAction_->setEnabled(!app_.ClassIsUp(screens::kBackup));
    restoreAction_->setEnabled(!app_.ClassIsUp(screens::kRestore));
    cleanupAction_->setEnabled(!app_.DataDirectory.isEmpty());
    openNutritionAction_->setEnabled(nButton_ != nullptr && nButton_->isEnabled());
    openRecipesAction_->setEnabled(rButton_ != nullptr && rButton_->isEnabled());
    openAllergensAction_->setEnabled(!app_.TagIsUp(screens::kAllergensList));
    dataPathLabel_->setText(app_.DataDirectory.isEmpty()
                                ? QStringLiteral("No data directory")
                                : QStringLiteral("Data: ") +
                                      QDir::toNativeSeparators(app_.DataDirectory));
}

void CVNMAIN::OpenFromMenu(const QString& key) {
    app_.OpenScreen(key);
}

void CVNMAIN::CreateToolbar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("mainbar"));
    bar->setWindowTitle(QString());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->toggleViewAction()->setObjectName(QStringLiteral("action_togglemainbar"));

    auto addScreenButton = [this, bar](const QString& name, const QString& icon, const QString& tip,
                                       const QString& key) {
        auto* button = new tbutton(bar);
        button->setObjectName(name);
        button->setIcon(QIcon(icon));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, button, key] {
            if (cvbaseform* form = app_.OpenScreen(key)) {
                button->setMyform(form);
            }
        });
        connect(button, &QToolButton::clicked, this, &CVNMAIN::RefreshMenu);
        bar->addWidget(button)->setObjectName(name + QStringLiteral("_action"));
        return button;
    };
    nButton_ = addScreenButton(QStringLiteral("N"), QStringLiteral(":/icons/tomato.svg"),
                               CS_TIPNUTRITION, screens::kIngredientTree);
    rButton_ = addScreenButton(QStringLiteral("R"), QStringLiteral(":/icons/bowl.svg"),
                               CS_TIPRECIPES, screens::kRecipeTree);
    bar->addSeparator()->setObjectName(QStringLiteral("separator_bar1"));

    auto* tutor = new QToolButton(bar);
    tutor->setObjectName(QStringLiteral("tutorbutton"));
    tutor->setIcon(QIcon(QStringLiteral(":/icons/tutorial.svg")));
    tutor->setToolTip(CS_TIPTUTORIAL);
    tutor->setAutoRaise(true);
    connect(tutor, &QToolButton::clicked, this, &CVNMAIN::RunTutorial);
    bar->addWidget(tutor)->setObjectName(QStringLiteral("tutorbutton_action"));

    auto* helpButton = new helpbutton(bar);
    helpButton->setObjectName(QStringLiteral("H"));
    helpButton->setText(QStringLiteral("?"));
    helpButton->setToolTip(CS_TIPHELP);
    helpButton->setAutoRaise(true);
    connect(helpButton, &QToolButton::clicked, this, &CVNMAIN::ShowHelp);
    connect(helpButton, &helpbutton::rightClicked, this, &CVNMAIN::ShowHelpNumber);
    bar->addWidget(helpButton)->setObjectName(QStringLiteral("H_action"));
    bar->addSeparator()->setObjectName(QStringLiteral("separator_bar2"));

    auto* quitButton = new QToolButton(bar);
    quitButton->setObjectName(QStringLiteral("Q"));
    quitButton->setText(QStringLiteral("Q"));
    quitButton->setToolTip(CS_TIPQUIT);
    quitButton->setAutoRaise(true);
    connect(quitButton, &QToolButton::clicked, this, &CVNMAIN::AskQuit);
    bar->addWidget(quitButton)->setObjectName(QStringLiteral("Q_action"));

    // The caption buttons take the size of the picture buttons.
    for (QToolButton* button : {static_cast<QToolButton*>(helpButton), quitButton}) {
        QFont font = button->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.15);
        button->setFont(font);
        button->setMinimumSize(nButton_->sizeHint());
    }
    // Buttons follow the screens they opened; the menu follows the buttons.
    for (tbutton* button : {nButton_, rButton_}) {
        button->installEventFilter(this);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    oToolbar = bar;
    app_.oToolbar = bar;
}

void CVNMAIN::Activate() {
    if (!FirstActivate) {
        return;
    }
    FirstActivate = false;
    FitPicture();
    const bool haveData = !app_.DataDirectory.isEmpty();
    if (haveData) {
        app_.setSearchPath(app_.PathList + QLatin1Char(';') + app_.DataDirectory);
        if (app_.Encrypt) {
            app_.RegisterDataDirectory();
        }
    } else {
        ui().beep();
        ui().warning(CS_AMPROBLEM, oApp->ScreenAvailable(screens::kDataDirectory)
                                       ? CS_NODATADIR
                                       : CS_NODATADIRNOSCREEN);
    }
    if (oToolbar == nullptr) {
        CreateToolbar();
    }
    RefreshMenu();
    if (haveData) {
        // Trees that this build does not have yet are left out rather than
        // greeting every start with a "not available" box.
        if (app_.ScreenAvailable(screens::kIngredientTree)) {
            nButton_->click();
        }
        if (app_.ScreenAvailable(screens::kRecipeTree)) {
            rButton_->click();
        }
    }
}

void CVNMAIN::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FirstActivate) {
        QMetaObject::invokeMethod(this, &CVNMAIN::Activate, Qt::QueuedConnection);
    }
}

void CVNMAIN::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FirstActivate) {
        Activate();
    }
}

void CVNMAIN::closeEvent(QCloseEvent* event) {
    // Unloading the window ends the run once the screens have closed.
    event->ignore();
    EndRun();
}

void CVNMAIN::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitPicture();
}

bool CVNMAIN::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize) {
        FitPicture();
    }
    if ((watched == nButton_ || watched == rButton_) && event->type() == QEvent::EnabledChange) {
        RefreshMenu();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CVNMAIN::FitPicture() {
    const QSize size = mdi_->viewport()->size();
    if (size.isEmpty()) {
        return;
    }
    QPixmap picture(size);
    QPainter painter(&picture);
    QSvgRenderer renderer(QStringLiteral(":/icons/background.svg"));
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    mdi_->setBackground(QBrush(picture));
}

FormWindow* CVNMAIN::AddScreen(cvbaseform* form) {
    auto* window = new FormWindow(form);
    mdi_->addSubWindow(window);
    return window;
}

cvbaseform* CVNMAIN::ActiveScreen() const {
    QMdiSubWindow* window = mdi_->activeSubWindow();
    if (window == nullptr) {
        return nullptr;
    }
    return qobject_cast<cvbaseform*>(window->widget());
}

void CVNMAIN::AddWindowEntry(cvbaseform* form) {
    if (windowMenu_ == nullptr) {
        return;
    }
    QAction* entry = windowMenu_->addAction(form->windowTitle());
    entry->setObjectName(QStringLiteral("window_") + form->objectName());
    QPointer<cvbaseform> target = form;
    connect(entry, &QAction::triggered, this, [this, target] {
        if (target != nullptr) {
            if (auto* window = qobject_cast<QMdiSubWindow*>(target->frame())) {
                mdi_->setActiveSubWindow(window);
            }
        }
    });
}

void CVNMAIN::RemoveWindowEntry(const QString& caption) {
    if (windowMenu_ == nullptr) {
        return;
    }
    for (QAction* action : windowMenu_->actions()) {
        if (action->text() == caption) {
            windowMenu_->removeAction(action);
            action->deleteLater();
            return;
        }
    }
}

void CVNMAIN::ChoosePrinter() {
    if (ui().printerNames().isEmpty()) {
        ui().information(CS_AMPROBLEM, CS_NOPRINTERS);
        return;
    }
    ui().choosePrinter(app_.Printer());
}

QUrl CVNMAIN::HelpUrl(int topic) {
    QUrl url = QUrl::fromLocalFile(CVNApplication::ProgramFolder() + oApp->cHelpFile);
    if (topic > 0) {
        url.setFragment(QStringLiteral("topic%1").arg(topic));
    }
    return url;
}

void CVNMAIN::ShowContents() {
    const QUrl url = HelpUrl(0);
    if (!ui().openUrl(url)) {
        ui().warning(CS_AMPROBLEM, CS_HELPFAILED.arg(url.toLocalFile()));
    }
}

void CVNMAIN::ShowHelp() {
    const cvbaseform* screen = ActiveScreen();
    const int topic = HelpTopic(screen != nullptr ? screen->HelpContextID : HelpContextID);
    const QUrl url = HelpUrl(topic);
    if (!ui().openUrl(url)) {
        ui().warning(CS_AMPROBLEM, CS_HELPFAILED.arg(url.toLocalFile()));
    }
}

void CVNMAIN::ShowHelpNumber() {
    // A debugging aid, switched on by the setting "Wexbury".
    QString wexbury;
    if (!app_.cvregistry.GetValueForKey(QStringLiteral("Wexbury"), wexbury) ||
        wexbury.trimmed().isEmpty()) {
        return;
    }
    const cvbaseform* screen = ActiveScreen();
    const int topic = HelpTopic(screen != nullptr ? screen->HelpContextID : HelpContextID);
    ui().information(CS_ALMANOR, QString::number(topic));
}

void CVNMAIN::AskQuit() {
    if (ui().ask({MessageIcon::Question, MessageButtons::YesNo, CS_ALMANOR, CS_QUITQUESTION}) ==
        Answer::Yes) {
        EndRun();
    }
}

void CVNMAIN::EndRun() {
    // Every screen closes first, newest first; one that refuses (a Cancel
    // in its save question, a save that failed) keeps the program running.
    if (!app_.Cleanup()) {
        app_.lQuitting = false;
        return;
    }
    app_.ClearEvents();
}

void CVNMAIN::ShowAbout() {
    app_.DoModalForm(new aboutbox(app_.screenContext()));
}

bool CVNMAIN::IsTutorialFolder(const QString& folder) const {
    return !findFileNoCase(folder, kTutorialPlayer).isEmpty() &&
           !findFileNoCase(folder, kTutorialFile).isEmpty();
}

QString CVNMAIN::FindTutorialFolder() {
    QString stored;
    if (app_.cvregistry.GetTutorDirectory(stored) && !stored.trimmed().isEmpty()) {
        stored = WithTrailingSeparator(stored.trimmed());
        bool giveUp = false;
        const QStorageInfo storage(stored);
        if (storage.isValid() && isCdRom(storage)) {
            const QString root = storage.rootPath();
            while (QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) {
                if (!ui().okCancel(CS_AMPROBLEM, CS_INSERTDISK.arg(root))) {
                    giveUp = true;
                    break;
                }
                ui().pause(5000);
            }
        }
        if (!giveUp && IsTutorialFolder(stored)) {
            return stored;
        }
    }
    for (;;) {
        const QString chosen = ui().chooseFolder(CS_WHERETUTORIAL, stored);
        if (chosen.isEmpty()) {
            return {};
        }
        if (IsTutorialFolder(chosen)) {
            return WithTrailingSeparator(chosen);
        }
        ui().beep();
        if (!ui().questionYesNo(CS_AMPROBLEM, CS_NOTTUTORIAL)) {
            return {};
        }
    }
}

void CVNMAIN::RunTutorial() {
    const QString folder = FindTutorialFolder();
    if (folder.isEmpty()) {
        return;
    }
    QString file = kTutorialFile;
    const cvbaseform* screen = ActiveScreen();
    if (screen != nullptr && !screen->TutorialFile.isEmpty() &&
        !findFileNoCase(folder, screen->TutorialFile).isEmpty()) {
        file = screen->TutorialFile;
    }
    const QString player = findFileNoCase(folder, kTutorialPlayer);
    if (!ui().startDetached(player, {file}, folder)) {
        ui().warning(CS_AMPROBLEM, CS_TUTORIALFAILED);
        return;
    }
    QString stored;
    app_.cvregistry.GetTutorDirectory(stored);
    if (QDir(stored) != QDir(folder)) {
        app_.cvregistry.SetTutorialDirectory(folder);
    }
}

void CVNMAIN::Error(int number, const QString& method, int line) {
    if ((number == 1 || number == 1552) &&
        method.contains(QStringLiteral("init"), Qt::CaseInsensitive)) {
        ui().warning(CS_AMPROBLEM, CS_DATADIRNOACCESS + QLatin1Char(' ') + app_.DataDirectory);
        app_.DataDirectory.clear();
        return;
    }
    FatalError(number, QStringLiteral("CVNMain Error"), line, method);
}

}  // namespace almanor::app
