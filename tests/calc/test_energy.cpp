/*
 * Checks the rules that turn nutrient texts into energy and phytosterol totals, first on separate
 * texts, then on whole rows and last on plain decimals. The text rules add up the numbers, round
 * to whole units and carry a qualifier, round or angle brackets, over to the result. The row
 * functions pick their inputs by field position and must give what the text rules give for the
 * same values.
 */
#include "calc/energy.h"

#include <gtest/gtest.h>

#include "calc/recipe.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;
using testing::pos;

// The factors per gram are 17 for protein, 37 for fat, 16 for carbohydrate and 29 for alcohol. The
// first case gives 170 + 185 + 320 = 675 kJ, and 675 / 4.184 = 161.3 gives 161 kcal. "Tr", "N" and
// empty texts add nothing.
TEST(EnergyTest, EnergyRuleOverTexts) {
    struct Case {
        std::string_view prot, fat, cho, alco;
        std::string_view kj, kcal;
    };
    const Case cases[] = {
        {"10", "5", "20", "", "675", "161"},
        {"(10)", "5", "20", "", "(675)", "(161)"},
        {"<10>", "(5)", "20", "", "(675)", "(161)"},  // the later qualifier wins
        {"10", "5", "20", "<2>", "<733>", "<175>"},   // 2 g alcohol counted
        {"N", "Tr", "20", "", "320", "76"},
        {"12.3*", "", "", "", "209", "50"},  // an "N" total reads without qualifier
        {"", "", "", "", "0", "0"},
        {"(0)", "", "", "", "(0)", "(0)"},
        {"0.5", "", "", "", "9", "2"},  // 8.5 kJ rounds away from zero
        {"9999999999", "9999999999", "9999999999", "9999999999", "989999999901", "236615678753"},
        // A recipe's total below zero, as the engine writes it, keeps its sign.
        {"10.0", "-4.0", "", "", "22", "5"},
        {"10.0", "(-4.0)", "", "", "(22)", "(5)"},
    };
    for (const Case& c : cases) {
        const EnergyTexts e = energyRule(c.prot, c.fat, c.cho, c.alco);
        EXPECT_EQ(e.kj, c.kj) << c.prot << " " << c.fat << " " << c.cho << " " << c.alco;
        EXPECT_EQ(e.kcal, c.kcal) << c.prot << " " << c.fat << " " << c.cho << " " << c.alco;
    }
}

TEST(EnergyTest, LabellingEnergyUsesTheLabelFactors) {
    struct Case {
        std::string_view lprot, fat, lcho, alco, fibre;
        std::string_view kj, kcal;
    };
    const Case cases[] = {
        // 17 x 10 + 37 x 5 + 17 x 20 = 695 kJ; 4 x 10 + 9 x 5 + 4 x 20 = 165 kcal.
        {"10", "5", "20", "", "", "695", "165"},
        // Alcohol 29 kJ / 7 kcal, fibre 8 kJ / 2 kcal per gram.
        {"", "", "", "1", "", "29", "7"},
        {"", "", "", "", "3", "24", "6"},
        {"(10)", "5", "20", "", "2.5", "(715)", "(170)"},
        {"10", "5", "20", "", "<1>", "<703>", "<167>"},  // fibre is read last
        {"0.1", "0.1", "", "", "", "5", "1"},            // 5.4 kJ and 1.3 kcal
        {"", "", "", "", "", "0", "0"},
    };
    for (const Case& c : cases) {
        const EnergyTexts e = labellingEnergyRule(c.lprot, c.fat, c.lcho, c.alco, c.fibre);
        EXPECT_EQ(e.kj, c.kj) << c.lprot << " " << c.fat << " " << c.lcho;
        EXPECT_EQ(e.kcal, c.kcal) << c.lprot << " " << c.fat << " " << c.lcho;
    }
}

TEST(EnergyTest, PhytosterolTotal) {
    using P = std::array<std::string_view, 6>;
    EXPECT_EQ(phytosterolTotal(P{"10", "20", "(5)", "", "", "1"}), "(36)");
    // Only the sum is rounded: 0.4 + 0.4 = 0.8 gives 1, while the parts rounded singly would give
    // 0.
    EXPECT_EQ(phytosterolTotal(P{"0.4", "0.4", "", "", "", ""}), "1");
    EXPECT_EQ(phytosterolTotal(P{"<1>", "2", "", "", "", ""}), "<3>");
    // With both kinds of bracket among the inputs, the later one sets the result, as in the energy
    // rule.
    EXPECT_EQ(phytosterolTotal(P{"<1>", "(2)", "", "", "", ""}), "(3)");
    EXPECT_EQ(phytosterolTotal(P{"", "", "", "", "", ""}), "0");
    EXPECT_EQ(phytosterolTotal(P{"0.25", "0.25", "", "", "", ""}), "1");
}

TEST(EnergyTest, RowFunctionsReadTheirFieldsByPosition) {
    // Fields not set below stay empty and count as zero.
    std::vector<std::string> row(kFieldCount);
    row[pos("prot")] = "10";
    row[pos("fat")] = "5";
    row[pos("cho")] = "20";
    // Differs from "prot" in value and brackets, so a function that read the wrong protein field
    // would show it in both.
    row[pos("lprot")] = "(8)";
    row[pos("lcho")] = "18";
    row[pos("aoacfib")] = "2";
    row[pos("brasphyto")] = "1";
    row[pos("ocholphyto")] = "<2.6>";
    row[pos("totalphyto")] = "999";  // not an input
    row[pos("kj")] = "1";            // nor are the stored energies

    EXPECT_EQ(energyTexts(std::span<const std::string>(row)), (EnergyTexts{"675", "161"}));
    // 17 x 8 + 37 x 5 + 17 x 18 + 8 x 2 = 643; 4 x 8 + 9 x 5 + 4 x 18 + 2 x 2 = 153.
    EXPECT_EQ(calcLabelValues(std::span<const std::string>(row)), (EnergyTexts{"(643)", "(153)"}));
    // 1 + 2.6 = 3.6 rounds to 4 and keeps the angle brackets of the second text.
    EXPECT_EQ(calcTotalPhytosterols(std::span<const std::string>(row)), "<4>");
    EXPECT_EQ(Recipe::adjustCalories(std::span<const std::string>(row)),
              (EnergyTexts{"675", "161"}));

    // The views point into the strings of row, which must stay alive and unchanged while they are
    // used.
    std::vector<std::string_view> views(row.begin(), row.end());
    EXPECT_EQ(Recipe::adjustCalories(std::span<const std::string_view>(views)),
              (EnergyTexts{"675", "161"}));
    // A short row reads its missing fields as empty.
    EXPECT_EQ(energyTexts(std::span<const std::string_view>(views.data(), 2)),
              (EnergyTexts{"355", "85"}));
}

// These rules take decimals, so no qualifiers are involved. 2092 is 500 x 4.184, which makes an
// exact case, and halves round up: 25.5 to 26.
TEST(EnergyTest, NumericRulesOnRoundedTotals) {
    EXPECT_EQ(energyKj(decimal("10.0"), decimal("5.0"), decimal("20.0"), decimal("0")),
              decimal("675"));
    EXPECT_EQ(energyKcal(decimal("675")), decimal("161"));
    EXPECT_EQ(energyKcal(decimal("2092")), decimal("500"));
    EXPECT_EQ(labellingKj(decimal("1.5"), decimal("0"), decimal("0"), decimal("0"), decimal("0")),
              decimal("26"));  // 25.5
    EXPECT_EQ(
        labellingKcal(decimal("0.125"), decimal("0"), decimal("0"), decimal("0"), decimal("0")),
        decimal("1"));  // 0.5
}

}  // namespace
}  // namespace almanor::calc
