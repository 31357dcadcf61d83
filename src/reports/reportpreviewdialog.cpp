/*
 * Shows a report's pages in a Qt preview widget and leaves printing and saving to two callbacks
 * given by the caller. The constructor sets up a QPrinter for the page geometry, hands it to the
 * widget, and paints the document whenever the widget asks for pages. The document is held by
 * reference, so it must outlive the dialog.
 */
#include "reports/reportpreviewdialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "reports/texts.h"

namespace almanor::reports {

ReportPreviewDialog::ReportPreviewDialog(const ReportDocument& document, const QString& printerName,
                                         std::function<void()> print, std::function<void()> savePdf,
                                         QWidget* parent)
    : QDialog(parent), document_(document) {
    setObjectName(QStringLiteral("reportpreview"));
    setWindowTitle(texts::printPreviewCaption() + QStringLiteral(": ") + document.title());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // An empty or unknown printer name gives a null info; the preview then uses a plain QPrinter
    // with the default page size.
    printer_ = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                             : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (info.isNull()) {
        printer_->setPageSize(defaultPageSize());
    }
    // The same margins as in printDocument(); change both together, or the preview will break
    // pages differently from the print.
    printer_->setPageMargins(QMarginsF(15, 14, 15, 12), QPageLayout::Millimeter);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("pages"));
    // The widget passes the printer to paint on. The painter is local, so it ends the drawing when
    // the lambda returns.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        document_.paint(*printer, painter);
    });

    print_ = new QPushButton(tr("Print"), this);
    print_->setObjectName(QStringLiteral("cmdprint"));
    // Disabled only when the name is empty and no printer was found. A name that is no longer
    // installed keeps the button enabled, and the callback deals with the failure.
    print_->setEnabled(!info.isNull() || !printerName.isEmpty());
    pdf_ = new QPushButton(tr("Save as PDF..."), this);
    pdf_->setObjectName(QStringLiteral("cmdpdf"));
    auto* zoomIn = new QPushButton(tr("Zoom In"), this);
    zoomIn->setObjectName(QStringLiteral("cmdzoomin"));
    auto* zoomOut = new QPushButton(tr("Zoom Out"), this);
    zoomOut->setObjectName(QStringLiteral("cmdzoomout"));
    close_ = new QPushButton(tr("Close"), this);
    close_->setObjectName(QStringLiteral("cmdclose"));
    for (QPushButton* b : {print_, pdf_, zoomIn, zoomOut, close_}) {
        // Push buttons in a QDialog are auto-default, so Enter would otherwise press one of them.
        b->setAutoDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addSpacing(12);
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview_, 1);
    resize(820, 900);

    connect(print_, &QPushButton::clicked, this, [this, print = std::move(print)] {
        if (print) {
            print();
        }
    });
    connect(pdf_, &QPushButton::clicked, this, [savePdf = std::move(savePdf)] {
        if (savePdf) {
            savePdf();
        }
    });
    connect(zoomIn, &QPushButton::clicked, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, preview_, [this] { preview_->zoomOut(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    preview_->fitToWidth();
}

// Defined here because the header only forward-declares QPrinter, and unique_ptr needs the
// complete type to delete it.
ReportPreviewDialog::~ReportPreviewDialog() = default;

int ReportPreviewDialog::pageCount() const {
    return preview_->pageCount();
}

}  // namespace almanor::reports
