/*
 * Carries figures between 13-place fixed point and exact fractions, and tells when a rounded
 * figure is good enough to decide on. Scaling widens the bound that the decision test later
 * compares with the distance to the nearest decision point.
 */
#include "reports/label/approx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace almanor::reports::label {

bool decidedAlike(const Approx& a) {
    if (a.error <= 0) {
        return true;
    }
    constexpr calc::Int128 kGrid = 500'000'000;  // 5 x 10^-5 at 13 places
    // The remainder takes the sign of `raw`, so a negative one is moved up into the grid: -100
    // gives 499,999,900, which is 100 from the nearest point.
    calc::Int128 rest = a.raw % kGrid;
    if (rest < 0) {
        rest += kGrid;
    }
    const calc::Int128 distance = std::min(rest, kGrid - rest);
    // The slack covers rounding in the double arithmetic: at distance 100 an error of 50 passes,
    // one of 99.5 does not.
    return static_cast<double>(distance) > a.error * (1 + 1e-9) + 1;
}

Exact exactOf(calc::Int128 raw) {
    constexpr std::uint64_t kScale = static_cast<std::uint64_t>(calc::Decimal::kScale);
    const calc::UInt128 magnitude = raw < 0 ? calc::UInt128{0} - static_cast<calc::UInt128>(raw)
                                            : static_cast<calc::UInt128>(raw);
    if ((magnitude >> 63) == 0) {
        // In lowest terms without GMP: divided by the common factor with 10^13.
        const auto m = static_cast<std::uint64_t>(magnitude);
        // For raw 5 x 10^12 the common factor is 5 x 10^12, giving 1/2; zero gives 0/1.
        const std::uint64_t common = std::gcd(m, kScale);
        Exact q;
        mpz_set_ui(q.get_num_mpz_t(), m / common);
        if (raw < 0) {
            mpz_neg(q.get_num_mpz_t(), q.get_num_mpz_t());
        }
        mpz_set_ui(q.get_den_mpz_t(), kScale / common);
        return q;
    }
    Exact q(calc::toMpz(raw), calc::toMpz(calc::Decimal::kScale));
    q.canonicalize();
    return q;
}

bool scaled(const Approx& a, calc::Int128 mul, calc::Int128 div, Approx& out) {
    bool exact = true;
    if (!calc::mulDivRaw(a.raw, mul, div, out.raw, exact)) {
        return false;
    }
    out.error = a.error * std::fabs(static_cast<double>(mul) / static_cast<double>(div)) +
                (exact ? 0.0 : 0.5);
    return true;
}

std::optional<calc::Int128> fixedPoint(const Exact& x) {
    const Exact scaledValue = x * Exact(calc::toMpz(calc::Decimal::kScale));
    // A denominator left over means more than 13 places are needed, as for 1/3.
    if (scaledValue.get_den() != 1) {
        return std::nullopt;
    }
    return calc::fromMpz(scaledValue.get_num());
}

}  // namespace almanor::reports::label
