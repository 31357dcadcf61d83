#include "reports/reportfooterdialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "ui/datagateway.h"
#include "ui/screencontext.h"
#include "reports/texts.h"

namespace almanor::reports {

ReportFooterDialog::ReportFooterDialog(data::Workspace& workspace, app::Interaction& ui, QWidget* parent)
    : QDialog(parent), logic_(workspace), ui_(ui) {
    setObjectName(QStringLiteral("repparams"));
    setWindowTitle(REPPARAMS_CAPTION);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    sectionA_ = new QPlainTextEdit(this);
    sectionA_->setObjectName(QStringLiteral("edtcodetail"));
    sectionA_->setToolTip(QStringLiteral("Suggested Use: Company Info"));
    sectionB_ = new QPlainTextEdit(this);
    sectionB_->setObjectName(QStringLiteral("edtdisclaimer"));
    sectionB_->setToolTip(QStringLiteral("Suggested Use: Disclaimer"));
    for (QPlainTextEdit* box : {sectionA_, sectionB_}) {
        box->setTabChangesFocus(true);
        box->setMinimumSize(box->fontMetrics().averageCharWidth() * 56,
                            box->fontMetrics().height() * 5);
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdok"));
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("cmdsave"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    for (QPushButton* b : {ok_, save_, cancel_}) {
        b->setAutoDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Section A"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(sectionA_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Section B"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(sectionB_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    opened_ = logic_.open().ok();
    sectionA_->setPlainText(logic_.codetail());
    sectionB_->setPlainText(logic_.disclaimer());
    sectionA_->setEnabled(opened_);
    sectionB_->setEnabled(opened_);
    save_->setEnabled(opened_);

    connect(sectionA_, &QPlainTextEdit::textChanged, this,
            [this] { (void)logic_.setCodetail(sectionA_->toPlainText()); });
    connect(sectionB_, &QPlainTextEdit::textChanged, this,
            [this] { (void)logic_.setDisclaimer(sectionB_->toPlainText()); });
    connect(ok_, &QPushButton::clicked, this, &ReportFooterDialog::okClicked);
    connect(save_, &QPushButton::clicked, this, &ReportFooterDialog::saveClicked);
    connect(cancel_, &QPushButton::clicked, this, &ReportFooterDialog::cancelClicked);
}

void ReportFooterDialog::okClicked() {
    if (!opened_ || logic_.checksave(ui_)) {
        closing_ = true;
        accept();
    }
}

void ReportFooterDialog::saveClicked() {
    if (logic_.changed() && !logic_.save()) {
        ui_.beep();
        ui_.warning(CS_AMPROBLEM, REPPARAMS_COULDNOTUPDATE);
        return;
    }
    closing_ = true;
    accept();
}

void ReportFooterDialog::cancelClicked() {
    logic_.discard();
    closing_ = true;
    reject();
}

void ReportFooterDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || !opened_ || logic_.checksave(ui_)) {
        if (!closing_) {
            logic_.discard();
        }
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

bool ReportFooterDialog::Edit(const app::ScreenContext& context, QWidget* parent) {
    app::Interaction& ui = context.ui();
    if (context.gateway == nullptr || context.workplace == nullptr) {
        return false;
    }
    app::DataError error;
    auto database = context.gateway->openDatabase(context.workplace->dataDirectory(), error);
    if (!database) {
        ui.warning(CS_AMPROBLEM, error.text);
        return false;
    }
    auto handle = database->openWorkspace(
        {app::CursorUse{QString::fromLatin1(ReportFooterRules::kAlias), QStringLiteral("repparams"),
                        QString(), app::Buffering::OptimisticTable}},
        error);
    if (!handle) {
        ui.warning(CS_AMPROBLEM, error.text);
        return false;
    }
    ReportFooterDialog screen(handle->workspace(), ui, parent);
    ui.execDialog(screen);
    return true;
}

}  // namespace almanor::reports
