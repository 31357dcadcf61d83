#include "calc/divider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace almanor::calc {
namespace {

constexpr UInt128 kTwo64 = UInt128{1} << 64;

void expectDivides(UInt128 n, UInt128 d) {
    const Divider divider(d);
    UInt128 q = 0;
    UInt128 r = 0;
    divider.divide(n, q, r);
    EXPECT_TRUE(q == n / d && r == n % d)
        << "n = " << int128ToString(static_cast<Int128>(n >> 1)) << " x 2 + "
        << static_cast<int>(n & 1) << ", d = " << int128ToString(static_cast<Int128>(d));
}

// The edges of the reciprocal: divisors with and without the top bit, quotients
// at the top of 64 bits, remainders of 0 and of divisor - 1, and the divisions
// that do not take the reciprocal (a divisor of 2^64 or more, a quotient that
// does not fit 64 bits).
TEST(DividerTest, EdgesGiveQuotientAndRemainder) {
    const UInt128 max64 = kTwo64 - 1;
    const struct {
        UInt128 n;
        UInt128 d;
    } cases[] = {
        {0, 1},
        {1, 1},
        {max64, 1},
        {kTwo64 * 100 - 1, 100},  // quotient just below 2^64 x 1
        {(kTwo64 - 1) * 7 + 6, 7},
        {(kTwo64 - 1) * 7, 7},
        {kTwo64 * 7, 7},         // quotient 2^64: divided
        {~UInt128{0}, max64},    // top divisor, top dividend
        {max64 * max64, max64},  // remainder 0 at the top
        {max64 * (max64 - 1) + max64 - 1, max64},
        {UInt128{1} << 127, UInt128{1} << 63},  // quotient 2^64: divided
        {(UInt128{1} << 126) + 12345, (UInt128{1} << 63) + 1},
        {5'000'000'000'000'000ULL * UInt128{50'000'000'000'000ULL}, 3'500'000'000'000'000ULL},
        {~UInt128{0}, kTwo64},  // a divisor beyond 64 bits
        {~UInt128{0}, ~UInt128{0}},
        {12345, kTwo64 + 1},
    };
    for (const auto& c : cases) {
        expectDivides(c.n, c.d);
    }
}

TEST(DividerTest, RandomDivisionsAgreeWithTheOperators) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 200'000; ++i) {
        UInt128 d = rng() >> (rng() % 64);
        if (i % 5 == 0) {
            d = (static_cast<UInt128>(rng()) << 64) | rng();
        }
        if (d == 0) {
            d = 1;
        }
        UInt128 n = (static_cast<UInt128>(rng()) << 64) | rng();
        n >>= rng() % 128;
        expectDivides(n, d);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace almanor::calc
