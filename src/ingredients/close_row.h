// The row of a small window's closing buttons: "Close" (`cmdclose`) at the
// right of the layout, as the detail, unquantified, usage and print options
// windows have it.
#pragma once

#include <initializer_list>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace almanor::ingredients {

// Adds the row to `layout`: the "Close" button, then `more` (already made),
// at the right. The caller connects them.
QPushButton* addCloseRow(QBoxLayout* layout, QWidget* parent,
                         std::initializer_list<QPushButton*> more = {});

}  // namespace almanor::ingredients
