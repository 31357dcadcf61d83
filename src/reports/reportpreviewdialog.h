// The print preview of a report: its pages as they will print on the chosen
// printer, with "Print", "Save as PDF...", zoom and "Close".
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "reports/reportdocument.h"

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace almanor::reports {

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
  public:
    // `print` sends the document to the printer; `savePdf` writes it to a file.
    ReportPreviewDialog(const ReportDocument& document, const QString& printerName,
                        std::function<void()> print, std::function<void()> savePdf,
                        QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget* pages() const { return preview_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* closeButton() const { return close_; }
    int pageCount() const;

  private:
    const ReportDocument& document_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace almanor::reports
