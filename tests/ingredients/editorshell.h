// The program of the ingredient editor's window tests: a data directory with
// three groups and three ingredients (Parmesan with values), the program's
// application object on it with the ingredient screens, and the user's
// gestures on the tree and the value boxes.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "../shell/apptest.h"
#include "ingredients/additemdialog.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "treefixture.h"

namespace almanor::ingredients::testing {

using app::testing::FakeGateway;
using app::testing::TestPlace;

// Dairy > Cheese (Parmesan with values, Cheddar), Vegetables (Carrot).
struct Shell : app::testing::ShellFixture {
    Shell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        const std::filesystem::path path(folder.toStdString());
        TreeData::fill(path, {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables"}},
                       {{10, 2, "Parmesan"}, {11, 2, "Cheddar"}, {20, 3, "Carrot"}});
        auto ws = data::Workspace::open(path, std::nullopt);
        auto* n = *(*ws)->use("nutridat", "", kDirect);
        n->locate([](const data::Cursor& c) { return c.integer("id") == 10; });
        for (auto [field, text] : {std::pair{"prot", "10"},
                                   {"fat", "5"},
                                   {"cho", "20"},
                                   {"camphyto", "10"},
                                   {"gluc", "1.5"}}) {
            (void)n->replace(field, data::Value(std::string(text)));
        }
        place.storeDataDirectory(folder);
        start();
    }
    ~Shell() { stop(); }
    void start() {
        app = std::make_unique<app::Application>(gateway, place.location());
        registerScreens(app->screenRegister());
        app->openMainWindow();
        app->mainWindow()->activate();
        app->mainWindow()->activateWindow();
        QApplication::setActiveWindow(app->mainWindow());
    }
    void stop() {
        if (app && app->cleanupDue() && app->closeAllScreens()) {
            app->releaseRemaining();
        }
        app.reset();
    }
    IngredientTreeWindow* tree() const {
        return app->mainWindow()->findChild<IngredientTreeWindow*>();
    }
    IngredientEditorWindow* editor() const {
        return tree() != nullptr ? tree()->ownEditor() : nullptr;
    }
    QWidget* viewport() const { return tree()->tree()->viewport(); }
    QPoint centre(const QString& key) const { return tree()->tree()->nodeRect(key).center(); }
    // Opens the group and every group above it.
    void expand(const QString& key) const {
        QStringList chain;
        for (TreeNode* n = tree()->nodes().node(key); n != nullptr && n != tree()->nodes().root();
             n = n->parent) {
            chain.prepend(n->key);
        }
        for (const QString& group : chain) {
            tree()->logic()->expand(group);
            tree()->tree()->expand(tree()->tree()->treeModel()->indexOf(group));
        }
    }
    void click(const QString& key) const {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(key));
    }
    void doubleClick(const QString& key) const {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(key));
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centre(key));
    }
    // Adds an ingredient of the name through the tree's Add button and its
    // dialog (Add, then Close): the new node's key ("" when none was added).
    QString addIngredient(app::testing::ScriptedInteraction& script, const QString& name) const {
        QString added;
        script.setNextDialog([&added, name](QDialog& dialog) {
            auto& add = dynamic_cast<AddItemDialog&>(dialog);
            add.setOption(AddItemDialog::Option::Item);
            QTest::keyClicks(add.nameBox(), name);
            QTest::mouseClick(add.addButton(), Qt::LeftButton);
            added = add.lastAdded();
            QTest::mouseClick(add.closeButton(), Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(tree()->findChild<QPushButton*>(QStringLiteral("cmdadd")),
                          Qt::LeftButton);
        return added;
    }
    // Opens the cheese group and double-clicks the ingredient: the editor
    // on it, or null.
    IngredientEditorWindow* openEditor(const QString& key) const {
        expand(QStringLiteral("A2"));
        doubleClick(key);
        return editor();
    }
    // Types into a value box as a user does and leaves it with Tab.
    static void type(ValueBox* box, const QString& text) {
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    std::string stored(std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
        auto* c = *(*ws)->use("nutridat", "", kDirect);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return data::valueText(c->value(field));
    }
};

}  // namespace almanor::ingredients::testing
