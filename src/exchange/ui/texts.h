// The texts the export and import screens share.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace almanor::exchange::texts {

// Every text is translated when it is asked for (scope "almanor::exchange").

inline QString exportTitle() {
    return QCoreApplication::translate("almanor::exchange", "Export");
}
inline QString importTitle() {
    return QCoreApplication::translate("almanor::exchange", "Import");
}

// The refusal while other screens hold unsaved changes to the book.
inline QString changesHeld(const QStringList& screens) {
    return QCoreApplication::translate("almanor::exchange",
                                       "Save or discard the changes in %1 first.")
        .arg(screens.join(QStringLiteral(", ")));
}

}  // namespace almanor::exchange::texts
