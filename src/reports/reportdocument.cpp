#include "reports/reportdocument.h"

#include "reports/layouttextdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <utility>

namespace almanor::reports {

namespace {

QFont reportFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.5);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QMarginsF pageMargins() {
    return {15, 14, 15, 12};
}

}  // namespace

ReportDocument::ReportDocument(QString html, QString title, QString layoutFolder)
    : html_(std::move(html)), title_(std::move(title)), layoutFolder_(std::move(layoutFolder)) {}

QString ReportDocument::refusedResourcesFault() const {
    return refusedResourcesText(refused_, layoutFolder_);
}

int ReportDocument::paint(QPagedPaintDevice& device, QPainter& painter) const {
    LayoutTextDocument doc(layoutFolder_);
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(reportFont());
    doc.setDocumentMargin(0);

    const qreal width = device.width();
    const qreal height = device.height();
    QFont footFont = reportFont();
    footFont.setPointSizeF(7.5);
    const QFontMetricsF metrics(footFont, &device);
    const qreal footHeight = metrics.height() * 2.2;
    const qreal bodyHeight = height - footHeight;
    // The page first, so that the text is laid out once, for it.
    doc.setPageSize(QSizeF(width, bodyHeight));
    doc.setLayoutHtml(html_);
    const int pages = doc.pageCount();

    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            device.newPage();
        }
        painter.save();
        painter.setClipRect(QRectF(0, 0, width, bodyHeight));
        painter.translate(0, -page * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * bodyHeight, width, bodyHeight);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.save();
        painter.setFont(footFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF foot(0, height - metrics.height() * 1.2, width, metrics.height() * 1.2);
        painter.drawLine(QPointF(0, foot.top() - metrics.height() * 0.4),
                         QPointF(width, foot.top() - metrics.height() * 0.4));
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title_, Qt::ElideRight, width * 0.7));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                         QCoreApplication::translate("almanor::reports", "Page %1 of %2")
                             .arg(page + 1)
                             .arg(pages));
        painter.restore();
    }
    refused_ = doc.refused();  // pictures are also loaded while painting
    return pages;
}

QString ReportDocument::writePdf(const QString& path, const QPageSize& pageSize) const {
    if (path.isEmpty()) {
        return QCoreApplication::translate("almanor::reports", "No file was named for the PDF.");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QCoreApplication::translate("almanor::reports",
                                           "The PDF file %1 could not be written: %2")
            .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(pageSize.isValid() ? pageSize : defaultPageSize());
        writer.setPageMargins(pageMargins(), QPageLayout::Millimeter);
        writer.setResolution(600);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("Almanor"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return QCoreApplication::translate("almanor::reports",
                                               "The PDF file %1 could not be started.")
                .arg(QFileInfo(path).absoluteFilePath());
        }
        paint(writer, painter);
        painter.end();
    }
    if (!refused_.isEmpty()) {
        file.cancelWriting();
        return refusedResourcesFault();
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return QCoreApplication::translate("almanor::reports",
                                           "The PDF file %1 could not be written: %2")
            .arg(QFileInfo(path).absoluteFilePath(), why);
    }
    return {};
}

QPageSize defaultPageSize() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
               ? QPageSize(QPageSize::Letter)
               : QPageSize(QPageSize::A4);
}

QPageSize pageSizeNamed(const QString& name) {
    if (name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0) {
        return QPageSize(QPageSize::A4);
    }
    if (name.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0) {
        return QPageSize(QPageSize::Letter);
    }
    return {};
}

}  // namespace almanor::reports
