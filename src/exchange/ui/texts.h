// The texts the export and import screens share.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace almanor::exchange::texts {

inline QString tr(const char* text) {
    return QCoreApplication::translate("almanor::exchange", text);
}

inline QString exportTitle() {
    return tr("Export");
}
inline QString importTitle() {
    return tr("Import");
}

// The refusal while other screens hold unsaved changes to the book.
inline QString changesHeld(const QStringList& screens) {
    return tr("Save or discard the changes in %1 first.").arg(screens.join(QStringLiteral(", ")));
}

}  // namespace almanor::exchange::texts
