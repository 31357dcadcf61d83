/*
 * Builds the data directory screen, passes its button clicks to the rules object and repaints from
 * that object's state. The rules send no signals, so a handler that changes them calls refresh
 * afterwards, which shows the directory and enables Close only for a usable one. The dialog turns
 * the form's closeRequested and cancelRequested into its own results, and runDataDirectoryScreen
 * compares the directory before and after to decide whether the main menu needs refreshing.
 */
#include "shell/datadirectorywindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/application.h"
#include "shell/mainwindow.h"
#include "ui/interaction.h"

namespace almanor::app {

// The rules bind to the gateway by reference here, so the context must carry one before
// construction; runDataDirectoryScreen returns early without it.
DataDirectoryWindow::DataDirectoryWindow(Application& application, const ScreenContext& context,
                                         QWidget* parent)
    : BaseForm(context, nullptr, parent), logic_(application, *context.gateway, context.ui()) {
    setObjectName(QStringLiteral("datadirectory"));
    setWindowTitle(texts::setDataDirectory());
    helpContextId = 11200;
    trackInstance = false;
    setRememberPosition(false);
}

DataDirectoryWindow::~DataDirectoryWindow() = default;

bool DataDirectoryWindow::load() {
    return context().gateway != nullptr;
}

bool DataDirectoryWindow::init() {
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(texts::currentDataDirectory(), this);
    caption->setObjectName(QStringLiteral("lblcurrent"));
    layout->addWidget(caption);
    directoryLabel_ = new QLabel(this);
    directoryLabel_->setObjectName(QStringLiteral("lbldirectory"));
    setHelpId(directoryLabel_, 11204);
    directoryLabel_->setMinimumWidth(360);
    directoryLabel_->setFrameShape(QFrame::StyledPanel);
    directoryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(directoryLabel_);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& name, const QString& text, int topic) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        setHelpId(b, topic);
        // Push buttons in a dialog are auto-default, and Enter would press one of them; switching
        // that off keeps Enter from starting a change of directory.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    changeButton_ = button(QStringLiteral("cmdchange"), tr("Change..."), 11201);
    newButton_ = button(QStringLiteral("cmdnew"), tr("New..."), 11205);
    sampleButton_ = button(QStringLiteral("cmdsample"), tr("Sample..."), 11206);
    buttons->addStretch();
    closeButton_ = button(QStringLiteral("cmdclose"), tr("Close"), 11203);
    cancelButton_ = button(QStringLiteral("cmdcancel"), tr("Cancel"), 11202);
    layout->addLayout(buttons);

    connect(changeButton_, &QPushButton::clicked, this, &DataDirectoryWindow::changeClicked);
    connect(newButton_, &QPushButton::clicked, this, [this] { createClicked(false); });
    connect(sampleButton_, &QPushButton::clicked, this, [this] { createClicked(true); });
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (logic_.canClose()) {
            emit closeRequested();
        }
    });
    // The old directory is restored before the signal goes out, because the dialog closes on it
    // and its caller then reads the application's directory.
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        logic_.cancel();
        refresh();
        emit cancelRequested();
    });

    // open fills the state that refresh displays, so it has to come first.
    logic_.open();
    refresh();
    return true;
}

void DataDirectoryWindow::refresh() {
    directoryLabel_->setText(logic_.shownDirectory.isEmpty()
                                 ? QStringLiteral("(none)")
                                 : QDir::toNativeSeparators(logic_.shownDirectory));
    closeButton_->setEnabled(logic_.newIsOk);
}

void DataDirectoryWindow::changeClicked() {
    const QString start =
        logic_.shownDirectory.isEmpty() ? QDir::homePath() : logic_.shownDirectory;
    const QString folder = context().ui().chooseFolder(texts::chooseDataDirectory(), start);
    if (folder.isEmpty()) {
        return;
    }
    // The result is not needed: refresh reads newIsOk and shownDirectory, which carry the outcome
    // of success and failure alike.
    logic_.change(folder);
    refresh();
}

void DataDirectoryWindow::createClicked(bool sample) {
    const QString folder = context().ui().chooseFolder(
        sample ? texts::chooseSampleDirectory() : texts::chooseNewDataDirectory(),
        QDir::homePath());
    if (folder.isEmpty()) {
        return;
    }
    logic_.createAndUse(folder, sample);
    refresh();
}

DataDirectoryDialog::DataDirectoryDialog(Application& application, const ScreenContext& context,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("datadirectory_dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    form_ = new DataDirectoryWindow(application, context, this);
    form_->load();
    form_->init();
    setWindowTitle(form_->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // The dialog keeps to its size hint, so it follows the label when a longer path is shown and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(form_, &DataDirectoryWindow::closeRequested, this, &QDialog::accept);
    // done goes past the overridden reject, which refuses while the choice is unusable; Cancel
    // must still get out then, for instance after a start without any directory.
    connect(form_, &DataDirectoryWindow::cancelRequested, this,
            [this] { QDialog::done(QDialog::Rejected); });
}

void DataDirectoryDialog::reject() {
    // Escape and the window's close box close it only with a usable choice.
    if (form_->logic().canClose()) {
        QDialog::reject();
    }
}

void runDataDirectoryScreen(Application& application, const ScreenContext& context) {
    Application* app = &application;
    if (context.gateway == nullptr) {
        return;
    }
    // A change followed by Cancel ends with the same text as before, so the menu is left alone. A
    // lasting change affects the commands that depend on data and the path in the status bar.
    const QString before = app->dataDirectory;
    DataDirectoryDialog dialog(application, context, app->mainWindow());
    context.ui().execDialog(dialog);
    if (app->dataDirectory != before && app->mainWindow() != nullptr) {
        app->mainWindow()->refreshMenu();
    }
}

}  // namespace almanor::app
