// The label's rounding, reference intakes and front-of-pack levels, at and
// around every boundary, on exact values.
#include <gtest/gtest.h>

#include <string>

#include "reports/label/label_rules.h"

namespace {

using namespace almanor::reports::label;

// Dereferences the parsed value without a check, so it is only for literals that parseExact
// accepts; "1,5" or "1e3" would give an empty optional here.
Exact x(const char* decimal) {
    return *parseExact(decimal);
}

// A nutrient's amount and the text it is shown as.
struct FigureCase {
    Nutrient nutrient;
    const char* amount;
    const char* shown;
};

// Holds no state and only ties the test body to its table. The table's runs are listed as
// Boundaries/DeclaredFigure, so the plain TEST below can use the same suite name without this
// fixture.
class DeclaredFigure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(DeclaredFigure, RoundsOnceFromTheExactValue) {
    const FigureCase& c = GetParam();
    const Figure f = declaredFigure(c.nutrient, x(c.amount));
    EXPECT_EQ(f.shown, c.shown) << nutrientKey(c.nutrient) << " " << c.amount;
    // The unrounded amount must survive beside the text; a figure that stored its rounded value
    // would pass the text check and fail here.
    EXPECT_EQ(f.exact, x(c.amount));
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, DeclaredFigure,
    ::testing::Values(
        // Fat, carbohydrate, sugars, fibre, protein: <= 0.5 g, < 10 g, >= 10 g.
        FigureCase{Nutrient::Fat, "0", "<0.5 g"}, FigureCase{Nutrient::Fat, "0.5", "<0.5 g"},
        FigureCase{Nutrient::Fat, "0.5000000001", "0.5 g"},
        FigureCase{Nutrient::Fat, "0.5499999", "0.5 g"}, FigureCase{Nutrient::Fat, "0.55", "0.6 g"},
        FigureCase{Nutrient::Carbohydrate, "9.94999", "9.9 g"},
        FigureCase{Nutrient::Carbohydrate, "9.95", "10.0 g"},
        FigureCase{Nutrient::Carbohydrate, "9.9999999", "10.0 g"},
        FigureCase{Nutrient::Carbohydrate, "10", "10 g"},
        FigureCase{Nutrient::Sugars, "10.4999999", "10 g"},
        FigureCase{Nutrient::Sugars, "10.5", "11 g"},
        FigureCase{Nutrient::Protein, "0.4999999", "<0.5 g"},
        FigureCase{Nutrient::Fibre, "1", "1.0 g"}, FigureCase{Nutrient::Protein, "123.5", "124 g"},
        // Saturates: <= 0.1 g, < 10 g, >= 10 g.
        FigureCase{Nutrient::Saturates, "0.1", "<0.1 g"},
        FigureCase{Nutrient::Saturates, "0.0999", "<0.1 g"},
        FigureCase{Nutrient::Saturates, "0.1000001", "0.1 g"},
        FigureCase{Nutrient::Saturates, "0.1499999", "0.1 g"},
        FigureCase{Nutrient::Saturates, "0.15", "0.2 g"},
        FigureCase{Nutrient::Saturates, "0.5", "0.5 g"},
        FigureCase{Nutrient::Saturates, "9.95", "10.0 g"},
        FigureCase{Nutrient::Saturates, "10", "10 g"},
        FigureCase{Nutrient::Saturates, "10.5", "11 g"},
        // Salt: <= 0.0125 g, < 1 g, >= 1 g.
        FigureCase{Nutrient::Salt, "0", "<0.01 g"}, FigureCase{Nutrient::Salt, "0.0125", "<0.01 g"},
        FigureCase{Nutrient::Salt, "0.0125000001", "0.01 g"},
        FigureCase{Nutrient::Salt, "0.0149999", "0.01 g"},
        FigureCase{Nutrient::Salt, "0.015", "0.02 g"}, FigureCase{Nutrient::Salt, "0.1", "0.10 g"},
        FigureCase{Nutrient::Salt, "0.995", "1.00 g"},
        FigureCase{Nutrient::Salt, "0.9999999", "1.00 g"}, FigureCase{Nutrient::Salt, "1", "1.0 g"},
        FigureCase{Nutrient::Salt, "1.0499999", "1.0 g"},
        FigureCase{Nutrient::Salt, "1.05", "1.1 g"},
        // Energy: whole kJ and kcal, halves away from zero.
        FigureCase{Nutrient::EnergyKj, "0", "0 kJ"},
        FigureCase{Nutrient::EnergyKj, "1046.4999999", "1046 kJ"},
        FigureCase{Nutrient::EnergyKj, "1046.5", "1047 kJ"},
        FigureCase{Nutrient::EnergyKcal, "249.5", "250 kcal"},
        FigureCase{Nutrient::EnergyKcal, "0.4999", "0 kcal"}));

TEST(DeclaredFigure, ExactFractionsAreNeverRoundedBeforehand) {
    // 1/80 g of salt is exactly the 0.0125 g threshold; 2/3 g of fat 0.7 g.
    EXPECT_EQ(declaredFigure(Nutrient::Salt, Exact(1, 80)).shown, "<0.01 g");
    // Two thirds has no finite decimal, so it is built as a fraction and cannot go through x(). It
    // rounds from 0.666... straight to 0.7.
    EXPECT_EQ(declaredFigure(Nutrient::Fat, Exact(2, 3)).shown, "0.7 g");
    EXPECT_EQ(declaredFigure(Nutrient::Fat, Exact(1, 2)).shown, "<0.5 g");
    // 0.05 / 3 x 3 is 0.05 exactly: no binary fraction moves it off the half.
    EXPECT_EQ(declaredFigure(Nutrient::Salt, Exact(3, 200)).shown, "0.02 g");
}

// Reuses FigureCase, with the text now holding a percentage instead of a weight or an energy.
class IntakePercent : public ::testing::TestWithParam<FigureCase> {};

TEST_P(IntakePercent, WholePerCentOfTheReferenceIntake) {
    const FigureCase& c = GetParam();
    const auto f = referenceIntakePercent(c.nutrient, x(c.amount));
    // Must stop the test when empty, because the next line dereferences the result.
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->shown, c.shown) << nutrientKey(c.nutrient) << " " << c.amount;
}

// The intakes can be read back from the rows: 70 g of fat is 100%, and 0.35 / 70 is exactly 0.5%,
// which rounds up to 1%. Saturates of 1.1 g against 20 g is 5.5%, hence 6%, and protein of 12.25 g
// against 50 g is 24.5%, hence 25%. A row needs a nutrient that has a reference intake, so fibre
// is tested apart.
INSTANTIATE_TEST_SUITE_P(
    Rounding, IntakePercent,
    ::testing::Values(FigureCase{Nutrient::Fat, "70", "100%"},
                      FigureCase{Nutrient::Fat, "0.35", "1%"},  // 0.5 % exactly
                      FigureCase{Nutrient::Fat, "0.3499999", "0%"},
                      FigureCase{Nutrient::Saturates, "1.1", "6%"},     // 5.5 %
                      FigureCase{Nutrient::Carbohydrate, "1.3", "1%"},  // 0.5 %
                      FigureCase{Nutrient::Sugars, "45", "50%"},
                      FigureCase{Nutrient::Protein, "12.25", "25%"},  // 24.5 %
                      FigureCase{Nutrient::Salt, "1.8", "30%"},
                      FigureCase{Nutrient::Salt, "0.03", "1%"},  // 0.5 %
                      FigureCase{Nutrient::EnergyKcal, "10", "1%"},
                      FigureCase{Nutrient::EnergyKcal, "9.9999", "0%"},
                      FigureCase{Nutrient::EnergyKj, "8400", "100%"}));

// The result is empty rather than 0%, so a caller can tell "no reference" from "a negligible
// share".
TEST(IntakePercent, FibreHasNoReferenceIntake) {
    EXPECT_FALSE(referenceIntakePercent(Nutrient::Fibre, Exact(10)).has_value());
}

struct LevelCase {
    ProductKind kind;
    Nutrient nutrient;
    const char* per100;
    Level level;
};

// Covers the 100 g limits alone; the portion rule has its own fixture and table below.
class FrontOfPack : public ::testing::TestWithParam<LevelCase> {};

TEST_P(FrontOfPack, LevelPer100g) {
    const LevelCase& c = GetParam();
    // With neither a portion weight nor an amount per portion, the level can rest on nothing but
    // the 100 g figure, so byPortion has to stay false.
    const FrontOfPackLevel l =
        frontOfPackLevel(c.kind, c.nutrient, x(c.per100), std::nullopt, std::nullopt);
    EXPECT_EQ(l.level, c.level) << productKindName(c.kind) << " " << nutrientKey(c.nutrient) << " "
                                << c.per100;
    EXPECT_FALSE(l.byPortion);
}

// Short names that keep each row of the two tables below on one line.
constexpr auto F = ProductKind::Food;
constexpr auto D = ProductKind::Drink;

// Both limits belong to the lower level: food fat of 3.0 g is still Low and 17.5 g still Medium,
// and the level changes only above them. The drink limits are half the food limits, except that
// Low for salt ends at 0.3 g for both kinds.
INSTANTIATE_TEST_SUITE_P(
    Limits, FrontOfPack,
    ::testing::Values(LevelCase{F, Nutrient::Fat, "3.0", Level::Low},
                      LevelCase{F, Nutrient::Fat, "3.0000001", Level::Medium},
                      LevelCase{F, Nutrient::Fat, "17.5", Level::Medium},
                      LevelCase{F, Nutrient::Fat, "17.5000001", Level::High},
                      LevelCase{F, Nutrient::Saturates, "1.5", Level::Low},
                      LevelCase{F, Nutrient::Saturates, "1.5000001", Level::Medium},
                      LevelCase{F, Nutrient::Saturates, "5.0", Level::Medium},
                      LevelCase{F, Nutrient::Saturates, "5.0000001", Level::High},
                      LevelCase{F, Nutrient::Sugars, "5.0", Level::Low},
                      LevelCase{F, Nutrient::Sugars, "5.0000001", Level::Medium},
                      LevelCase{F, Nutrient::Sugars, "22.5", Level::Medium},
                      LevelCase{F, Nutrient::Sugars, "22.5000001", Level::High},
                      LevelCase{F, Nutrient::Salt, "0.3", Level::Low},
                      LevelCase{F, Nutrient::Salt, "0.3000001", Level::Medium},
                      LevelCase{F, Nutrient::Salt, "1.5", Level::Medium},
                      LevelCase{F, Nutrient::Salt, "1.5000001", Level::High},
                      LevelCase{D, Nutrient::Fat, "1.5", Level::Low},
                      LevelCase{D, Nutrient::Fat, "1.5000001", Level::Medium},
                      LevelCase{D, Nutrient::Fat, "8.75", Level::Medium},
                      LevelCase{D, Nutrient::Fat, "8.7500001", Level::High},
                      LevelCase{D, Nutrient::Saturates, "0.75", Level::Low},
                      LevelCase{D, Nutrient::Saturates, "0.7500001", Level::Medium},
                      LevelCase{D, Nutrient::Saturates, "2.5", Level::Medium},
                      LevelCase{D, Nutrient::Saturates, "2.5000001", Level::High},
                      LevelCase{D, Nutrient::Sugars, "2.5", Level::Low},
                      LevelCase{D, Nutrient::Sugars, "2.5000001", Level::Medium},
                      LevelCase{D, Nutrient::Sugars, "11.25", Level::Medium},
                      LevelCase{D, Nutrient::Sugars, "11.2500001", Level::High},
                      LevelCase{D, Nutrient::Salt, "0.3", Level::Low},
                      LevelCase{D, Nutrient::Salt, "0.3000001", Level::Medium},
                      LevelCase{D, Nutrient::Salt, "0.75", Level::Medium},
                      LevelCase{D, Nutrient::Salt, "0.7500001", Level::High}));

// The weights are decimal texts, so that a row such as 21.0000001 reaches the rule as an exact
// value and not as a nearby binary one.
struct PortionCase {
    ProductKind kind;
    Nutrient nutrient;
    const char* portion;     // grams
    const char* perPortion;  // grams of the nutrient in it
    Level level;
    bool byPortion;
};

class PortionRule : public ::testing::TestWithParam<PortionCase> {};

TEST_P(PortionRule, LargePortionsOverThirtyPerCentAreHigh) {
    const PortionCase& c = GetParam();
    // A medium 100 g figure for every nutrient and kind.
    const Exact per100 =
        (levelLimits(c.kind, c.nutrient).low + levelLimits(c.kind, c.nutrient).high) / 2;
    const FrontOfPackLevel l =
        frontOfPackLevel(c.kind, c.nutrient, per100, x(c.portion), x(c.perPortion));
    EXPECT_EQ(l.level, c.level) << productKindName(c.kind) << " " << nutrientKey(c.nutrient)
                                << " portion " << c.portion << " holding " << c.perPortion;
    // Checked beside the level because the label must also know which of the two rules raised it.
    EXPECT_EQ(l.byPortion, c.byPortion);
}

// Two strict conditions must hold together: a portion over 100 g for food or 150 for a drink, and
// more than 30% of the reference intake in it. For fat 30% of 70 g is 21 g, so 21 g in 200 g stays
// Medium and 21.0000001 g is High. With 25 g in a portion of exactly 100 g the first condition
// fails and the level stays Medium. The 30% amounts are the same for both kinds: 27 g of sugars
// and 1.8 g of salt.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, PortionRule,
    ::testing::Values(
        PortionCase{F, Nutrient::Fat, "200", "21", Level::Medium, false},
        PortionCase{F, Nutrient::Fat, "200", "21.0000001", Level::High, true},
        PortionCase{F, Nutrient::Fat, "100", "25", Level::Medium, false},  // not over 100 g
        PortionCase{F, Nutrient::Fat, "100.01", "25", Level::High, true},
        PortionCase{F, Nutrient::Saturates, "250", "6", Level::Medium, false},
        PortionCase{F, Nutrient::Saturates, "250", "6.0000001", Level::High, true},
        PortionCase{F, Nutrient::Sugars, "300", "27", Level::Medium, false},
        PortionCase{F, Nutrient::Sugars, "300", "27.0000001", Level::High, true},
        PortionCase{F, Nutrient::Salt, "150", "1.8", Level::Medium, false},
        PortionCase{F, Nutrient::Salt, "150", "1.8000001", Level::High, true},
        PortionCase{D, Nutrient::Sugars, "150", "30", Level::Medium, false},  // not over 150
        PortionCase{D, Nutrient::Sugars, "150.01", "27.0000001", Level::High, true},
        PortionCase{D, Nutrient::Sugars, "330", "27", Level::Medium, false},
        PortionCase{D, Nutrient::Fat, "500", "21.5", Level::High, true},
        PortionCase{D, Nutrient::Salt, "500", "1.8", Level::Medium, false}));

TEST(PortionRule, A100gFigureThatIsHighStaysHighWithoutThePortion) {
    // 20 g per 100 g is over the food limit of 17.5 g, while a 30 g portion holding 6 g meets
    // neither portion condition.
    const FrontOfPackLevel l = frontOfPackLevel(F, Nutrient::Fat, Exact(20), x("30"), x("6"));
    EXPECT_EQ(l.level, Level::High);
    // False means that the portion was not needed to reach High.
    EXPECT_FALSE(l.byPortion);
}

TEST(Levels, AreNamedInWordsAndColours) {
    EXPECT_EQ(levelWord(Level::Low), "Low");
    EXPECT_EQ(levelColour(Level::Low), "green");
    EXPECT_EQ(levelWord(Level::Medium), "Medium");
    EXPECT_EQ(levelColour(Level::Medium), "amber");
    EXPECT_EQ(levelWord(Level::High), "High");
    EXPECT_EQ(levelColour(Level::High), "red");
    // Only 2 is shown to select the drink limits; 0 reads as food, just as 1 does.
    EXPECT_EQ(productKind(2), ProductKind::Drink);
    EXPECT_EQ(productKind(1), ProductKind::Food);
    EXPECT_EQ(productKind(0), ProductKind::Food);
}

TEST(ExactText, DecimalsAndFixedPlaces) {
    // A fraction without an end stops after 13 decimals, while finite values below keep just the
    // digits they need, without padding zeros or a bare point.
    EXPECT_EQ(decimalText(Exact(1, 3)), "0.3333333333333");
    EXPECT_EQ(decimalText(x("0.125")), "0.125");
    EXPECT_EQ(decimalText(Exact(350)), "350");
    // Halves go away from zero on both sides: -0.25 gives -0.3, not -0.2.
    EXPECT_EQ(fixedText(x("-0.25"), 1), "-0.3");
    EXPECT_EQ(fixedText(x("0.05"), 1), "0.1");
    // Text that is not a plain decimal gives an empty optional, not the part before the comma or
    // the exponent.
    EXPECT_FALSE(parseExact("1,5").has_value());
    EXPECT_FALSE(parseExact("").has_value());
    EXPECT_FALSE(parseExact("1e3").has_value());
}

}  // namespace
