#include "maintenance/restorescreen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "maintenance/cliplabel.h"
#include "maintenance/runpanel.h"
#include "maintenance/screen_parts.h"
#include "maintenance/texts.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

RestoreScreen::RestoreScreen(const app::ScreenContext& context)
    : BaseForm(context), rules_(context) {
    setObjectName(QStringLiteral("restore"));
    setWindowTitle(tr("Data Restore"));
    helpContextId = 12500;
    auto* grid = new QGridLayout(this);
    archiveLabel_ = makePathLabel(QStringLiteral("Label1"), this);
    destinationLabel_ = makePathLabel(QStringLiteral("Label8"), this);
    createdOnLabel_ = new QLabel(this);
    createdOnLabel_->setObjectName(QStringLiteral("lblCreatedOnVal"));
    createdFromLabel_ = makePathLabel(QStringLiteral("lblCreatedFrom"), this);
    auto* archiveButton =
        makeButton(QStringLiteral("cmdSelectArchive"), texts::selectCaption(), this);
    auto* destinationButton =
        makeButton(QStringLiteral("cmdSelectDestination"), texts::selectCaption(), this);
    restoreButton_ = makeButton(QStringLiteral("cmdRestore"), tr("Restore"), this);
    run_ = std::make_unique<RunPanel>(this);
    grid->addWidget(new QLabel(texts::sourceCaption(), this), 0, 0);
    grid->addWidget(archiveLabel_, 0, 1);
    grid->addWidget(archiveButton, 0, 2);
    grid->addWidget(new QLabel(tr("Created on:"), this), 1, 0);
    grid->addWidget(createdOnLabel_, 1, 1);
    grid->addWidget(new QLabel(tr("From:"), this), 2, 0);
    grid->addWidget(createdFromLabel_, 2, 1);
    grid->addWidget(new QLabel(texts::destinationCaption(), this), 3, 0);
    grid->addWidget(destinationLabel_, 3, 1);
    grid->addWidget(destinationButton, 3, 2);
    app::BaseForm::setHelpId(archiveButton, 12501);
    app::BaseForm::setHelpId(destinationButton, 12502);
    run_->addRows(grid, 4, {12503, 12504, 12505}, restoreButton_);

    rules_.setChangedHandler([this] { showState(); });
    connect(archiveButton, &QPushButton::clicked, this, [this] { rules_.chooseArchive(); });
    connect(destinationButton, &QPushButton::clicked, this, [this] { rules_.chooseDestination(); });
    connect(restoreButton_, &QPushButton::clicked, this, [this] { (void)runRestore(); });
    resize(560, 460);
}

RestoreScreen::~RestoreScreen() = default;

bool RestoreScreen::load() {
    app::Workplace* workplace = context().workplace;
    if (workplace == nullptr) {
        return false;
    }
    return rules_.start();
}

data::RestoreReport RestoreScreen::runRestore() {
    return rules_.run(*run_);
}

QLabel* RestoreScreen::statusLabel() const {
    return run_->statusLabel();
}

QPlainTextEdit* RestoreScreen::logBox() const {
    return run_->logBox();
}

void RestoreScreen::showState() {
    archiveLabel_->setPath(rules_.archive());
    destinationLabel_->setPath(rules_.destination());
    createdOnLabel_->setText(rules_.createdOn());
    createdFromLabel_->setPath(rules_.createdFrom());
    restoreButton_->setEnabled(rules_.canRestore());
}

}  // namespace almanor::maintenance
