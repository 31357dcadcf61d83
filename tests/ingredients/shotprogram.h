// What the documentation's picture programs of the ingredient screens share:
// the program's application object started on a data directory as the
// program starts it, with the ingredient screens, and the picture of its
// main window.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

namespace almanor::ingredients::testing {

// Saves a picture of the main window to `file`.
inline bool grabMainWindow(app::Application& program, const QString& file) {
    QWidget* window = program.mainWindow();
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QFileInfo(file).absolutePath());
    return shot.save(file);
}

// Usage: PROGRAM DATA-DIRECTORY `target` SETTINGS-FILE. Once the program has
// opened the ingredient tree, `work` gets the program, the tree, the target
// argument and the status to return; it stops the event loop when it is
// done.
inline int runPictureProgram(
    int argc, char** argv, const char* target,
    const std::function<void(app::Application& program, IngredientTreeWindow& tree,
                             const QString& target, int& status)>& work) {
    app::GuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY %s SETTINGS-FILE\n", argv[0], target);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString targetArgument = QString::fromLocal8Bit(argv[2]);
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[3]), QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath()};
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway, true)) {
        return 1;
    }
    int status = 1;
    app::Application program(gateway, where);
    registerScreens(program.screenRegister());
    QTimer::singleShot(1500, &program, [&] {
        auto* tree = program.mainWindow()->findChild<IngredientTreeWindow*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            program.stopEventLoop();
            return;
        }
        work(program, *tree, targetArgument, status);
    });
    program.run();
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}

}  // namespace almanor::ingredients::testing
