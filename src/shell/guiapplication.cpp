/*
 * Wraps Qt's event delivery so that an exception is caught before it unwinds into Qt's own code,
 * and reports it with the receiver's name and class.
 */
#include "shell/guiapplication.h"

#include <exception>

#include "ui/errorreport.h"

namespace almanor::app {

// Qt keeps the reference to argc, so the caller's variable must outlive this object.
GuiApplication::GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        reportEscapedException(exception.what(), receiver);
    } catch (...) {
        reportEscapedException("unknown exception", receiver);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void reportEscapedException(const char* what, const QObject* receiver) {
    QString program = QStringLiteral("event handler");
    if (receiver != nullptr) {
        // A QToolBar named mainbar is reported as "mainbar (QToolBar)".
        program = QStringLiteral("%1 (%2)").arg(
            receiver->objectName().isEmpty() ? QStringLiteral("<unnamed>") : receiver->objectName(),
            QString::fromLatin1(receiver->metaObject()->className()));
    }
    fatalError(kErrorUnhandledException, QString::fromLocal8Bit(what), 0, program);
}

}  // namespace almanor::app
