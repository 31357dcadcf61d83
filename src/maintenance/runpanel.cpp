/*
 * Builds the widgets that show a backup or restore run and updates them while it goes on. The
 * constructor makes them as children of the form, and addRows then places them in the screen's
 * grid. A run begins with start, which resets status, log and bar; later calls change one part at
 * a time, and settle lets the changes paint.
 */
#include "maintenance/runpanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "maintenance/screen_parts.h"
#include "maintenance/texts.h"
#include "ui/baseform.h"

namespace almanor::maintenance {

RunPanel::RunPanel(app::BaseForm* form)
    : form_(form),
      close_(makeButton(QStringLiteral("cmdClose"), texts::closeCaption(), form)),
      log_(makeLogBox(form)),
      status_(new QLabel(form)),
      bar_(new QProgressBar(form)) {
    status_->setObjectName(QStringLiteral("Label4"));
    bar_->setRange(0, 100);
    // With `form` as the context object the connection ends when the form is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(close_, &QPushButton::clicked, form, [form] { closeScreen(form); });
}

void RunPanel::addRows(QGridLayout* grid, int row, ButtonTopics topics, QPushButton* run) const {
    app::BaseForm::setHelpId(run, topics.run);
    app::BaseForm::setHelpId(close_, topics.close);
    grid->addWidget(new QLabel(texts::progressCaption(), form_), row, 0);
    grid->addWidget(status_, row, 1);
    grid->addWidget(bar_, row + 1, 0, 1, 3);
    grid->addWidget(log_, row + 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(makeHelpButton(form_, topics.help));
    buttons->addWidget(run);
    buttons->addWidget(close_);
    grid->addLayout(buttons, row + 3, 0, 1, 3);
}

// Passing false also takes the red of an earlier failed run off the status and the log.
void RunPanel::start(const QString& status, const QString& firstLine) {
    setStatus(status, false);
    log_->setPlainText(firstLine);
    bar_->setValue(0);
}

void RunPanel::addLine(const QString& text) {
    log_->appendPlainText(text);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void RunPanel::setStatus(const QString& text, bool failed) {
    status_->setText(text);
    // An empty style sheet removes the red again.
    const QString style = failed ? QStringLiteral("color: red;") : QString();
    status_->setStyleSheet(style);
    log_->setStyleSheet(style);
}

// Unlike setStatus, this leaves the colour as it is.
void RunPanel::setStatusText(const QString& text) {
    status_->setText(text);
}

void RunPanel::setProgress(int percent) {
    bar_->setValue(percent);
}

// User input stays queued, so a click cannot start or close anything in the middle of a run.
void RunPanel::settle() {
    // The run is synchronous: let the bar and the log paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace almanor::maintenance
