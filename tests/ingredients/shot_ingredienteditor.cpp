// For the documentation: starts the program's application object on a data
// directory (as the program does), opens an ingredient of the tree in the
// ingredient editor and saves a picture of the main window for each of the
// editor's pages, then one with the phytosterols window open.
// Usage: shot_ingredienteditor DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

namespace {

bool grab(const QString& file) {
    QWidget* window = app::runningApplication->mainWindow();
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QFileInfo(file).absolutePath());
    return shot.save(file);
}

}  // namespace

int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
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
        // The first ingredient, with values, of the first group that has any.
        ingredients::TreeNodes& nodes = tree->nodes();
        std::function<bool(ingredients::TreeNode*)> open = [&](ingredients::TreeNode* group) {
            for (ingredients::TreeNode* child : group->children) {
                if (child->isHeading()) {
                    if (child->unloaded) {
                        tree->logic()->expand(child->key);
                    }
                    if (open(child)) {
                        return true;
                    }
                } else if (child->isIngredient()) {
                    tree->selectItem(child->key.mid(1).toLongLong());
                    tree->editClicked();
                    return tree->ownEditor() != nullptr;
                }
            }
            return false;
        };
        if (!open(nodes.root())) {
            std::fprintf(stderr, "no ingredient to open\n");
            program.stopEventLoop();
            return;
        }
        ingredients::IngredientEditorWindow* editor = tree->ownEditor();
        // The tree on the left, the editor beside it.
        if (QWidget* frame = tree->frame()) {
            frame->setGeometry(0, 0, 330, 600);
        }
        if (QWidget* frame = editor->frame()) {
            frame->setGeometry(335, 0, 600, 610);
        }
        const QStringList pages = {QStringLiteral("general"), QStringLiteral("vitamins"),
                                   QStringLiteral("inorganic")};
        auto shoot = std::make_shared<std::function<void(int)>>();
        *shoot = [&, editor, pages, shoot](int page) {
            if (page < pages.size()) {
                editor->pages()->setCurrentIndex(page);
                QTimer::singleShot(500, &program, [&, editor, pages, shoot, page] {
                    if (!grab(folder + QStringLiteral("/ingredient-editor-") + pages[page] +
                              QStringLiteral(".png"))) {
                        program.stopEventLoop();
                        return;
                    }
                    (*shoot)(page + 1);
                });
                return;
            }
            editor->pages()->setCurrentIndex(0);
            editor->openPhytosterols();
            QTimer::singleShot(600, &program, [&] {
                status =
                    grab(folder + QStringLiteral("/ingredient-editor-phytosterols.png")) ? 0 : 1;
                program.stopEventLoop();
            });
        };
        QTimer::singleShot(500, &program, [shoot] { (*shoot)(0); });
    });
    program.run();
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
