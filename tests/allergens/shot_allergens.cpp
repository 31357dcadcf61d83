// For the documentation: starts the program's application object on a data
// directory, selects an ingredient in the ingredient tree, opens its allergen
// choice and saves a picture; then opens its declarations with "Auto
// Allergens" ticked and saves another. Nothing is saved to the data.
// Usage: shot_allergens DATA-DIRECTORY ALLERGENS-PICTURE DECLARATIONS-PICTURE SETTINGS-FILE
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "allergens/allergenchoicewindow.h"
#include "allergens/declarationswindow.h"
#include "allergens/screens.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

namespace {

// Copies the area from the screen, frame included, so anything lying over the window is in the
// picture too; the window must be visible and painted by then.
bool save(QWidget* window, const QString& picture) {
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QFileInfo(picture).absolutePath());
    return shot.save(picture);
}

void place(app::BaseForm* screen, const QRect& where) {
    // Does nothing for a missing screen or one without a frame.
    if (QWidget* frame = screen != nullptr ? screen->frame() : nullptr) {
        frame->setGeometry(where);
        frame->raise();
    }
}

}  // namespace

// Returns 2 for a wrong number of arguments, 0 when both pictures were saved and 1 otherwise.
int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY ALLERGENS DECLARATIONS SETTINGS-FILE\n",
                     argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString allergensPicture = QString::fromLocal8Bit(argv[2]);
    const QString declarationsPicture = QString::fromLocal8Bit(argv[3]);
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[4]), QFileInfo(QString::fromLocal8Bit(argv[4])).absolutePath()};
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway, true)) {
        return 1;
    }
    // Starts as failure, so a run that ends before the first picture is saved reports 1.
    int status = 1;
    app::Application program(gateway, where);
    ingredients::registerScreens(program.screenRegister());
    allergens::registerScreens(program.screenRegister());
    ingredients::IngredientTreeWindow* tree = nullptr;
    // The steps run from timers inside run(), since they need the event loop. They capture main's
    // variables by reference, which works because these outlive run().
    QTimer::singleShot(1500, &program, [&] {
        tree = program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            program.stopEventLoop();
            return;
        }
        ingredients::TreeNodes& nodes = tree->nodes();
        // Opens the first top group whose children aren't loaded yet and selects its first child.
        // The search ends there even if that group turns out to be empty.
        for (ingredients::TreeNode* top : nodes.root()->children) {
            if (top->unloaded) {
                tree->logic()->expand(top->key);
                if (!top->children.empty()) {
                    tree->selectItem(
                        ingredients::IngredientTreeRules::keyId(top->children.front()->key));
                }
                break;
            }
        }
        // The tree is 420 wide and its neighbour starts at 430, so the two don't overlap.
        place(tree, QRect(0, 0, 420, 560));
        tree->allergensClicked();
        place(tree->allergenWindow(), QRect(430, 0, 300, 460));
        // Gives the windows time to be painted, as save() copies what is on the screen.
        QTimer::singleShot(700, &program, [&] {
            status = save(program.mainWindow(), allergensPicture) ? 0 : 1;
            tree->declarationsClicked();
            allergens::DeclarationsWindow* decs = tree->declarationsWindow();
            if (decs == nullptr) {
                std::fprintf(stderr, "the declarations did not open\n");
                status = 1;
                program.stopEventLoop();
                return;
            }
            // Takes the choice window's corner and is larger (580 by 640 against 300 by 460), so
            // it hides that window in the second picture.
            place(decs, QRect(430, 0, 580, 640));
            // A line whose allergens the formatting table marks.
            decs->declarationEdit()->appendPlainText(
                QStringLiteral("May contain milk, eggs, hazelnuts and E220."));
            decs->autoAllergensBox()->setChecked(true);
            QTimer::singleShot(700, &program, [&] {
                // Only a failure changes the status; success here must not cover up a first
                // picture that failed.
                if (!save(program.mainWindow(), declarationsPicture)) {
                    status = 1;
                }
                // Nothing of this goes into the data.
                tree->logic()->revertAll();
                program.stopEventLoop();
            });
        });
    });
    program.run();
    // Runs after revertAll(), so the line added for the picture is no longer pending when the
    // screens close.
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
