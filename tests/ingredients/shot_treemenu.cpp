// For the documentation: starts the program's application object on a data
// directory (as the program does), opens a group of the ingredient tree,
// selects its first ingredient, opens the tree's context menu with the menu
// key and saves a picture of the main window with the menu over it.
// Usage: shot_treemenu DATA-DIRECTORY PICTURE SETTINGS-FILE
#include <QKeyEvent>

#include "shotprogram.h"

using namespace almanor;
using namespace almanor::ingredients;

int main(int argc, char** argv) {
    return testing::runPictureProgram(
        argc, argv, "PICTURE",
        [](app::Application& program, IngredientTreeWindow& tree, const QString& picture,
           int& status) {
            TreeNodes& nodes = tree.nodes();
            for (TreeNode* top : nodes.root()->children) {
                if (top->unloaded) {
                    tree.logic()->expand(top->key);
                    if (!top->children.empty()) {
                        nodes.setSelected(top->children.front()->key);
                    }
                    break;
                }
            }
            tree.tree()->setFocus();
            QTimer::singleShot(300, &program, [&tree] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
                QCoreApplication::sendEvent(tree.tree(), &press);
            });
            QTimer::singleShot(1000, &program, [&program, picture, &status] {
                status = testing::grabMainWindow(program, picture) ? 0 : 1;
                program.stopEventLoop();
            });
        });
}
