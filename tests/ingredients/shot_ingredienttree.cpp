// For the documentation: starts the program's application object on a data
// directory (as the program does), opens a group of the ingredient tree,
// selects its first ingredient and saves a picture of the main window.
// Usage: shot_ingredienttree DATA-DIRECTORY PICTURE SETTINGS-FILE
#include "shotprogram.h"

using namespace almanor;
using namespace almanor::ingredients;

int main(int argc, char** argv) {
    return testing::runPictureProgram(
        argc, argv, "PICTURE",
        [](app::Application& program, IngredientTreeWindow& tree, const QString& picture,
           int& status) {
            // The group with the most ingredients of the top level's first branch.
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
            QTimer::singleShot(700, &program, [&program, picture, &status] {
                status = testing::grabMainWindow(program, picture) ? 0 : 1;
                program.stopEventLoop();
            });
        });
}
