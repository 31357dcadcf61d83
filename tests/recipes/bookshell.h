// The program with the recipe book of recipefixture.h (fillBook) as its data
// directory and the ingredient and recipe screens registered, for walks
// through the recipe windows with real events.
#pragma once

#include <QPushButton>

#include <filesystem>
#include <memory>
#include <string>

#include "../shell/apptest.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipefixture.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipetreewindow.h"
#include "shell/mainwindow.h"

namespace almanor::recipes::testing {

struct BookShell : app::testing::ShellFixture {
    BookShell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        fillBook(std::filesystem::path(folder.toStdString()));
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        ingredients::registerScreens(app->screenRegister());
        recipes::registerScreens(app->screenRegister());
    }
    ~BookShell() { ingredients::TreeView::setDragRunner({}); }
    // Opens the main window with the recipe tree's headings expanded.
    void open() {
        app->openMainWindow();
        app->mainWindow()->activate();
        if (RecipeTreeWindow* window = tree()) {
            for (const char* key : {"A1", "A2", "A3"}) {
                window->nodes().setExpanded(QLatin1String(key), true);
            }
        }
    }
    RecipeTreeWindow* tree() const { return app->mainWindow()->findChild<RecipeTreeWindow*>(); }
    RecipeEditorWindow* editor() const {
        return app->mainWindow()->findChild<RecipeEditorWindow*>();
    }
    QPushButton* treeButton(const char* name) const {
        return tree()->findChild<QPushButton*>(QLatin1String(name));
    }
    // A field of the row with the id as stored now ("<none>", "<deleted>").
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        c->setShowDeleted(true);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return c->deleted() ? "<deleted>" : data::valueText(c->value(field));
    }
};

}  // namespace almanor::recipes::testing
