#include "maintenance/cleanupscreen.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "maintenance/screen_parts.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

CleanupScreen::CleanupScreen(const app::ScreenContext& context)
    : BaseForm(context), rules_(context) {
    setObjectName(QStringLiteral("CLEANUP"));
    setWindowTitle(tr("Data Clean Up"));
    helpContextId = kHelpTopic;
    setRememberPosition(false);
    auto* layout = new QVBoxLayout(this);
    logBox_ = makeLogBox(this);
    layout->addWidget(logBox_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cleanUpButton_ = makeButton(QStringLiteral("cmdCleanUp"), tr("Clean Up"), this);
    auto* cancelButton = makeButton(QStringLiteral("cmdCancel"), tr("Cancel"), this);
    buttons->addWidget(cleanUpButton_);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(cleanUpButton_, &QPushButton::clicked, this, [this] { cleanUp(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(520, 380);
}

CleanupScreen::~CleanupScreen() = default;

bool CleanupScreen::load() {
    app::Workplace* workplace = context().workplace;
    if (workplace == nullptr || workplace->dataDirectory().isEmpty()) {
        return false;
    }
    if (!rules_.open(workplace->dataDirectory())) {
        return false;
    }
    logBox_->setPlainText(rules_.report());
    logBox_->verticalScrollBar()->setValue(logBox_->verticalScrollBar()->maximum());
    return true;
}

void CleanupScreen::unload() {
    rules_.release();
    BaseForm::unload();
}

void CleanupScreen::cleanUp() {
    switch (rules_.cleanUp()) {
        case CleanupStep::NotOpen:
            return;
        case CleanupStep::Failed:
            logBox_->appendPlainText(rules_.resultLine());
            return;
        case CleanupStep::Completed:
            cleanUpButton_->setText(tr("OK"));
            logBox_->appendPlainText(rules_.resultLine());
            return;
        case CleanupStep::Finished:
            closeWindow();
            return;
    }
}

void CleanupScreen::closeWindow() {
    closeScreen(this);
}

}  // namespace almanor::maintenance
