// Sub-recipes shared by many paths: the calculation works each out once, and
// every result is what walking every path would give.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "calc/messages.h"
#include "calc/recipe.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;
using testing::ingredientLine;
using testing::subRecipeLine;

constexpr std::int64_t kLoaded = 1;

// Ingredients whose types never compete within a field, so that the order of
// summation cannot matter and a flat recipe must give the same texts.
void addIngredients(MemoryDataSource& source) {
    source.addAllergen(1, "Gluten");
    source.addAllergen(2, "Milk");
    source.addIngredient(10, "Flour", {{"prot", "10.3"}, {"cho", "71.1"}, {"edpor", "1"}}, "flour",
                         "wheat flour");
    source.addIngredient(11, "Butter", {{"fat", "82.2"}, {"na", "(0.7)"}, {"edpor", "0.9"}},
                         "butter", "butter (milk)");
    source.addIngredient(12, "Egg", {{"prot", "12.6"}, {"ret", "N"}, {"vitd", "<1.8>"}}, "egg",
                         "whole egg");
    source.linkAllergen(1, 10, false);
    source.linkAllergen(2, 11, false);
}

// Levels 2..n are recipes 2..n. The loaded recipe and every level below n have
// two lines of the next level (one portion each) and one ingredient line;
// level n has one line of each ingredient.
struct Chain {
    std::map<std::int64_t, std::int64_t> flat;  // ingredient -> hundredths of grams
    std::vector<std::int64_t> order;            // ingredients in the order first visited
    std::uint64_t rows = 0;                     // lines visited
};

Chain buildChain(MemoryDataSource& source, int levels, bool grams) {
    Chain chain;
    std::int64_t lineId = 1000;
    std::vector<std::vector<RecipeLine>> lines(static_cast<std::size_t>(levels) + 1);
    for (int level = 1; level <= levels; ++level) {
        const std::int64_t id = level == 1 ? kLoaded : level;
        std::vector<RecipeLine>& own = lines[static_cast<std::size_t>(level)];
        if (level < levels) {
            for (int copy = 0; copy < 2; ++copy) {
                own.push_back(grams ? subRecipeLine(lineId++, id, level + 1, 50)
                                    : subRecipeLine(lineId++, id, level + 1, 1, true));
            }
            if (!grams) {
                own.push_back(ingredientLine(lineId++, id, 10 + level % 3, 1.25 * level));
            }
        } else {
            own.push_back(ingredientLine(lineId++, id, 10, grams ? 60 : 40.5));
            own.push_back(ingredientLine(lineId++, id, 11, grams ? 30 : 20.25));
            own.push_back(ingredientLine(lineId++, id, 12, grams ? 10 : 7.75));
        }
        if (level > 1) {
            source.addRecipe(id, "Level " + std::to_string(level));
            for (const RecipeLine& l : own) {
                source.addRecipeLine(l);
            }
        }
    }
    source.setEditorLines(lines[1]);

    // The flat recipe by exact arithmetic: a level-k line is used 2^(k-1)
    // times (portions); with grams every level weighs 100 g, so each line
    // of level n counts in full once.
    std::vector<std::uint64_t> rows(static_cast<std::size_t>(levels) + 2, 0);
    for (int level = levels; level >= 1; --level) {
        std::uint64_t r = 0;
        for (const RecipeLine& l : lines[static_cast<std::size_t>(level)]) {
            r += 1 + (l.itemisrecipe ? rows[static_cast<std::size_t>(level) + 1] : 0);
        }
        rows[static_cast<std::size_t>(level)] = r;
    }
    chain.rows = rows[1];
    for (int level = 1; level <= levels; ++level) {
        for (const RecipeLine& l : lines[static_cast<std::size_t>(level)]) {
            if (l.itemisrecipe) {
                continue;
            }
            const std::int64_t uses = grams ? 1 : std::int64_t{1} << (level - 1);
            chain.flat[l.itemid] += l.quan * uses;
        }
    }
    // First visits: the deepest level first, then each level's own line on the way up.
    for (const RecipeLine& l : lines[static_cast<std::size_t>(levels)]) {
        chain.order.push_back(l.itemid);
    }
    for (int level = levels - 1; level >= 1; --level) {
        for (const RecipeLine& l : lines[static_cast<std::size_t>(level)]) {
            if (!l.itemisrecipe &&
                std::find(chain.order.begin(), chain.order.end(), l.itemid) == chain.order.end()) {
                chain.order.push_back(l.itemid);
            }
        }
    }
    return chain;
}

struct Outcome {
    std::vector<std::string> totals;
    std::vector<std::string> per100;
    Decimal weight;
    std::string allergens;
    std::string unquantified;
    std::string percents;
    std::vector<CalcWarning> warnings;
};

Outcome calculate(Recipe& recipe) {
    Outcome o;
    o.warnings = recipe.calcValues(kLoaded, true);
    o.totals = recipe.fieldTotals();
    o.per100 = recipe.per100Totals();
    o.weight = recipe.totalWeight();
    o.allergens = recipe.allergenText();
    o.unquantified = recipe.unquantifiedList();
    const std::vector<CalcWarning>& percentWarnings = recipe.calcPercents(kLoaded, true);
    o.warnings.insert(o.warnings.end(), percentWarnings.begin(), percentWarnings.end());
    o.percents = percentDisplayText(recipe.tempWeights());
    return o;
}

void expectSame(const Outcome& chain, const Outcome& flat, const std::string& what) {
    EXPECT_EQ(chain.totals, flat.totals) << what;
    EXPECT_EQ(chain.per100, flat.per100) << what;
    EXPECT_EQ(chain.weight, flat.weight) << what;
    EXPECT_EQ(chain.allergens, flat.allergens) << what;
    EXPECT_EQ(chain.unquantified, flat.unquantified) << what;
    EXPECT_EQ(chain.percents, flat.percents) << what;
    EXPECT_TRUE(chain.warnings.empty()) << what;
    EXPECT_TRUE(flat.warnings.empty()) << what;
}

Outcome flatOutcome(const Chain& chain, bool units) {
    MemoryDataSource source;
    addIngredients(source);
    std::vector<RecipeLine> lines;
    std::int64_t lineId = 1;
    for (std::int64_t id : chain.order) {
        RecipeLine l = ingredientLine(lineId++, kLoaded, id, 0);
        l.quan = chain.flat.at(id);
        lines.push_back(l);
    }
    source.setEditorLines(std::move(lines));
    Recipe recipe(source);
    recipe.setShowUnits(units);
    return calculate(recipe);
}

TEST(SharedSubRecipeTest, ChainOfTwentyLevelsGivesTheFlatRecipesTexts) {
    for (const bool units : {false, true}) {
        MemoryDataSource source;
        addIngredients(source);
        const Chain chain = buildChain(source, 20, false);
        Recipe recipe(source);
        recipe.setShowUnits(units);
        const Outcome outcome = calculate(recipe);
        expectSame(outcome, flatOutcome(chain, units), units ? "with units" : "without units");
        // 10.3 % of 24,523,839 g flour and 12.6 % of 5,614,697 g egg: 3,233,407.239 g.
        EXPECT_EQ(outcome.totals[testing::pos("prot")], units ? "3233407.2g" : "3233407.2");
        EXPECT_EQ(outcome.weight, decimal("47710209.25"));

        // About a million rows are seen, each distinct line kept once.
        const VisitRecord& visits = recipe.tempList();
        EXPECT_EQ(visits.size(), chain.rows);
        EXPECT_GT(visits.size(), 1'000'000U);
        EXPECT_LE(visits.rows().size(), 3U * 20U);
        // Reading in order and by position gives the same rows.
        std::size_t i = 0;
        for (const TempListRow& row : visits) {
            ASSERT_EQ(row.line, visits[i].line) << i;
            if (++i == 2000) {
                break;
            }
        }
        EXPECT_EQ(visits.front().line.recipeid, 20);
        EXPECT_EQ(visits.back().line, source.editorLineSet().back());
        EXPECT_EQ(visits[visits.size() - 2].line, source.editorLineSet()[1]);
        EXPECT_EQ(visits[visits.size() - 2].compWeight, decimal("23855104"));
    }
}

TEST(SharedSubRecipeTest, SixtyLevelsOfHalfRecipesFinish) {
    MemoryDataSource source;
    addIngredients(source);
    const Chain chain = buildChain(source, 60, true);
    Recipe recipe(source);
    const Outcome outcome = calculate(recipe);
    expectSame(outcome, flatOutcome(chain, false), "60 levels of 50 g lines");
    EXPECT_EQ(outcome.weight, decimal("100"));
    EXPECT_EQ(outcome.totals[testing::pos("prot")], "7.4");  // 6.18 + 1.26
    EXPECT_EQ(recipe.tempList().size(), chain.rows);
    EXPECT_EQ(recipe.tempList().rows().size(), 2U * 59U + 3U);
    EXPECT_EQ(recipe.roundedTotalWeight(), decimal("100"));
}

// A sub-recipe inside a stored cycle is cut differently on each path: it must
// not be worked out once and reused.
TEST(SharedSubRecipeTest, SubRecipesOfACycleAreWalkedPathByPath) {
    MemoryDataSource source;
    source.addIngredient(10, "X", {{"prot", "10"}});
    source.addIngredient(11, "Y", {{"fat", "10"}});
    source.addRecipe(2, "A");
    source.addRecipeLine(ingredientLine(20, 2, 10, 100));
    source.addRecipeLine(subRecipeLine(21, 2, 3, 100));
    source.addRecipe(3, "B");
    source.addRecipeLine(ingredientLine(30, 3, 11, 100));
    source.addRecipeLine(subRecipeLine(31, 3, 2, 100));
    source.setEditorLines(
        {subRecipeLine(100, kLoaded, 2, 100), subRecipeLine(101, kLoaded, 3, 100)});
    Recipe recipe(source);
    const std::vector<CalcWarning> warnings = recipe.calcValues(kLoaded, true);
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0].lineId, 31);
    EXPECT_EQ(warnings[1].lineId, 21);
    // A = 100 g X + 100 g of B (only Y here); B = 100 g Y + 100 g of A (only X
    // here): 50 g of each either way. B taken from the first walk would give
    // 25 g X and 75 g Y on the second line.
    EXPECT_EQ(recipe.fieldTotals()[testing::pos("prot")], "10.0");
    EXPECT_EQ(recipe.fieldTotals()[testing::pos("fat")], "10.0");
    EXPECT_EQ(recipe.tempList().size(), 8U);
}

}  // namespace
}  // namespace almanor::calc

namespace almanor::calc {
namespace {

// Called by itself, outside calcValues, a sub-recipe line is walked whole.
TEST(SharedSubRecipeTest, SubRecipeLineAddedOnItsOwn) {
    MemoryDataSource source;
    addIngredients(source);
    buildChain(source, 5, false);
    Recipe recipe(source);
    Totals totals;
    const Decimal added = recipe.addSubRecipeLine(totals, subRecipeLine(1, kLoaded, 2, 3, true));
    // Level 5 weighs 68.5 g; level 4 two of it and 5 g, 142 g; level 3
    // 287.75 g; level 2 578 g, three of it.
    EXPECT_EQ(added, decimal("1734"));
    // Rows of level 5: 3; of each level above: its ingredient line and two
    // sub-recipe lines with their rows; and the line itself.
    EXPECT_EQ(recipe.tempList().size(), 46U);
    EXPECT_EQ(recipe.tempList().back().compWeight, decimal("578"));
    // 3 x (331.5 g flour x 10.3 % + 64.5 g egg x 12.6 %)
    EXPECT_EQ(totals.amount[testing::pos("prot")], decimal("126.8145"));
}

}  // namespace
}  // namespace almanor::calc
