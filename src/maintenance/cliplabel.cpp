#include "maintenance/cliplabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace almanor::maintenance {

ClipLabel::ClipLabel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setFrameShape(QFrame::StyledPanel);
    label_->setMinimumWidth(120);
    layout->addWidget(label_);
}

void ClipLabel::setPath(const QString& path) {
    path_ = path;
    label_->setToolTip(path_);
    refresh();
}

void ClipLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void ClipLabel::refresh() {
    const QFontMetrics metrics(label_->font());
    const int fits = static_cast<int>(0.8 * label_->width() / qMax(1, metrics.averageCharWidth()));
    QString shown = path_;
    if (fits > 5 && shown.size() > fits) {
        shown = shown.left(3) + QStringLiteral("...") + shown.right(fits - 6);
    }
    label_->setText(shown);
}

}  // namespace almanor::maintenance
