// The US label's two passes: the fixed-point pass shows every figure as the
// exact pass does, falls back to it where its error bound leaves a rounding
// open, and the exact pass keeps every value before rounding exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "reports/label/us_label.h"

namespace {

using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
using namespace almanor::reports::label;

constexpr std::int64_t kTop = 1;
constexpr std::int64_t kThird = 2;  // a sub-recipe of 3 g

struct Passes {
    MemoryDataSource source;
    std::int64_t nextLine = 100;

    RecipeLine line(std::int64_t recipe, std::int64_t item, std::int64_t hundredths,
                    bool isRecipe = false, bool portion = false) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = item;
        l.itemisrecipe = isRecipe;
        l.quan = hundredths;
        l.portion = portion;
        return l;
    }

    // Ingredient 10 holds `value` of every field per 100 g; 11 is water (0,
    // its vitamin D "N"). The sub-recipe: 1 g of 10 and 2 g of water.
    explicit Passes(const std::string& value) {
        source.addIngredient(10, "Mix", {}, "Mix", "Mix");
        source.addIngredient(11, "Water", {}, "Water", "Water");
        for (const char* field : {"prot", "fat", "satfod", "transfat", "chol", "na", "cho",
                                  "aoacfib", "totsug", "addsug", "vitd", "ca", "fe", "k"}) {
            source.setIngredientValue(10, field, value);
            source.setIngredientValue(11, field, std::string(field) == "vitd" ? "N" : "0");
        }
        source.addRecipe(kThird, "Third");
        source.addRecipeLine(line(kThird, 10, 100));
        source.addRecipeLine(line(kThird, 11, 200));
    }

    UsLabelOutcome make(const std::vector<RecipeLine>& lines, const Exact& serving, bool exact) {
        source.setEditorLines(lines);
        Recipe recipe(source);
        const LabelRecipe row{kTop, "Test", serving, 1};
        UsLabelRequest request;
        request.exactValues = exact;
        return makeUsLabel(source, recipe, row, request);
    }
};

// Everything a reader sees of a label, one text.
std::string seen(const UsLabel& l) {
    std::string out = l.servingSize + "|" + l.servingsText + "|" + l.ingredients + "|";
    for (const UsLine& line : l.lines) {
        out += line.amount ? line.amount->shown : "-";
        out += line.dailyValue ? " " + line.dailyValue->shown : "";
        out += ";";
    }
    for (const UsWarning& w : l.warnings) {
        out += "|" + w.text;
    }
    return out;
}

TEST(UsLabelPasses, TheFastPassShowsWhatTheExactPassShows) {
    struct Case {
        const char* value;                 // of every field of the mix, per 100 g
        std::vector<std::int64_t> thirds;  // lines of the sub-recipe by weight, hundredths of a g
        std::int64_t mix;                  // hundredths of a gram of the mix itself
        int serving;                       // grams
    };
    // Thirds of a gram and servings that do not divide the weight: every
    // division inexact, each figure's rounding decided anyway or by the exact pass.
    const std::vector<Case> cases = {
        {"100", {100, 100, 100}, 0, 3},  // protein exactly 1 g through three thirds
        {"15", {100, 100, 100}, 0, 3},   // 0.15 g: "0g" and "less than 1g" tiers
        {"50", {100, 100, 100}, 0, 3},   // exactly 0.5 g, a tier's edge
        {"37.5", {700, 1100}, 1300, 7},  // 37.5 % in 31 g, a serving of 7 g
        {"123.456", {1000, 2300, 100}, 4100, 11},
        {"2.5", {200}, 0, 1},
        {"1500", {500, 400}, 900, 9},  // large amounts, the tiers of 10
    };
    for (const Case& c : cases) {
        Passes p(c.value);
        std::vector<RecipeLine> lines;
        for (const std::int64_t q : c.thirds) {
            lines.push_back(p.line(kTop, kThird, q, true));
        }
        if (c.mix > 0) {
            lines.push_back(p.line(kTop, 10, c.mix));
        }
        const UsLabelOutcome fast = p.make(lines, Exact(c.serving), false);
        const UsLabelOutcome exact = p.make(lines, Exact(c.serving), true);
        ASSERT_TRUE(fast.label && exact.label) << c.value << ": " << fast.refusal;
        EXPECT_EQ(seen(*fast.label), seen(*exact.label)) << c.value;
        EXPECT_TRUE(exact.label->exactValues);
        for (std::size_t n = 0; n < exact.label->lines.size(); ++n) {
            const auto& f = fast.label->lines[n].amount;
            const auto& e = exact.label->lines[n].amount;
            ASSERT_EQ(f.has_value(), e.has_value());
            if (e) {
                EXPECT_NEAR(f->exact.get_d(), e->exact.get_d(), 1e-9) << c.value << " " << n;
            }
        }
    }
}

TEST(UsLabelPasses, AFigureOnAnEdgeThroughInexactDivisionsIsDecidedExactly) {
    // 1 g of protein as three thirds of a gram, each a rounded division: the
    // fixed point holds 0.9999999999999 g, the label "1g", not "less than 1g".
    Passes p("100");
    const std::vector<RecipeLine> lines = {p.line(kTop, kThird, 100, true),
                                           p.line(kTop, kThird, 100, true),
                                           p.line(kTop, kThird, 100, true)};
    const UsLabelOutcome o = p.make(lines, Exact(3), false);
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_EQ(o.label->line(UsNutrient::Protein).amount->shown, "1g");
    EXPECT_EQ(o.label->line(UsNutrient::Protein).amount->exact, Exact(1));
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->shown, "1g");
    EXPECT_TRUE(o.label->exactValues);
}

TEST(UsLabelPasses, ExactDivisionsKeepTheFastPassExact) {
    // Whole grams of the mix only: nothing to round, the values stay exact.
    Passes p("12.5");
    const UsLabelOutcome o = p.make({p.line(kTop, 10, 4000)}, Exact(30), false);
    ASSERT_TRUE(o.label) << o.refusal;
    EXPECT_TRUE(o.label->exactValues);
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->exact, Exact(15, 4));
    EXPECT_EQ(o.label->line(UsNutrient::TotalFat).amount->shown, "4g");
}

}  // namespace
