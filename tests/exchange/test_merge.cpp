// Merging one site's book into another's: new, matched, renamed, moved and
// changed items, each conflict choice, cycles and dry runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "data/cursor.h"
#include "exchangebooks.h"

namespace almanor::testing {
namespace {

using exchange::ConflictChoice;
using exchange::ImportOptions;
using exchange::Outcome;

// The central office's book.
data::SampleBook centralBook() {
    data::SampleBook book;
    // Each group is id, parent id and name, with parent 0 for the top. Cheese (2) under Dairy (1)
    // therefore gives Cheddar the path "Dairy/Cheese/Cheddar" that the tests look up.
    book.groups = {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Bakery"}};
    book.ingredients = {{11, 2, "Cheddar", {{"prot", "25.4"}, {"fat", "34.9"}}, "", "", {}},
                        {12, 3, "Flour", {{"prot", "9.4"}, {"cho", "77.7"}}, "", "", {}},
                        {13, 1, "Butter", {{"fat", "82.2"}}, "", "^butter^", {"Milk"}}};
    book.headings = {{21, 0, "Sauces"}};
    // The sauce uses Cheddar (11) and Butter (13), so a change to either ingredient at the office
    // also touches something this recipe refers to.
    data::SampleBook::Recipe sauce{31, 21, "Cheese sauce", 4, "portion", 1, "", "", {}, {}};
    sauce.lines = {{11, false, "100", false, false}, {13, false, "20", false, false}};
    data::SampleBook::Recipe pie{32, 21, "Pie", 6, "slice", 1, "", "", {"Milk"}, {}};
    // The second line names item 31 with the recipe flag set, so the pie contains the sauce. The
    // closure test needs this nesting, and the dangling reference test breaks exactly this line.
    pie.lines = {{12, false, "200", false, false}, {31, true, "1", true, true}};
    // The order matters: tests address the sauce as recipes[0] and the pie as recipes[1] in the
    // exported document, and expect an appended recipe at index 2.
    book.recipes = {sauce, pie};
    return book;
}

// Changes one field of one stored row, found by its id, inside a transaction of its own. The
// ASSERT macros return from this helper alone, so a failure here is recorded but does not stop the
// calling test by itself.
void changeRow(const std::filesystem::path& dir, const std::string& table, std::int64_t id,
               const std::string& field, data::Value value) {
    auto ws = openBook(dir);
    auto cursor = ws->use(table, "", data::CursorOptions::unbuffered());
    ASSERT_TRUE(cursor);
    // Without a hit the cursor would not stand on the wanted row, so the replace below must not
    // run.
    ASSERT_TRUE((*cursor)->locate([&](const data::Cursor& c) { return c.integer("id") == id; }));
    ASSERT_TRUE(ws->beginTransaction());
    ASSERT_TRUE((*cursor)->replace(field, std::move(value)));
    auto ended = ws->endTransaction();
    ASSERT_TRUE(ended) << ended.error().describe();
}

// For imports that are expected to succeed. The options come by value, so setting the cipher
// leaves the caller's copy alone. A refused import records a failure and yields an empty report,
// in which itemAt finds nothing. Tests that expect a refusal call importDocument themselves.
exchange::ImportReport importText(const std::string& text, const std::filesystem::path& dir,
                                  ImportOptions options) {
    options.cipher = exchangeCipher();
    auto report = exchange::importDocument(text, dir, options);
    EXPECT_TRUE(report) << report.error().describe();
    return report ? *report : exchange::ImportReport{};
}

// Compares the kind as well as the path, since a group and an ingredient could share a path. The
// pointer goes into the report's own items, so the report must outlive it. An item that is not
// listed gives null.
const exchange::ImportItem* itemAt(const exchange::ImportReport& report, const std::string& path,
                                   exchange::ItemKind kind) {
    for (const auto& item : report.items) {
        if (item.path == path && item.kind == kind) {
            return &item;
        }
    }
    return nullptr;
}

// Sorted, so that a comparison does not depend on the order of the stored rows. Duplicates stay
// in, which is how the Copy case shows its second Butter.
std::vector<std::string> ingredientNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : storedBook(dir).ingredients) {
        names.push_back(item.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Two sites: the central office's book went to the site once; since then the
// office renamed Flour, moved Butter, changed Cheddar's protein and added Salt.
class TwoSites : public ::testing::Test {
  protected:
    // The order of the steps makes the test data: the site imports the first document before the
    // office changes anything. Had the changes come first, the site would already hold them and a
    // merge would find no conflict.
    void SetUp() override {
        makeBookDirectory(central_, centralBook());
        const std::string first = exported(central_.path());
        expectValidAgainstSchema(first);
        // Default options, without merge, are enough here because the site's directory holds no
        // book yet.
        ImportOptions fresh;
        prepareEmpty(site_);
        importText(first, site_.path(), fresh);
        // Three ingredients change in three different ways: a new name, a new group and a new
        // value. Both the name and the group are part of the path, so Flour and Butter can
        // afterwards be recognised by their keys but not by their paths.
        changeRow(central_.path(), "nutridat", 12, "name", std::string("Flour, plain"));
        // Group 3 is Bakery, so the office's path for this item goes from "Dairy/Butter" to
        // "Bakery/Butter".
        changeRow(central_.path(), "nutridat", 13, "parentid", 3.0);
        changeRow(central_.path(), "nutridat", 11, "prot", std::string("26.0"));
        {
            // The block ends the lifetime of the workspace and its cursor before the book is
            // exported again.
            auto ws = openBook(central_.path());
            auto cursor = ws->use("nutridat", "", data::CursorOptions::unbuffered());
            ASSERT_TRUE(ws->beginTransaction());
            // Id 14 is the first one free after 11 to 13. The site has no such item, so Salt is
            // the one new ingredient in the merges.
            ASSERT_TRUE(data::appendRow(**cursor, {{"id", data::Value(std::int64_t{14})},
                                                   {"parentid", 3.0},
                                                   {"name", std::string("Salt")},
                                                   {"na", std::string("39300")}}));
            ASSERT_TRUE(ws->endTransaction());
        }
        second_ = exported(central_.path());
        expectValidAgainstSchema(second_);
    }

    EngineDir central_, site_;
    // The office's document after its changes, which the tests merge into the site or alter first.
    std::string second_;
};

TEST_F(TwoSites, EachConflictChoiceListsTheConflictsAndActsOnThem) {
    struct Case {
        ConflictChoice choice;
        const char* resolution;
        std::vector<std::string> names;  // the site's ingredients afterwards
        const char* butterGroup;         // where the site's (first) Butter is
    };
    // The site starts with three ingredients. Keep and Replace add Salt and end with four; they
    // differ in whether Flour has its old or its new name. Copy puts the office's three changed
    // items beside the site's own and adds Salt: 3 + 3 + 1 = 7 names.
    const Case cases[] = {
        {ConflictChoice::Keep, "kept", {"Butter", "Cheddar", "Flour", "Salt"}, "Dairy"},
        {ConflictChoice::Replace,
         "replaced",
         {"Butter", "Cheddar", "Flour, plain", "Salt"},
         "Bakery"},
        {ConflictChoice::Copy,
         "copied",
         {"Butter", "Butter", "Cheddar", "Cheddar", "Flour", "Flour, plain", "Salt"},
         "Dairy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        // Each choice gets a fresh copy of the site, made by export and import, so one case's
        // merge cannot affect the next. The exported document carries the item keys, which the
        // matchedByKey checks below rely on.
        EngineDir site;
        prepareEmpty(site);
        importText(exported(site_.path()), site.path(), ImportOptions{});
        ImportOptions merge;
        merge.merge = true;
        merge.onConflict = c.choice;
        const auto report = importText(second_, site.path(), merge);
        EXPECT_TRUE(report.written);
        // The three conflicts are the three changed ingredients. The sauce and the pie refer to
        // them but are not themselves in conflict.
        EXPECT_EQ(report.count(Outcome::Conflict), 3);
        EXPECT_EQ(report.count(Outcome::New), 1);
        // The report uses the document's paths, not the site's: Butter is listed under Bakery
        // although the site still has it under Dairy.
        for (const char* path : {"Bakery/Flour, plain", "Bakery/Butter", "Dairy/Cheese/Cheddar"}) {
            const auto* item = itemAt(report, path, exchange::ItemKind::Ingredient);
            ASSERT_NE(item, nullptr) << path;
            EXPECT_EQ(item->outcome, Outcome::Conflict) << path;
            EXPECT_TRUE(item->matchedByKey) << path;
            EXPECT_EQ(item->resolution, c.resolution) << path;
        }
        const auto* salt = itemAt(report, "Bakery/Salt", exchange::ItemKind::Ingredient);
        ASSERT_NE(salt, nullptr);
        EXPECT_EQ(salt->outcome, Outcome::New);
        // Recipes unchanged at the office match the site's.
        const auto* pie = itemAt(report, "Sauces/Pie", exchange::ItemKind::Recipe);
        ASSERT_NE(pie, nullptr);
        EXPECT_EQ(pie->outcome, Outcome::Matched);
        EXPECT_EQ(ingredientNames(site.path()), c.names);
        const auto book = storedBook(site.path());
        const exchange::BookIndex index(book);
        // After Copy there are two Butters. The search takes the first stored one, which must be
        // the site's own row and still be in Dairy.
        auto butter = std::find_if(book.ingredients.begin(), book.ingredients.end(),
                                   [](const auto& item) { return item.name == "Butter"; });
        ASSERT_NE(butter, book.ingredients.end());
        EXPECT_EQ(exchange::treePath(book.groups, index.groups, butter->parentId), c.butterGroup);
        // The site's recipes still point at its own rows, whatever was added.
        const auto& pieRow = *std::find_if(book.recipes.begin(), book.recipes.end(),
                                           [](const auto& r) { return r.name == "Pie"; });
        // Checked with ASSERT because the next check reads the first line.
        ASSERT_EQ(pieRow.lines.size(), 2u);
        // The pie's first line is the flour. After Copy both flours exist and the line must still
        // lead to "Flour"; after Replace the same row carries the new name, so the name read
        // through the line changes.
        EXPECT_EQ(book.ingredients[index.ingredients.at(pieRow.lines[0].itemId)].name,
                  c.choice == ConflictChoice::Replace ? "Flour, plain" : "Flour");
        expectValidAgainstSchema(exported(site.path()));
        // Merging the same document again changes nothing more.
        const auto again = importText(second_, site.path(), merge);
        // Holds for each choice, Copy included: the second merge must recognise what the first one
        // added, not add it again.
        EXPECT_EQ(again.count(Outcome::New), 0);
        // Only Replace promises that conflicts are gone. After Keep, for example, the site still
        // has the old Flour, which goes on differing from the document.
        if (c.choice == ConflictChoice::Replace) {
            EXPECT_EQ(again.count(Outcome::Conflict), 0);
        }
    }
}

TEST_F(TwoSites, DryRunListsTheSameAndWritesNothing) {
    ImportOptions merge;
    merge.merge = true;
    merge.onConflict = ConflictChoice::Replace;
    merge.dryRun = true;
    const std::string before = exported(site_.path());
    // A digest of the folder makes sense only where the book lives in files. On a server the
    // comparison of the two exports has to show that nothing changed.
    const std::string digest = site_.onServer() ? std::string() : folderDigest(site_.path());
    const auto dry = importText(second_, site_.path(), merge);
    EXPECT_FALSE(dry.written);
    if (!site_.onServer()) {
        // Compared before the book is exported again, so that the digest reflects the dry run
        // alone.
        EXPECT_EQ(folderDigest(site_.path()), digest);
    }
    EXPECT_EQ(exported(site_.path()), before);
    // The same options apart from this flag, so any difference between the two reports would come
    // from the dry run itself.
    merge.dryRun = false;
    const auto done = importText(second_, site_.path(), merge);
    // The loop reads both lists with one index, so equal sizes are required first. Comparing by
    // position also demands that both runs list the items in the same order.
    ASSERT_EQ(done.items.size(), dry.items.size());
    for (std::size_t i = 0; i < done.items.size(); ++i) {
        EXPECT_EQ(done.items[i].outcome, dry.items[i].outcome) << done.items[i].path;
        EXPECT_EQ(done.items[i].resolution, dry.items[i].resolution) << done.items[i].path;
    }
}

TEST_F(TwoSites, BookMadeElsewhereIsMatchedByPathAndTakesTheKeys) {
    // A site that typed the same items in itself: no keys in common.
    EngineDir own;
    // The same sample content, but not imported from the office, so the directory gets keys of its
    // own.
    makeBookDirectory(own, centralBook());
    ImportOptions merge;
    merge.merge = true;
    // The conflict choice is left at its default, which the "kept" resolution of the sauce below
    // shows to be Keep.
    const auto report = importText(second_, own.path(), merge);
    // The groups and the heading are the same here, though under keys of their own.
    const auto* cheese = itemAt(report, "Dairy/Cheese", exchange::ItemKind::Group);
    ASSERT_NE(cheese, nullptr);
    EXPECT_EQ(cheese->outcome, Outcome::Matched);
    // Matched without a common key, so the path "Dairy/Cheese" is what brought the two together.
    EXPECT_FALSE(cheese->matchedByKey);
    // Butter moved at the office: the sauce that uses it differs.
    const auto* sauce = itemAt(report, "Sauces/Cheese sauce", exchange::ItemKind::Recipe);
    ASSERT_NE(sauce, nullptr);
    EXPECT_EQ(sauce->outcome, Outcome::Conflict);
    EXPECT_EQ(sauce->resolution, "kept");
    // Flour was renamed at the office: by path it is new here.
    const auto* flour = itemAt(report, "Bakery/Flour, plain", exchange::ItemKind::Ingredient);
    ASSERT_NE(flour, nullptr);
    EXPECT_EQ(flour->outcome, Outcome::New);
    // From now on the office's keys find the site's items.
    const auto docKeys = nlohmann::json::parse(second_);
    const auto ownKeys = nlohmann::json::parse(exported(own.path()));
    // Index 1 is Cheese, a matched group, and recipe 0 is the sauce, a conflict that was kept.
    // Both must have taken the office's key, so keeping the site's content does not stop the key
    // from being adopted.
    EXPECT_EQ(ownKeys["groups"][1]["key"], docKeys["groups"][1]["key"]);
    EXPECT_EQ(ownKeys["recipes"][0]["key"], docKeys["recipes"][0]["key"]);
    const auto again = importText(second_, own.path(), merge);
    EXPECT_TRUE(itemAt(again, "Dairy/Cheese", exchange::ItemKind::Group)->matchedByKey);
    EXPECT_TRUE(itemAt(again, "Sauces/Cheese sauce", exchange::ItemKind::Recipe)->matchedByKey);
}

TEST_F(TwoSites, CycleIsRefusedBeforeAnythingIsWritten) {
    // Two new recipes that use each other.
    auto doc = nlohmann::ordered_json::parse(second_);
    // Copying an existing recipe supplies the fields that a recipe needs; just the key, the name
    // and the lines are replaced.
    auto first = doc["recipes"][0];
    first["key"] = "loop-1";
    first["name"] = "Loop one";
    // The braces make an array with one object in it, a single line that refers to the other new
    // recipe by its key.
    first["lines"] = nlohmann::ordered_json::array({{{"item", "loop-2"},
                                                     {"name", ""},
                                                     {"recipe", true},
                                                     {"quan", 1.0},
                                                     {"portion", true},
                                                     {"expand", false}}});
    // Copied after the line was set, so changing the line's item to "loop-1" is enough to close
    // the circle: one uses two, and two uses one.
    auto second = first;
    second["key"] = "loop-2";
    second["name"] = "Loop two";
    second["lines"][0]["item"] = "loop-1";
    // The document already has two recipes, so these get the indexes 2 and 3. That is why the
    // message is expected to name recipes[2].
    doc["recipes"].push_back(first);
    doc["recipes"].push_back(second);
    const std::string before = exported(site_.path());
    const std::string digest = site_.onServer() ? std::string() : folderDigest(site_.path());
    for (auto choice : {ConflictChoice::Keep, ConflictChoice::Replace}) {
        ImportOptions merge;
        merge.merge = true;
        merge.onConflict = choice;
        merge.cipher = exchangeCipher();
        // Called directly, because importText would count the expected refusal as a failure.
        auto report = exchange::importDocument(doc.dump(2), site_.path(), merge);
        ASSERT_FALSE(report);
        EXPECT_NE(report.error().message.find("$.recipes[2].lines[0].item"), std::string::npos)
            << report.error().message;
        EXPECT_NE(report.error().message.find("would include itself"), std::string::npos);
    }
    if (!site_.onServer()) {
        // Checked after both attempts, so neither Keep nor Replace may have left a trace before
        // the cycle was found.
        EXPECT_EQ(folderDigest(site_.path()), digest);
    }
    EXPECT_EQ(exported(site_.path()), before);
}

TEST_F(TwoSites, RefusedDocumentAndBookAlreadyThereWriteNothing) {
    const std::string before = exported(site_.path());
    const std::string digest = site_.onServer() ? std::string() : folderDigest(site_.path());
    ImportOptions options;
    options.cipher = exchangeCipher();
    // Without merge, a directory that already holds a book is refused, even though the document
    // itself is valid.
    auto notMerged = exchange::importDocument(second_, site_.path(), options);
    ASSERT_FALSE(notMerged);
    EXPECT_EQ(notMerged.error().code, data::ErrorCode::AlreadyExists);
    options.merge = true;
    auto doc = nlohmann::ordered_json::parse(second_);
    // This is the pie's line for the sauce. No recipe in the document has the key "gone", so the
    // reference leads nowhere and the import must name its position.
    doc["recipes"][1]["lines"][1]["item"] = "gone";
    auto dangling = exchange::importDocument(doc.dump(), site_.path(), options);
    ASSERT_FALSE(dangling);
    EXPECT_NE(dangling.error().message.find("$.recipes[1].lines[1].item"), std::string::npos);
    if (!site_.onServer()) {
        EXPECT_EQ(folderDigest(site_.path()), digest);
    }
    EXPECT_EQ(exported(site_.path()), before);
}

TEST(ExchangeImport, EmptyDirectoryTakesTheDocumentsAllergensAndWords) {
    EngineDir central;
    makeBookDirectory(central, centralBook());
    // The ordered kind of JSON keeps the fields in the exporter's order, without which the byte
    // comparison at the end could not hold.
    auto doc = nlohmann::ordered_json::parse(exported(central.path()));
    doc["allergens"][0]["usname"] = "celery root";
    doc["allergens"].push_back(
        {{"key", "own-allergen"}, {"name", "Kiwi"}, {"usname", "kiwi"}, {"mandated", false}});
    // Removing the first entry, changing the one that moves into its place and adding a new one
    // covers the three ways in which the document's list can differ from the book's.
    doc["formatting"].erase(doc["formatting"].begin());
    doc["formatting"][0]["out"] = "other words";
    doc["formatting"].push_back({{"in", "kiwifruit"}, {"action", 1}, {"out", ""}});
    // An indent of two and a closing newline reproduce the exporter's layout, so the later export
    // can be compared as plain text.
    const std::string text = doc.dump(2) + "\n";
    EngineDir copy;
    prepareEmpty(copy);
    const auto report = importText(text, copy.path(), ImportOptions{});
    EXPECT_TRUE(report.written);
    const auto* celery = itemAt(report, "Celery", exchange::ItemKind::Allergen);
    ASSERT_NE(celery, nullptr);
    // A directory without a book still has its allergens, so the changed "usname" shows up as a
    // conflict. It is replaced although the options do not ask for that, unlike in a merge, where
    // the default is to keep.
    EXPECT_EQ(celery->outcome, Outcome::Conflict);
    EXPECT_EQ(celery->resolution, "replaced");
    // The strongest check of the round trip: a lost, added or reordered entry would change the
    // text.
    EXPECT_EQ(exported(copy.path()), text);
}

TEST(ExchangeExport, RecipeExportCarriesItsClosure) {
    EngineDir central;
    makeBookDirectory(central, centralBook());
    exchange::ExportSelection pie;
    pie.recipeIds = {32};
    const std::string text = exported(central.path(), pie);
    expectValidAgainstSchema(text);
    const auto doc = nlohmann::json::parse(text);
    ASSERT_EQ(doc["recipes"].size(), 2u);  // the pie and its sauce
    // Flour comes from the pie itself, Cheddar and Butter through the sauce, so the export has to
    // follow recipes within recipes.
    EXPECT_EQ(doc["ingredients"].size(), 3u);
    EXPECT_EQ(doc["allergens"].size(), 1u);  // Milk, of the pie and the butter
    // Bakery for the flour, Cheese for the cheddar and Dairy, which is both the butter's group and
    // the parent of Cheese.
    EXPECT_EQ(doc["groups"].size(), 3u);
    exchange::ExportSelection cheddar;
    cheddar.ingredientIds = {11};
    const auto one = nlohmann::json::parse(exported(central.path(), cheddar));
    EXPECT_EQ(one["ingredients"].size(), 1u);
    EXPECT_EQ(one["groups"].size(), 2u);  // Dairy/Cheese
    EXPECT_TRUE(one["recipes"].empty());
    auto ws = openBook(central.path());
    exchange::ExportSelection missing;
    missing.recipeIds = {99};
    // An id that is not in the book refuses the whole export instead of giving a document without
    // it.
    auto refused = exchange::exportDocument(*ws, missing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, data::ErrorCode::NotFound);
}

}  // namespace
}  // namespace almanor::testing
