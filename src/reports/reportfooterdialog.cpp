/*
 * Edits the two footer texts and settles what happens to changes when the screen closes. The
 * constructor opens the table through the rules, fills the boxes and then passes each edit
 * straight back to the rules, which therefore hold the current text whenever a button asks them to
 * save or discard. Every way out ends in accept, reject or closeEvent, and closing_ tells
 * closeEvent that a button has already settled the matter. editFooterTexts supplies the workspace
 * and runs the screen.
 */
#include "reports/reportfooterdialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/texts.h"
#include "ui/datagateway.h"
#include "ui/screencontext.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::reports {

ReportFooterDialog::ReportFooterDialog(data::Workspace& workspace, app::Interaction& ui,
                                       QWidget* parent)
    : QDialog(parent), rules_(workspace), ui_(ui) {
    setObjectName(QStringLiteral("repparams"));
    setWindowTitle(texts::footerCaption());
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    sectionA_ = new QPlainTextEdit(this);
    sectionA_->setObjectName(QStringLiteral("edtcodetail"));
    sectionA_->setToolTip(tr("Suggested Use: Company Info"));
    sectionB_ = new QPlainTextEdit(this);
    sectionB_->setObjectName(QStringLiteral("edtdisclaimer"));
    sectionB_->setToolTip(tr("Suggested Use: Disclaimer"));
    for (QPlainTextEdit* box : {sectionA_, sectionB_}) {
        // Tab moves on to the next control instead of being typed into the text.
        box->setTabChangesFocus(true);
        box->setMinimumSize(box->fontMetrics().averageCharWidth() * 56,
                            box->fontMetrics().height() * 5);
    }
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdok"));
    save_ = new QPushButton(tr("Save"), this);
    save_->setObjectName(QStringLiteral("cmdsave"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    for (QPushButton* b : {ok_, save_, cancel_}) {
        // No button is to be pressed by Enter just because it has the focus.
        b->setAutoDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Section A"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(sectionA_, 0, 1);
    grid->addWidget(new QLabel(tr("Section B"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(sectionB_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The boxes are filled before textChanged is connected; the other way round, loading the texts
    // would call the setters as if the user had typed. If opening fails, OK and Cancel stay
    // enabled so that the screen can be left.
    opened_ = rules_.open().ok();
    sectionA_->setPlainText(rules_.companyDetails());
    sectionB_->setPlainText(rules_.disclaimer());
    sectionA_->setEnabled(opened_);
    sectionB_->setEnabled(opened_);
    save_->setEnabled(opened_);

    connect(sectionA_, &QPlainTextEdit::textChanged, this,
            [this] { (void)rules_.setCompanyDetails(sectionA_->toPlainText()); });
    connect(sectionB_, &QPlainTextEdit::textChanged, this,
            [this] { (void)rules_.setDisclaimer(sectionB_->toPlainText()); });
    connect(ok_, &QPushButton::clicked, this, &ReportFooterDialog::okClicked);
    connect(save_, &QPushButton::clicked, this, &ReportFooterDialog::saveClicked);
    connect(cancel_, &QPushButton::clicked, this, &ReportFooterDialog::cancelClicked);
}

// When the table did not open there is nothing to ask about, so mayClose is skipped. If mayClose
// says no, the screen stays as it is.
void ReportFooterDialog::okClicked() {
    if (!opened_ || rules_.mayClose(ui_)) {
        closing_ = true;
        accept();
    }
}

// Without changes it closes and writes nothing. After a failed save the screen stays open with the
// typed text still in its boxes, so the user can try again or cancel.
void ReportFooterDialog::saveClicked() {
    if (rules_.hasChanges() && !rules_.save()) {
        ui_.beep();
        ui_.warning(app::texts::almanorProblem(), texts::couldNotUpdate());
        return;
    }
    closing_ = true;
    accept();
}

// Drops the changes without asking, hence no call of mayClose.
void ReportFooterDialog::cancelClicked() {
    rules_.discard();
    closing_ = true;
    reject();
}

// A button that has set closing_ passes straight through, so the user is not asked twice. For the
// close box, mayClose decides; once it agrees, changes still pending are discarded, and QDialog
// ends a visible dialog as rejected.
void ReportFooterDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || !opened_ || rules_.mayClose(ui_)) {
        if (!closing_) {
            rules_.discard();
        }
        QDialog::closeEvent(event);
        return;
    }
    // An ignored close event keeps the window open.
    event->ignore();
}

// QDialog itself answers Escape with reject, which would pass by mayClose; close() leads through
// closeEvent instead.
void ReportFooterDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// True means that the screen was shown, not that anything was saved: the dialog's result is not
// looked at. Each failure to open the data is shown to the user before false is returned, but a
// missing gateway or workplace gives false without a message.
bool ReportFooterDialog::editFooterTexts(const app::ScreenContext& context, QWidget* parent) {
    app::Interaction& ui = context.ui();
    if (context.gateway == nullptr || context.workplace == nullptr) {
        return false;
    }
    app::DataError error;
    auto database = context.gateway->openDatabase(context.workplace->dataDirectory(), error);
    if (!database) {
        ui.warning(app::texts::almanorProblem(), error.text);
        return false;
    }
    auto handle = database->openWorkspace(
        {app::CursorUse{QString::fromLatin1(ReportFooterRules::kAlias), QStringLiteral("repparams"),
                        QString(), app::Buffering::OptimisticTable}},
        error);
    if (!handle) {
        ui.warning(app::texts::almanorProblem(), error.text);
        return false;
    }
    // Declared after the database and the handle, the screen is destroyed before them, so the
    // workspace it was given outlives it. Keep this order.
    ReportFooterDialog screen(handle->workspace(), ui, parent);
    ui.execDialog(screen);
    return true;
}

}  // namespace almanor::reports
