// The calc command's JSON for figures that the calculation cannot hold.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "calc/messages.h"
#include "calc/value_text.h"
#include "cli/calc_command.h"
#include "cli/commands.h"
#include "clirun.h"
#include "data/database.h"
#include "data/sql.h"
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

// Flour and a sponge of 300 g flour and 100 g sugar-free filler; then the
// flour line's quantity set straight in the file, past what the editor allows.
void writeSponge(EngineDir& dir, double quan, bool portionLine) {
    // ASSERT_ macros return from the function they stand in, so this helper has to return void. A
    // failure here ends the helper and is recorded against the calling test.
    ASSERT_TRUE(dir.init(data::InitOptions{}));
    {
        // The tables go out of scope at the closing brace, before the same directory is opened
        // again as a bare database for the UPDATE.
        RecipeTables tables = openRecipeTables(dir.path());
        ASSERT_TRUE(tables.ok());
        writeRow(*tables.items, {{"id", std::int64_t{1}},
                                 {"name", std::string("Flour")},
                                 {"prot", std::string("10")},
                                 {"fulldec", std::string("Wheat flour")}});
        writeRow(*tables.items, {{"id", std::int64_t{2}}, {"name", std::string("Water")}});
        // Starts recipe 10 with 1 g of flour and 100 g of water, and recipe 11 with 1 portion of
        // it. The UPDATE below then replaces one of the two 1.0 values.
        addSpongeAndCake(tables, 1.0, 100.0, 1.0);
    }
    auto db = data::Database::open(dir.path(), std::nullopt);
    ASSERT_TRUE(db) << db.error().describe();
    // With portionLine the cake's line in recipe 11 takes the quantity, counted in portions;
    // otherwise the flour line takes it, counted in grams.
    auto update = (*db)->connection().prepare(
        portionLine ? "UPDATE recipelist SET quan = ?1 WHERE recipeid = 11"
                    : "UPDATE recipelist SET quan = ?1 WHERE itemid = 1");
    ASSERT_TRUE(update) << update.error().describe();
    ASSERT_TRUE(update->bind(1, quan));
    ASSERT_TRUE(update->run());
}

// Tries both kinds of line with a large quantity and with one close to the upper limit of a double
// (about 1.8e308). 1e308 is still finite, so the row can store it and the overflow is left to the
// calculation. The last case also expands the sub-recipe.
TEST(CliCalcJson, OverflowIsOneWarningAndTheSameTextInEveryFigure) {
    const std::string overflow(calc::kOverflowText);
    struct Case {
        double quan;
        bool portionLine;
        std::int64_t recipe;
        bool expand;
    };
    for (const Case& c : {Case{1e15, false, 10, false}, Case{1e308, false, 10, false},
                          Case{1e15, true, 11, false}, Case{1e308, true, 11, true}}) {
        const std::string what =
            std::to_string(c.quan) + (c.portionLine ? " portions" : " g") + (c.expand ? " +" : "");
        EngineDir dir;
        writeSponge(dir, c.quan, c.portionLine);
        auto json = cli::calculateRecipeJson(dir.path(), std::nullopt,
                                             cli::CalcRequest{c.recipe, false, c.expand});
        ASSERT_TRUE(json) << json.error().describe();
        const auto doc = nlohmann::json::parse(*json);
        EXPECT_EQ(doc["weight"], overflow) << what;
        EXPECT_EQ(doc["totals"]["prot"], overflow) << what;
        EXPECT_EQ(doc["per100"]["prot"], overflow) << what;
        // An empty list would let the loop below pass without checking a single row.
        ASSERT_FALSE(doc["percentages"].empty()) << what;
        for (const auto& row : doc["percentages"]) {
            EXPECT_EQ(row["weight"], overflow) << what << ": " << row;
            EXPECT_EQ(row["percent"], overflow) << what << ": " << row;
        }
        // Weight, totals and percentages all overflow, yet they share one warning, whose field
        // list names what was affected.
        ASSERT_EQ(doc["warnings"].size(), 1U) << what << ": " << doc["warnings"];
        const auto& warning = doc["warnings"][0];
        EXPECT_EQ(warning["message"], std::string(calc::kRecipeNumberTooLarge)) << what;
        const auto& fields = warning["fields"];
        // Only the presence of these three names is checked, so the list may hold others and in a
        // different order.
        for (const char* field : {"quan", "weight", "prot"}) {
            EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end())
                << what << ": " << field << " in " << fields;
        }
    }
}

}  // namespace
