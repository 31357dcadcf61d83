// The printer choice of a report run: the system's printers (the current
// one chosen at first), "Print", "Save as PDF..." and "Cancel"; "Printer
// Setup..." opens the system's printer dialog for the chosen printer's
// settings. Without printers only "Save as PDF..." and "Cancel" are offered.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace almanor::reports {

class PrinterChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    enum Choice { Cancelled = 0, Print = 1, SavePdf = 2 };

    PrinterChoiceDialog(const QStringList& printers, const QString& current,
                        QWidget* parent = nullptr);

    int choice() const { return choice_; }
    QString printerName() const;
    // Chooses a printer of the list by name; false when it is not listed.
    bool selectPrinter(const QString& name);

    QComboBox* printerBox() const { return printerBox_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* setupButton() const { return setup_; }
    QPushButton* cancelButton() const { return cancel_; }

  signals:
    void setupRequested(const QString& printerName);

  private:
    int choice_ = Cancelled;
    QComboBox* printerBox_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* setup_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace almanor::reports
