/*
 * Checks that Int128 values survive the trip to the big-number type and back, and that Rational
 * stays exact where products pass 128 bits. A result leaves exact form through roundedQuotient,
 * which divides, rounds halves away from zero and comes back empty when the whole number does not
 * fit Int128. The last test covers roundingIsCertain, which decides whether a value with a known
 * error could round either way.
 */
#include "calc/rational.h"

#include <gtest/gtest.h>

#include "calc_test_support.h"

namespace almanor::calc {
namespace {

TEST(RationalTest, Int128ConvertsBothWaysAtTheEdges) {
    // Shifting the all-ones unsigned value right by one clears the sign bit, which leaves 2^127 -
    // 1, the largest Int128.
    const Int128 max = static_cast<Int128>(~UInt128(0) >> 1);
    for (Int128 value : {Int128{0}, Int128{1}, Int128{-1}, Int128{1} << 64, -(Int128{1} << 64) - 1,
                         (Int128{1} << 100) - 12345, max, -max}) {
        EXPECT_EQ(fromMpz(toMpz(value)), value) << int128ToString(value);
    }
    EXPECT_FALSE(fromMpz(toMpz(max) * 2).has_value());
}

TEST(RationalTest, WideNumbersStayExact) {
    // Products far beyond 128 bits divide back exactly.
    const Rational a = Rational((Int128{1} << 120) + 7).scaled((Int128{1} << 100) - 3, 1);
    const Rational b(-((Int128{1} << 110) + 99));
    EXPECT_EQ((a * b) / b, a);
    EXPECT_EQ(((a * b) / a).roundedQuotient(1), -((Int128{1} << 110) + 99));
    // a is about 2^220, so it can be held and divided but has no Int128 quotient.
    EXPECT_FALSE(a.roundedQuotient(1).has_value());
}

TEST(RationalTest, FractionsAddUpAndRoundHalvesAwayFromZero) {
    const Rational third = Rational(1).scaled(1, 3);
    Rational sum;
    for (int i = 0; i < 3; ++i) {
        sum += third;
    }
    EXPECT_EQ(sum, Rational(1));
    EXPECT_EQ((third / sum).roundedQuotient(1), 0);
    EXPECT_EQ(third.scaled(3, 2).roundedQuotient(1), 1);          // 1/2
    EXPECT_EQ(third.scaled(-3, 2).roundedQuotient(1), -1);        // -1/2
    EXPECT_EQ(Rational(-7).scaled(1, 2).roundedQuotient(1), -4);  // -3.5
    EXPECT_EQ(Rational(249).roundedQuotient(100), 2);
    EXPECT_EQ(Rational(250).roundedQuotient(100), 3);
    EXPECT_EQ(Rational(250).roundedQuotient(-100), -3);
    EXPECT_EQ((third * Rational(6)).roundedQuotient(1), 2);
    EXPECT_FALSE(Rational(Int128{1} << 120).scaled(Int128{1} << 100, 1).roundedQuotient(1));
}

TEST(RationalTest, RoundingIsCertainOnlyAwayFromTheHalf) {
    struct Case {
        Int128 raw;  // 13 decimals
        // Counted in units of the last decimal of raw. A half that lies 1 unit away is already
        // within reach of an error of 0.5, so the check keeps a margin.
        double error;
        int places;
        bool certain;
    };
    const Case cases[] = {
        {2'499'999'999'999, 0, 1, true},      // exact, whatever it is
        {2'499'999'999'999, 0.5, 1, false},   // 0.25 is within reach
        {-2'499'999'999'999, 0.5, 1, false},  // so is -0.25
        {2'400'000'000'000, 1000, 1, true},   // 0.24, far from 0.25
        {2'400'000'000'000, 1e12, 1, false},  // an error as large as the step
        {4'999'999'999'999, 0.5, 0, false},   // 0.4999999999999: 0.5 is within reach
        {49'999'999'999'999, 1000, 0, true},  // 4.9999999999999 is 5 either way
        {5'000'000'000'001, 2, 0, false},     // just past a half
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundingIsCertain(c.raw, c.error, c.places), c.certain)
            << int128ToString(c.raw) << " +- " << c.error << " to " << c.places;
    }
}

}  // namespace
}  // namespace almanor::calc
