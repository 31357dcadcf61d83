/*
 * Reads the stored tables into a Book and writes back the keys that items were given on the way.
 * readStoredBook() first loads and sorts the items, then indexes them, then attaches recipe lines
 * and allergen links through that index, and last gives each item its key. Keys that had to be
 * made are only collected in newKeys. The caller passes them to storeKeys() to make them lasting;
 * otherwise the next reading would make different ones. The tables are read through cursors that
 * stay open in the workspace under aliases of their own.
 */
#include "exchange/book_store.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data/cursor.h"
#include "data/nutrients.h"
#include "data/value.h"
#include "data/workspace.h"

namespace almanor::exchange {

namespace {

using data::Cursor;
using data::CursorOptions;
using data::Result;
using data::Status;

// The "xchg_" prefix keeps these cursors apart from others that have the same table open, for
// example "xchg_nutridat" beside "nutridat". A second call returns the cursor already open, so its
// record pointer is wherever the last user left it.
Result<Cursor*> openTable(data::Workspace& ws, const std::string& table) {
    const std::string alias = "xchg_" + table;
    if (Cursor* open = ws.cursor(alias)) {
        return open;
    }
    return ws.use(table, alias, CursorOptions::unbuffered());
}

// Every live row of a table, in record order.
template <typename Visit>
Status eachRow(data::Workspace& ws, const std::string& table, Visit visit) {
    auto cursor = openTable(ws, table);
    if (!cursor) {
        return cursor.error();
    }
    for (bool more = (*cursor)->goTop(); more; more = (*cursor)->skip()) {
        visit(**cursor);
    }
    return {};
}

// The sort is stable, so rows that share an id stay in record order.
template <typename Items>
void sortById(Items& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
}

}  // namespace

// The tables that readStoredBook() goes through; one added to the reading belongs in this list
// too.
const std::vector<std::string>& bookTables() {
    static const std::vector<std::string> tables = {"foodgroups",     "nutridat",  "recipegroup",
                                                    "recipelist",     "allergens", "alookup",
                                                    "allergenlookup", "exchkeys"};
    return tables;
}

Result<Book> readStoredBook(data::Workspace& ws, std::vector<StoredKey>& newKeys) {
    Book book;
    // When no comment can be had, the structure version stays empty and the reading goes on.
    auto comment = ws.database().comment();
    book.structure = comment ? std::string(*comment) : std::string();
    std::map<std::pair<std::string, std::int64_t>, std::string> keys;
    ALMANOR_TRY(eachRow(ws, "exchkeys", [&](const Cursor& row) {
        // Keys are found by table name and item id together, as ids of different tables may
        // coincide. If a pair is stored twice, the first row counts.
        keys.emplace(std::make_pair(row.text("table"), row.integer("itemid")), row.text("xkey"));
    }));
    ALMANOR_TRY(eachRow(ws, "foodgroups", [&](const Cursor& row) {
        // The empty second member is the key, which keyOf fills in at the end. The same holds for
        // headings and allergens below.
        book.groups.push_back({row.integer("id"),
                               {},
                               static_cast<std::int64_t>(row.number("parentid")),
                               row.text("name"),
                               static_cast<std::int64_t>(row.number("image"))});
    }));
    std::vector<int> valueFields;  // the nutrient fields' places, found once
    ALMANOR_TRY(eachRow(ws, "nutridat", [&](const Cursor& row) {
        // The places are looked up at the first row, because fieldIndex() needs the open cursor.
        // The values pushed below therefore follow the order of kNutrientFields, one for each
        // field.
        if (valueFields.empty()) {
            for (const auto& field : data::kNutrientFields) {
                valueFields.push_back(row.fieldIndex(field.name));
            }
        }
        Ingredient item;
        item.id = row.integer("id");
        item.parentId = static_cast<std::int64_t>(row.number("parentid"));
        item.name = row.text("name");
        item.image = static_cast<std::int64_t>(row.number("image"));
        item.expand = row.logical("expandthis");
        item.values.reserve(data::kNutrientFields.size());
        for (int field : valueFields) {
            item.values.push_back(data::valueText(row.value(field)));
        }
        item.shortdec = row.text("shortdec");
        item.fulldec = row.text("fulldec");
        book.ingredients.push_back(std::move(item));
    }));
    ALMANOR_TRY(eachRow(ws, "recipegroup", [&](const Cursor& row) {
        const auto image = static_cast<std::int64_t>(row.number("image"));
        // Headings and recipes share the table recipegroup, and image 2 is what marks a recipe.
        // Any other image makes the row a heading.
        if (image != 2) {
            book.headings.push_back(
                {row.integer("id"), {}, row.integer("parentid"), row.text("name"), image});
            return;
        }
        Recipe recipe;
        recipe.id = row.integer("id");
        recipe.parentId = row.integer("parentid");
        recipe.name = row.text("name");
        recipe.image = image;
        recipe.prefs = row.text("prefs");
        recipe.shortdec = row.text("shortdec");
        recipe.fulldec = row.text("fulldec");
        recipe.servings = row.number("servings");
        recipe.servtext = row.text("servtext");
        recipe.prodtype = static_cast<std::int64_t>(row.number("prodtype"));
        book.recipes.push_back(std::move(recipe));
    }));
    ALMANOR_TRY(eachRow(ws, "allergens", [&](const Cursor& row) {
        book.allergens.push_back(
            {row.integer("id"), {}, row.text("name"), row.text("usname"), row.logical("mandated")});
    }));
    ALMANOR_TRY(eachRow(ws, "allergenlookup", [&](const Cursor& row) {
        book.formatting.push_back(
            {row.text("in"), static_cast<std::int64_t>(row.number("action")), row.text("out")});
    }));
    sortById(book.groups);
    sortById(book.ingredients);
    sortById(book.headings);
    sortById(book.recipes);
    sortById(book.allergens);
    // The index stores positions, so it can be built only after the sorting. From here on the item
    // lists must not be reordered or shortened; the steps below change only members of the items.
    const BookIndex index(book);

    struct StoredLine {
        std::int64_t id;
        std::int64_t recipeId;
        Line line;
    };
    // The lines are gathered first and sorted by their own id, because the record order of the
    // table need not be the order of the lines in a recipe.
    std::vector<StoredLine> lines;
    ALMANOR_TRY(eachRow(ws, "recipelist", [&](const Cursor& row) {
        lines.push_back({row.integer("id"),
                         row.integer("recipeid"),
                         {row.integer("itemid"), row.logical("itemisrecipe"), row.number("quan"),
                          row.logical("portion"), row.logical("expandthis")}});
    }));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const StoredLine& a, const StoredLine& b) { return a.id < b.id; });
    for (const auto& stored : lines) {
        auto owner = index.recipes.find(stored.recipeId);
        // An itemid is a recipe's or an ingredient's id depending on the flag, so the flag chooses
        // the index: item 5 may exist as both.
        const auto& items = stored.line.itemIsRecipe ? index.recipes : index.ingredients;
        // A line of a recipe that is gone, or of an item that is gone, is
        // left out: nothing in the book refers to it.
        if (owner != index.recipes.end() && items.count(stored.line.itemId) != 0) {
            book.recipes[owner->second].lines.push_back(stored.line);
        }
    }
    struct StoredLink {
        std::int64_t id, allergen, item;
        bool isRecipe;
    };
    std::vector<StoredLink> links;
    ALMANOR_TRY(eachRow(ws, "alookup", [&](const Cursor& row) {
        links.push_back({row.integer("id"), row.integer("allergen"), row.integer("itemid"),
                         row.logical("itemisrecipe")});
    }));
    std::stable_sort(links.begin(), links.end(),
                     [](const StoredLink& a, const StoredLink& b) { return a.id < b.id; });
    // Links to an allergen or an item that is not in the book are passed over. With links 4, 6 and
    // 9 of one item naming allergens 2, 7 and 2, its list becomes 2, 7: the order follows the link
    // ids and a repeated allergen is entered once.
    for (const auto& link : links) {
        if (index.allergens.count(link.allergen) == 0) {
            continue;
        }
        auto& owners = link.isRecipe ? index.recipes : index.ingredients;
        auto owner = owners.find(link.item);
        if (owner == owners.end()) {
            continue;
        }
        auto& list = link.isRecipe ? book.recipes[owner->second].allergenIds
                                   : book.ingredients[owner->second].allergenIds;
        if (std::find(list.begin(), list.end(), link.allergen) == list.end()) {
            list.push_back(link.allergen);
        }
    }

    // Runs after all the table reading, so an error returned from above leaves newKeys as the
    // caller passed it. An item with a stored key keeps it; one without gets a random key, which
    // is also appended to newKeys.
    auto keyOf = [&](const std::string& table, auto& item) {
        auto it = keys.find({table, item.id});
        if (it != keys.end()) {
            item.key = it->second;
            return;
        }
        item.key = newKey();
        newKeys.push_back({table, item.id, item.key});
    };
    for (auto& group : book.groups) {
        keyOf("foodgroups", group);
    }
    for (auto& item : book.ingredients) {
        keyOf("nutridat", item);
    }
    for (auto& heading : book.headings) {
        keyOf("recipegroup", heading);
    }
    // Recipes use the same table name as headings, since both are rows of recipegroup and draw on
    // the same ids.
    for (auto& recipe : book.recipes) {
        keyOf("recipegroup", recipe);
    }
    for (auto& allergen : book.allergens) {
        keyOf("allergens", allergen);
    }
    return book;
}

// Expects the list that readStoredBook() filled. Rows are appended without looking for an existing
// key, so passing the same list twice would add the entries twice. An empty list returns before
// any table is opened, and the first append that fails ends the loop with its error.
Status storeKeys(data::Workspace& ws, const std::vector<StoredKey>& keys) {
    if (keys.empty()) {
        return {};
    }
    auto cursor = openTable(ws, "exchkeys");
    if (!cursor) {
        return cursor.error();
    }
    for (const auto& key : keys) {
        ALMANOR_TRY(data::appendRow(
            **cursor,
            {{"table", key.table}, {"itemid", data::Value(key.itemId)}, {"xkey", key.key}}));
    }
    return {};
}

}  // namespace almanor::exchange
