#include "reports/label/approx.h"

#include <algorithm>
#include <cmath>

namespace almanor::reports::label {

bool decidedAlike(const Approx& a) {
    if (a.error <= 0) {
        return true;
    }
    constexpr calc::Int128 kGrid = 500'000'000;  // 5 x 10^-5 at 13 places
    calc::Int128 rest = a.raw % kGrid;
    if (rest < 0) {
        rest += kGrid;
    }
    const calc::Int128 distance = std::min(rest, kGrid - rest);
    return static_cast<double>(distance) > a.error * (1 + 1e-9) + 1;
}

Exact exactOf(calc::Int128 raw) {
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
    if (scaledValue.get_den() != 1) {
        return std::nullopt;
    }
    return calc::fromMpz(scaledValue.get_num());
}

}  // namespace almanor::reports::label
