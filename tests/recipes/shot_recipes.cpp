// For the documentation: starts the program's application object on a data
// directory (as the program does), opens the recipe tree on its first
// heading with sub-headings and saves recipe-tree.png; then opens the recipe
// editor on a recipe with sub-recipes, with its totals and percentages, and
// saves recipe-editor.png (with the percentages) and recipe-totals.png (with
// the totals in the ingredient editor's recipe mode). With --us the country
// is the USA: it opens the editor on a recipe whose portion is a roll, types a
// serving size weight and saves recipe-editor-us.png with the US serving
// panel, then abandons the typing. Nothing is changed in the data.
// Usage: shot_recipes DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE [--us]
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipetreewindow.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

namespace {

// The picture is taken from the screen, not drawn by the widget, so the window's frame is in it
// and so is whatever lies over the window at that moment. Window 0 stands for the whole screen,
// from which the frame's rectangle is cut. A folder that can't be made shows up only as a false
// from save().
bool grab(QWidget* window, const QString& picture) {
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QFileInfo(picture).absolutePath());
    return shot.save(picture);
}

// A form or frame that is null is passed over in silence. The raise() puts the form placed last on
// top where two overlap.
void place(app::BaseForm* form, int x, int y, int width, int height) {
    if (form != nullptr && form->frame() != nullptr) {
        form->frame()->setGeometry(x, y, width, height);
        form->frame()->raise();
    }
}

// The first recipe below `node` that has a sub-recipe line, by depth.
recipes::TreeNode* recipeWithSubRecipes(recipes::RecipeTreeWindow& tree, recipes::TreeNode* node) {
    // Headings are searched as soon as they are met, before their later siblings. A recipe that
    // doesn't match is not searched further, since only the other nodes are descended into.
    for (recipes::TreeNode* child : node->children) {
        if (child->isRecipe()) {
            // The statement is prepared anew for each recipe visited. If preparing, binding or
            // stepping fails, the recipe counts as no match and the walk goes on.
            auto statement = tree.logic()->workspace().database().connection().prepare(
                "SELECT 1 FROM recipelist WHERE _deleted = 0 AND itemisrecipe <> 0 AND "
                "recipeid = ?1");
            if (statement && statement->bind(1, recipes::RecipeTreeRules::keyId(child->key))) {
                if (auto row = statement->step(); row && *row) {
                    return child;
                }
            }
        } else if (recipes::TreeNode* found = recipeWithSubRecipes(tree, child)) {
            return found;
        }
    }
    return nullptr;
}

// The first recipe below `node` whose portion is called `portion`, by depth.
recipes::TreeNode* recipeServedAs(recipes::RecipeTreeWindow& tree, recipes::TreeNode* node,
                                  const std::string& portion) {
    for (recipes::TreeNode* child : node->children) {
        if (child->isRecipe()) {
            // rtrim() drops trailing spaces from the stored name, so "roll  " matches "roll".
            auto statement = tree.logic()->workspace().database().connection().prepare(
                "SELECT 1 FROM recipegroup WHERE _deleted = 0 AND id = ?1 AND rtrim(servtext) = "
                "?2");
            // The view bound here points into the caller's string, which outlives the statement
            // because the search is handed a reference all the way down.
            if (statement && statement->bind(1, recipes::RecipeTreeRules::keyId(child->key)) &&
                statement->bind(2, std::string_view(portion))) {
                if (auto row = statement->step(); row && *row) {
                    return child;
                }
            }
        } else if (recipes::TreeNode* found = recipeServedAs(tree, child, portion)) {
            return found;
        }
    }
    return nullptr;
}

// The US serving panel: the editor on a recipe of rolls, 55 g typed as the
// serving size weight, then the typing abandoned.
int shootUsPanel(app::Application& program, const QString& folder) {
    // Stays 1 on every early way out; only a saved picture makes it 0.
    int status = 1;
    // The timer fires only once run() below is turning the event loop, which leaves the windows
    // 1.5 seconds to appear. Capturing by reference holds because this function waits in run()
    // while the steps are carried out.
    QTimer::singleShot(1500, &program, [&] {
        auto* tree = program.mainWindow()->findChild<recipes::RecipeTreeWindow*>();
        recipes::TreeNode* recipe =
            tree != nullptr ? recipeServedAs(*tree, tree->nodes().root(), "roll") : nullptr;
        if (recipe == nullptr) {
            std::fprintf(stderr, "no recipe tree, or no recipe served as a roll\n");
            program.stopEventLoop();
            return;
        }
        if (auto* ingredientTree =
                program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>()) {
            ingredientTree->frame()->hide();
        }
        // Opens every heading above the recipe, up to but not including the root, so that the
        // selected row can be seen. A recipe two headings deep has two nodes expanded.
        for (recipes::TreeNode* n = recipe->parent; n != tree->nodes().root(); n = n->parent) {
            tree->nodes().setExpanded(n->key, true);
        }
        tree->nodes().setSelected(recipe->key);
        tree->nodeDoubleClicked(recipe->key);
        recipes::RecipeEditorWindow* editor = tree->ownEditor();
        // An editor that didn't open and an editor without this field both end as null, so one
        // check and one message cover them.
        auto* weight = editor != nullptr
                           ? editor->findChild<QLineEdit*>(QStringLiteral("txtservingweight"))
                           : nullptr;
        if (weight == nullptr) {
            std::fprintf(stderr, "the recipe editor did not open with the US panel\n");
            program.stopEventLoop();
            return;
        }
        weight->setText(QStringLiteral("55"));
        // setText() clears the modified flag and sends no editingFinished, so both are supplied by
        // hand, in this order, to pass for typing.
        weight->setModified(true);
        emit weight->editingFinished();
        place(tree, 0, 0, 300, 640);
        place(editor, 305, 0, recipes::RecipeEditorWindow::kWidth + 20, 330);
        // The editor is captured by value because the enclosing lambda and its locals are gone
        // when this timer fires.
        QTimer::singleShot(700, &program, [&, editor] {
            status = grab(program.mainWindow(), folder + QStringLiteral("/recipe-editor-us.png"))
                         ? 0
                         : 1;
            // Dropped before the loop stops, so that the typed 55 is no longer pending when
            // closeAllScreens() runs.
            editor->logic()->discard();
            program.stopEventLoop();
        });
    });
    program.run();
    // The remaining things are released only if cleanup is due and every screen agreed to close.
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    // The count is tested first, so argv[4] is read only when it is there. Three arguments give
    // argc 4; a fourth one other than --us leads to the usage text.
    const bool us = argc == 5 && QString::fromLocal8Bit(argv[4]) == QStringLiteral("--us");
    if (argc != 4 && !us) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE [--us]\n",
                     argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[3]), QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath()};
    // Declared before the Application that is given it, and so destroyed after it.
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway, true)) {
        return 1;
    }
    // The country is written before the Application is made on the same settings location, and the
    // block ends the store's life before that too.
    if (us) {
        settings::Settings store(where);
        store.appKey = settings::kAlmanorAppKey;
        store.writeCountry(settings::kCountryUsa);
    }
    int status = 1;
    app::Application program(gateway, where);
    ingredients::registerScreens(program.screenRegister());
    recipes::registerScreens(program.screenRegister());
    if (us) {
        return shootUsPanel(program, folder);
    }
    // The steps form a chain, each one arranging the windows and leaving 700 ms for them to be
    // painted before the next takes its picture: the tree about 2.2 seconds after the start, the
    // editor at 2.9 and the totals at 3.6.
    QTimer::singleShot(1500, &program, [&] {
        auto* tree = program.mainWindow()->findChild<recipes::RecipeTreeWindow*>();
        recipes::TreeNode* recipe =
            tree != nullptr ? recipeWithSubRecipes(*tree, tree->nodes().root()) : nullptr;
        if (recipe == nullptr) {
            std::fprintf(stderr, "no recipe tree, or no recipe with sub-recipes\n");
            program.stopEventLoop();
            return;
        }
        if (auto* ingredientTree =
                program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>()) {
            place(ingredientTree, 640, 0, 360, 400);
        }
        for (recipes::TreeNode* n = recipe->parent; n != tree->nodes().root(); n = n->parent) {
            tree->nodes().setExpanded(n->key, true);
        }
        tree->nodes().setSelected(recipe->key);
        place(tree, 0, 0, 300, 600);
        // The key is copied so that the next step needn't rely on the node still existing.
        const QString key = recipe->key;
        QTimer::singleShot(700, &program, [&, tree, key] {
            // Only this picture can set 0. The later steps can turn it back to 1 but never to 0,
            // so an exit code of 0 means that all three pictures were saved.
            status =
                grab(program.mainWindow(), folder + QStringLiteral("/recipe-tree.png")) ? 0 : 1;
            tree->nodeDoubleClicked(key);
            recipes::RecipeEditorWindow* editor = tree->ownEditor();
            if (editor == nullptr) {
                std::fprintf(stderr, "the recipe editor did not open\n");
                status = 1;
                program.stopEventLoop();
                return;
            }
            // Both result windows have to be opened here, because percents() and totals() are used
            // without a check below.
            editor->showValueClicked();
            editor->showPercentClicked();
            if (auto* ingredientTree =
                    program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>()) {
                ingredientTree->frame()->hide();
            }
            place(tree, 0, 0, 300, 640);
            place(editor, 305, 0, recipes::RecipeEditorWindow::kWidth + 20, 300);
            place(editor->percents(), 305, 305, recipes::RecipeEditorWindow::kWidth + 20, 230);
            // Totals and percentages take the same corner, at 305, 305, so one is hidden while the
            // other is pictured.
            editor->totals()->frame()->hide();
            QTimer::singleShot(700, &program, [&, editor] {
                if (!grab(program.mainWindow(), folder + QStringLiteral("/recipe-editor.png"))) {
                    status = 1;
                }
                editor->percents()->frame()->hide();
                editor->totals()->frame()->show();
                place(editor->totals(), 305, 305, 700, 335);
                QTimer::singleShot(700, &program, [&] {
                    if (!grab(program.mainWindow(),
                              folder + QStringLiteral("/recipe-totals.png"))) {
                        status = 1;
                    }
                    program.stopEventLoop();
                });
            });
        });
    });
    program.run();
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
