// The program with the allergen screens registered, on a small data
// directory, for the allergen screens' tests: selecting ingredients with the
// mouse, pressing buttons, and reading back what was stored.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../ingredients/treefixture.h"
#include "../shell/apptest.h"
#include "allergens/allergenchoicewindow.h"
#include "allergens/declarationswindow.h"
#include "allergens/screens.h"
#include "cli/calc_command.h"
#include "data/database.h"
#include "data/sql.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/mainwindow.h"

namespace almanor::allergens::testing {

using app::Answer;
using app::testing::FakeGateway;
using app::testing::ScriptedInteraction;
using app::testing::TestPlace;
using ingredients::IngredientTreeWindow;
using ingredients::testing::kDirect;
using ingredients::testing::TreeData;

// Dairy > Cheese (Parmesan 10, Cheddar 11); Bakery (Flour 20); the recipe
// Cheese Scone (100, under the heading Bakes) of 50 g Parmesan, 50 g Cheddar and 100 g Flour. The
// allergens Milk (1), Eggs (2), Cereals (3), all mandated, and Kiwi (4).
struct AllergenShell {
    // Fills the tables before the application object is built, and registers the screens before
    // open() shows the main window. A test that needs further screens registers them in between,
    // as the recipe test does.
    AllergenShell() {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        dir = std::filesystem::path(folder.toStdString());
        TreeData::fill(dir, {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Bakery"}},
                       {{10, 2, "Parmesan"}, {11, 2, "Cheddar"}, {20, 3, "Flour"}});
        auto ws = data::Workspace::open(dir, std::nullopt);
        auto* a = *(*ws)->use("allergens", "", kDirect);
        // Milk is mandated and Kiwi is not; the list test relies on this, as it expects Delete to
        // be disabled for the one and enabled for the other.
        for (auto [id, name, mandated] : std::initializer_list<std::tuple<int, const char*, bool>>{
                 {1, "Milk", true}, {2, "Eggs", true}, {3, "Cereals", true}, {4, "Kiwi", false}}) {
            TreeData::add(*a, {{"id", data::Value(std::int64_t{id})},
                               {"name", data::Value(std::string(name))},
                               {"mandated", data::Value(mandated)}});
        }
        auto* r = *(*ws)->use("recipegroup", "", kDirect);
        TreeData::add(*r, {{"id", data::Value(std::int64_t{90})},
                           {"name", data::Value(std::string("Bakes"))},
                           {"image", data::Value(1.0)}});
        TreeData::add(*r, {{"id", data::Value(std::int64_t{100})},
                           {"parentid", data::Value(std::int64_t{90})},
                           {"name", data::Value(std::string("Cheese Scone"))},
                           {"image", data::Value(2.0)}});
        // The recipe uses all three ingredients, so an allergen stored for one of them shows up in
        // recipeAllergens().
        auto* l = *(*ws)->use("recipelist", "", kDirect);
        for (auto [item, quan] :
             std::initializer_list<std::pair<int, double>>{{10, 50.0}, {11, 50.0}, {20, 100.0}}) {
            TreeData::add(*l, {{"recipeid", data::Value(std::int64_t{100})},
                               {"itemid", data::Value(std::int64_t{item})},
                               {"quan", data::Value(quan)}});
        }
        // Two words with different actions: "milk" is put in bold where it stands, while "casein"
        // is followed by its output text, giving "casein (^milk^)" in a preview.
        auto* w = *(*ws)->use("allergenlookup", "", kDirect);
        TreeData::add(*w, {{"in", data::Value(std::string("milk"))}, {"action", data::Value(0.0)}});
        TreeData::add(*w, {{"in", data::Value(std::string("casein"))},
                           {"action", data::Value(1.0)},
                           {"out", data::Value(std::string(" (^milk^)"))}});
        place.storeDataDirectory(folder);
        app = std::make_unique<app::Application>(gateway, place.location());
        ingredients::registerScreens(app->screenRegister());
        registerScreens(app->screenRegister());
    }
    // Closing comes first, and the rest is released only when every screen agreed to close. A test
    // that leaves changes pending therefore closes the tree itself, with closeTreeDiscarding().
    ~AllergenShell() {
        if (app->cleanupDue() && app->closeAllScreens()) {
            app->releaseRemaining();
        }
    }
    // Kept apart from the constructor so that a test can add rows or register screens before the
    // program shows anything.
    void open() {
        app->openMainWindow();
        app->mainWindow()->activate();
    }
    // Looked up anew on each call; null while no ingredient tree exists, so open() must have run.
    IngredientTreeWindow* tree() const {
        return app->mainWindow()->findChild<IngredientTreeWindow*>();
    }
    // May return a screen that is already released but not yet deleted. After closing and
    // reopening a screen use live(), which skips those.
    template <typename T>
    T* find(const QString& name = {}) const {
        return app->mainWindow()->findChild<T*>(name);
    }
    // The screen of that class that is still open.
    template <typename T>
    T* live() const {
        for (T* screen : app->mainWindow()->findChildren<T*>()) {
            if (!screen->isReleased()) {
                return screen;
            }
        }
        return nullptr;
    }
    // Emits the menu's signal as opening it would, so whatever the program ties to that signal has
    // run before the entry's state is read.
    QAction* action(const QString& name) const {
        emit find<QMenu>(QStringLiteral("menu_file"))->aboutToShow();
        return find<QAction>(name);
    }
    // Selects an ingredient with the mouse (its group opened first).
    void clickIngredient(std::int64_t id) {
        const QString key = QStringLiteral("I%1").arg(id);
        // A node in a closed group has an empty rectangle and can't be clicked. The click still
        // follows selectItem(), so the selection is made by a real mouse event either way.
        if (tree()->tree()->nodeRect(key).isEmpty()) {
            tree()->selectItem(id);
        }
        QTest::mouseClick(tree()->tree()->viewport(), Qt::LeftButton, {},
                          tree()->tree()->nodeRect(key).center());
        QCOMPARE(tree()->nodes().selected()->key, key);
    }
    // Closes the tree, answering No to its save question: its windows go too.
    void closeTreeDiscarding(ScriptedInteraction& script) {
        // Must be scripted before close(), because the question is asked while close() runs.
        script.setNextAnswer(Answer::No, QStringLiteral("save the changes"));
        QVERIFY(tree()->frame()->close());
        QVERIFY(live<DeclarationsWindow>() == nullptr);
        QVERIFY(live<AllergenChoiceWindow>() == nullptr);
    }
    // Finds the button by object name. A click on a hidden or disabled button would do nothing and
    // the test would fail somewhere later, so this is checked first, with the button's name as the
    // message. A failed check returns from this helper only, not from the calling test.
    void press(QWidget* screen, const char* button) {
        auto* b = screen->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY2(b != nullptr && b->isVisible() && b->isEnabled(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The text must match exactly one row, and that row must be scrolled into view, since the
    // click goes to its place in the viewport.
    static void clickRow(QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(text));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(dir, std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return data::valueText(c->value(field));
    }
    // Another program takes the table away.
    void dropTable(const std::string& table) const {
        auto db = data::Database::open(dir, std::nullopt);
        QVERIFY(db);
        QVERIFY((*db)->connection().exec("DROP TABLE " + table));
    }
    // The stored assignments of an ingredient: allergen ids in row order.
    std::vector<std::int64_t> storedLinks(std::int64_t item) const {
        auto ws = data::Workspace::open(dir, std::nullopt);
        auto* c = *(*ws)->use("alookup", "", kDirect);
        std::vector<std::int64_t> ids;
        for (bool more = c->goTop(); more; more = c->skip()) {
            // Recipes keep their assignments in the same table, and a recipe's id may equal an
            // ingredient's, so the flag has to be tested as well.
            if (c->integer("itemid") == item && !c->logical("itemisrecipe")) {
                ids.push_back(c->integer("allergen"));
            }
        }
        return ids;
    }
    // Calculates recipe 100 from the stored data, so pending assignments don't count. An error
    // comes back in angle brackets and shows up in the failed comparison.
    std::string recipeAllergens() const {
        auto json = cli::calculateRecipeJson(dir, std::nullopt, {100, false, false});
        if (!json) {
            return "<" + json.error().describe() + ">";
        }
        return nlohmann::json::parse(*json)["allergens"].get<std::string>();
    }
    // Names come in row order, not in the order of clicking: ticking Milk and then Eggs gives
    // Eggs, Milk.
    static QStringList ticked(AllergenChoiceWindow* screen) {
        QStringList names;
        for (int row = 0; row < screen->list()->count(); ++row) {
            if (screen->isTicked(row)) {
                names << screen->list()->item(row)->text();
            }
        }
        return names;
    }

    TestPlace place;
    FakeGateway gateway;
    QString folder;
    std::filesystem::path dir;
    // Declared last and so destroyed first, while the gateway and the data directory it was built
    // on still exist.
    std::unique_ptr<app::Application> app;
};

// The bold parts the preview shows.
inline QStringList boldRuns(const DeclarationsWindow* decs) {
    QStringList runs;
    for (const app::AutoText::Run& run : app::AutoText::runs(decs->previewBox()->text())) {
        if (run.bold) {
            runs << run.text;
        }
    }
    return runs;
}

inline QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

}  // namespace almanor::allergens::testing
