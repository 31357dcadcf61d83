#include "maintenance/backupscreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "maintenance/cliplabel.h"
#include "maintenance/runpanel.h"
#include "maintenance/screen_parts.h"
#include "maintenance/texts.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

BackupScreen::BackupScreen(const app::ScreenContext& context) : BaseForm(context), rules_(context) {
    setObjectName(QStringLiteral("backup"));
    setWindowTitle(tr("Data Backup"));
    helpContextId = 12400;
    auto* grid = new QGridLayout(this);
    sourceLabel_ = makePathLabel(QStringLiteral("Label8"), this);
    destinationLabel_ = makePathLabel(QStringLiteral("Label1"), this);
    auto* sourceButton =
        makeButton(QStringLiteral("cmdSelectSource"), texts::selectCaption(), this);
    auto* destinationButton =
        makeButton(QStringLiteral("cmdSelectDestination"), texts::selectCaption(), this);
    includeLogsBox_ = new QCheckBox(tr("Include Log Files"), this);
    includeLogsBox_->setObjectName(QStringLiteral("chkLogs"));
    backupButton_ = makeButton(QStringLiteral("cmdBackup"), tr("Backup"), this);
    run_ = std::make_unique<RunPanel>(this);
    grid->addWidget(new QLabel(texts::sourceCaption(), this), 0, 0);
    grid->addWidget(sourceLabel_, 0, 1);
    grid->addWidget(sourceButton, 0, 2);
    grid->addWidget(new QLabel(texts::destinationCaption(), this), 1, 0);
    grid->addWidget(destinationLabel_, 1, 1);
    grid->addWidget(destinationButton, 1, 2);
    grid->addWidget(includeLogsBox_, 2, 1);
    app::BaseForm::setHelpId(sourceButton, 12401);
    app::BaseForm::setHelpId(destinationButton, 12401);
    run_->addRows(grid, 3, {12402, 12403, 12404}, backupButton_);

    rules_.setChangedHandler([this] { showState(); });
    connect(sourceButton, &QPushButton::clicked, this, [this] { rules_.chooseSource(); });
    connect(destinationButton, &QPushButton::clicked, this, [this] { rules_.chooseDestination(); });
    connect(includeLogsBox_, &QCheckBox::toggled, this,
            [this](bool checked) { rules_.setIncludeLogFiles(checked); });
    connect(backupButton_, &QPushButton::clicked, this, [this] { (void)runBackup(); });
    resize(560, 420);
}

BackupScreen::~BackupScreen() = default;

bool BackupScreen::load() {
    // The screen opens no tables: a backup runs with the data closed.
    app::Workplace* workplace = context().workplace;
    if (workplace == nullptr) {
        return false;
    }
    rules_.setSource(workplace->dataDirectory());
    return true;
}

data::ArchiveReport BackupScreen::runBackup() {
    return rules_.run(*run_);
}

QLabel* BackupScreen::statusLabel() const {
    return run_->statusLabel();
}

QPlainTextEdit* BackupScreen::logBox() const {
    return run_->logBox();
}

void BackupScreen::showState() {
    sourceLabel_->setPath(rules_.source());
    destinationLabel_->setPath(rules_.destination());
    backupButton_->setEnabled(rules_.canBackUp());
}

}  // namespace almanor::maintenance
