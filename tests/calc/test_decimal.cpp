/*
 * Pins down the exact decimal arithmetic that the recipe calculations rest on: parsing and
 * printing, rounding, products, and multiplying before dividing. Values enter as texts through the
 * shared decimal helper, so binary floating point plays no part until the last test. Operations
 * that can go out of range return false and hand their result back through the last argument, so
 * the tests check both.
 */
#include "calc/decimal.h"

#include <gtest/gtest.h>

#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;

// Thirteen decimals are kept and the fourteenth is rounded: a 5 there lifts the last digit to 1, a
// 4 leaves zero. Leading and trailing zeros are not printed back.
TEST(DecimalTest, ParsesAndPrintsExactly) {
    struct Case {
        std::string_view text;
        std::string_view exact;
    };
    const Case cases[] = {
        {"0", "0"},
        {"12.5", "12.5"},
        {".5", "0.5"},
        {"-0.35", "-0.35"},
        {"007.10", "7.1"},
        {"49.995", "49.995"},
        {"0.0000000000001", "0.0000000000001"},
        {"0.00000000000005", "0.0000000000001"},
        {"0.00000000000004", "0"},
        {"12.", "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal(c.text).toString(), c.exact) << c.text;
    }
    for (std::string_view bad : {"", ".", "-", "1.2.3", "12g", "1,5", " 1"}) {
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
    }
    // Twenty-four digits are beyond the range, so the text is refused, not wrapped or cut.
    EXPECT_FALSE(Decimal::parse("123456789012345678901234").has_value());
}

// The sign does not change the size of a rounded value, so -2.5 gives -3. A negative value that
// rounds to zero loses its minus: -0.04 prints as "0.0".
TEST(DecimalTest, RoundsHalvesAwayFromZero) {
    struct Case {
        std::string_view value;
        int places;
        std::string_view text;
    };
    const Case cases[] = {
        {"0.35", 1, "0.4"},      {"-0.35", 1, "-0.4"}, {"0.25", 1, "0.3"},    {"0.05", 1, "0.1"},
        {"0.349999", 1, "0.3"},  {"12.25", 1, "12.3"}, {"1234.5", 0, "1235"}, {"-2.5", 0, "-3"},
        {"-0.04", 1, "0.0"},     {"0.4", 0, "0"},      {"7", 1, "7.0"},       {"0.5", 0, "1"},
        {"3.14159", 3, "3.142"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal(c.value).toFixed(c.places), c.text) << c.value << " to " << c.places;
    }
    EXPECT_EQ(decimal("0.35").rounded(1), decimal("0.4"));
    EXPECT_EQ(decimal("-1.5").roundedInteger(), -2);
}

TEST(DecimalTest, ProductOfTextAndQuantityIsExact) {
    // 0.7 x 0.5 = 0.35 exactly, not the binary 0.34999...
    Decimal product;
    ASSERT_TRUE(checkedMul(decimal("0.7"), decimal("0.5"), product));
    EXPECT_EQ(product, decimal("0.35"));
    EXPECT_EQ(product.toFixed(1), "0.4");
}

TEST(DecimalTest, MulDivRoundsOnceAfterMultiplying) {
    Decimal r;
    // 1.05 x 100 / 300 is exactly 0.35, though 100 / 300 is not a finite decimal.
    ASSERT_TRUE(mulDiv(decimal("1.05"), decimal("100"), decimal("300"), r));
    EXPECT_EQ(r, decimal("0.35"));
    // An endless quotient is rounded at the thirteenth decimal: 1/3 ends in 3, 2/3 ends in 7, and
    // -2/3 mirrors it.
    ASSERT_TRUE(mulDiv(decimal("1"), decimal("1"), decimal("3"), r));
    EXPECT_EQ(r, decimal("0.3333333333333"));
    ASSERT_TRUE(mulDiv(decimal("2"), decimal("1"), decimal("3"), r));
    EXPECT_EQ(r, decimal("0.6666666666667"));
    ASSERT_TRUE(mulDiv(decimal("-2"), decimal("1"), decimal("3"), r));
    EXPECT_EQ(r, decimal("-0.6666666666667"));
    EXPECT_FALSE(mulDiv(decimal("1"), decimal("1"), decimal("0"), r));
}

TEST(DecimalTest, MulDivUsesWideProductWhenNeeded) {
    // The raw product of these exceeds 128 bits; the quotient does not.
    Int128 out = 0;
    const Int128 big = Decimal::kMaxRaw;
    ASSERT_TRUE(mulDivRaw(big, big, big, out));
    EXPECT_EQ(out, big);
    ASSERT_TRUE(mulDivRaw(big, 3, 2, out));
    // Dividing first keeps this expected value within range, and it is exact because big is even.
    EXPECT_EQ(out, big / 2 * 3);
    ASSERT_TRUE(mulDivRaw(-big, big * 7, big * 2, out));
    EXPECT_EQ(out, -(big * 7 / 2));  // -3.5 big, big even: exact
    // Here the quotient itself does not fit 128 bits, so the wide product cannot help and the call
    // returns false.
    EXPECT_FALSE(mulDivRaw(big * 1000, big * 1000, 1, out));
}

TEST(DecimalTest, CheckedArithmeticRefusesOutOfRange) {
    const Decimal max = Decimal::fromRaw(Decimal::kMaxRaw);
    Decimal r = decimal("1");
    // One unit in the last decimal above the maximum is already too much.
    EXPECT_FALSE(checkedAdd(max, decimal("0.0000000000001"), r));
    EXPECT_EQ(r, decimal("1"));  // untouched
    EXPECT_TRUE(checkedSub(max, decimal("1"), r));
    EXPECT_FALSE(checkedMul(max, decimal("2"), r));
}

TEST(DecimalTest, ConvertsToNearestDouble) {
    EXPECT_EQ(decimal("0.35").toDouble(), 0.35);
    EXPECT_EQ(decimal("-49.995").toDouble(), -49.995);
    EXPECT_EQ(Decimal::fromHundredths(quantityFromStored(0.35)), decimal("0.35"));
    // 99999.99 has no exact binary form, yet the conversion must land on 9999999 hundredths and
    // not one below.
    EXPECT_EQ(quantityFromStored(99999.99), 9999999);
}

}  // namespace
}  // namespace almanor::calc
