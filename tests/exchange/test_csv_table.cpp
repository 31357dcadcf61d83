// The table of every recipe's calculated values: the calculation's own texts,
// per 100 g, as totals and per portion.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../cli/clirun.h"
#include "../cli/recipetables.h"
#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/calc_command.h"
#include "cli/commands.h"
#include "cli/table_command.h"
#include "data/nutrients.h"
#include "data/workspace.h"
#include "exchange/csv_writer.h"
#include "reference/import/csv.h"

using namespace almanor;
using almanor::testing::EngineDir;
using almanor::testing::runCli;

namespace {

// Brings each row to the heading's width, so the tests can index a row by any heading column even
// where the parser returned fewer cells. The cells added are empty texts.
std::vector<std::vector<std::string>> parseSheet(const std::string& text) {
    EXPECT_EQ(text.substr(0, 3), exchange::kCsvByteOrderMark);
    auto table = reference::parseCsv(text, "table.csv");
    EXPECT_TRUE(table) << table.error().message;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table->rows) {
        auto texts = row.cells.texts();
        texts.resize(table->rows.front().cells.size());
        rows.push_back(std::move(texts));
    }
    return rows;
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty text, which
// parseSheet then reports because the byte order mark is not there.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Column kFirstValue + i holds the field kNutrientFields[i], so a new leading column means
// changing this number.
constexpr std::size_t kFirstValue = 5;  // Id, Heading, Recipe, Weight (g), Portions

}  // namespace

TEST(CsvTable, EveryRecipeRowHoldsTheCalculationsTexts) {
    EngineDir dir;
    ASSERT_TRUE(dir.initSample(std::nullopt));
    // Pairs the table command's flags with the member of the calculation's JSON that must hold the
    // same texts. Totals need no flag.
    struct Basis {
        std::vector<std::string> flags;
        const char* key;
    };
    for (const Basis& basis : {Basis{{}, "totals"}, Basis{{"--per-100g"}, "per100"}}) {
        // A new folder for each basis, so the second table never meets the first one's file.
        almanor::testing::TempDir out;
        const auto file = out.path() / "table.csv";
        std::vector<std::string> args{"table", dir.path().string(), file.string()};
        args.insert(args.end(), basis.flags.begin(), basis.flags.end());
        auto run = runCli(args);
        ASSERT_EQ(run.code, 0) << run.err;
        const auto rows = parseSheet(readFile(file));
        ASSERT_GT(rows.size(), 2U);
        EXPECT_EQ(rows.front()[kFirstValue], "Protein (g)");
        EXPECT_EQ(rows.front().back(), "Warnings");
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const auto& row = rows[r];
            cli::CalcRequest request;
            // The Id column ties each table row to a calculation of the same recipe.
            request.recipeId = std::stoll(row[0]);
            auto json = cli::calculateRecipeJson(dir.path(), std::nullopt, request);
            ASSERT_TRUE(json) << json.error().describe();
            const auto doc = nlohmann::json::parse(*json);
            EXPECT_EQ(row[2], doc["name"].get<std::string>());
            for (std::size_t i = 0; i < data::kNutrientFields.size(); ++i) {
                const std::string field(data::kNutrientFields[i].name);
                // Compared as texts, not as numbers, so a difference in rounding or in a mark such
                // as the star of "0.0*" fails too.
                EXPECT_EQ(row[kFirstValue + i], doc[basis.key][field].get<std::string>())
                    << row[2] << " " << field;
            }
        }
    }
}

TEST(CsvTable, PerPortionDividesTheTotalsAsShown) {
    EngineDir dir;
    ASSERT_TRUE(dir.init(data::InitOptions{}));
    {
        // The tables are opened in a block of their own, so these handles are gone before the
        // workspace opens the directory.
        auto tables = almanor::testing::openRecipeTables(dir.path());
        ASSERT_TRUE(tables.ok());
        // Flour carries one value text of each kind the table has to pass through: a plain number,
        // a bracketed one, Tr and N.
        almanor::testing::writeRow(*tables.items, {{"id", std::int64_t{1}},
                                                   {"name", std::string("Flour")},
                                                   {"prot", std::string("10")},
                                                   {"fat", std::string("(2.5)")},
                                                   {"cho", std::string("Tr")},
                                                   {"totsug", std::string("N")},
                                                   {"kj", std::string("1000")}});
        almanor::testing::writeRow(*tables.items,
                                   {{"id", std::int64_t{2}}, {"name", std::string("Water")}});
        // Sponge takes 300 g of Flour and 100 g of Water, which gives the weight of 400 expected
        // below.
        almanor::testing::addSpongeAndCake(tables, 300.0, 100.0, 1.0);
        auto recipes = tables.recipes;
        // Servings are written to the first recipe, which is Sponge; Cake is left without any.
        recipes->goTop();
        ASSERT_TRUE(recipes->replace("servings", 3.0));
    }
    auto ws = data::Workspace::open(dir.path(), std::nullopt);
    ASSERT_TRUE(ws) << ws.error().describe();
    auto text = cli::recipeTableCsv(**ws, cli::TableBasis::PerPortion);
    ASSERT_TRUE(text) << text.error().describe();
    const auto rows = parseSheet(*text);
    ASSERT_EQ(rows.size(), 3U);
    std::map<std::string, std::vector<std::string>> byName;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        byName[rows[r][2]] = rows[r];
    }
    const auto& heading = rows.front();
    // Gives a column's index by its heading. An unknown name is recorded as a failure and yields
    // 0, typed as std::size_t because both returns of the lambda must have the same type.
    auto at = [&heading](const std::string& name) {
        for (std::size_t i = 0; i < heading.size(); ++i) {
            if (heading[i] == name) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        return std::size_t{0};
    };
    const auto& sponge = byName["Sponge"];
    EXPECT_EQ(sponge[at("Portions")], "3");
    // The weight stays that of the whole recipe; only the values are divided by the portions.
    EXPECT_EQ(sponge[at("Weight (g)")], "400");
    // Flour has 10 g per 100 g, so 300 g bring 30 g, and a third of that is 10.0. Fat goes the
    // same way, from 7.5 to 2.5, and keeps its brackets.
    EXPECT_EQ(sponge[at("Protein (g)")], "10.0");
    EXPECT_EQ(sponge[at("Total Fat (g)")], "(2.5)");
    EXPECT_EQ(sponge[at("Carbohydrate (g)")], "Tr");
    EXPECT_EQ(sponge[at("Total sugars (g)")], "0.0*");
    // Energy is worked out by the calculation and shown in whole kJ.
    auto totalsText = cli::recipeTableCsv(**ws, cli::TableBasis::Totals);
    ASSERT_TRUE(totalsText) << totalsText.error().describe();
    const auto totals = parseSheet(*totalsText);
    // The order of the two recipes is not assumed, so Sponge is looked for in either row.
    const std::string totalKj =
        totals[1][2] == "Sponge" ? totals[1][at("kJ")] : totals[2][at("kJ")];
    // The expected value is taken from the totals table, so the test does not depend on how energy
    // is worked out. A total of 1000 would have to show as 333.
    EXPECT_EQ(sponge[at("kJ")], std::to_string(std::llround(std::stod(totalKj) / 3.0)));
    EXPECT_EQ(sponge[at("kJ")].find('.'), std::string::npos);
    // Without portions there is nothing to divide by.
    const auto& cake = byName["Cake"];
    EXPECT_EQ(cake[at("Portions")], "");
    EXPECT_EQ(cake[at("Protein (g)")], "");
}
