/*
 * Builds the closing row of a small window, with a stretch in front that keeps the buttons at the
 * right. Only "Close" is created here; the others come ready made and follow it in the order
 * given.
 */
#include "ingredients/close_row.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

namespace almanor::ingredients {

QPushButton* addCloseRow(QBoxLayout* layout, QWidget* parent,
                         std::initializer_list<QPushButton*> more) {
    auto* close =
        new QPushButton(QCoreApplication::translate("almanor::ingredients", "Close"), parent);
    close->setObjectName(QStringLiteral("cmdclose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    for (QPushButton* button : more) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return close;
}

}  // namespace almanor::ingredients
