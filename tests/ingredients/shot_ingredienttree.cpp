// For the documentation: starts the program's application object on a data
// directory (as the program does), opens a group of the ingredient tree,
// selects its first ingredient and saves a picture of the main window.
// Usage: shot_ingredienttree DATA-DIRECTORY PICTURE SETTINGS-FILE
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY PICTURE SETTINGS-FILE\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[3]), QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath()};
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway)) {
        return 1;
    }
    int status = 1;
    app::Application program(gateway, where);
    ingredients::registerScreens(program.screenRegister());
    QTimer::singleShot(1500, &program, [&] {
        auto* tree = program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            program.stopEventLoop();
            return;
        }
        // The group with the most ingredients of the top level's first branch.
        ingredients::TreeNodes& nodes = tree->nodes();
        for (ingredients::TreeNode* top : nodes.root()->children) {
            if (top->unloaded) {
                tree->logic()->expand(top->key);
                if (!top->children.empty()) {
                    nodes.setSelected(top->children.front()->key);
                }
                break;
            }
        }
        QTimer::singleShot(700, &program, [&] {
            QWidget* window = program.mainWindow();
            const QRect area = window->frameGeometry();
            const QPixmap shot =
                window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            QDir().mkpath(QFileInfo(picture).absolutePath());
            status = shot.save(picture) ? 0 : 1;
            program.stopEventLoop();
        });
    });
    program.run();
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
