/*
 * Builds the printer choice and reports how it ended, without printing anything itself. Whether
 * the printer list is empty decides which buttons work and which one Enter presses. Print, PDF and
 * Cancel store their choice and close the dialog with the same number, whereas the setup button
 * leaves it open and only sends a signal with the printer's name. The receiver can then call
 * selectPrinter to change the selection.
 */
#include "reports/printerchoicedialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/texts.h"

namespace almanor::reports {

PrinterChoiceDialog::PrinterChoiceDialog(const QStringList& printers, const QString& current,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("printerchoice"));
    setWindowTitle(texts::printReportCaption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    printerBox_ = new QComboBox(this);
    printerBox_->setObjectName(QStringLiteral("cboprinter"));
    printerBox_->addItems(printers);
    // indexOf gives -1 when the current printer is not in the list; the first entry is then
    // chosen. On an empty box index 0 selects nothing.
    const qsizetype at = printers.indexOf(current);
    printerBox_->setCurrentIndex(at >= 0 ? static_cast<int>(at) : 0);
    printerBox_->setEnabled(!printers.isEmpty());
    printerBox_->setMinimumWidth(printerBox_->fontMetrics().averageCharWidth() * 36);

    print_ = new QPushButton(tr("Print"), this);
    print_->setObjectName(QStringLiteral("cmdprint"));
    print_->setEnabled(!printers.isEmpty());
    print_->setDefault(!printers.isEmpty());
    setup_ = new QPushButton(tr("Printer Setup..."), this);
    setup_->setObjectName(QStringLiteral("cmdsetup"));
    setup_->setEnabled(!printers.isEmpty());
    // Without this, the button would become the default while it has the focus, and Enter would
    // open the setup instead of printing.
    setup_->setAutoDefault(false);
    pdf_ = new QPushButton(tr("Save as PDF..."), this);
    pdf_->setObjectName(QStringLiteral("cmdpdf"));
    pdf_->setDefault(printers.isEmpty());
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Printer:"), this));
    row->addWidget(printerBox_, 1);
    row->addWidget(setup_);
    layout->addLayout(row);
    if (printers.isEmpty()) {
        layout->addWidget(new QLabel(tr("No printer is installed."), this));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    // Print equals QDialog::Accepted (1) and Cancelled equals Rejected (0), but SavePdf (2) is
    // neither, so a caller has to compare the result with Choice instead of testing for Accepted.
    connect(print_, &QPushButton::clicked, this, [this] {
        choice_ = Print;
        done(Print);
    });
    connect(pdf_, &QPushButton::clicked, this, [this] {
        choice_ = SavePdf;
        done(SavePdf);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        choice_ = Cancelled;
        done(Cancelled);
    });
    connect(setup_, &QPushButton::clicked, this, [this] { emit setupRequested(printerName()); });
}

QString PrinterChoiceDialog::printerName() const {
    return printerBox_->count() > 0 ? printerBox_->currentText() : QString();
}

// The name must match in full, letter case included. When it is not found, the present selection
// stays.
bool PrinterChoiceDialog::selectPrinter(const QString& name) {
    const int at = printerBox_->findText(name);
    if (at < 0) {
        return false;
    }
    printerBox_->setCurrentIndex(at);
    return true;
}

}  // namespace almanor::reports
