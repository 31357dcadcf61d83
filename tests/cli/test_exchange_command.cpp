// almanor-cli export and import: round trips that give the same document and
// the same calculations, the command's lists and refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "../exchange/exchangebooks.h"
#include "cli/calc_command.h"
#include "clirun.h"

namespace almanor::testing {
namespace {

// Every recipe's calculation, in id order, without the ids in it (a new
// data directory gives the items ids of its own; their names stay).
std::vector<std::string> calculations(const std::filesystem::path& dir) {
    // Each recipe is calculated on its own, so the position in the result is the recipe's place in
    // the stored book, which is how two directories are compared.
    std::vector<std::string> out;
    for (const auto& recipe : storedBook(dir).recipes) {
        cli::CalcRequest request;
        request.recipeId = recipe.id;
        auto json = cli::calculateRecipeJson(dir, exchangeCipher(), request);
        EXPECT_TRUE(json) << json.error().describe();
        // A failed calculation is reported above and then stands as an empty object, so the later
        // entries keep their positions. The ordered JSON type keeps the keys in the order written,
        // so a change of order shows up as a difference too.
        auto doc = nlohmann::ordered_json::parse(json ? *json : std::string("{}"));
        doc.erase("recipe");
        // The component ids go for the same reason as the recipe id; the names left in the rows
        // still tell the components apart.
        for (auto& component : doc["percentages"]) {
            component.erase("id");
        }
        out.push_back(doc.dump(1));
    }
    return out;
}

// export -> import into an empty directory -> export: the same bytes, the
// same calculations.
void expectRoundTrip(EngineDir& original) {
    // The documents go into a folder of their own, outside both data directories.
    TempDir files;
    const auto first = files.path() / "first.json";
    const auto second = files.path() / "second.json";
    auto exported = runCli({"export", original.path().string(), first.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string text = readText(first);
    expectValidAgainstSchema(text);
    EngineDir copy;
    prepareEmpty(copy);
    auto imported = runCli({"import", first.string(), copy.path().string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.out.find("Imported "), std::string::npos) << imported.out;
    ASSERT_EQ(runCli({"export", copy.path().string(), second.string()}).code, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole documents, as
    // EXPECT_EQ would.
    EXPECT_TRUE(readText(second) == text) << "the second export differs from the first";
    const auto before = calculations(original.path());
    const auto after = calculations(copy.path());
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(after[i] == before[i]) << "recipe " << i << " calculates otherwise:\n"
                                           << before[i].substr(0, 400);
    }
}

TEST(ExchangeCommand, SampleBookRoundTripsExactly) {
    EngineDir sample;
    auto options =
        data::sampleDirectoryOptions(ALMANOR_SOURCE_DIR "/share/sample/sample-book.json");
    ASSERT_TRUE(options);
    // The cipher is set before init because calculations() later opens the directory with
    // exchangeCipher().
    options->cipher = exchangeCipher();
    ASSERT_TRUE(sample.init(*options));
    expectRoundTrip(sample);
}

TEST(ExchangeCommand, GeneratedBookWithNestedRecipesRoundTripsExactly) {
    EngineDir generated;
    makeBookDirectory(generated, generatedBook(1000, 500));
    expectRoundTrip(generated);
}

TEST(ExchangeCommand, MergeListsConflictsAndDryRunWritesNothing) {
    EngineDir site;
    makeBookDirectory(site, generatedBook(20, 10));
    TempDir files;
    const auto doc = files.path() / "office.json";
    ASSERT_EQ(runCli({"export", site.path().string(), doc.string()}).code, 0);
    // Reading into the ordered type keeps the key order when the document is written back, so the
    // two edits below are the only changes in content.
    auto json = nlohmann::ordered_json::parse(readText(doc));
    // The renamed ingredient is still matched to its stored row and counted as a conflict: the run
    // expects "0 new", so a changed name alone does not make a new item.
    json["ingredients"][3]["name"] = "Renamed at the office";
    json["recipes"][2]["servings"] = 12.0;
    writeText(doc, json.dump(2));
    // The digest covers the files in the folder, so it is taken and compared only when the data is
    // not on a server.
    const std::string digest = site.onServer() ? std::string() : folderDigest(site.path());
    // With --dry-run the conflicts are still listed as "replaced", which tells what a real run
    // would do.
    auto dry = runCli({"import", doc.string(), site.path().string(), "--merge", "--dry-run",
                       "--on-conflict", "replace"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("conflict ingredient \"Group 5/Renamed at the office\" "
                           "$.ingredients[3]: replaced"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("conflict recipe \"Heading 3/Recipe 2\" $.recipes[2]: replaced"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("0 new, "), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find(" matched, 2 in conflict"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("Dry run: nothing was written"), std::string::npos);
    if (!site.onServer()) {
        EXPECT_EQ(folderDigest(site.path()), digest);
    }
    // Without --on-conflict a conflict keeps the stored row. This also backs up the dry run where
    // no digest is taken: had it written the new name, ingredient 3 would no longer be in
    // conflict.
    auto kept = runCli({"import", doc.string(), site.path().string(), "--merge"});
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_NE(kept.out.find("$.ingredients[3]: kept"), std::string::npos) << kept.out;
}

TEST(ExchangeCommand, RefusalsNameThePlaceAndWriteNothing) {
    EngineDir site;
    makeBookDirectory(site, generatedBook(5, 3));
    TempDir files;
    const auto doc = files.path() / "doc.json";
    ASSERT_EQ(runCli({"export", site.path().string(), doc.string()}).code, 0);
    auto json = nlohmann::ordered_json::parse(readText(doc));
    // Breaks a single reference, the item of the first recipe's second line, so the message can be
    // checked for that exact place in the document.
    json["recipes"][0]["lines"][1]["item"] = "nowhere";
    const auto bad = files.path() / "bad.json";
    writeText(bad, json.dump());
    // The site already holds the book, hence --merge; the import into the empty folder below goes
    // without it.
    auto refused = runCli({"import", bad.string(), site.path().string(), "--merge"});
    EXPECT_EQ(refused.code, cli::kExitFailed);
    EXPECT_NE(refused.err.find("$.recipes[0].lines[1].item"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing was written"), std::string::npos);
    // Into a new folder: refused before the folder gets a database.
    const auto fresh = files.path() / "fresh";
    // The folder is made beforehand, so the check that it is still empty would catch a database or
    // any other file left by the refused import.
    std::filesystem::create_directories(fresh);
    EXPECT_EQ(runCli({"import", bad.string(), fresh.string()}).code, cli::kExitFailed);
    EXPECT_TRUE(std::filesystem::is_empty(fresh));
    // The output rule: never a file of the data directory.
    if (!site.onServer()) {
        // Exporting onto the directory's own database must fail and leave that file in place.
        auto inside =
            runCli({"export", site.path().string(), (site.path() / "nutri.dbc").string()});
        EXPECT_NE(inside.code, 0);
        EXPECT_TRUE(std::filesystem::exists(site.path() / "nutri.dbc"));
    }
    auto noRecipe = runCli({"export", site.path().string(), doc.string(), "--recipes", "77"});
    EXPECT_EQ(noRecipe.code, cli::kExitNotFound);
    EXPECT_NE(noRecipe.err.find("no recipe has the id 77"), std::string::npos) << noRecipe.err;
}

}  // namespace
}  // namespace almanor::testing
