// For the documentation: starts the program's application object on a data
// directory (as the program does), opens an ingredient of the tree in the
// ingredient editor and saves a picture of the main window for each of the
// editor's pages, then one with the phytosterols window open.
// Usage: shot_ingredienteditor DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE
#include <QTabWidget>

#include <memory>

#include "ingredients/ingredienteditorwindow.h"
#include "shotprogram.h"

using namespace almanor;
using namespace almanor::ingredients;

int main(int argc, char** argv) {
    return testing::runPictureProgram(
        argc, argv, "PICTURE-FOLDER",
        [](app::Application& program, IngredientTreeWindow& tree, const QString& folder,
           int& status) {
            // The first ingredient, with values, of the first group that has any.
            TreeNodes& nodes = tree.nodes();
            std::function<bool(TreeNode*)> open = [&](TreeNode* group) {
                for (TreeNode* child : group->children) {
                    if (child->isHeading()) {
                        if (child->unloaded) {
                            tree.logic()->expand(child->key);
                        }
                        if (open(child)) {
                            return true;
                        }
                    } else if (child->isIngredient()) {
                        tree.selectItem(child->key.mid(1).toLongLong());
                        tree.editClicked();
                        return tree.ownEditor() != nullptr;
                    }
                }
                return false;
            };
            if (!open(nodes.root())) {
                std::fprintf(stderr, "no ingredient to open\n");
                program.stopEventLoop();
                return;
            }
            IngredientEditorWindow* editor = tree.ownEditor();
            // The tree on the left, the editor beside it.
            if (QWidget* frame = tree.frame()) {
                frame->setGeometry(0, 0, 330, 600);
            }
            if (QWidget* frame = editor->frame()) {
                frame->setGeometry(335, 0, 600, 610);
            }
            const QStringList pages = {QStringLiteral("general"), QStringLiteral("vitamins"),
                                       QStringLiteral("inorganic")};
            auto grab = [&program, folder](const QString& name) {
                return testing::grabMainWindow(
                    program,
                    folder + QStringLiteral("/ingredient-editor-") + name + QStringLiteral(".png"));
            };
            auto shoot = std::make_shared<std::function<void(int)>>();
            *shoot = [&program, &status, editor, pages, grab, shoot](int page) {
                if (page < pages.size()) {
                    editor->pages()->setCurrentIndex(page);
                    QTimer::singleShot(500, &program, [&program, pages, grab, shoot, page] {
                        if (!grab(pages[page])) {
                            program.stopEventLoop();
                            return;
                        }
                        (*shoot)(page + 1);
                    });
                    return;
                }
                editor->pages()->setCurrentIndex(0);
                editor->openPhytosterols();
                QTimer::singleShot(600, &program, [&program, &status, grab] {
                    status = grab(QStringLiteral("phytosterols")) ? 0 : 1;
                    program.stopEventLoop();
                });
            };
            QTimer::singleShot(500, &program, [shoot] { (*shoot)(0); });
        });
}
