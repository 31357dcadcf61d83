#include "reports/printerchoicedialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/texts.h"

namespace almanor::reports {

PrinterChoiceDialog::PrinterChoiceDialog(const QStringList& printers, const QString& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("printerchoice"));
    setWindowTitle(PRINTERCHOICE_CAPTION);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    printers_ = new QComboBox(this);
    printers_->setObjectName(QStringLiteral("cboprinter"));
    printers_->addItems(printers);
    const qsizetype at = printers.indexOf(current);
    printers_->setCurrentIndex(at >= 0 ? static_cast<int>(at) : 0);
    printers_->setEnabled(!printers.isEmpty());
    printers_->setMinimumWidth(printers_->fontMetrics().averageCharWidth() * 36);

    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QStringLiteral("cmdprint"));
    print_->setEnabled(!printers.isEmpty());
    print_->setDefault(!printers.isEmpty());
    setup_ = new QPushButton(QStringLiteral("Printer Setup..."), this);
    setup_->setObjectName(QStringLiteral("cmdsetup"));
    setup_->setEnabled(!printers.isEmpty());
    setup_->setAutoDefault(false);
    pdf_ = new QPushButton(QStringLiteral("Save as PDF..."), this);
    pdf_->setObjectName(QStringLiteral("cmdpdf"));
    pdf_->setDefault(printers.isEmpty());
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Printer:"), this));
    row->addWidget(printers_, 1);
    row->addWidget(setup_);
    layout->addLayout(row);
    if (printers.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("No printer is installed."), this));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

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
    return printers_->count() > 0 ? printers_->currentText() : QString();
}

}  // namespace almanor::reports

namespace almanor::reports {

bool PrinterChoiceDialog::selectPrinter(const QString& name) {
    const int at = printers_->findText(name);
    if (at < 0) {
        return false;
    }
    printers_->setCurrentIndex(at);
    return true;
}

}  // namespace almanor::reports
