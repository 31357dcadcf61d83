/*
 * Builds a small modal dialog with two radio options and turns the way it is closed into a Choice
 * value. chooseReport creates the dialog on the stack, runs it through the Interaction and then
 * reads reportChoice(). The handlers share choice_, which starts as Cancelled and takes another
 * value only in the OK handler. The "..." handler runs the footer callback and leaves both choice_
 * and the open dialog alone.
 */
#include "reports/selectreportdialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "reports/texts.h"
#include "ui/interaction.h"

namespace almanor::reports {

SelectReportDialog::SelectReportDialog(std::function<void()> editFooter, QWidget* parent)
    : QDialog(parent), editFooter_(std::move(editFooter)) {
    setObjectName(QStringLiteral("selectreport"));
    setWindowTitle(texts::selectReportCaption());
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* options = new QGroupBox(this);
    standard_ = new QRadioButton(tr("Standard Report"), options);
    standard_->setObjectName(QStringLiteral("optstandard"));
    full_ = new QRadioButton(tr("Full Report"), options);
    full_->setObjectName(QStringLiteral("optfull"));
    standard_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(standard_, Standard);
    group->addButton(full_, Full);
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(standard_);
    optionLayout->addWidget(full_);

    auto* footerLabel = new QLabel(tr("Footer Information"), this);
    footer_ = new QPushButton(QStringLiteral("..."), this);
    footer_->setObjectName(QStringLiteral("cmdfooter"));
    // With auto-default off, Enter still goes to OK while this button has the focus.
    footer_->setAutoDefault(false);
    // Leaves room for four dots plus 16 pixels around the three shown: if four dots measure 12
    // pixels, the button is 28 wide.
    footer_->setFixedWidth(footer_->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdok"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    auto* footerRow = new QHBoxLayout;
    footerRow->addWidget(footerLabel);
    footerRow->addStretch();
    footerRow->addWidget(footer_);
    layout->addLayout(footerRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    connect(footer_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the press does nothing.
        if (editFooter_) {
            editFooter_();
        }
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        choice_ = full_->isChecked() ? Full : Standard;
        done(choice_);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        choice_ = Cancelled;
        done(Cancelled);
    });
}

// The base class turns a close into a reject, which knows nothing of choice_, so it is set to
// Cancelled here first.
void SelectReportDialog::closeEvent(QCloseEvent* event) {
    choice_ = Cancelled;
    QDialog::closeEvent(event);
}

int SelectReportDialog::chooseReport(app::Interaction& ui, std::function<void()> editFooter,
                                     QWidget* parent) {
    SelectReportDialog dialog(std::move(editFooter), parent);
    ui.execDialog(dialog);
    // The answer is taken from choice_, not from what execDialog returns.
    return dialog.reportChoice();
}

}  // namespace almanor::reports
