// For the documentation: starts the program's application object on a data
// directory with a reference folder (as the program does), opens the
// reference tree from the ingredient tree's "M&W" button, opens a group,
// selects its first food with its description, and saves a picture of the
// main window.
// Usage: shot_referencetree DATA-DIRECTORY REFERENCE-FOLDER PICTURE SETTINGS-FILE
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "ingredients/ingredienttreewindow.h"
#include "reference/referencetreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

// Returns 0 only when the picture was saved, 2 for a wrong number of arguments and 1 for other
// failures. The work on the windows is done in timers, because it needs the event loop that run()
// starts further down.
int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY REFERENCE-FOLDER PICTURE SETTINGS-FILE\n",
                     argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    // Made absolute before it is stored, so the setting does not depend on the current directory.
    const QString reference =
        app::withTrailingSeparator(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    const QString picture = QString::fromLocal8Bit(argv[3]);
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[4]), QFileInfo(QString::fromLocal8Bit(argv[4])).absolutePath()};
    {
        // The inner block ends the life of this settings object before the application is made on
        // the same location.
        settings::Settings store(where);
        store.appKey = settings::kAlmanorAppKey;
        store.writeKeyValue(QStringLiteral("MWDirectory"), reference);
    }
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway, true)) {
        return 1;
    }
    // Starts as a failure, so each early way out of the timers below gives 1 without setting it.
    int status = 1;
    app::Application program(gateway, where);
    ingredients::registerScreens(program.screenRegister());
    reference::registerScreens(program.screenRegister());
    // `program` is the context object, so the call is dropped if it is destroyed first. The
    // captured locals live in main until after run() has returned.
    QTimer::singleShot(1500, &program, [&] {
        auto* tree = program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            program.stopEventLoop();
            return;
        }
        tree->referenceClicked();
        auto* mw = program.mainWindow()->findChild<reference::ReferenceTreeWindow*>();
        if (mw == nullptr) {
            std::fprintf(stderr, "the reference tree did not open\n");
            program.stopEventLoop();
            return;
        }
        // The first group with foods: open, its first food selected and
        // described.
        ingredients::TreeNodes& nodes = mw->nodes();
        // A list of groups still to visit, searched level by level. It grows during the loop,
        // which is why the loop uses an index: push_back may move the elements and make iterators
        // invalid.
        std::vector<ingredients::TreeNode*> groups(nodes.root()->children.begin(),
                                                   nodes.root()->children.end());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            ingredients::TreeNode* group = groups[i];
            // Only a group not yet loaded is expanded. If it turns out empty, the search goes on
            // with the next; groups already loaded just add their children to the list.
            if (group->unloaded) {
                mw->logic()->tree().expand(group->key);
                if (!group->children.empty()) {
                    const ingredients::TreeNode* food = group->children.front();
                    mw->jumpToFood(ingredients::IngredientTreeRules::keyId(food->key));
                    mw->descClicked();
                    break;
                }
            }
            for (ingredients::TreeNode* child : group->children) {
                groups.push_back(child);
            }
        }
        program.mainWindow()->mdiArea()->tileSubWindows();
        // A second delay lets the tiled windows be painted before the screen is read.
        QTimer::singleShot(700, &program, [&] {
            QWidget* window = program.mainWindow();
            const QRect area = window->frameGeometry();
            // Window 0 means the screen itself, so the frame is included, and so is anything lying
            // over the window.
            const QPixmap shot =
                window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            QDir().mkpath(QFileInfo(picture).absolutePath());
            status = shot.save(picture) ? 0 : 1;
            program.stopEventLoop();
        });
    });
    program.run();
    // What remains is released only after all screens have agreed to close.
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
