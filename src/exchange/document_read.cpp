/*
 * Turns the JSON text of an exchange document into a Book, or into one refusal naming the JSON
 * path of the first fault found. readDocument checks the length, lets DocumentBuilder build the
 * tree, then hands it to readBook. The checking helpers throw Fault, which readDocument alone
 * catches and turns into an error, so no partly read book gets out. readBook goes through the
 * lists in a fixed order, because each reference is looked up in a key-to-id map that an earlier
 * step filled. One Keys object is passed through these steps, so a key is unique across the whole
 * document.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "data/nutrients.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "data/value.h"
#include "exchange/document.h"

namespace almanor::exchange {

namespace {

using Json = nlohmann::ordered_json;

// A fault of the document: where it is and what is wrong there.
struct Fault {
    // Starts at "$" for the whole document, as in "$.recipes[2].name".
    std::string path;
    std::string what;
};

// Reads the text into a document tree (nlohmann's reader, its events taken
// here): the members of an object are kept in the order given, and an object
// that names a member twice is refused when it ends, naming the path of the
// first member given again.
class DocumentBuilder {
  public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    // Each handler returns true to let the reader go on; a refusal leaves as an exception instead
    // of by false.
    bool null() {
        place(nullptr);
        return true;
    }
    bool boolean(bool value) {
        place(value);
        return true;
    }
    bool number_integer(Json::number_integer_t value) {
        place(value);
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        place(value);
        return true;
    }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
        place(value);
        return true;
    }
    bool string(Json::string_t& value) {
        place(std::move(value));
        return true;
    }
    bool binary(Json::binary_t& value) {
        place(Json::binary(std::move(value)));
        return true;
    }
    // The new empty object goes on the stack by address. That address stays good while the object
    // is open, because its parent gets no further member or element until the object has ended.
    bool start_object(std::size_t /*size*/) {
        open_.push_back(place(Json::value_t::object));
        return true;
    }
    bool key(Json::string_t& name) {
        // Appended without a search: a name given twice is found at the end.
        auto& members = open_.back()->get_ref<Json::object_t&>();
        members.emplace_back(std::move(name), Json());
        // Taken anew after each append, since a growing member list may move its values. The value
        // event that follows fills this slot.
        member_ = &members.back().second;
        return true;
    }
    // A sort puts equal names side by side, so the check stays fast for objects with many members;
    // twice() does the search for the path once a repeat is known. It must run before the pop, as
    // twice() reads the innermost object from the stack.
    bool end_object() {
        const auto& members = open_.back()->get_ref<const Json::object_t&>();
        if (members.size() > 1) {
            names_.clear();
            for (const auto& member : members) {
                names_.push_back(member.first);
            }
            std::sort(names_.begin(), names_.end());
            if (std::adjacent_find(names_.begin(), names_.end()) != names_.end()) {
                throw Fault{twice(), "the member is given twice"};
            }
        }
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t /*size*/) {
        open_.push_back(place(Json::value_t::array));
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Exception& error) {
        // Thrown on as the reader's own exception type, so that readDocument catches it as a
        // Json::exception and keeps its message.
        throw error;
    }

  private:
    // Stores a value where the reader now stands and returns its address: as the root when nothing
    // is open, at the end of an open list, or in the slot of the member named last. The start
    // events push the returned address on open_.
    template <class Value>
    Json* place(Value&& value) {
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *member_ = Json(std::forward<Value>(value));
        return member_;
    }

    // The path of the first member of the innermost object given again.
    std::string twice() const {
        std::string out = "$";
        // Each outer level is still being filled, so its last member or element is the one that
        // leads inward. When the second recipe ends with two "name" members, the levels give "$",
        // ".recipes" and "[1]" (two elements, less one), and the search below adds ".name".
        for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
            const Json& level = *open_[i];
            out += level.is_object() ? "." + level.get_ref<const Json::object_t&>().back().first
                                     : "[" + std::to_string(level.size() - 1) + "]";
        }
        // Walks in the order given, so the name reported is the first one that was seen before:
        // members a, b, b, a give b.
        std::set<std::string_view> seen;
        for (const auto& member : open_.back()->get_ref<const Json::object_t&>()) {
            if (!seen.insert(member.first).second) {
                return out + "." + member.first;
            }
        }
        return out;
    }

    Json& root_;
    std::vector<Json*> open_;  // the objects and lists not ended yet
    Json* member_ = nullptr;   // the value of the member named last
    std::vector<std::string_view> names_;
};

std::string at(const std::string& path, const std::string& member) {
    return path + "." + member;
}

// at("$.recipes", 2) gives "$.recipes[2]"; indexes count from 0, while item ids count from 1.
std::string at(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The members an object must have, in any order; any other is refused.
void expectMembers(const Json& object, const std::string& path,
                   std::initializer_list<const char*> members) {
    // The helpers below use object.at, which throws when a member is absent. This check must
    // therefore come first, so that an absent member is reported at its own object and not as a
    // text that is not JSON.
    if (!object.is_object()) {
        throw Fault{path, "not an object"};
    }
    // Missing members are looked for before unknown ones, so a misspelt name is reported as the
    // missing member.
    for (const char* member : members) {
        if (!object.contains(member)) {
            throw Fault{path, std::string("the member \"") + member + "\" is missing"};
        }
    }
    for (const auto& [name, value] : object.items()) {
        bool known = false;
        for (const char* member : members) {
            known = known || name == member;
        }
        if (!known) {
            throw Fault{at(path, name), "not a member of this object"};
        }
    }
}

const Json& listAt(const Json& object, const std::string& path, const char* member) {
    const Json& list = object.at(member);
    if (!list.is_array()) {
        throw Fault{at(path, member), "not a list"};
    }
    return list;
}

std::string textAt(const Json& object, const std::string& path, const char* member) {
    const Json& value = object.at(member);
    if (!value.is_string()) {
        throw Fault{at(path, member), "not a text"};
    }
    return value.get<std::string>();
}

bool flagAt(const Json& object, const std::string& path, const char* member) {
    const Json& value = object.at(member);
    if (!value.is_boolean()) {
        throw Fault{at(path, member), "not true or false"};
    }
    return value.get<bool>();
}

double numberAt(const Json& object, const std::string& path, const char* member) {
    const Json& value = object.at(member);
    if (!value.is_number()) {
        throw Fault{at(path, member), "not a number"};
    }
    return value.get<double>();
}

// A number written with a point or an exponent is refused, 4.0 included, because the reader holds
// it as a floating value.
std::int64_t wholeAt(const Json& object, const std::string& path, const char* member) {
    const Json& value = object.at(member);
    if (!value.is_number_integer()) {
        throw Fault{at(path, member), "not a whole number"};
    }
    return value.get<std::int64_t>();
}

// The field's definition in this program's structure.
const data::FieldDef& fieldOf(const char* table, std::string_view field) {
    // Built once, on the first call, with keys such as "recipelist.quan". The map holds pointers
    // to the definitions in currentSchema(), not copies.
    static const std::map<std::string, const data::FieldDef*, std::less<>> fields = [] {
        std::map<std::string, const data::FieldDef*, std::less<>> all;
        for (const auto& t : data::currentSchema().tables) {
            for (const auto& f : t.fields) {
                all.emplace(t.name + "." + f.name, &f);
            }
        }
        return all;
    }();
    thread_local std::string name;
    name.assign(table);
    name += '.';
    name += field;
    return *fields.find(name)->second;
}

// A nutrient field's position in data::kNutrientFields, -1 when none.
int valuePosition(const std::string& field) {
    static const std::map<std::string, int, std::less<>> positions = [] {
        std::map<std::string, int, std::less<>> all;
        for (std::size_t i = 0; i < data::kNutrientFields.size(); ++i) {
            all.emplace(std::string(data::kNutrientFields[i].name), static_cast<int>(i));
        }
        return all;
    }();
    auto it = positions.find(field);
    return it == positions.end() ? -1 : it->second;
}

// Refuses a value that the field would store otherwise (cut, rounded, too
// large): the document's value must come back as it is.
void mustFit(const data::Value& value, const char* table, std::string_view field,
             const std::string& path, std::string_view member) {
    const data::FieldDef& def = fieldOf(table, field);
    // conformValue gives the value as the field would hold it; an error from it, or a result
    // unlike the input, refuses the value.
    auto stored = data::conformValue(def, value);
    if (!stored) {
        throw Fault{path + "." + std::string(member), stored.error().message};
    }
    // A whole number for a field held as double comes back as another alternative of the variant,
    // so 2 and 2.0 compare unequal. The exception lets it through when the numbers are equal.
    if (*stored != value &&
        !(std::holds_alternative<std::int64_t>(value) && std::holds_alternative<double>(*stored) &&
          std::get<double>(*stored) == static_cast<double>(std::get<std::int64_t>(value)))) {
        const std::string form = def.type == data::FieldType::Character
                                     ? "longer than the " + std::to_string(def.width) +
                                           " characters of field " + def.name
                                     : "more than field " + def.name + " holds";
        throw Fault{path + "." + std::string(member), "the value is " + form};
    }
}

// The three fitting helpers check the JSON kind first, then the field, and return the document's
// value, not the one conformValue made.
std::string fittingText(const Json& object, const std::string& path, const char* member,
                        const char* table, std::string_view field) {
    std::string text = textAt(object, path, member);
    mustFit(data::Value(text), table, field, path, member);
    return text;
}

std::int64_t fittingWhole(const Json& object, const std::string& path, const char* member,
                          const char* table, std::string_view field) {
    std::int64_t number = wholeAt(object, path, member);
    mustFit(data::Value(number), table, field, path, member);
    return number;
}

double fittingNumber(const Json& object, const std::string& path, const char* member,
                     const char* table, std::string_view field) {
    double number = numberAt(object, path, member);
    mustFit(data::Value(number), table, field, path, member);
    return number;
}

// The keys of the document, one space for every kind of item.
class Keys {
  public:
    // Claims the item's key. Since one Keys serves allergens, groups, ingredients, headings and
    // recipes, a recipe can't reuse an ingredient's key. It also means that the emplace into an id
    // map after each call can't meet the key already there.
    std::string take(const Json& object, const std::string& path) {
        std::string key = textAt(object, path, "key");
        // "flour-01" passes; an empty key, one of 37 characters or one with a blank doesn't.
        const bool wellFormed = !key.empty() && key.size() <= 36 &&
                                key.find_first_not_of(
                                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "0123456789._-") == std::string::npos;
        if (!wellFormed) {
            throw Fault{at(path, "key"),
                        "not a key (1 to 36 letters, digits, \".\", \"_\", \"-\")"};
        }
        auto [it, added] = held_.emplace(key, at(path, "key"));
        if (!added) {
            throw Fault{at(path, "key"), "the key " + key + " is held by " + it->second + " too"};
        }
        return key;
    }

  private:
    std::map<std::string, std::string> held_;
};

// Ids of one kind of item by key (numbered from 1 in the document's order).
using IdsByKey = std::map<std::string, std::int64_t>;

// Null gives 0, which no item has, as ids start at 1; in parentId it stands for no parent. A
// caller that can't accept null must check before, as the lines of a recipe do. A key held by
// another kind of item isn't found, because the map passed in holds one kind.
std::int64_t referenceAt(const Json& object, const std::string& path, const char* member,
                         const IdsByKey& ids, const char* kind) {
    const Json& value = object.at(member);
    if (value.is_null()) {
        return 0;
    }
    if (!value.is_string()) {
        throw Fault{at(path, member), "not a key or null"};
    }
    auto it = ids.find(value.get<std::string>());
    if (it == ids.end()) {
        throw Fault{at(path, member),
                    "no " + std::string(kind) + " has the key " + value.get<std::string>()};
    }
    return it->second;
}

// Null isn't accepted inside the list, unlike in referenceAt; the ids come out in the order of the
// list.
std::vector<std::int64_t> allergenRefs(const Json& object, const std::string& path,
                                       const IdsByKey& allergens) {
    const Json& list = listAt(object, path, "allergens");
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = at(at(path, "allergens"), i);
        if (!list[i].is_string()) {
            throw Fault{place, "not a key"};
        }
        auto it = allergens.find(list[i].get<std::string>());
        if (it == allergens.end()) {
            throw Fault{place, "no allergen has the key " + list[i].get<std::string>()};
        }
        ids.push_back(it->second);
    }
    return ids;
}

// Reads groups and headings alike: the first pass checks and numbers the nodes, the second
// resolves their parents, the third looks for loops. Parents wait for the second pass because a
// parent may stand later in the list than its child.
std::vector<TreeNode> readTree(const Json& doc, const char* member, const char* table,
                               const char* kind, Keys& keys, IdsByKey& ids) {
    const std::string path = at("$", member);
    const Json& list = listAt(doc, "$", member);
    std::vector<TreeNode> nodes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = at(path, i);
        expectMembers(list[i], place, {"key", "name", "path", "parent", "image"});
        TreeNode node;
        // The id is the position plus one, so nodes[id - 1] is the node; the loop check relies on
        // it.
        node.id = static_cast<std::int64_t>(i + 1);
        node.key = keys.take(list[i], place);
        node.name = fittingText(list[i], place, "name", table, "name");
        // Only checked to be a text. The path isn't kept; the place in the tree comes from the
        // parent.
        textAt(list[i], place, "path");
        node.image = fittingWhole(list[i], place, "image", table, "image");
        ids.emplace(node.key, node.id);
        nodes.push_back(std::move(node));
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        nodes[i].parentId = referenceAt(list[i], at(path, i), "parent", ids, kind);
    }
    // Every chain of parents ends at the top.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::int64_t id = nodes[i].parentId;
        for (std::size_t steps = 0; id != 0; ++steps) {
            // A chain without a loop reaches 0 in fewer steps than there are nodes, so going past
            // that count proves a loop. Two nodes that are each other's parent give the ids 2, 1,
            // 2, and at steps 3, above the size 2, the first node is refused.
            if (steps > nodes.size()) {
                throw Fault{at(at(path, i), "parent"), "the parents lead back to the item"};
            }
            id = nodes[static_cast<std::size_t>(id - 1)].parentId;
        }
    }
    return nodes;
}

// Format, version and structure are checked before the lists are read, so a document from a newer
// structure is refused ahead of faults in its items. From then on the order matters: allergens and
// groups before ingredients, headings before recipes, recipes before lines.
Book readBook(const Json& doc) {
    expectMembers(doc, "$",
                  {"format", "version", "structure", "allergens", "formatting", "groups",
                   "ingredients", "headings", "recipes"});
    if (!doc.at("format").is_string() || doc.at("format").get<std::string>() != kFormatName) {
        throw Fault{"$.format", std::string("not \"") + kFormatName + "\""};
    }
    if (wholeAt(doc, "$", "version") > kFormatVersion || wholeAt(doc, "$", "version") < 1) {
        throw Fault{"$.version", "a version of the format this program does not read"};
    }
    Book book;
    book.structure = textAt(doc, "$", "structure");
    // An older structure is accepted; its values are still checked against the current fields by
    // mustFit.
    if (data::versionTenths(book.structure) > data::expectedVersionTenths()) {
        throw Fault{"$.structure", "written from the newer structure " + book.structure +
                                       "; this program has " + std::string(data::kFilesVersion)};
    }
    Keys keys;
    IdsByKey allergenIds, groupIds, ingredientIds, headingIds, recipeIds;
    const Json& allergens = listAt(doc, "$", "allergens");
    for (std::size_t i = 0; i < allergens.size(); ++i) {
        const std::string place = at("$.allergens", i);
        expectMembers(allergens[i], place, {"key", "name", "usname", "mandated"});
        Allergen allergen;
        allergen.id = static_cast<std::int64_t>(i + 1);
        allergen.key = keys.take(allergens[i], place);
        allergen.name = fittingText(allergens[i], place, "name", "allergens", "name");
        allergen.usname = fittingText(allergens[i], place, "usname", "allergens", "usname");
        allergen.mandated = flagAt(allergens[i], place, "mandated");
        allergenIds.emplace(allergen.key, allergen.id);
        book.allergens.push_back(std::move(allergen));
    }
    const Json& formatting = listAt(doc, "$", "formatting");
    for (std::size_t i = 0; i < formatting.size(); ++i) {
        const std::string place = at("$.formatting", i);
        expectMembers(formatting[i], place, {"in", "action", "out"});
        // Formatting rows have no key and no id; they are kept in the document's order.
        book.formatting.push_back(
            {fittingText(formatting[i], place, "in", "allergenlookup", "in"),
             fittingWhole(formatting[i], place, "action", "allergenlookup", "action"),
             fittingText(formatting[i], place, "out", "allergenlookup", "out")});
    }
    book.groups = readTree(doc, "groups", "foodgroups", "group", keys, groupIds);
    const Json& ingredients = listAt(doc, "$", "ingredients");
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        const std::string place = at("$.ingredients", i);
        const Json& entry = ingredients[i];
        expectMembers(entry, place,
                      {"key", "name", "path", "group", "image", "expand", "values", "shortdec",
                       "fulldec", "allergens"});
        Ingredient item;
        item.id = static_cast<std::int64_t>(i + 1);
        item.key = keys.take(entry, place);
        item.name = fittingText(entry, place, "name", "nutridat", "name");
        textAt(entry, place, "path");
        item.parentId = referenceAt(entry, place, "group", groupIds, "group");
        item.image = fittingWhole(entry, place, "image", "nutridat", "image");
        item.expand = flagAt(entry, place, "expand");
        const Json& values = entry.at("values");
        if (!values.is_object()) {
            throw Fault{at(place, "values"), "not an object"};
        }
        // One text per nutrient field, in the order of data::kNutrientFields. A field the document
        // leaves out stays an empty text, as "values", unlike the other objects, needn't name
        // every member.
        item.values.assign(data::kNutrientFields.size(), std::string());
        const std::string valuesPlace = at(place, "values");
        for (const auto& [field, value] : values.items()) {
            // Looked up before mustFit, whose field search expects a name the structure has.
            const int position = valuePosition(field);
            if (position < 0) {
                throw Fault{at(valuesPlace, field), "not a value field of an ingredient"};
            }
            if (!value.is_string()) {
                throw Fault{at(valuesPlace, field), "not a text"};
            }
            std::string text = value.get<std::string>();
            mustFit(data::Value(text), "nutridat", field, valuesPlace, field);
            item.values[static_cast<std::size_t>(position)] = std::move(text);
        }
        // Only the kind is checked for these two; they don't go through mustFit.
        item.shortdec = textAt(entry, place, "shortdec");
        item.fulldec = textAt(entry, place, "fulldec");
        item.allergenIds = allergenRefs(entry, place, allergenIds);
        ingredientIds.emplace(item.key, item.id);
        book.ingredients.push_back(std::move(item));
    }
    book.headings = readTree(doc, "headings", "recipegroup", "heading", keys, headingIds);
    const Json& recipes = listAt(doc, "$", "recipes");
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        const std::string place = at("$.recipes", i);
        const Json& entry = recipes[i];
        expectMembers(entry, place,
                      {"key", "name", "path", "heading", "image", "prefs", "servings", "servtext",
                       "prodtype", "shortdec", "fulldec", "allergens", "lines"});
        Recipe recipe;
        recipe.id = static_cast<std::int64_t>(i + 1);
        recipe.key = keys.take(entry, place);
        recipe.name = fittingText(entry, place, "name", "recipegroup", "name");
        textAt(entry, place, "path");
        recipe.parentId = referenceAt(entry, place, "heading", headingIds, "heading");
        recipe.image = fittingWhole(entry, place, "image", "recipegroup", "image");
        if (recipe.image != 2) {
            throw Fault{at(place, "image"), "a recipe's image is 2"};
        }
        recipe.prefs = fittingText(entry, place, "prefs", "recipegroup", "prefs");
        recipe.servings = fittingNumber(entry, place, "servings", "recipegroup", "servings");
        recipe.servtext = fittingText(entry, place, "servtext", "recipegroup", "servtext");
        recipe.prodtype = fittingWhole(entry, place, "prodtype", "recipegroup", "prodtype");
        recipe.shortdec = textAt(entry, place, "shortdec");
        recipe.fulldec = textAt(entry, place, "fulldec");
        recipe.allergenIds = allergenRefs(entry, place, allergenIds);
        recipeIds.emplace(recipe.key, recipe.id);
        book.recipes.push_back(std::move(recipe));
    }
    // Lines last: they may name any recipe of the document.
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        // recipes[i] and book.recipes[i] are the same recipe, as the loop above added one for each
        // entry or threw.
        const std::string place = at("$.recipes", i);
        const Json& lines = listAt(recipes[i], place, "lines");
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const std::string linePlace = at(at(place, "lines"), j);
            const Json& entry = lines[j];
            expectMembers(entry, linePlace,
                          {"item", "name", "recipe", "quan", "portion", "expand"});
            Line line;
            // Read first, because it decides whether the key is looked up among recipes or
            // ingredients. An ingredient's key with "recipe" true is refused.
            line.itemIsRecipe = flagAt(entry, linePlace, "recipe");
            // referenceAt would turn null into 0, and a line must have an item.
            if (entry.at("item").is_null()) {
                throw Fault{at(linePlace, "item"), "not a key"};
            }
            line.itemId = line.itemIsRecipe
                              ? referenceAt(entry, linePlace, "item", recipeIds, "recipe")
                              : referenceAt(entry, linePlace, "item", ingredientIds, "ingredient");
            textAt(entry, linePlace, "name");
            line.quan = fittingNumber(entry, linePlace, "quan", "recipelist", "quan");
            line.portion = flagAt(entry, linePlace, "portion");
            line.expand = flagAt(entry, linePlace, "expand");
            book.recipes[i].lines.push_back(line);
        }
    }
    return book;
}

data::Error refusal(const std::string& path, const std::string& what) {
    return data::makeError(
        data::ErrorCode::InvalidArgument,
        data::message(ALMANOR_TEXT("almanor::exchange", "the document is refused at %1: %2"),
                      {path, what}));
}

}  // namespace

data::Result<Book> readDocument(const std::string& text, std::uint64_t maxBytes) {
    // Checked before parsing, so a text over the limit costs no tree; one of exactly maxBytes
    // bytes is read.
    if (text.size() > maxBytes) {
        return refusal("$", "the document is larger than " + std::to_string(maxBytes) + " bytes");
    }
    try {
        Json doc;
        DocumentBuilder builder(doc);
        // The return value isn't needed: the handlers return true or throw, so coming back means
        // the whole text was read.
        Json::sax_parse(text, &builder);
        return readBook(doc);
    } catch (const Fault& fault) {
        return refusal(fault.path, fault.what);
    } catch (const Json::exception& fault) {
        // Syntax faults come without a JSON path, so they are put at "$" with the reader's own
        // message.
        return refusal("$", std::string("not JSON: ") + fault.what());
    }
}

}  // namespace almanor::exchange
