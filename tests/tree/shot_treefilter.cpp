// For the documentation: the ingredient tree of the sample data with a word
// typed into its filter box, as a user types it, and a picture of the main
// window. Usage: shot_treefilter DATA-DIRECTORY PICTURE SETTINGS-FILE
#include <QTest>

#include "../ingredients/shotprogram.h"
#include "tree/treefilterbox.h"

using namespace almanor;
using namespace almanor::ingredients;

int main(int argc, char** argv) {
    return testing::runPictureProgram(
        argc, argv, "PICTURE",
        [](app::Application& program, IngredientTreeWindow& tree, const QString& picture,
           int& status) {
            // The whole screen, as a user at 1280x1024 has it.
            QWidget* main = program.mainWindow();
            main->setGeometry(main->screen()->availableGeometry());
            TreeFilterBox* box = tree.filterBox();
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("milk"));
            if (box->filter().matchCount() == 0) {
                std::fprintf(stderr, "nothing matched the filter\n");
                program.stopEventLoop();
                return;
            }
            QTest::keyClick(box, Qt::Key_Down);
            QTimer::singleShot(700, &program, [&program, picture, &status] {
                status = testing::grabMainWindow(program, picture) ? 0 : 1;
                program.stopEventLoop();
            });
        });
}
