/*
 * Turns a JSON sample book into table rows in two separate phases. Reading checks the shape of the
 * whole document and copies it into a SampleBook; small reader functions signal a bad entry by
 * throwing a BookFault, which readSampleBook turns into an ordinary error result. Writing then
 * appends the book's rows through workspace cursors, table by table, with the allergen names
 * resolved to ids on the way. The directory functions join the phases: they read the book first
 * and hand the writing over as a callback, which needs the allergens table to be filled before it
 * runs.
 */
#include "data/samplebook.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <map>

#include "data/cursor.h"
#include "data/datadir.h"
#include "data/message.h"
#include "data/workspace.h"

namespace almanor::data {

namespace {

using Json = nlohmann::ordered_json;

// What makes a book unreadable: the place in the book and what is wrong there.
struct BookFault {
    // Empty when the fault lies in the document itself, for instance when a whole section is
    // absent; readSampleBook then leaves out the "place: " prefix.
    std::string place;
    std::string what;
};

// The result refers into the parsed document, so it must not outlive it. A missing member is
// reported at the place of the object that lacks it, as in: recipes[3]: no "name".
const Json& member(const Json& object, const std::string& place, const char* key) {
    if (!object.is_object()) {
        throw BookFault{place, "not an object"};
    }
    auto it = object.find(key);
    if (it == object.end()) {
        throw BookFault{place, std::string("no \"") + key + "\""};
    }
    return *it;
}

// The type is checked before the conversion because get<int>() would also accept a fraction and
// cut it off. A number written as 4.0 counts as a fraction here and is refused, as is the text
// "4".
int wholeNumber(const Json& object, const std::string& place, const char* key) {
    const Json& value = member(object, place, key);
    if (!value.is_number_integer()) {
        throw BookFault{place + "." + key, "not a whole number"};
    }
    return value.get<int>();
}

std::string text(const Json& value, const std::string& place) {
    if (!value.is_string()) {
        throw BookFault{place, "not a text"};
    }
    return value.get<std::string>();
}

std::string text(const Json& object, const std::string& place, const char* key) {
    return text(member(object, place, key), place + "." + key);
}

// Takes a JSON true or false and nothing else: 0, 1 and "true" are faults.
bool flag(const Json& object, const std::string& place, const char* key) {
    const Json& value = member(object, place, key);
    if (!value.is_boolean()) {
        throw BookFault{place + "." + key, "not true or false"};
    }
    return value.get<bool>();
}

// The entries of a list member, each with its place ("recipes[3]").
template <typename Read>
auto listOf(const Json& object, const std::string& place, const char* key, Read read) {
    // Places grow with the nesting. readRecipe, called for "recipes[3]", asks for "lines" and gets
    // "recipes[3].lines", whose first entry is "recipes[3].lines[0]"; a bad itemid there is
    // reported at "recipes[3].lines[0].itemid". At the top level the place is empty and no dot is
    // put in front.
    const Json& list = member(object, place, key);
    const std::string at = place.empty() ? std::string(key) : place + "." + key;
    if (!list.is_array()) {
        throw BookFault{at, "not a list"};
    }
    // The call inside decltype is never run; it only gives the type that `read` returns. An empty
    // list yields an empty vector and is no fault.
    std::vector<decltype(read(list, at))> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.push_back(read(list[i], at + "[" + std::to_string(i) + "]"));
    }
    return out;
}

std::vector<std::string> texts(const Json& object, const std::string& place, const char* key) {
    return listOf(object, place, key,
                  [](const Json& value, const std::string& at) { return text(value, at); });
}

// The braces fill the members in the order they are declared in SampleBook::Group, so the two
// orders must stay in step: swapping the two ids would still compile. Members are read from left
// to right, and the first bad one is reported.
SampleBook::Group readGroup(const Json& j, const std::string& at) {
    return {wholeNumber(j, at, "id"), wholeNumber(j, at, "parentid"), text(j, at, "name")};
}

SampleBook::Ingredient readIngredient(const Json& j, const std::string& at) {
    SampleBook::Ingredient item;
    item.id = wholeNumber(j, at, "id");
    item.groupId = wholeNumber(j, at, "parentid");
    item.name = text(j, at, "name");
    // The field names are the keys of this object and are taken over as the book spells them, in
    // the book's order; here it is only checked that each value is a text. An empty object is
    // accepted, but a missing one is a fault.
    const Json& values = member(j, at, "values");
    if (!values.is_object()) {
        throw BookFault{at + ".values", "not an object"};
    }
    for (const auto& [field, value] : values.items()) {
        item.values.emplace_back(field, text(value, at + ".values." + field));
    }
    item.shortdec = text(j, at, "shortdec");
    item.fulldec = text(j, at, "fulldec");
    item.allergens = texts(j, at, "allergens");
    return item;
}

SampleBook::Heading readHeading(const Json& j, const std::string& at) {
    return {wholeNumber(j, at, "id"), wholeNumber(j, at, "parentid"), text(j, at, "name")};
}

// `quan` is read as a text, so a bare number in the book is refused. The initializers follow the
// member order of SampleBook::Line, in which three flags could be mixed up without a compile
// error.
SampleBook::Line readLine(const Json& j, const std::string& at) {
    return {wholeNumber(j, at, "itemid"), flag(j, at, "itemisrecipe"), text(j, at, "quan"),
            flag(j, at, "portion"), flag(j, at, "expandthis")};
}

SampleBook::Recipe readRecipe(const Json& j, const std::string& at) {
    SampleBook::Recipe recipe;
    recipe.id = wholeNumber(j, at, "id");
    recipe.headingId = wholeNumber(j, at, "parentid");
    recipe.name = text(j, at, "name");
    recipe.servings = wholeNumber(j, at, "servings");
    recipe.servText = text(j, at, "servtext");
    recipe.prodType = wholeNumber(j, at, "prodtype");
    recipe.shortdec = text(j, at, "shortdec");
    recipe.fulldec = text(j, at, "fulldec");
    recipe.allergens = texts(j, at, "allergens");
    recipe.lines = listOf(j, at, "lines", readLine);
    return recipe;
}

// Both kinds of fault, a BookFault and an exception of the JSON library, end here, so that a
// caller sees one error code for a file that can be opened but not used.
Error damaged(const std::filesystem::path& file, const std::string& what) {
    return makeError(
        ErrorCode::InvalidArgument,
        message(ALMANOR_TEXT("almanor::data", "the sample data book %1 is damaged: %2"),
                {file.string(), what}));
}

// The options shared by the five tables written here: alookup, foodgroups, nutridat, recipegroup
// and recipelist.
CursorOptions direct() {
    return CursorOptions{false, Buffering::None, ""};
}

// For fields the schema declares Integer. Fields declared Numeric are given a double instead,
// which is why `parentid` is written in two ways below.
Value integer(std::int64_t n) {
    return Value(n);
}

// The allergen links (`alookup`) of ingredients and recipes, by allergen name.
class AllergenLinks {
  public:
    // A factory rather than a constructor, since opening alookup can fail. The ids are collected
    // once, up front, so the allergen rows must exist by now; with an empty allergens table the
    // loop does not run and add() refuses the first name it is given. If two rows had the same
    // name, the later id would be kept.
    static Result<AllergenLinks> open(Workspace& workspace) {
        AllergenLinks links;
        Cursor* allergens = workspace.cursor("allergens");
        for (bool more = allergens->goTop(); more; more = allergens->skip()) {
            links.ids_[allergens->text("name")] = allergens->integer("id");
        }
        auto table = workspace.use("alookup", "", direct());
        if (!table) {
            return table.error();
        }
        links.table_ = *table;
        return links;
    }

    // Names are matched exactly, including upper and lower case. `isRecipe` is stored with each
    // link because an item id alone is ambiguous: ingredient 7 and recipe 7 are rows of different
    // tables. An empty list adds nothing and succeeds.
    Status add(const std::vector<std::string>& allergens, int itemId, bool isRecipe) {
        for (const auto& allergen : allergens) {
            auto it = ids_.find(allergen);
            if (it == ids_.end()) {
                return makeError(
                    ErrorCode::NotFound,
                    message(ALMANOR_TEXT("almanor::data", "sample allergen %1"), {allergen}));
            }
            ALMANOR_TRY(appendRow(*table_, {{"allergen", integer(it->second)},
                                            {"itemid", integer(itemId)},
                                            {"itemisrecipe", isRecipe}}));
        }
        return {};
    }

  private:
    std::map<std::string, std::int64_t> ids_;
    // Set by open(); add() dereferences it without a test, so an instance must come from a
    // successful open().
    Cursor* table_ = nullptr;
};

}  // namespace

std::vector<std::filesystem::path> sampleBookPlaces(const std::filesystem::path& programFolder) {
    return shippedPlaces(programFolder, kSampleBookFileName);
}

Result<std::filesystem::path> findSampleBook(const std::filesystem::path& programFolder) {
    std::string places;
    for (const auto& place : sampleBookPlaces(programFolder)) {
        // With an error code the check does not throw: a place that cannot be examined counts as
        // one without the book, and the search goes on. A folder of that name is passed over too.
        std::error_code ec;
        if (std::filesystem::is_regular_file(place, ec)) {
            return place;
        }
        // Normalized for the message, so that "bin/../share" is shown as "share".
        places += (places.empty() ? "" : ", ") + place.lexically_normal().string();
    }
    return makeError(ErrorCode::NotFound,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the sample data book %1 is in none of its places: %2"),
                             {std::string(kSampleBookFileName), places}));
}

Result<SampleBook> readSampleBook(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return makeError(
            ErrorCode::NotFound,
            message(ALMANOR_TEXT("almanor::data", "cannot read the sample data book %1"),
                    {file.string()}));
    }
    // BookFault is not a std::exception and is caught nowhere else in this code, so the readers
    // have to be called from inside this block. The book holds copies, not references, and so
    // stays valid when `doc` goes away.
    try {
        const Json doc = Json::parse(stream);
        SampleBook book;
        book.groups = listOf(doc, "", "groups", readGroup);
        book.ingredients = listOf(doc, "", "ingredients", readIngredient);
        book.headings = listOf(doc, "", "headings", readHeading);
        book.recipes = listOf(doc, "", "recipes", readRecipe);
        return book;
    } catch (const BookFault& fault) {
        return damaged(file, fault.place.empty() ? fault.what : fault.place + ": " + fault.what);
    } catch (const Json::exception& fault) {
        return damaged(file, fault.what());
    }
}

Status writeSampleBook(Workspace& workspace, const SampleBook& book) {
    // Opened before the first row is written, so a failure here leaves all the tables untouched.
    auto links = AllergenLinks::open(workspace);
    if (!links) {
        return links.error();
    }
    auto groups = workspace.use("foodgroups", "", direct());
    if (!groups) {
        return groups.error();
    }
    for (const auto& group : book.groups) {
        ALMANOR_TRY(appendRow(**groups, {{"id", integer(group.id)},
                                         {"parentid", static_cast<double>(group.parentId)},
                                         {"name", group.name},
                                         {"image", 5.0}}));
    }
    auto ingredients = workspace.use("nutridat", "", direct());
    if (!ingredients) {
        return ingredients.error();
    }
    for (const auto& item : book.ingredients) {
        std::vector<std::pair<std::string, Value>> fields = {
            {"id", integer(item.id)},    {"parentid", static_cast<double>(item.groupId)},
            {"name", item.name},         {"image", 3.0},
            {"shortdec", item.shortdec}, {"fulldec", item.fulldec}};
        // The nutrient values join the fixed fields in one list, so that the ingredient is
        // appended as a single complete row.
        for (const auto& [field, value] : item.values) {
            fields.emplace_back(field, value);
        }
        ALMANOR_TRY(appendRow(**ingredients, fields));
        ALMANOR_TRY(links->add(item.allergens, item.id, false));
    }
    // This one cursor takes the headings and then the recipes. The rows differ in their `image`, 1
    // for a heading and 2 for a recipe, and in the leading blank of a heading's name.
    auto recipes = workspace.use("recipegroup", "", direct());
    if (!recipes) {
        return recipes.error();
    }
    for (const auto& heading : book.headings) {
        // Headings are stored with one leading blank so that they sort first.
        ALMANOR_TRY(appendRow(**recipes, {{"id", integer(heading.id)},
                                          {"parentid", integer(heading.parentId)},
                                          {"name", " " + heading.name},
                                          {"image", 1.0}}));
    }
    auto lines = workspace.use("recipelist", "", direct());
    if (!lines) {
        return lines.error();
    }
    for (const auto& recipe : book.recipes) {
        ALMANOR_TRY(appendRow(**recipes, {{"id", integer(recipe.id)},
                                          {"parentid", integer(recipe.headingId)},
                                          {"name", recipe.name},
                                          {"image", 2.0},
                                          {"servings", static_cast<double>(recipe.servings)},
                                          {"servtext", recipe.servText},
                                          {"prodtype", static_cast<double>(recipe.prodType)},
                                          {"shortdec", recipe.shortdec},
                                          {"fulldec", recipe.fulldec}}));
        ALMANOR_TRY(links->add(recipe.allergens, recipe.id, true));
        // The book gives lines no id of their own; `recipeid`, taken from the enclosing recipe, is
        // what ties them to it.
        for (const auto& line : recipe.lines) {
            ALMANOR_TRY(appendRow(**lines, {{"recipeid", integer(recipe.id)},
                                            {"itemid", integer(line.itemId)},
                                            {"itemisrecipe", line.itemIsRecipe},
                                            {"quan", line.quan},
                                            {"portion", line.portion},
                                            {"expandthis", line.expandThis}}));
        }
    }
    return {};
}

Result<InitOptions> sampleDirectoryOptions(const std::filesystem::path& bookFile) {
    // The path is wrapped in a Result so that both branches of the conditional have the same type.
    auto file = bookFile.empty() ? findSampleBook() : Result<std::filesystem::path>(bookFile);
    if (!file) {
        return file.error();
    }
    auto book = readSampleBook(*file);
    if (!book) {
        return book.error();
    }
    InitOptions options;
    // The book is moved into the callback, which must own it: the callback runs after this
    // function has returned and its local `book` is gone.
    options.addRows = [sample = std::move(*book)](Workspace& workspace) {
        return writeSampleBook(workspace, sample);
    };
    options.files.emplace_back(std::string(kSampleMarkerFileName),
                               "Almanor sample data: not for production use.\n");
    return options;
}

Status initSampleDirectory(const std::filesystem::path& directory,
                           const std::optional<CipherSettings>& cipher,
                           const std::filesystem::path& bookFile) {
    auto options = sampleDirectoryOptions(bookFile);
    if (!options) {
        return options.error();
    }
    // The options for the sample rows know nothing of encryption, so the caller's settings are
    // added before the directory is made.
    options->cipher = cipher;
    return initDirectory(directory, *options);
}

}  // namespace almanor::data
