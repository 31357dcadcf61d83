/*
 * Shows the component percentages of a calculation object it does not own. init() builds the view
 * and the close button and fills them once; after that the owner calls updateDisplay() with the
 * recipe's name to refresh caption and text together. Nothing is calculated here: the text is
 * formatted from the weights the recipe holds at that moment, so the owner must calculate first.
 */
#include "recipes/percentageswindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "recipes/texts.h"
#include "ui/widgets/autotext.h"

namespace almanor::recipes {

namespace {

QPushButton* closeButtonFor(app::BaseForm* form) {
    auto* button = new QPushButton(texts::closeCaption(), form);
    button->setObjectName(QStringLiteral("cmdclose"));
    // Without this, Enter in a dialog could press the button and close the window.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, form, [form] {
        // The form may sit inside a separate frame, and closing that takes both away; with no
        // frame the click does nothing.
        if (QWidget* window = form->frame()) {
            window->close();
        }
    });
    return button;
}

}  // namespace

// ------------------------------------------------------------------ displays

PercentView::PercentView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    display_ = new app::AutoText(this);
    display_->setObjectName(QStringLiteral("percenttext"));
    layout->addWidget(display_);
}

void PercentView::updateDisplay(const calc::Recipe& recipe) {
    // Replaces the whole text, so no line of an earlier calculation stays behind.
    display_->setText(QString::fromStdString(calc::percentDisplayText(recipe.tempWeights())));
}

// ------------------------------------------------------------------ windows

PercentagesWindow::PercentagesWindow(const app::ScreenContext& context, app::BaseForm* owner,
                                     const calc::Recipe& recipe, const QString& name)
    : BaseForm(context, owner), recipe_(recipe), name_(name) {
    // recipe_ is a reference, so the calculation object must outlive this window. view_ and close_
    // stay null until init().
    setObjectName(QStringLiteral("percentform"));
    helpContextId = kHelpTopic;
    trackInstance = false;
    skipCleanup = true;
    resize(420, 300);
}

bool PercentagesWindow::init() {
    auto* layout = new QVBoxLayout(this);
    view_ = new PercentView(this);
    setHelpId(view_, kTextHelpTopic);
    layout->addWidget(view_, 1);
    close_ = closeButtonFor(this);
    setHelpId(close_, kCloseHelpTopic);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_);
    layout->addLayout(row);
    // Comes last because it writes to view_. Passing name_ means setCaption() assigns it to
    // itself, which leaves it unchanged.
    updateDisplay(name_);
    return true;
}

void PercentagesWindow::setCaption(const QString& name) {
    name_ = name;
    setWindowTitle(texts::percentagesCaption(name));
    // When the frame is another widget, its title bar is the one on screen and needs its own copy
    // of the title.
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(windowTitle());
    }
}

void PercentagesWindow::updateDisplay(const QString& name) {
    setCaption(name);
    view_->updateDisplay(recipe_);
}

}  // namespace almanor::recipes
