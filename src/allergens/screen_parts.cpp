/*
 * Turns store errors into an error number, a report or a message text, builds buttons, and ties a
 * screen's life to its owner through the owner's released signal.
 */
#include "allergens/screen_parts.h"

#include <QPushButton>

#include "allergens/texts.h"
#include "ui/baseform.h"
#include "ui/errorreport.h"
#include "ui/wording.h"

namespace almanor::allergens {

bool reportUnexpected(const data::Error& error, const QString& where) {
    // An error without an engine code is numbered by its kind plus one, so kind 0 is reported as
    // 1.
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0, where);
    return false;
}

QString saveFailedText(const data::Error& error) {
    // As data::Error::describe words it: "<kind>: <message>".
    QString reason = QString::fromLatin1(data::errorCodeName(error.code));
    // Without a wording the reason is the bare kind name, with no colon after it.
    if (const QString message = app::wording(error); !message.isEmpty()) {
        reason += QStringLiteral(": ") + message;
    }
    return texts::saveFailed() + QStringLiteral("\n\n") + reason;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& objectName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

void closeWithOwner(app::BaseForm& screen, app::BaseForm* owner) {
    if (owner == nullptr) {
        return;
    }
    // The screen is the connection's context object: Qt drops the connection when the screen is
    // destroyed, so the captured reference is not used after that.
    QObject::connect(owner, &app::BaseForm::released, &screen, [&screen] {
        if (!screen.isReleased()) {
            if (QWidget* window = screen.frame(); window != nullptr && window != &screen) {
                window->close();
            }
            // Runs whatever close() returned, since a widget can refuse to close.
            screen.release();
        }
    });
}

void closeFrame(const app::BaseForm& screen) {
    if (QWidget* window = screen.frame()) {
        window->close();
    }
}

}  // namespace almanor::allergens
