// Small screens for the shell's tests: data screens of the classes and tags
// that the menu's availability rules look for.
#pragma once

#include <QMdiSubWindow>

#include "ui/baseform.h"
#include "ui/screenports.h"

namespace almanor::app::testing {

class TestScreen : public BaseForm {
    Q_OBJECT
  public:
    explicit TestScreen(const QString& name, QStringList tables = {QStringLiteral("nutridat")},
                        BaseForm* owner = nullptr)
        : TestScreen(ScreenContext::running(), name, std::move(tables), owner) {}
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

// Stands for the recipe editor: records what other windows ask of it. Put it
// in the register of open screens (registerForm) for them to find it.
class FakeRecipeEditor : public BaseForm, public RecipeEditorPort {
    Q_OBJECT
  public:
    FakeRecipeEditor() : BaseForm(ScreenContext{}) { setObjectName(QStringLiteral("recipeedit")); }
    QList<qlonglong> suggested;
    void suggestUpdate() override { suggested << -1; }
    void suggestUpdate(std::int64_t id) override { suggested << id; }
    bool loadRecipe(std::int64_t) override { return true; }
    QStringList added;
    void addLine(const QString& treeId, const QString& key) override {
        added << treeId + QLatin1Char(':') + key;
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
