/*
 * Runs the main window: menus, toolbar, status bar and the area that holds the screens. init
 * builds the menus, and the first showing or activation leads to activate, which creates the
 * toolbar and opens the two tree screens when there is data. Menu commands and buttons go through
 * the application's openScreen, and refreshMenu recomputes what is allowed whenever screens open
 * or close. Closing the window or choosing Quit ends in endRun, which stops the event loop only
 * after the screens have agreed to close.
 */
#include "shell/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "exchange/ui/exchangescreens.h"
#include "shell/aboutbox.h"
#include "shell/application.h"
#include "shell/help_pages.h"
#include "ui/baseform.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "ui/texts.h"

namespace almanor::app {

namespace {

const QString kFirstDayPage = QStringLiteral("first-day.html");
// Key of the stored window position: the destructor writes under it and init reads it back, so
// both must use the same one.
const QString kMainPositionName = QStringLiteral("CVNMAIN");

}  // namespace

// ------------------------------------------------------------------ ToolbarButton

ToolbarButton::ToolbarButton(QWidget* parent) : QToolButton(parent) {}

// Ties the button to the screen it opened: disabled while that form exists, enabled again once the
// form emits released, which calls this method with null. The old connection is cut first, or the
// release of an earlier form would free a button that already belongs to a newer one.
void ToolbarButton::setMyform(BaseForm* form) {
    disconnect(releasedConnection_);
    myform_ = form;
    setEnabled(form == nullptr);
    if (form != nullptr) {
        releasedConnection_ =
            connect(form, &BaseForm::released, this, [this] { setMyform(nullptr); });
    }
}

void HelpButton::mousePressEvent(QMouseEvent* event) {
    // A right press is used up here and does not reach QToolButton, so it yields rightClicked
    // without a normal click.
    if (event->button() == Qt::RightButton) {
        emit rightClicked();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// ------------------------------------------------------------------ FormWindow

FormWindow::FormWindow(BaseForm* form, QWidget* parent) : QMdiSubWindow(parent), form_(form) {
    setObjectName(form->objectName() + QStringLiteral("_window"));
    // Closing destroys this window and with it the form, which setWidget has made its child.
    // Pointers to a form that are kept elsewhere therefore need a guard, as in addWindowEntry.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(form);
    setWindowTitle(form->windowTitle());
    setWindowIcon(form->windowIcon().isNull() ? QIcon(QStringLiteral(":/icons/almanor.svg"))
                                              : form->windowIcon());
    if (QMenu* menu = systemMenu()) {
        menu->setObjectName(objectName() + QStringLiteral("_systemmenu"));
        for (QAction* action : menu->actions()) {
            // The name is built from the visible text: "Stay on &Top" becomes "stayontop" after
            // the window's own name and an underscore. Separators have no text and get
            // "separator".
            QString name = action->text().remove(QLatin1Char('&')).toLower();
            name.remove(QLatin1Char(' '));
            action->setObjectName(objectName() + QStringLiteral("_") +
                                  (name.isEmpty() ? QStringLiteral("separator") : name));
        }
    }
}

// The form is asked before it is released, because a refusal must leave it fully working; the
// event is then ignored and the window stays. A form released earlier, for example by its own
// code, is not asked again.
void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_ != nullptr && !form_->isReleased()) {
        if (!form_->mayClose()) {
            event->ignore();
            return;
        }
        form_->release();
    }
    QMdiSubWindow::closeEvent(event);
}

// ------------------------------------------------------------------ MainWindow

MainWindow::MainWindow(Application& application, QWidget* parent)
    : QMainWindow(parent), app_(application) {
    setObjectName(QStringLiteral("CVNMAIN"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/almanor.svg")));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiarea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport can change size without the main window doing so, for instance when the toolbar
    // is added; the filter lets eventFilter redraw the background then too.
    mdi_->viewport()->installEventFilter(this);
    setCentralWidget(mdi_);
    statusBar()->setObjectName(QStringLiteral("statusbar"));
    dataPathLabel_ = new QLabel(statusBar());
    dataPathLabel_->setObjectName(QStringLiteral("lbldatapath"));
    statusBar()->addPermanentWidget(dataPathLabel_);
}

// The forms are released without asking mayClose, since nothing can be refused at this point.
// subWindowList returns a list of its own, so deleting windows inside the loop does not disturb
// it.
MainWindow::~MainWindow() {
    // Screens still inside go first, while this is still the main window.
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (auto* form = qobject_cast<BaseForm*>(window->widget())) {
            form->release();
        }
        delete window;
    }
    // Cleared after the screens are gone and before the rest is torn down, so that later code does
    // not reach a half-destroyed window through it.
    app_.liveMainWindow = nullptr;
    hide();
    const QRect g = geometry();
    app_.settings.writeWindowPosition(g.top(), g.left(), g.height(), g.width(), kMainPositionName);
    app_.unregisterForm(this);
}

bool MainWindow::init() {
    QString stored;
    // Only the size is taken from the stored text, not the place. Words 3 and 4 are height and
    // width, matching the order top, left, height, width in which the destructor writes them;
    // resize wants them the other way round. A stored size that is not positive is ignored.
    if (app_.settings.readWindowPosition(kMainPositionName, stored) && !stored.isEmpty()) {
        const int height = BaseForm::positionWord(stored, 3);
        const int width = BaseForm::positionWord(stored, 4);
        if (height > 0 && width > 0) {
            resize(width, height);
        }
    } else {
        resize(1024, 720);
    }
    fitPicture();
    setWindowTitle(mainCaption(app_.version));
    // The main window registers itself as well and so counts as a form type; another type beside
    // it is what makes secondFormTypeRegistered true and blocks the change of data directory.
    app_.registerForm(this, formType);
    // Comes before the connection below, because refreshMenu works on the actions created here.
    buildMenu();
    connect(&app_, &ApplicationBase::formsChanged, this, &MainWindow::refreshMenu);
    return true;
}

// Creates the menus once. Most commands test their condition again when triggered instead of
// relying on being greyed out, so a new command needs its rule in two places: in its handler here
// and in refreshMenu.
void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MAIN"));

    fileMenu_ = bar->addMenu(tr("&File"));
    fileMenu_->setObjectName(QStringLiteral("menu_file"));
    fileMenu_->menuAction()->setObjectName(QStringLiteral("pad_file"));
    openMenu_ = fileMenu_->addMenu(tr("&Open..."));
    openMenu_->setObjectName(QStringLiteral("menu_open"));
    openMenu_->menuAction()->setObjectName(QStringLiteral("action_open"));
    openNutritionAction_ = openMenu_->addAction(tr("&Nutrition Data"));
    openNutritionAction_->setObjectName(QStringLiteral("action_opennutrition"));
    // The command presses the toolbar button instead of opening the screen itself, because the
    // button's handler is what ties the form to the button and disables it. Until createToolbar
    // has run there is no button, and the command does nothing.
    connect(openNutritionAction_, &QAction::triggered, this, [this] {
        refreshMenu();
        if (nButton_ != nullptr && nButton_->isEnabled()) {
            nButton_->click();
        }
    });
    openRecipesAction_ = openMenu_->addAction(tr("&Recipe List"));
    openRecipesAction_->setObjectName(QStringLiteral("action_openrecipes"));
    connect(openRecipesAction_, &QAction::triggered, this, [this] {
        refreshMenu();
        if (rButton_ != nullptr && rButton_->isEnabled()) {
            rButton_->click();
        }
    });
    openAllergensAction_ = openMenu_->addAction(tr("&Allergens List"));
    openAllergensAction_->setObjectName(QStringLiteral("action_openallergens"));
    connect(openAllergensAction_, &QAction::triggered, this, [this] {
        // isTagOpen compares a screen's tag, whereas isScreenOpen, used for backup and restore,
        // compares its object name. The constant passed has to fit the test.
        if (!app_.isTagOpen(screens::kAllergensList)) {
            openFromMenu(screens::kAllergensList);
        }
    });
    openFormattingAction_ = openMenu_->addAction(tr("Allergen &Formatting"));
    openFormattingAction_->setObjectName(QStringLiteral("action_openallergenformatting"));
    connect(openFormattingAction_, &QAction::triggered, this,
            [this] { openFromMenu(screens::kAllergenFormatting); });

    QAction* printer = fileMenu_->addAction(tr("&Printer..."));
    printer->setObjectName(QStringLiteral("action_printer"));
    connect(printer, &QAction::triggered, this, &MainWindow::choosePrinter);
    QAction* preferences = fileMenu_->addAction(tr("Pr&eferences..."));
    preferences->setObjectName(QStringLiteral("action_preferences"));
    connect(preferences, &QAction::triggered, this, [this] {
        if (!app_.isTagOpen(screens::kPreferences)) {
            openFromMenu(screens::kPreferences);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file1"));
    dataDirectoryAction_ = fileMenu_->addAction(tr("&Change Data Directory..."));
    dataDirectoryAction_->setObjectName(QStringLiteral("action_datadirectory"));
    connect(dataDirectoryAction_, &QAction::triggered, this, [this] {
        if (!app_.secondFormTypeRegistered()) {
            openFromMenu(screens::kDataDirectory);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file2"));
    backupAction_ = fileMenu_->addAction(tr("&Backup Data..."));
    backupAction_->setObjectName(QStringLiteral("action_backup"));
    backupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Ctrl+B can trigger this without the menu ever being shown, so the handler looks at the
    // register itself.
    connect(backupAction_, &QAction::triggered, this, [this] {
        if (!app_.isScreenOpen(screens::kBackup)) {
            openFromMenu(screens::kBackup);
        }
    });
    restoreAction_ = fileMenu_->addAction(tr("&Restore Data..."));
    restoreAction_->setObjectName(QStringLiteral("action_restore"));
    connect(restoreAction_, &QAction::triggered, this, [this] {
        if (!app_.isScreenOpen(screens::kRestore)) {
            openFromMenu(screens::kRestore);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_exchange"));
    exportAction_ = fileMenu_->addAction(tr("E&xport..."));
    exportAction_->setObjectName(QStringLiteral("action_export"));
    connect(exportAction_, &QAction::triggered, this, [this] {
        // The open test goes by form name and the opening by screen key; these are two separate
        // constants and must not be swapped.
        if (!app_.dataDirectory.isEmpty() && !app_.isScreenOpen(exchange::kExportFormName)) {
            openFromMenu(exchange::kExportScreen);
        }
    });
    importAction_ = fileMenu_->addAction(tr("&Import..."));
    importAction_->setObjectName(QStringLiteral("action_import"));
    connect(importAction_, &QAction::triggered, this, [this] {
        if (!app_.dataDirectory.isEmpty() && !app_.isScreenOpen(exchange::kImportFormName)) {
            openFromMenu(exchange::kImportScreen);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file3"));
    cleanupAction_ = fileMenu_->addAction(tr("&Data Cleanup"));
    cleanupAction_->setObjectName(QStringLiteral("action_cleanup"));
    connect(cleanupAction_, &QAction::triggered, this, [this] {
        if (!app_.dataDirectory.isEmpty()) {
            openFromMenu(screens::kCleanup);
        }
    });
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("separator_file4"));
    QAction* quit = fileMenu_->addAction(tr("&Quit"));
    quit->setObjectName(QStringLiteral("action_quit"));
    connect(quit, &QAction::triggered, this, &MainWindow::endRun);

    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menu_help"));
    help->menuAction()->setObjectName(QStringLiteral("pad_help"));
    QAction* contents = help->addAction(tr("&Contents..."));
    contents->setObjectName(QStringLiteral("action_contents"));
    connect(contents, &QAction::triggered, this, &MainWindow::showContents);
    help->addSeparator()->setObjectName(QStringLiteral("separator_help1"));
    QAction* about = help->addAction(tr("&About Almanor..."));
    about->setObjectName(QStringLiteral("action_about"));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);

    windowMenu_ = bar->addMenu(tr("Select &Window"));
    windowMenu_->setObjectName(QStringLiteral("menu_window"));
    windowMenu_->menuAction()->setObjectName(QStringLiteral("pad_window"));
    windowMenu_->menuAction()->setStatusTip(tr("Window"));

    // dataDirectory is a plain member that announces no change, so the states are read afresh each
    // time a menu is about to show.
    connect(fileMenu_, &QMenu::aboutToShow, this, &MainWindow::refreshMenu);
    connect(openMenu_, &QMenu::aboutToShow, this, &MainWindow::refreshMenu);
    refreshMenu();
}

// Derives the command states and the path label anew from the application and the two tree
// buttons, so it can be called repeatedly and in any order. Before buildMenu has run there are no
// actions to set, hence the early return.
void MainWindow::refreshMenu() {
    if (fileMenu_ == nullptr) {
        return;
    }
    dataDirectoryAction_->setEnabled(!app_.secondFormTypeRegistered());
    backupAction_->setEnabled(!app_.isScreenOpen(screens::kBackup));
    restoreAction_->setEnabled(!app_.isScreenOpen(screens::kRestore));
    cleanupAction_->setEnabled(!app_.dataDirectory.isEmpty());
    exportAction_->setEnabled(!app_.dataDirectory.isEmpty() &&
                              !app_.isScreenOpen(exchange::kExportFormName));
    importAction_->setEnabled(!app_.dataDirectory.isEmpty() &&
                              !app_.isScreenOpen(exchange::kImportFormName));
    // These two follow the toolbar buttons, not the register: with no toolbar yet, or with the
    // button disabled by its open screen, the command is greyed out.
    openNutritionAction_->setEnabled(nButton_ != nullptr && nButton_->isEnabled());
    openRecipesAction_->setEnabled(rButton_ != nullptr && rButton_->isEnabled());
    openAllergensAction_->setEnabled(!app_.isTagOpen(screens::kAllergensList));
    dataPathLabel_->setText(app_.dataDirectory.isEmpty()
                                ? tr("No data directory")
                                : tr("Data: ") + QDir::toNativeSeparators(app_.dataDirectory));
}

void MainWindow::openFromMenu(const QString& key) {
    app_.openScreen(key);
}

void MainWindow::createToolbar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("mainbar"));
    bar->setWindowTitle(QString());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->toggleViewAction()->setObjectName(QStringLiteral("action_togglemainbar"));

    auto addScreenButton = [this, bar](const QString& name, const QString& icon, const QString& tip,
                                       const QString& key) {
        auto* button = new ToolbarButton(bar);
        button->setObjectName(name);
        button->setIcon(QIcon(icon));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        // openScreen may return null; the button then stays enabled, so the user can try again.
        connect(button, &QToolButton::clicked, this, [this, button, key] {
            if (BaseForm* form = app_.openScreen(key)) {
                button->setMyform(form);
            }
        });
        // Qt calls slots in the order they were connected, so this refresh runs after the handler
        // above and sees the button already disabled.
        connect(button, &QToolButton::clicked, this, &MainWindow::refreshMenu);
        bar->addWidget(button)->setObjectName(name + QStringLiteral("_action"));
        return button;
    };
    nButton_ = addScreenButton(QStringLiteral("N"), QStringLiteral(":/icons/tomato.svg"),
                               texts::tipNutrition(), screens::kIngredientTree);
    rButton_ = addScreenButton(QStringLiteral("R"), QStringLiteral(":/icons/bowl.svg"),
                               texts::tipRecipes(), screens::kRecipeTree);
    bar->addSeparator()->setObjectName(QStringLiteral("separator_bar1"));

    auto* tutor = new QToolButton(bar);
    tutor->setObjectName(QStringLiteral("tutorbutton"));
    tutor->setIcon(QIcon(QStringLiteral(":/icons/tutorial.svg")));
    tutor->setToolTip(texts::tipTutorial());
    tutor->setAutoRaise(true);
    connect(tutor, &QToolButton::clicked, this, &MainWindow::runTutorial);
    bar->addWidget(tutor)->setObjectName(QStringLiteral("tutorbutton_action"));

    auto* helpButton = new HelpButton(bar);
    helpButton->setObjectName(QStringLiteral("H"));
    helpButton->setText(QStringLiteral("?"));
    helpButton->setToolTip(texts::tipHelp());
    helpButton->setAutoRaise(true);
    connect(helpButton, &QToolButton::clicked, this, &MainWindow::showHelp);
    connect(helpButton, &HelpButton::rightClicked, this, &MainWindow::showHelpNumber);
    bar->addWidget(helpButton)->setObjectName(QStringLiteral("H_action"));
    bar->addSeparator()->setObjectName(QStringLiteral("separator_bar2"));

    auto* quitButton = new QToolButton(bar);
    quitButton->setObjectName(QStringLiteral("Q"));
    quitButton->setText(QStringLiteral("Q"));
    quitButton->setToolTip(texts::tipQuit());
    quitButton->setAutoRaise(true);
    connect(quitButton, &QToolButton::clicked, this, &MainWindow::askQuit);
    bar->addWidget(quitButton)->setObjectName(QStringLiteral("Q_action"));

    // The caption buttons take the size of the picture buttons.
    for (QToolButton* button : {static_cast<QToolButton*>(helpButton), quitButton}) {
        QFont font = button->font();
        font.setBold(true);
        // A 10 point font becomes 11.5 points.
        font.setPointSizeF(font.pointSizeF() * 1.15);
        button->setFont(font);
        // The N button must exist by now, as its size hint sets the minimum for both caption
        // buttons.
        button->setMinimumSize(nButton_->sizeHint());
    }
    // Buttons follow the screens they opened; the menu follows the buttons.
    for (ToolbarButton* button : {nButton_, rButton_}) {
        // A button disabled or enabled by setMyform receives EnabledChange, which eventFilter
        // turns into a menu refresh. This covers the release of a form, where no click takes
        // place.
        button->installEventFilter(this);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    // From here on toolbar is not null, which keeps activate from building a second one.
    toolbar = bar;
    app_.toolbar = bar;
}

// Finishes the start once the window is visible. It is reached from both showEvent and
// changeEvent, and firstActivate lets the first of them do the work.
void MainWindow::activate() {
    if (!firstActivate) {
        return;
    }
    // Cleared before anything else, because the warning below and the screens opened here can move
    // the activation away and back, which would enter this method again.
    firstActivate = false;
    fitPicture();
    const bool haveData = !app_.dataDirectory.isEmpty();
    if (haveData) {
        // The path is rebuilt from pathList instead of being extended, so an earlier data
        // directory does not stay in it.
        app_.setSearchPath(app_.pathList + QLatin1Char(';') + app_.dataDirectory);
        if (app_.encrypt) {
            app_.registerDataDirectoryFiles();
        }
    } else {
        ui().beep();
        // The wording depends on whether the screen for choosing a directory exists; if not, the
        // text must not send the user there.
        ui().warning(texts::almanorProblem(),
                     runningApplication->screenAvailable(screens::kDataDirectory)
                         ? texts::noDataDirectory()
                         : texts::noDataDirectoryNoScreen());
    }
    if (toolbar == nullptr) {
        createToolbar();
    }
    refreshMenu();
    if (haveData) {
        // Trees that this build does not have yet are left out rather than
        // greeting every start with a "not available" box.
        if (app_.screenAvailable(screens::kIngredientTree)) {
            // Clicking, rather than calling openScreen, runs the same handler as the user would,
            // so the button is tied to its form. This needs the toolbar created above.
            nButton_->click();
        }
        if (app_.screenAvailable(screens::kRecipeTree)) {
            rButton_->click();
        }
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstActivate) {
        // Waits for the event loop, so the window is already shown when messages or screens
        // appear. If activation arrives sooner, changeEvent does the work and this late call
        // returns at once.
        QTimer::singleShot(0, this, &MainWindow::activate);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivate) {
        activate();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Unloading the window ends the run once the screens have closed.
    event->ignore();
    // The event stays ignored even when the screens agree to close: the window is not closed by
    // Qt, the run ends through the event loop instead.
    endRun();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitPicture();
}

// Only watches: the result comes from the base class, so the viewport and the buttons still
// receive their events.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize) {
        fitPicture();
    }
    if ((watched == nButton_ || watched == rButton_) && event->type() == QEvent::EnabledChange) {
        refreshMenu();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Draws the background anew at the exact size of the viewport, stretching it in both directions so
// that no edge stays bare. It runs on each resize.
void MainWindow::fitPicture() {
    const QSize size = mdi_->viewport()->size();
    // Before the first layout the viewport can be empty, and a pixmap of no size cannot be painted
    // on.
    if (size.isEmpty()) {
        return;
    }
    QPixmap picture(size);
    QPainter painter(&picture);
    QSvgRenderer renderer(QStringLiteral(":/icons/background.svg"));
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter must let go of the pixmap before it is copied into the brush.
    painter.end();
    mdi_->setBackground(QBrush(picture));
}

// Wraps the form in a frame and places it in the area, which becomes the frame's owner. Showing it
// is left to the caller.
FormWindow* MainWindow::addScreen(BaseForm* form) {
    auto* window = new FormWindow(form);
    mdi_->addSubWindow(window);
    return window;
}

// Null when no window is active or when the active one holds something other than a BaseForm;
// showHelp then falls back to the main window's own topic.
BaseForm* MainWindow::activeScreen() const {
    QMdiSubWindow* window = mdi_->activeSubWindow();
    if (window == nullptr) {
        return nullptr;
    }
    return qobject_cast<BaseForm*>(window->widget());
}

void MainWindow::addWindowEntry(BaseForm* form) {
    if (windowMenu_ == nullptr) {
        return;
    }
    QAction* entry = windowMenu_->addAction(form->windowTitle());
    entry->setObjectName(QStringLiteral("window_") + form->objectName());
    // The menu entry can outlive the form, so the handler keeps a guarded pointer that turns null
    // when the form is destroyed; the entry then does nothing.
    QPointer<BaseForm> target = form;
    connect(entry, &QAction::triggered, this, [this, target] {
        if (target != nullptr) {
            if (auto* window = qobject_cast<QMdiSubWindow*>(target->frame())) {
                mdi_->setActiveSubWindow(window);
            }
        }
    });
}

// Entries are found by their text, so the caption must be the one the form had in addWindowEntry.
// The search stops at the first match, and a caption that is not in the menu changes nothing.
void MainWindow::removeWindowEntry(const QString& caption) {
    if (windowMenu_ == nullptr) {
        return;
    }
    for (QAction* action : windowMenu_->actions()) {
        if (action->text() == caption) {
            windowMenu_->removeAction(action);
            // removeAction takes the entry out of the menu but does not delete it. The deletion is
            // put off because this may be running inside the entry's own triggered signal.
            action->deleteLater();
            return;
        }
    }
}

void MainWindow::choosePrinter() {
    if (ui().printerNames().isEmpty()) {
        ui().information(texts::almanorProblem(), texts::noPrinters());
        return;
    }
    ui().choosePrinter(app_.printer());
}

QString MainWindow::helpContents() {
    return shippedFile(runningApplication->helpFile);
}

QUrl MainWindow::helpUrl(int topic) {
    return helpTopicUrl(helpContents(), topic);
}

void MainWindow::showContents() {
    const QUrl url = helpUrl(0);
    if (!ui().openUrl(url)) {
        ui().warning(texts::almanorProblem(), texts::helpFailed().arg(url.toLocalFile()));
    }
}

void MainWindow::showHelp() {
    const BaseForm* screen = activeScreen();
    // The active screen decides the topic; with none, the main window's own context number is
    // used. showHelpNumber works the number out the same way, so it displays what the "?" would
    // open.
    const int topic = helpTopic(screen != nullptr ? screen->helpContextId : helpContextId);
    const QUrl url = helpUrl(topic);
    if (!ui().openUrl(url)) {
        ui().warning(texts::almanorProblem(), texts::helpFailed().arg(url.toLocalFile()));
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // F1 outside every screen (a screen answers its own): as the "?".
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        showHelp();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::showHelpNumber() {
    // A debugging aid, switched on by the setting "Wexbury".
    QString wexbury;
    // A setting that is missing or blank leaves the right click without effect; any other text
    // switches the display on.
    if (!app_.settings.readKeyValue(QStringLiteral("Wexbury"), wexbury) ||
        wexbury.trimmed().isEmpty()) {
        return;
    }
    const BaseForm* screen = activeScreen();
    const int topic = helpTopic(screen != nullptr ? screen->helpContextId : helpContextId);
    ui().information(texts::almanor(), QString::number(topic));
}

void MainWindow::askQuit() {
    if (ui().ask({MessageIcon::Question, MessageButtons::YesNo, texts::almanor(),
                  texts::quitQuestion()}) == Answer::Yes) {
        endRun();
    }
}

void MainWindow::endRun() {
    // Every screen closes first, newest first; one that refuses (a Cancel
    // in its save question, a save that failed) keeps the program running.
    if (!app_.closeAllScreens()) {
        // A refusal calls off the whole quit, so the flag is withdrawn and the program carries on
        // with the screens that are still open.
        app_.quitting = false;
        return;
    }
    // Only the loop is stopped here; the window itself is still alive and saves its position
    // later, in its destructor.
    app_.stopEventLoop();
}

void MainWindow::showAbout() {
    app_.showModalForm(new AboutBox(app_, app_.screenContext()));
}

void MainWindow::runTutorial() {
    // The manual's walk through a first day with the program.
    const QUrl url = helpPageUrl(helpContents(), kFirstDayPage);
    if (!ui().openUrl(url)) {
        ui().warning(texts::almanorProblem(), texts::helpFailed().arg(url.toLocalFile()));
    }
}

// Errors 1 and 1552 during access to the data directory are survivable: the user is warned and the
// program goes on without a directory. The same numbers under another kind, and other numbers, go
// to fatalError.
void MainWindow::reportError(ErrorKind kind, int number, const QString& where, int line) {
    if (kind == ErrorKind::DataDirectoryAccess && (number == 1 || number == 1552)) {
        ui().warning(texts::almanorProblem(),
                     texts::dataDirectoryNotAccessible() + QLatin1Char(' ') + app_.dataDirectory);
        // Cleared after the warning, which still shows the path. From then on the commands that
        // need data do nothing, as they test for an empty directory.
        app_.dataDirectory.clear();
        return;
    }
    fatalError(number, QStringLiteral("CVNMain Error"), line, where);
}

}  // namespace almanor::app
