// Small screens for the shell's tests: data screens of the classes and tags
// that the menu's availability rules look for.
#pragma once

#include <QMdiSubWindow>

#include "ui/baseform.h"

namespace almanor::app::testing {

class TestScreen : public BaseForm {
    Q_OBJECT
  public:
    explicit TestScreen(const QString& name, QStringList tables = {QStringLiteral("nutridat")},
                        BaseForm* owner = nullptr)
        : TestScreen(ScreenContext::ofApplication(), name, std::move(tables), owner) {}
    TestScreen(const ScreenContext& context, const QString& name,
               QStringList tables = {QStringLiteral("nutridat")}, BaseForm* owner = nullptr)
        : BaseForm(context, owner) {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Screen ") + name);
        for (const QString& table : tables) {
            dataEnvironment.append({table, table, QString(), Buffering::OptimisticTable});
        }
        resize(320, 200);
    }
    int setUpCalls = 0;
    void setUpDataEnvironment() override { ++setUpCalls; }
    // Closes the screen as the user would.
    void closeWindow() {
        if (QWidget* window = frame()) {
            window->close();
        }
    }
};

class Backup : public TestScreen {
    Q_OBJECT
  public:
    Backup() : TestScreen(QStringLiteral("backup")) {}
};

class Restore : public TestScreen {
    Q_OBJECT
  public:
    Restore() : TestScreen(QStringLiteral("restore")) {}
};

}  // namespace almanor::app::testing
