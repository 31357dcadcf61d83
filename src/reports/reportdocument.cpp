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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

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

// The top of a block's first line, in the document's coordinates.
qreal firstLineTop(const QTextDocument& doc, const QTextBlock& block) {
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    return layout != nullptr && layout->lineCount() > 0 ? rect.top() + layout->lineAt(0).y()
                                                        : rect.top();
}

int pageOf(qreal y, qreal pageHeight) {
    return static_cast<int>(std::floor(y / pageHeight));
}

// The next block after `block` that prints something.
QTextBlock nextContent(const QTextBlock& block) {
    QTextBlock next = block.next();
    while (next.isValid() && next.text().trimmed().isEmpty()) {
        next = next.next();
    }
    return next;
}

// The block just before `position` that prints something.
QTextBlock previousContent(const QTextDocument& doc, int position) {
    QTextBlock before = doc.findBlock(position).previous();
    while (before.isValid() && before.text().trimmed().isEmpty()) {
        before = before.previous();
    }
    return before;
}

// Device units per pixel of the layouts' lengths (a cell's padding is in
// pixels of 1/96 inch, the layout's positions are the device's).
qreal devicePerPixel(const QTextDocument& doc) {
    const QPaintDevice* device = doc.documentLayout()->paintDevice();
    return device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;
}

bool isHeading(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().headingLevel() > 0;
}

void breakBefore(const QTextBlock& block) {
    QTextBlockFormat format;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).mergeBlockFormat(format);
}

// Moves a heading that is the last thing on its page to the top of the next
// one. A heading outside tables starts a page; a heading row of a table goes
// down by the height that the row above it takes more, as the layout moves a
// row that no longer fits; a heading in the table's first row moves the table,
// with the heading just before the table when there is one.
void moveToNextPage(QTextDocument& doc, const QTextBlock& heading, qreal pageHeight) {
    QTextCursor at(heading);
    QTextTable* table = at.currentTable();
    if (table == nullptr) {
        breakBefore(heading);
        return;
    }
    const QTextTableCell cell = table->cellAt(heading.position());
    const int row = cell.row();
    if (row > table->format().headerRowCount() && row > 0) {
        const qreal top = doc.documentLayout()->blockBoundingRect(heading).top();
        const qreal rest = (pageOf(top, pageHeight) + 1) * pageHeight - top;
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell above = table->cellAt(row - 1, column);
            if (above.column() != column) {
                continue;  // spanned by the cell before it
            }
            QTextTableCellFormat format = above.format().toTableCellFormat();
            format.setBottomPadding(format.bottomPadding() + (rest + 4) / devicePerPixel(doc));
            above.setFormat(format);
        }
        return;
    }
    const QTextBlock before = previousContent(doc, table->firstPosition());
    if (isHeading(before) && QTextCursor(before).currentTable() == nullptr) {
        breakBefore(before);
        return;
    }
    QTextFrameFormat format = table->frameFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    table->setFrameFormat(format);
}

// A heading (h1 to h6, also inside a table's cell) is never the last thing on
// a page: each one that is goes to the next page, from the top down, until
// none is. Returns the number of pages.
int keepHeadingsWithNext(QTextDocument& doc, qreal pageHeight) {
    QTextBlock from = doc.begin();
    for (int moved = 0; moved < 200; ++moved) {
        QTextBlock found;
        for (QTextBlock block = from; block.isValid(); block = block.next()) {
            if (!isHeading(block) || block.text().trimmed().isEmpty()) {
                continue;
            }
            const QTextBlock next = nextContent(block);
            if (next.isValid() && pageOf(firstLineTop(doc, next), pageHeight) >
                                      pageOf(firstLineTop(doc, block), pageHeight)) {
                found = block;
                break;
            }
        }
        if (!found.isValid()) {
            break;
        }
        moveToNextPage(doc, found, pageHeight);
        from = found.next();
    }
    return doc.pageCount();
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
    const int pages = keepHeadingsWithNext(doc, bodyHeight);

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
