// What the allergen screens share: unexpected store errors go to fatalError,
// a failed save is worded with the store's reason, buttons are made alike,
// and a screen that works on its owner's tables goes when its owner goes.
#pragma once

#include <QString>

#include "data/result.h"

class QPushButton;
class QWidget;

namespace almanor::app {
class BaseForm;
}

namespace almanor::allergens {

// Reports an unexpected failure of the store; false.
bool reportUnexpected(const data::Error& error, const QString& where);

// "The changes could not be saved. ..." and, after a blank line, what the
// store said (its error kind and message), in the user's language.
QString saveFailedText(const data::Error& error);

// A push button of a screen: its caption, its form's control name, and no
// default-button behaviour (Return stays with the text boxes).
QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& objectName);

// The screen works on its owner's tables: it closes and goes when the owner
// goes.
void closeWithOwner(app::BaseForm& screen, app::BaseForm* owner);

// Closes the window that frames the screen.
void closeFrame(const app::BaseForm& screen);

}  // namespace almanor::allergens
