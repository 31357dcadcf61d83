// almanor-cli label: the JSON of a sample recipe's label, every figure as the
// text shown and as its exact value, and the refusals of bad input.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "cli/setup.h"
#include "clirun.h"
#include "data/workspace.h"
#include "reports/label/label_rules.h"
#include "reports/label/recipe_label.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;

namespace {

// Ids from the sample book. The expectations below rest on these recipes' contents, so a change to
// the sample data can break them.
constexpr std::int64_t kStrawberryTart = 213;  // 8 portions, sub-recipes
constexpr std::int64_t kMilkshake = 221;       // a drink, 2 portions

// Each test gets a new fixture object, and SetUp fills a new sample directory for it, so tests may
// change recipes freely without touching one another.
class LabelCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tmp.path() / "data";
        store = std::make_unique<EngineDir>(dir);
        ASSERT_TRUE(store->initSample(std::nullopt));
    }

    // Puts the command and the directory first, so callers give only the recipe id and the
    // options.
    CliRun label(std::vector<std::string> extra) {
        std::vector<std::string> args = {"label", dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    }

    void setServings(std::int64_t recipe, double servings) {
        auto ws = data::Workspace::open(dir, std::nullopt);
        ASSERT_TRUE(ws);
        // The id order is what seek searches by. Without buffering, the replace takes effect with
        // no separate save.
        auto recipes = (*ws)->use("recipegroup", "r", {false, data::Buffering::None, "id"});
        ASSERT_TRUE(recipes);
        ASSERT_TRUE((*recipes)->seek(data::Value(recipe)));
        ASSERT_TRUE((*recipes)->replace("servings", data::Value(servings)));
    }

    // Members are destroyed in reverse order, so the store goes before the temporary folder it
    // lives in; keep tmp declared first.
    TempDir tmp;
    std::filesystem::path dir;
    std::unique_ptr<EngineDir> store;
};

// The figure's text is what the label's rounding makes of its exact value.
void expectFigure(const nlohmann::json& figure, reports::label::Nutrient n) {
    // No figures are fixed here: the exact value is parsed and rounded again by the label's own
    // rules, and the result must equal the shown text. The plain number only has to lie within
    // 1e-9, since a double cannot hold every exact value.
    ASSERT_TRUE(figure.contains("shown") && figure.contains("exact") && figure.contains("value"))
        << figure.dump();
    const auto exact = reports::label::parseExact(figure["exact"].get<std::string>());
    ASSERT_TRUE(exact) << figure.dump();
    EXPECT_EQ(reports::label::declaredFigure(n, *exact).shown, figure["shown"]) << figure.dump();
    EXPECT_NEAR(figure["value"].get<double>(), exact->get_d(), 1e-9);
}

TEST_F(LabelCommand, EveryFigureAsShownTextAndExactValue) {
    const CliRun r = label({std::to_string(kStrawberryTart)});
    ASSERT_EQ(r.code, cli::kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["name"], "Strawberry tart");
    EXPECT_EQ(doc["product_type"], "food");
    EXPECT_EQ(doc["portion"]["from"], "servings");
    // weight / 8 servings
    EXPECT_EQ(doc["portion"]["exact"],
              reports::label::decimalText(
                  *reports::label::parseExact(doc["weight"]["exact"].get<std::string>()) / 8));
    std::vector<std::string> keys;
    using reports::label::Nutrient;
    for (const auto& line : doc["declaration"]) {
        keys.push_back(line["key"]);
        // Fat is only a starting value. The loop looks up the nutrient by its key, and a key it
        // did not know would be caught by the comparison of the key list below.
        Nutrient n = Nutrient::Fat;
        for (Nutrient candidate : reports::label::kDeclarationOrder) {
            if (reports::label::nutrientKey(candidate) == line["key"].get<std::string>()) {
                n = candidate;
            }
        }
        expectFigure(line["per_100g"], n);
        expectFigure(line["per_portion"], n);
        // The share of the reference intake is required on each line but fibre, for which nothing
        // is asked.
        if (line["key"] != "fibre") {
            EXPECT_TRUE(line.contains("ri_per_portion")) << line.dump();
        }
    }
    // Comparing whole lists checks the order of the lines as well as their presence.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"energy_kj", "energy_kcal", "fat", "saturates",
                                        "carbohydrate", "sugars", "fibre", "protein", "salt"}));
    // Any of the three levels passes, provided its colour belongs to it; the test does not fix
    // which level the tart reaches.
    ASSERT_EQ(doc["front_of_pack"].size(), 4U);
    for (const auto& item : doc["front_of_pack"]) {
        const std::string level = item["level"];
        const std::string colour = item["colour"];
        EXPECT_TRUE((level == "Low" && colour == "green") ||
                    (level == "Medium" && colour == "amber") ||
                    (level == "High" && colour == "red"))
            << item.dump();
    }
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(doc["ingredients"].get<std::string>().rfind("Ingredients: ", 0), 0U);
    EXPECT_NE(doc["ingredients"].get<std::string>().find("^"), std::string::npos);
    EXPECT_EQ(doc["allergens"].get<std::string>().rfind("Contains: ", 0), 0U);
    EXPECT_FALSE(doc["warnings"].empty());
}

TEST_F(LabelCommand, TypedPortionsAndPer100gOnly) {
    const CliRun typed = label({std::to_string(kMilkshake), "--portion", "330"});
    ASSERT_EQ(typed.code, cli::kExitOk) << typed.err;
    const auto doc = nlohmann::json::parse(typed.out);
    EXPECT_EQ(doc["product_type"], "drink");
    EXPECT_EQ(doc["portion"]["exact"], "330");
    EXPECT_EQ(doc["portion"]["from"], "typed");
    // 330 ml of a drink of over 27 g sugars: high by the portion rule.
    const auto& sugars = doc["front_of_pack"][2];
    // Checked first because the entry is picked by position: if the order changed, the level below
    // would be that of another nutrient.
    EXPECT_EQ(sugars["key"], "sugars");
    EXPECT_EQ(sugars["level"], "High");

    const CliRun per100 = label({std::to_string(kMilkshake), "--per-100g"});
    ASSERT_EQ(per100.code, cli::kExitOk) << per100.err;
    const auto only = nlohmann::json::parse(per100.out);
    EXPECT_TRUE(only["portion"].is_null());
    // With --per-100g the portion itself is present but null, while the lines leave out their
    // portion figure altogether.
    EXPECT_FALSE(only["declaration"][0].contains("per_portion"));
}

TEST_F(LabelCommand, BadInputGivesAClearMessageAndNoLabel) {
    const std::string tart = std::to_string(kStrawberryTart);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // The exit code depends on where the input fails. "0" and "-5" are readable numbers but no
    // usable portion, so the label fails; "30g" is not a number and counts as wrong usage. A
    // recipe id that is unknown or unreadable gives "not found" in both cases.
    const std::vector<Case> cases = {
        {{tart, "--portion", "0"}, cli::kExitFailed, std::string(reports::label::kBadPortion.text)},
        {{tart, "--portion", "-5"},
         cli::kExitFailed,
         std::string(reports::label::kBadPortion.text)},
        {{tart, "--portion", "30g"}, cli::kExitUsage, "the portion must be a weight in grams"},
        {{"99999"}, cli::kExitNotFound, "there is no recipe with id 99999"},
        {{"abc"}, cli::kExitNotFound, "the recipe id must be a whole number"},
    };
    for (const Case& c : cases) {
        const CliRun r = label(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Scripts read standard output as JSON, so a refusal must leave it empty.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Only the default portion is the weight divided by the servings, so a count of -2 blocks that
    // one and leaves the two runs at the end of the test working.
    setServings(kStrawberryTart, -2);
    const CliRun noServings = label({tart});
    EXPECT_EQ(noServings.code, cli::kExitFailed);
    EXPECT_NE(noServings.err.find("The recipe has -2 portions per recipe, fewer than 1, so it "
                                  "has no portion to label."),
              std::string::npos)
        << noServings.err;
    // A typed portion or per 100 g only still labels it.
    EXPECT_EQ(label({tart, "--per-100g"}).code, cli::kExitOk);
    EXPECT_EQ(label({tart, "--portion", "120"}).code, cli::kExitOk);
}

TEST_F(LabelCommand, ARecipeThatIncludesItselfIsRefusedByName) {
    constexpr std::int64_t kWhiteSauce = 214;
    {
        auto ws = data::Workspace::open(dir, std::nullopt);
        ASSERT_TRUE(ws);
        auto lines = (*ws)->use("recipelist", "l", {false, data::Buffering::None, ""});
        ASSERT_TRUE(lines);
        // append makes the new row the current one, and the replace calls that follow fill it in.
        // Recipe and item get the same id and the item is marked as a recipe: one portion of the
        // sauce inside itself, the shortest possible loop.
        ASSERT_TRUE((*lines)->append());
        ASSERT_TRUE((*lines)->replace("recipeid", data::Value(kWhiteSauce)));
        ASSERT_TRUE((*lines)->replace("itemid", data::Value(kWhiteSauce)));
        ASSERT_TRUE((*lines)->replace("itemisrecipe", data::Value(true)));
        ASSERT_TRUE((*lines)->replace("quan", data::Value(1.0)));
        ASSERT_TRUE((*lines)->replace("portion", data::Value(true)));
    }
    // Per 100 g needs no portion, so the refusal can come only from the loop.
    const CliRun r = label({std::to_string(kWhiteSauce), "--per-100g"});
    EXPECT_EQ(r.code, cli::kExitFailed);
    EXPECT_NE(r.err.find("No label is made because the recipe \"White sauce\" includes itself"),
              std::string::npos)
        << r.err;
    // The calculation's own wording about leaving a line out must not appear, since no label is
    // made at all.
    EXPECT_EQ(r.err.find("left out of the calculation"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

}  // namespace
