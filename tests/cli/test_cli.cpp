/*
 * Runs the init, info and calc commands through runCli and checks the exit code, the printed text
 * and what is left on disk. The init tests let the command build a directory and read it back
 * through data::Workspace with the command's own cipher settings. The calc tests fill a plain
 * directory through the store with writeBakery, whose round quantities let the expected figures be
 * worked out by hand. Tests share no directory; the one thing that could leak between them is the
 * pass phrase environment variable, which is set and cleared around a single run.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/setup.h"
#include "clirun.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/nutrients.h"
#include "data/workspace.h"
#include "recipetables.h"

using namespace almanor;
using almanor::testing::addSpongeAndCake;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::openRecipeTables;
using almanor::testing::RecipeTables;
using almanor::testing::runCli;
using almanor::testing::TempDir;
using almanor::testing::writeRow;

namespace {

// Opens a workspace of its own for each call and drops it on return. The command's cipher settings
// serve for encrypted and plain directories alike, as the callers use both. The function returns a
// value, so it can use EXPECT_ but not ASSERT_.
std::int64_t count(const std::filesystem::path& dir, const char* table) {
    auto ws = data::Workspace::open(dir, cli::cipherSettings());
    EXPECT_TRUE(ws);
    auto c = (*ws)->use(table);
    EXPECT_TRUE(c);
    return static_cast<std::int64_t>((*c)->visibleCount());
}

}  // namespace

TEST(CliInit, CreatesAnEncryptedDirectoryWithReferenceRows) {
    TempDir dir;
    auto target = dir.path() / "data";
    CliRun init = runCli({"init", target.string()});
    ASSERT_EQ(init.code, cli::kExitOk) << init.err;
    // Encryption is the default; the sample test below passes --no-encrypt and expects the
    // opposite answer.
    EXPECT_FALSE(data::isPlainDatabaseFile(target / data::kDatabaseFileName));
    EXPECT_EQ(count(target, "allergens"), 14);
    // Without --sample the reference tables are filled but there are no ingredients.
    EXPECT_EQ(count(target, "nutridat"), 0);
    EXPECT_EQ(count(target, "nlookup"), data::kNutridatFieldCount);
    EXPECT_EQ(count(target, "repparams"), 1);
    EXPECT_FALSE(std::filesystem::exists(target / data::kSampleMarkerFileName));

    auto ws = data::Workspace::open(target, cli::cipherSettings());
    ASSERT_TRUE(ws);
    auto fields = (*ws)->use("pfields");
    ASSERT_TRUE(fields && (*fields)->goTop());
    EXPECT_EQ((*fields)->text("code"), "NUTRIINGR");
    auto allergens = (*ws)->use("allergens");
    ASSERT_TRUE(allergens);
    // The count of 14 checked above keeps this loop from passing on an empty table.
    for (bool more = (*allergens)->goTop(); more; more = (*allergens)->skip()) {
        EXPECT_TRUE((*allergens)->logical("mandated")) << (*allergens)->text("name");
    }
    EXPECT_GT(count(target, "allergenlookup"), 0);

    // The first run made the folder and its database, so the second must be refused for the
    // existing data.
    CliRun again = runCli({"init", target.string()});
    EXPECT_EQ(again.code, cli::kExitExists);
    EXPECT_NE(again.err.find("already exists"), std::string::npos);
}

TEST(CliInit, SampleDataIsCompleteAndMarked) {
    TempDir dir;
    // Unlike the first test, the target folder exists already; init accepts it because it is
    // empty.
    CliRun init = runCli({"init", dir.path().string(), "--sample", "--no-encrypt"});
    ASSERT_EQ(init.code, cli::kExitOk) << init.err;
    EXPECT_TRUE(data::isPlainDatabaseFile(dir.path() / data::kDatabaseFileName));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / data::kSampleMarkerFileName));
    // Lower limits instead of exact counts, so the sample book can grow without a change here.
    EXPECT_GE(count(dir.path(), "nutridat"), 30);
    EXPECT_GE(count(dir.path(), "recipelist"), 10);
    EXPECT_GT(count(dir.path(), "alookup"), 0);

    CliRun info = runCli({"info", dir.path().string()});
    ASSERT_EQ(info.code, cli::kExitOk) << info.err;
    EXPECT_NE(info.out.find("Database version: 4.4"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Encryption: plain"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("nutridat"), std::string::npos);
}

TEST(CliInit, RefusesAFolderThatIsNotEmpty) {
    TempDir dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // init looks into the folder.
    std::ofstream(dir.path() / "notes.txt") << "mine";
    CliRun init = runCli({"init", dir.path().string()});
    EXPECT_EQ(init.code, cli::kExitExists);
    EXPECT_NE(init.err.find("is not empty (it holds \"notes.txt\"); choose an empty folder"),
              std::string::npos)
        << init.err;
    // The refusal has to come before a database is created beside the user's file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / data::kDatabaseFileName));
}

TEST(CliErrors, BadInputGivesAClearMessageAndExitCode) {
    TempDir dir;
    CliRun missing = runCli({"info", (dir.path() / "nowhere").string()});
    EXPECT_EQ(missing.code, cli::kExitNotFound);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos);

    CliRun noDatabase = runCli({"info", dir.path().string()});
    EXPECT_EQ(noDatabase.code, cli::kExitNotFound);

    {
        // The inner scope closes the stream, so all 8192 bytes are on disk before info reads them.
        std::ofstream damaged(dir.path() / data::kDatabaseFileName, std::ios::binary);
        damaged << std::string(8192, '\x5a');
    }
    CliRun damaged = runCli({"info", dir.path().string()});
    // Only failure with some message is required here, not a particular exit code.
    EXPECT_NE(damaged.code, cli::kExitOk);
    EXPECT_FALSE(damaged.err.empty());

    TempDir other;
    // This directory must be made before the variable is set; otherwise it would be encrypted
    // under the same pass phrase and info would open it.
    ASSERT_EQ(runCli({"init", other.path().string()}).code, cli::kExitOk);
    setenv("ALMANOR_PASS_PHRASE", "not the pass phrase", 1);
    CliRun wrongKey = runCli({"info", other.path().string()});
    // The environment belongs to the whole process, so the variable is cleared at once, before a
    // check can fail or another command runs.
    unsetenv("ALMANOR_PASS_PHRASE");
    EXPECT_EQ(wrongKey.code, cli::kExitWrongKey);
    // The message must not repeat the pass phrase that was tried.
    EXPECT_EQ(wrongKey.err.find("not the pass phrase"), std::string::npos);

    CliRun usage = runCli({"frobnicate"});
    EXPECT_EQ(usage.code, cli::kExitUsage);
}

namespace {

// A small directory written through the store: flour and sugar, a sponge
// recipe of 300 g flour and 100 g sugar, and a cake using 2 portions of it.
void writeBakery(EngineDir& dir) {
    ASSERT_TRUE(dir.init(data::InitOptions{}));
    RecipeTables tables = openRecipeTables(dir.path());
    ASSERT_TRUE(tables.ok());
    // Nutrient values are stored as text per 100 g. Brackets mark an estimated figure, and they
    // carry over into the carbohydrate total that the calc test expects.
    writeRow(*tables.items, {{"id", std::int64_t{1}},
                             {"name", std::string("Flour")},
                             {"prot", std::string("10.0")},
                             {"cho", std::string("(75.0)")},
                             {"fat", std::string("1.3")},
                             {"fulldec", std::string("Wheat ^flour^")},
                             {"shortdec", std::string("flour")}});
    // The protein value "Tr" adds nothing to the sum: the sponge's total stays at the flour's
    // 30.0.
    writeRow(*tables.items, {{"id", std::int64_t{2}},
                             {"name", std::string("Sugar")},
                             {"cho", std::string("100")},
                             {"prot", std::string("Tr")},
                             {"fulldec", std::string("Sugar")}});
    addSpongeAndCake(tables, 300.0, 100.0, 2.0);
    // Row 12 is a heading kept in the same table as the recipes; calc must refuse it just like an
    // id that does not exist.
    writeRow(*tables.recipes,
             {{"id", std::int64_t{12}}, {"name", std::string(" Baking")}, {"image", 1.0}});
}

}  // namespace

// Sponge: 300 g + 100 g = 400 g. Protein is 3 x 10.0 = 30.0, which is 30.0 / 4 = 7.5 per 100 g.
// Carbohydrate is 3 x 75.0 + 1 x 100 = 325.0, in brackets because the flour's share is estimated.
// Flour makes up 300 / 400 = 75 percent.
TEST(CliCalc, PrintsTheRecipeAsTheEditorWouldShowIt) {
    EngineDir dir;
    writeBakery(dir);
    CliRun sponge = runCli({"calc", dir.path().string(), "10"});
    ASSERT_EQ(sponge.code, cli::kExitOk) << sponge.err;
    auto doc = nlohmann::json::parse(sponge.out);
    EXPECT_EQ(doc["recipe"], 10);
    EXPECT_EQ(doc["name"], "Sponge");
    EXPECT_EQ(doc["weight"], 400);
    EXPECT_EQ(doc["totals"]["prot"], "30.0");
    EXPECT_EQ(doc["totals"]["cho"], "(325.0)");
    EXPECT_EQ(doc["per100"]["prot"], "7.5");
    // The totals hold an entry for each nutrient field, including those for which neither
    // ingredient has a value.
    EXPECT_EQ(doc["totals"].size(), static_cast<std::size_t>(data::kNutridatFieldCount));
    ASSERT_EQ(doc["percentages"].size(), 2U);
    EXPECT_EQ(doc["percentages"][0]["name"], "Flour");
    EXPECT_EQ(doc["percentages"][0]["percent"], 75);
    EXPECT_EQ(doc["percentages"][0]["declaration"], "Wheat ^flour^");
    EXPECT_NE(doc["unquantified"].get<std::string>().find("Est: Carbohydrate"), std::string::npos);

    CliRun cake = runCli({"calc", dir.path().string(), "11"});
    ASSERT_EQ(cake.code, cli::kExitOk) << cake.err;
    auto cakeDoc = nlohmann::json::parse(cake.out);
    // Two portions weigh 800 g, so one portion is the whole 400 g sponge. Unexpanded, the sponge
    // stays a single row marked as a recipe.
    EXPECT_EQ(cakeDoc["weight"], 800);
    ASSERT_EQ(cakeDoc["percentages"].size(), 1U);
    EXPECT_EQ(cakeDoc["percentages"][0]["is_recipe"], true);

    // Expanding replaces the sponge row by its two ingredients, scaled by the portions: flour is 2
    // x 300 = 600 g and protein 2 x 30.0 = 60.0, with the unit added by --units.
    CliRun expanded = runCli({"calc", dir.path().string(), "11", "--expand", "--units"});
    ASSERT_EQ(expanded.code, cli::kExitOk) << expanded.err;
    auto expandedDoc = nlohmann::json::parse(expanded.out);
    ASSERT_EQ(expandedDoc["percentages"].size(), 2U);
    EXPECT_EQ(expandedDoc["percentages"][0]["weight"], 600);
    EXPECT_EQ(expandedDoc["totals"]["prot"], "60.0g");
}

TEST(CliCalc, UnknownRecipeOrHeadingIsRefused) {
    EngineDir dir;
    writeBakery(dir);
    for (const char* id : {"99", "12"}) {
        CliRun run = runCli({"calc", dir.path().string(), id});
        EXPECT_EQ(run.code, cli::kExitNotFound) << id;
        EXPECT_NE(run.err.find("no recipe"), std::string::npos) << run.err;
    }
    CliRun noDir = runCli({"calc", (dir.path() / "x").string(), "10"});
    EXPECT_EQ(noDir.code, cli::kExitNotFound);
}

TEST(CliCalc, RecipeIdMustBeAPositiveDecimalNumberInRange) {
    EngineDir dir;
    writeBakery(dir);
    // Covers a number too long for 64 bits, the first value past the 32-bit limit, other
    // notations, signs, and blanks on either side. Each must be refused as a whole, not read up to
    // the first odd character.
    for (const char* id : {"99999999999999999999", "2147483648", "0x10", "0", "-10", "+10", " 10",
                           "10 ", "1e1", "10.0", ""}) {
        SCOPED_TRACE(id);
        CliRun run = runCli({"calc", dir.path().string(), id});
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("the recipe id must be a whole number from 1 to 2147483647, not \"" +
                               std::string(id) + "\""),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // A leading zero is allowed and does not mean octal: "010" is recipe 10, where an octal
    // reading would give 8.
    CliRun padded = runCli({"calc", dir.path().string(), "010"});
    EXPECT_EQ(padded.code, cli::kExitOk) << padded.err;
}

// A data directory whose database lacks a table is refused by every command
// that opens it, with the table and the folder named.
TEST(CliErrors, DatabaseLackingATableIsRefused) {
    EngineDir dir;
    writeBakery(dir);
    {
        // The connection closes with this scope, so the commands below open the directory afresh
        // and meet the missing table.
        auto db = data::Database::open(dir.path(), std::nullopt);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->connection().exec("DROP TABLE keys"));
    }
    // The first list has to name its type, because the loop deduces the element type from it; the
    // bare braces after it cannot supply one.
    for (std::vector<std::string> args : {std::vector<std::string>{"info", dir.path().string()},
                                          {"calc", dir.path().string(), "10"}}) {
        SCOPED_TRACE(args.front());
        CliRun run = runCli(args);
        EXPECT_EQ(run.code, cli::kExitDamaged);
        EXPECT_NE(run.err.find("lacks its table \"keys\""), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(dir.path().string()), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}
