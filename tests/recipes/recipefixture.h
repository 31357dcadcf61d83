// Data for the recipe screens' tests: a plain database in a temporary folder (on the
// test server when the run asks for it, tests/testkit/enginedir.h) or in a data
// directory of the test gateway, with a small recipe book, and the workspaces the
// tree and the editor open over it.
//
// The book:
//   Cakes (1)          Sponge (10): Flour 300 g, Sugar 100 g
//     Sub (3)          Icing (11):  Sugar 200 g, Milk 50 g
//       Base (13): Flour 100 g
//       Pie (14):  Base 200 g, Egg 50 g, Filling 1 portion
//       Tart (15): Pie 1 portion
//       Filling (16): Milk 100 g
//   Sauces (2)         Custard (12): Egg 100 g, Milk 400 g
//   Empty (4) > Empty child (5)
// Ingredients: Flour (100), Sugar (101), Egg (102), Milk (103), Salt (104,
// used nowhere).
#pragma once

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../testkit/enginedir.h"
#include "data/database.h"
#include "data/workspace.h"
#include "recipes/recipetreerules.h"

namespace almanor::recipes::testing {

// Rows written through such a cursor need no separate save step. fillBook and otherUser count on
// that: neither of them commits anything.
inline constexpr data::CursorOptions kDirect{false, data::Buffering::None, ""};

using Fields = std::vector<std::pair<std::string, data::Value>>;

// Appends an empty row and then sets its fields one by one. A failure ends the whole test program,
// since a half-written book would make later checks misleading.
inline void addRow(data::Cursor& cursor, const Fields& fields) {
    if (!cursor.append()) {
        qFatal("append failed");
    }
    for (const auto& [name, value] : fields) {
        if (!cursor.replace(name, value)) {
            qFatal("replace of %s failed", name.c_str());
        }
    }
}

// One line of a recipe. The item is the id of a recipe or of an ingredient, depending on isRecipe,
// and quan counts grams unless portion is set: {14, 16, true, 1, true} is one portion of recipe
// 16, while {14, 13, true, 200} is 200 g of recipe 13.
struct Line {
    std::int64_t recipe;
    std::int64_t item;
    bool isRecipe;
    double quan;
    bool portion = false;
};

// Writes the book into the database of `directory`.
inline void fillBook(const std::filesystem::path& directory) {
    auto ws = data::Workspace::open(directory, std::nullopt);
    if (!ws) {
        qFatal("cannot open the test database");
    }
    // The cursors are plain pointers obtained from the workspace and are used only while ws is in
    // scope.
    auto* n = *(*ws)->use("nutridat", "", kDirect);
    auto* g = *(*ws)->use("recipegroup", "", kDirect);
    auto* l = *(*ws)->use("recipelist", "", kDirect);
    auto* f = *(*ws)->use("foodgroups", "", kDirect);
    // This is the group with id 1 that every ingredient below names as its parentid.
    addRow(*f, {{"id", data::Value(std::int64_t{1})},
                {"name", data::Value(std::string("Basics"))},
                {"image", data::Value(5.0)}});
    // The nutrient amounts are texts because they are stored as texts; 12.5 goes into the table as
    // it is written here.
    struct Ingredient {
        std::int64_t id;
        const char* name;
        const char* prot;
        const char* fat;
        const char* cho;
    };
    // Ingredient ids start at 100 while headings and recipes end at 16, so an id looked up in the
    // wrong table finds nothing instead of a wrong row.
    for (const Ingredient& i :
         {Ingredient{100, "Flour", "10", "1", "75"}, Ingredient{101, "Sugar", "0", "0", "100"},
          Ingredient{102, "Egg", "12.5", "10", "0"}, Ingredient{103, "Milk", "3.4", "3.6", "4.7"},
          Ingredient{104, "Salt", "0", "0", "0"}}) {
        addRow(*n, {{"id", data::Value(i.id)},
                    {"parentid", data::Value(1.0)},
                    {"name", data::Value(std::string(i.name))},
                    {"image", data::Value(3.0)},
                    {"prot", data::Value(std::string(i.prot))},
                    {"fat", data::Value(std::string(i.fat))},
                    {"cho", data::Value(std::string(i.cho))},
                    {"edpor", data::Value(std::string("100"))}});
    }
    // Headings and recipes share one table and one range of ids. The image tells them apart, 1 for
    // a heading and 2 for a recipe, and parent 0 means the top level.
    struct Group {
        std::int64_t id;
        std::int64_t parent;
        const char* name;
        int image;
    };
    // The headings' names begin with a blank, which sorts before letters, so in name order they
    // stand ahead of the recipes beside them: under Cakes, Sub comes before Icing and Sponge. Keep
    // the blank when adding a heading.
    for (const Group& r :
         {Group{1, 0, " Cakes", 1}, Group{2, 0, " Sauces", 1}, Group{3, 1, " Sub", 1},
          Group{4, 0, " Empty", 1}, Group{5, 4, " Empty child", 1}, Group{10, 1, "Sponge", 2},
          Group{11, 1, "Icing", 2}, Group{12, 2, "Custard", 2}, Group{13, 3, "Base", 2},
          Group{14, 3, "Pie", 2}, Group{15, 3, "Tart", 2}, Group{16, 3, "Filling", 2}}) {
        addRow(*g, {{"id", data::Value(r.id)},
                    {"parentid", data::Value(r.parent)},
                    {"name", data::Value(std::string(r.name))},
                    {"image", data::Value(static_cast<double>(r.image))}});
    }
    // Tart (15) leads to Pie (14), and Pie to Base (13) and Filling (16), so expanding it passes
    // through three levels with both gram and portion lines. Item 104 must stay out of this list,
    // as the book promises an ingredient that is used nowhere.
    for (const Line& line : std::vector<Line>{{10, 100, false, 300},
                                              {10, 101, false, 100},
                                              {11, 101, false, 200},
                                              {11, 103, false, 50},
                                              {12, 102, false, 100},
                                              {12, 103, false, 400},
                                              {13, 100, false, 100},
                                              {14, 13, true, 200},
                                              {14, 102, false, 50},
                                              {14, 16, true, 1, true},
                                              {15, 14, true, 1, true},
                                              {16, 103, false, 100}}) {
        addRow(*l, {{"recipeid", data::Value(line.recipe)},
                    {"itemid", data::Value(line.item)},
                    {"itemisrecipe", data::Value(line.isRecipe)},
                    {"quan", data::Value(line.quan)},
                    {"portion", data::Value(line.portion)}});
    }
}

class BookData {
  public:
    BookData() {
        directory_ = store_.path();
        auto database = store_.create(std::nullopt);
        if (!database) {
            qFatal("cannot create the test database: %s", database.error().describe().c_str());
        }
        fillBook(directory_);
    }

    const std::filesystem::path& directory() const { return directory_; }

    // The recipe tree window's workspace.
    std::unique_ptr<data::Workspace> treeWorkspace() const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        (void)(*ws)->use(
            "recipegroup", "recipegroup",
            {false, data::Buffering::OptimisticTable, "name", RecipeTreeRules::nodeFields()});
        (void)(*ws)->use(
            "recipelist", "recipelist",
            {false, data::Buffering::OptimisticTable, "", RecipeTreeRules::lineFields()});
        (void)(*ws)->use("alookup", "Alookup", {false, data::Buffering::OptimisticTable, ""});
        (void)(*ws)->use("allergens", "Allergens", {false, data::Buffering::None, "name"});
        return std::move(*ws);
    }

    // The recipe editor's workspace.
    std::unique_ptr<data::Workspace> editorWorkspace() const {
        // The editor's lines go through recipeedit and not through recipelist, and fillBook writes
        // no rows to recipeedit.
        auto ws = data::Workspace::open(directory_, std::nullopt);
        (void)(*ws)->use("recipegroup", "RecipeGroup",
                         {false, data::Buffering::OptimisticTable, "id"});
        (void)(*ws)->use("recipeedit", "recipeedit", {false, data::Buffering::OptimisticTable, ""});
        (void)(*ws)->use("nutridat", "nutridat", {false, data::Buffering::OptimisticTable, ""});
        return std::move(*ws);
    }

    // A second user writing directly.
    std::unique_ptr<data::Workspace> otherUser() const {
        // All three cursors write directly, so a test can change a row behind the buffers of the
        // tree or the editor and see how they cope with the conflict.
        auto ws = data::Workspace::open(directory_, std::nullopt);
        (void)(*ws)->use("recipegroup", "", kDirect);
        (void)(*ws)->use("recipelist", "", kDirect);
        (void)(*ws)->use("nutridat", "", kDirect);
        return std::move(*ws);
    }

    // A field of a stored row by id ("<none>" / "<deleted>").
    std::string stored(const std::string& table, std::int64_t id, const std::string& field) const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        // A deleted row keeps its place in the table with a mark on it. It has to be made visible
        // before the search, or a deleted row could not be told from one that never existed.
        c->setShowDeleted(true);
        if (!c->locate([id](const data::Cursor& row) { return row.integer("id") == id; })) {
            return "<none>";
        }
        return c->deleted() ? "<deleted>" : data::valueText(c->value(field));
    }

    // The live stored lines of a recipe as "item:quan[r][p]" texts in id order.
    std::vector<std::string> storedLines(std::int64_t recipe) const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        // Deleted rows are left hidden here, unlike in stored and storedCount, so only live lines
        // come back.
        auto* c = *(*ws)->use("recipelist", "", {false, data::Buffering::None, "id"});
        std::vector<std::string> lines;
        // The walk ends when goTop or skip reports failure as well as at the end of the table, so
        // an empty table gives an empty list.
        for (bool more = c->goTop(); more && !c->eof(); more = c->skip()) {
            if (c->integer("recipeid") != recipe) {
                continue;
            }
            // For recipe 14 the text for item 13 ends in r, the one for item 102 has no mark and
            // the one for item 16 ends in rp.
            std::string text = std::to_string(c->integer("itemid")) + ":" + c->text("quan");
            if (c->logical("itemisrecipe")) {
                text += "r";
            }
            if (c->logical("portion")) {
                text += "p";
            }
            lines.push_back(text);
        }
        return lines;
    }

    // How many rows a table stores, deleted ones included.
    int storedCount(const std::string& table) const {
        auto ws = data::Workspace::open(directory_, std::nullopt);
        auto* c = *(*ws)->use(table, "", kDirect);
        // The count covers visible rows only, so the deleted ones have to be shown first.
        c->setShowDeleted(true);
        return static_cast<int>(c->visibleCount());
    }

  private:
    almanor::testing::EngineDir store_;  // on the server when the run asks for it
    std::filesystem::path directory_;
};

}  // namespace almanor::recipes::testing
