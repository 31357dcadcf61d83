// A rendered report (HTML from the templates) laid out into pages: each page
// carries the report's title at its foot on the left and "Page n of m" on the
// right. Painted on a printer, the preview or a PDF; a PDF is written under a
// temporary name and only moved to the chosen name when complete, so a failed
// write leaves no half-written file there. Qt GUI only, no widgets: the
// companion program almanor-report uses it too.
#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace almanor::reports {

class ReportDocument {
  public:
    // `layoutFolder`: the folder of the layout the HTML was made from, the
    // only one its pictures and style sheets may come from ("" none).
    ReportDocument(QString html, QString title, QString layoutFolder = {});

    // Lays the report out for the device's page and paints every page with
    // `painter`, already begun on `device`. Returns the number of pages.
    int paint(QPagedPaintDevice& device, QPainter& painter) const;

    // The resources the HTML asked for that are not files of its layout's
    // folder, as found by the last paint (and refused: left out).
    const QStringList& refusedResources() const { return refused_; }
    // Why the last paint left something out ("" when it did not).
    QString refusedResourcesFault() const;

    // Writes the report as a PDF; "" on success, otherwise why not (a refused
    // resource too: then nothing is written).
    QString writePdf(const QString& path, const QPageSize& pageSize) const;

    const QString& html() const { return html_; }
    const QString& title() const { return title_; }

  private:
    QString html_;
    QString title_;
    QString layoutFolder_;
    mutable QStringList refused_;
};

// A4, or Letter where the system's locale measures in inches (the US).
QPageSize defaultPageSize();
// "A4" or "Letter" (any letter case); an invalid size for anything else.
QPageSize pageSizeNamed(const QString& name);

}  // namespace almanor::reports
