// The Qt application of the program: every C++ exception that escapes an
// event handler reaches fatalError instead of ending the process unreported.
#pragma once

#include <QApplication>

namespace almanor::app {

class GuiApplication : public QApplication {
    Q_OBJECT
  public:
    GuiApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Reports an exception caught at an event handler's edge to fatalError.
void reportEscapedException(const char* what, const QObject* receiver);

}  // namespace almanor::app
