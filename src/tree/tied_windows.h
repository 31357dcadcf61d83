// Small windows tied to a screen (the editor's detail windows, the
// unquantified list, the usage window) open inside the main window's window
// area, as every screen does, beside the screen they belong to; outside the
// main window (a screen shown on its own) they are tool windows.
#pragma once

class QWidget;

namespace almanor::ingredients {

// Shows `window` beside `owner`'s frame and brings it to the front.
void showTied(QWidget* window, QWidget* owner);
// Brings it to the front without activating it.
void raiseTied(QWidget* window);
// Closes it with its frame.
void closeTied(QWidget* window);
// Deletes it at once with its frame.
void dropTied(QWidget* window);

}  // namespace almanor::ingredients
