/*
 * Turns a Book held in memory into the JSON text of an exchange document, replacing the ids by
 * which items refer to one another with keys. writeDocument builds one BookIndex and passes its
 * maps to the helpers, which use them to resolve parents, paths and allergens. The JSON tree is
 * filled section by section and becomes text in the last step, where a string that is not UTF-8
 * turns into an error result. The book itself is only read.
 */
#include <nlohmann/json.hpp>

#include "data/nutrients.h"
#include "exchange/document.h"

namespace almanor::exchange {

namespace {

using Json = nlohmann::ordered_json;

// Works for any list whose items have a key member. An id that is not in the index gives an empty
// string instead of an error, so the caller decides what a missing item means.
template <typename Items>
std::string keyOf(const Items& items, const std::map<std::int64_t, std::size_t>& index,
                  std::int64_t id) {
    auto it = index.find(id);
    return it == index.end() ? std::string() : items[it->second].key;
}

// A parent that is not found, such as id 0 for an item at the top level, becomes JSON null, so a
// reader can tell "no parent" from a key.
Json parentKey(const std::vector<TreeNode>& nodes, const std::map<std::int64_t, std::size_t>& index,
               std::int64_t id) {
    const std::string key = keyOf(nodes, index, id);
    return key.empty() ? Json(nullptr) : Json(key);
}

// With the path "Baking" and the name "Bread" this gives "Baking/Bread", as long as shownName
// leaves the name as it is. The separate name member holds the name without that call.
std::string joined(const std::string& path, const std::string& name) {
    return path.empty() ? shownName(name) : path + "/" + shownName(name);
}

Json allergenKeys(const Book& book, const BookIndex& index, const std::vector<std::int64_t>& ids) {
    Json list = Json::array();
    for (std::int64_t id : ids) {
        list.push_back(keyOf(book.allergens, index.allergens, id));
    }
    return list;
}

Json treeNodes(const std::vector<TreeNode>& nodes,
               const std::map<std::int64_t, std::size_t>& index) {
    Json list = Json::array();
    for (const auto& node : nodes) {
        Json item;
        item["key"] = node.key;
        item["name"] = node.name;
        item["path"] = joined(treePath(nodes, index, node.parentId), node.name);
        item["parent"] = parentKey(nodes, index, node.parentId);
        item["image"] = node.image;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

data::Result<std::string> writeDocument(const Book& book) {
    // The index maps ids to positions in the lists of the book, so those lists must keep their
    // order while it is in use.
    const BookIndex index(book);
    Json doc;
    doc["format"] = kFormatName;
    doc["version"] = kFormatVersion;
    doc["structure"] = book.structure;
    Json allergens = Json::array();
    for (const auto& allergen : book.allergens) {
        allergens.push_back({{"key", allergen.key},
                             {"name", allergen.name},
                             {"usname", allergen.usname},
                             {"mandated", allergen.mandated}});
    }
    doc["allergens"] = std::move(allergens);
    Json formatting = Json::array();
    for (const auto& word : book.formatting) {
        formatting.push_back({{"in", word.in}, {"action", word.action}, {"out", word.out}});
    }
    doc["formatting"] = std::move(formatting);
    doc["groups"] = treeNodes(book.groups, index.groups);
    Json ingredients = Json::array();
    for (const auto& item : book.ingredients) {
        Json entry;
        entry["key"] = item.key;
        entry["name"] = item.name;
        entry["path"] = joined(treePath(book.groups, index.groups, item.parentId), item.name);
        entry["group"] = parentKey(book.groups, index.groups, item.parentId);
        entry["image"] = item.image;
        entry["expand"] = item.expand;
        Json values = Json::object();
        // Values belong to nutrient fields by position, so item.values must follow the order of
        // data::kNutrientFields. The second bound ends the loop when an item holds more values
        // than there are fields.
        for (std::size_t i = 0; i < item.values.size() && i < data::kNutrientFields.size(); ++i) {
            // An empty value is left out, so a missing member means that no value was entered,
            // which is not the same as a written "0".
            if (!item.values[i].empty()) {
                values[std::string(data::kNutrientFields[i].name)] = item.values[i];
            }
        }
        entry["values"] = std::move(values);
        entry["shortdec"] = item.shortdec;
        entry["fulldec"] = item.fulldec;
        entry["allergens"] = allergenKeys(book, index, item.allergenIds);
        ingredients.push_back(std::move(entry));
    }
    doc["ingredients"] = std::move(ingredients);
    doc["headings"] = treeNodes(book.headings, index.headings);
    Json recipes = Json::array();
    for (const auto& recipe : book.recipes) {
        Json entry;
        entry["key"] = recipe.key;
        entry["name"] = recipe.name;
        entry["path"] =
            joined(treePath(book.headings, index.headings, recipe.parentId), recipe.name);
        entry["heading"] = parentKey(book.headings, index.headings, recipe.parentId);
        entry["image"] = recipe.image;
        entry["prefs"] = recipe.prefs;
        entry["servings"] = recipe.servings;
        entry["servtext"] = recipe.servtext;
        entry["prodtype"] = recipe.prodtype;
        entry["shortdec"] = recipe.shortdec;
        entry["fulldec"] = recipe.fulldec;
        entry["allergens"] = allergenKeys(book, index, recipe.allergenIds);
        Json lines = Json::array();
        for (const auto& line : recipe.lines) {
            std::string key, name;
            // Recipes and ingredients are numbered in separate tables, so the same number can
            // occur in both; the flag chooses the index to search.
            if (line.itemIsRecipe) {
                auto it = index.recipes.find(line.itemId);
                if (it != index.recipes.end()) {
                    key = book.recipes[it->second].key;
                    name = book.recipes[it->second].name;
                }
            } else {
                auto it = index.ingredients.find(line.itemId);
                if (it != index.ingredients.end()) {
                    key = book.ingredients[it->second].key;
                    name = book.ingredients[it->second].name;
                }
            }
            lines.push_back({{"item", key},
                             {"name", name},
                             {"recipe", line.itemIsRecipe},
                             {"quan", line.quan},
                             {"portion", line.portion},
                             {"expand", line.expand}});
        }
        entry["lines"] = std::move(lines);
        recipes.push_back(std::move(entry));
    }
    doc["recipes"] = std::move(recipes);
    // Assigning a string to a JSON value does not check its bytes; dump does, and throws when they
    // are not UTF-8. Catching that here gives callers an ordinary error result.
    try {
        return doc.dump(2) + "\n";
    } catch (const Json::exception& fault) {
        return data::makeError(
            data::ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::exchange", "a text of the book is not UTF-8: %1"),
                          {std::string(fault.what())}));
    }
}

}  // namespace almanor::exchange
