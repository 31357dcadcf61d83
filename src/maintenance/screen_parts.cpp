/*
 * Makes the widgets that the maintenance screens share and closes a screen's window. Each widget
 * is a child of the given parent, which deletes it, and gets a fixed object name or one the caller
 * passes.
 */
#include "maintenance/screen_parts.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "maintenance/cliplabel.h"
#include "maintenance/texts.h"
#include "ui/baseform.h"
#include "ui/interaction.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

ClipLabel* makePathLabel(const QString& name, QWidget* parent) {
    auto* label = new ClipLabel(parent);
    label->setObjectName(name);
    return label;
}

QPlainTextEdit* makeLogBox(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setReadOnly(true);
    return edit;
}

QPushButton* makeHelpButton(app::BaseForm* form, int topic) {
    auto* help = makeButton(QStringLiteral("cmdHelp"), texts::helpCaption(), form);
    app::BaseForm::setHelpId(help, topic);
    // The topic is captured by value, so the click opens the one given here even if the button's
    // help id is changed later.
    QObject::connect(help, &QPushButton::clicked, form, [form, topic] { form->openHelp(topic); });
    return help;
}

void closeScreen(app::BaseForm* form) {
    // A form without a frame is left alone.
    if (QWidget* window = form->frame()) {
        window->close();
    }
}

}  // namespace almanor::maintenance
