// almanor-cli label --market us: the JSON of a sample recipe's Nutrition
// Facts label, every figure as shown and as its exact value, the market
// chosen by --country, and the refusals of bad input.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "clirun.h"
#include "reports/label/us_label_rules.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;

namespace {

constexpr std::int64_t kStrawberryTart = 213;

// Gives each test its own sample directory. The members are destroyed in reverse order, so the
// store is gone before tmp, which was made first and holds its folder.
class UsLabelCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tmp.path() / "data";
        store = std::make_unique<EngineDir>(dir);
        ASSERT_TRUE(store->initSample(std::nullopt));
    }

    // Places the options after the fixed arguments, the directory and the recipe number, so that a
    // test names only what it varies.
    CliRun label(std::vector<std::string> extra) {
        std::vector<std::string> args = {"label", dir.string(), std::to_string(kStrawberryTart)};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    }

    TempDir tmp;
    std::filesystem::path dir;
    std::unique_ptr<EngineDir> store;
};

// A text that does not parse is recorded as a failure but does not end the test, so 0 stands in
// for the value that is not there.
reports::label::Exact exactOf(const nlohmann::json& figure) {
    const auto exact = reports::label::parseExact(figure["exact"].get<std::string>());
    EXPECT_TRUE(exact) << figure.dump();
    return exact.value_or(reports::label::Exact(0));
}

TEST_F(UsLabelCommand, EveryFigureAsShownTextAndExactValue) {
    const CliRun r = label({"--market", "us", "--serving", "100"});
    ASSERT_EQ(r.code, cli::kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["market"], "us");
    EXPECT_EQ(doc["serving"]["exact"], "100");
    EXPECT_EQ(doc["serving"]["from"], "typed");
    const auto weight = exactOf(doc["weight"]);
    const auto perContainer = doc["servings_per_container"];
    // The comparison is made on exact values, not on rounded text: a weight of 850 would have to
    // give 8.5 servings of 100.
    EXPECT_EQ(exactOf(perContainer), weight / 100);
    EXPECT_EQ(perContainer["shown"], reports::label::usServingsPerContainer(weight / 100).shown);
    std::vector<std::string> keys;
    for (const auto& line : doc["nutrients"]) {
        keys.push_back(line["key"]);
        // The key was pushed just before, so the first line finds rule 0. The assertion on the key
        // ties the order of the printed lines to the order of the rules, and the checks below rely
        // on that pairing.
        const auto& rule = reports::label::usNutrientRules()[keys.size() - 1];
        ASSERT_EQ(line["key"], rule.key);
        if (line["amount"].is_null()) {
            continue;  // no value in the sample's ingredients (warned)
        }
        const auto amount = exactOf(line["amount"]);
        // The shown text is worked out again from the exact amount, which catches a label that
        // rounds a figure already rounded.
        EXPECT_EQ(line["amount"]["shown"], reports::label::usAmount(rule.nutrient, amount).shown)
            << line.dump();
        // A rule with a daily value of 0 has no percentage, and the key must then be absent rather
        // than null or zero.
        if (rule.dailyValue > 0) {
            ASSERT_TRUE(line.contains("daily_value")) << line.dump();
            EXPECT_EQ(line["daily_value"]["shown"],
                      reports::label::usDailyValuePercent(rule.nutrient, amount)->shown);
        } else {
            EXPECT_FALSE(line.contains("daily_value")) << line.dump();
        }
    }
    // The loop passes on a list that ends early, so the count is what proves that no nutrient is
    // missing.
    EXPECT_EQ(keys.size(), reports::label::kUsNutrientCount);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with this prefix.
    EXPECT_EQ(doc["ingredients"].get<std::string>().rfind("Ingredients: ", 0), 0U);
    EXPECT_EQ(doc["ingredients"].get<std::string>().find('%'), std::string::npos);
    const std::string contains = doc["allergens"];
    EXPECT_EQ(contains.rfind("Contains: ", 0), 0U) << contains;
    EXPECT_NE(contains.find("milk"), std::string::npos) << contains;
    EXPECT_NE(contains.find("egg"), std::string::npos) << contains;
    EXPECT_EQ(contains.find("gluten"), std::string::npos) << contains;
    // The warning may stand at any place among the others, so one match anywhere is enough.
    bool wheatWarned = false;
    for (const auto& w : doc["warnings"]) {
        wheatWarned = wheatWarned || w["kind"] == "wheat_unnamed";
    }
    EXPECT_TRUE(wheatWarned) << doc["warnings"].dump();
}

TEST_F(UsLabelCommand, TheCountryChoosesTheMarket) {
    const CliRun us = label({"--country", "USA"});
    ASSERT_EQ(us.code, cli::kExitOk) << us.err;
    EXPECT_EQ(nlohmann::json::parse(us.out)["market"], "us");
    const CliRun uk = label({"--country", "UK"});
    ASSERT_EQ(uk.code, cli::kExitOk) << uk.err;
    // The declaration key tells the EU document from the US one, which is recognised by its market
    // key.
    EXPECT_TRUE(nlohmann::json::parse(uk.out).contains("declaration"));
    // Given both options, the market named outright wins over the one the country would choose.
    const CliRun chosen = label({"--country", "USA", "--market", "eu"});
    ASSERT_EQ(chosen.code, cli::kExitOk) << chosen.err;
    EXPECT_TRUE(nlohmann::json::parse(chosen.out).contains("declaration"));
}

TEST_F(UsLabelCommand, BadInputIsRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // The last argument of each case is the one complained about, and it labels a failure below.
    // The oversized serving is a well-formed number, yet it ends with kExitFailed instead of
    // kExitUsage.
    const std::vector<Case> cases = {
        {{"--market", "fr"}, cli::kExitUsage, "the markets are eu and us"},
        {{"--country", "France"}, cli::kExitUsage, "the countries are UK and USA"},
        {{"--market", "us", "--serving", "abc"}, cli::kExitUsage, "not \"abc\""},
        {{"--market", "us", "--serving", "0"}, cli::kExitUsage, "above 0"},
        {{"--market", "us", "--serving", "-5"}, cli::kExitUsage, "above 0"},
        {{"--market", "us", "--serving", "100000000"}, cli::kExitFailed, "more than 100 times"},
        {{"--serving", "50"}, cli::kExitUsage, "--serving is for the US label"},
    };
    for (const Case& c : cases) {
        const CliRun r = label(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Nothing may reach the standard output on a refusal, so a caller that reads JSON from it
        // never gets half a document.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
