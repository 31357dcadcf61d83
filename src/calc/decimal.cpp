#include "calc/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace almanor::calc {

namespace {

constexpr Int128 kInt128Max = static_cast<Int128>(~UInt128{0} >> 1);

// Negates in unsigned arithmetic, because the lowest Int128 has the magnitude 2^127, which no
// positive Int128 can hold.
constexpr UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128{0} - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}

constexpr Int128 pow10ByLoop(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// 10^0 to 10^38, looked up: the texts of a calculation ask for them often.
constexpr auto kPowersOfTen = [] {
    std::array<Int128, 39> powers{};
    for (int n = 0; n < 39; ++n) {
        powers[static_cast<std::size_t>(n)] = pow10ByLoop(n);
    }
    return powers;
}();

// 10^38 is the largest power that fits an Int128. The callers here pass 0 to kPlaces, so they stay
// within the table.
constexpr Int128 pow10(int n) {
    return n >= 0 && n < 39 ? kPowersOfTen[static_cast<std::size_t>(n)] : pow10ByLoop(n);
}

// Quotient of |n| / d rounded half away from zero, for d > 0.
UInt128 roundedQuotient(UInt128 n, UInt128 d) {
    if ((n >> 64) == 0 && (d >> 64) == 0) {
        // Every amount a recipe shows: one 64-bit division.
        const auto a = static_cast<std::uint64_t>(n);
        const auto b = static_cast<std::uint64_t>(d);
        const std::uint64_t q = a / b;
        const std::uint64_t r = a - q * b;
        // Compares r with b - r instead of 2r with b, since doubling could overflow. For 7 / 2, q
        // is 3 and r is 1, and 1 >= 1 rounds up to 4.
        return r >= b - r ? q + 1 : q;
    }
    const UInt128 q = n / d;
    const UInt128 r = n - q * d;  // one division, not two
    return r >= d - r ? q + 1 : q;
}

struct U256 {
    UInt128 hi = 0;
    UInt128 lo = 0;
};

// Schoolbook multiplication on 64-bit halves; each partial product fits 128 bits.
U256 multiply(UInt128 a, UInt128 b) {
    const UInt128 mask = ~std::uint64_t{0};
    const UInt128 a0 = a & mask;
    const UInt128 a1 = a >> 64;
    const UInt128 b0 = b & mask;
    const UInt128 b1 = b >> 64;
    const UInt128 p00 = a0 * b0;
    const UInt128 p01 = a0 * b1;
    const UInt128 p10 = a1 * b0;
    const UInt128 p11 = a1 * b1;
    // Three values below 2^64 are added here, so the sum cannot overflow, and what lies above its
    // low 64 bits is the carry into `hi`.
    const UInt128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    U256 r;
    r.lo = (mid << 64) | (p00 & mask);
    r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return r;
}

// n / d for d > 0 when the quotient fits 128 bits (n.hi < d); bitwise long division.
bool divide(U256 n, UInt128 d, UInt128& quotient, UInt128& remainder) {
    if (n.hi >= d) {
        return false;
    }
    UInt128 r = n.hi;
    UInt128 q = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // r is below d, but doubling it may need a 129th bit. The bit shifted out is kept here:
        // when set, the true value exceeds d, and the subtraction modulo 2^128 still leaves the
        // right remainder.
        const bool carry = (r >> 127) != 0;
        r = (r << 1) | ((n.lo >> bit) & 1);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
    quotient = q;
    remainder = r;
    return true;
}

bool fitsRange(Int128 v) {
    return v <= Decimal::kMaxRaw && v >= -Decimal::kMaxRaw;
}

// Sets `out` to the raw amount when it is in the checked range.
bool keepInRange(Int128 raw, Decimal& out) {
    if (!fitsRange(raw)) {
        return false;
    }
    out = Decimal::fromRaw(raw);
    return true;
}

}  // namespace

bool mulDivRaw(Int128 a, Int128 b, Int128 c, Int128& out) {
    bool exact = true;
    return mulDivRaw(a, b, c, out, exact);
}

// Writes `out` only on success, while `exact` may already be set when a later range check fails.
// `exact` tells whether the division left no remainder, before any rounding.
bool mulDivRaw(Int128 a, Int128 b, Int128 c, Int128& out, bool& exact) {
    if (c == 0) {
        return false;
    }
    // Negative when an odd number of the operands is negative. A zero product is not harmed by
    // this, as -0 is 0 in integers.
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    const UInt128 ua = magnitude(a);
    const UInt128 ub = magnitude(b);
    const UInt128 uc = magnitude(c);
    UInt128 q = 0;
    UInt128 product = 0;
    if (!__builtin_mul_overflow(ua, ub, &product)) {
        q = product / uc;
        const UInt128 r = product - q * uc;
        exact = r == 0;
        if (r >= uc - r) {
            ++q;
        }
    } else {
        UInt128 r = 0;
        if (!divide(multiply(ua, ub), uc, q, r)) {
            return false;
        }
        exact = r == 0;
        if (r >= uc - r) {
            // Rounding up the largest quotient would wrap to 0 and pass the range check below.
            if (q == ~UInt128{0}) {
                return false;
            }
            ++q;
        }
    }
    // The limit is symmetric: a magnitude of 2^127 is refused even for a negative result.
    if (q > static_cast<UInt128>(kInt128Max)) {
        return false;
    }
    out = negative ? -static_cast<Int128>(q) : static_cast<Int128>(q);
    return true;
}

bool roundingIsCertain(Int128 raw, double error, int places) {
    if (error <= 0) {
        return true;
    }
    // One step of the last place kept, in raw units: 10^12 for one decimal place.
    const UInt128 unit =
        static_cast<UInt128>(pow10(Decimal::kPlaces - std::clamp(places, 0, Decimal::kPlaces)));
    const UInt128 half = unit / 2;
    const UInt128 rest = magnitude(raw) % unit;
    // Distance from `raw` to the nearest point where rounding changes. With one place, 0.36 has
    // rest 6 x 10^11 against half 5 x 10^11, so the distance is 10^11; 0.35 lies on the boundary,
    // has distance 0 and is uncertain for any positive error.
    const UInt128 distance = rest >= half ? rest - half : half - rest;
    // The bound itself is summed in floating point: allow for that, and for
    // the boundary itself (a half rounds away from zero).
    return static_cast<double>(distance) > error * (1 + 1e-9) + 1;
}

bool checkedAdd(Decimal a, Decimal b, Decimal& out) {
    Int128 r = 0;
    // The builtin catches 128-bit overflow; keepInRange then applies the much tighter kMaxRaw.
    return !__builtin_add_overflow(a.raw(), b.raw(), &r) && keepInRange(r, out);
}

bool checkedSub(Decimal a, Decimal b, Decimal& out) {
    Int128 r = 0;
    return !__builtin_sub_overflow(a.raw(), b.raw(), &r) && keepInRange(r, out);
}

bool checkedMul(Decimal a, Decimal b, Decimal& out) {
    Int128 r = 0;
    // A product of two raw values carries the scale twice, so one division by kScale restores it:
    // 0.7 x 0.5 is 7 x 10^12 x 5 x 10^12 / 10^13 = 3.5 x 10^12, which is 0.35.
    return mulDivRaw(a.raw(), b.raw(), Decimal::kScale, r) && keepInRange(r, out);
}

bool mulDiv(Decimal a, Decimal b, Decimal c, Decimal& out) {
    Int128 r = 0;
    // No kScale here: the scale of c cancels one of the two in the product.
    return mulDivRaw(a.raw(), b.raw(), c.raw(), r) && keepInRange(r, out);
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    Int128 raw = 0;
    int places = -1;  // -1 until the point
    bool digits = false;
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (places >= 0) {
                return std::nullopt;
            }
            places = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        digits = true;
        if (places >= kPlaces) {
            // Half away from zero: only the first dropped digit matters.
            if (places == kPlaces) {
                roundUp = c >= '5';
                // Moves `places` past kPlaces, so that later digits are still checked for being
                // digits but no longer affect the rounding.
                ++places;
            }
            continue;
        }
        raw = raw * 10 + (c - '0');
        if (raw > kMaxRaw) {
            return std::nullopt;
        }
        if (places >= 0) {
            ++places;
        }
    }
    // Refuses texts such as "", "-" and ".", which pass the loop without a digit.
    if (!digits) {
        return std::nullopt;
    }
    // Brings both special states into range: -1 (no point seen) becomes 0, and kPlaces + 1 (digits
    // dropped) becomes kPlaces. "0.35" arrives with raw 35 and 2 places, and is scaled by 10^11.
    const int kept = std::clamp(places, 0, kPlaces);
    raw *= pow10(kPlaces - kept);
    if (roundUp) {
        ++raw;
    }
    if (raw > kMaxRaw) {
        return std::nullopt;
    }
    return Decimal(negative ? -raw : raw);
}

Decimal Decimal::rounded(int places) const {
    places = std::clamp(places, 0, kPlaces);
    const Int128 unit = pow10(kPlaces - places);
    const UInt128 q = roundedQuotient(magnitude(raw_), static_cast<UInt128>(unit));
    // Multiplying back keeps the usual scale: 0.35 to one place is 3.5 steps of 10^12, rounded to
    // 4, which gives 0.4.
    const Int128 r = static_cast<Int128>(q) * unit;
    return Decimal(raw_ < 0 ? -r : r);
}

Int128 Decimal::roundedInteger() const {
    const UInt128 q = roundedQuotient(magnitude(raw_), static_cast<UInt128>(kScale));
    return raw_ < 0 ? -static_cast<Int128>(q) : static_cast<Int128>(q);
}

std::string int128ToString(Int128 value) {
    UInt128 m = magnitude(value);
    // Filled from the end, as digits come out last first; 39 digits and a sign fit.
    char buffer[48];
    int pos = 48;
    // 128-bit digits while the number needs them, then the cheap 64-bit ones.
    while (m > ~std::uint64_t{0}) {
        buffer[--pos] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    auto small = static_cast<std::uint64_t>(m);
    // Runs at least once, so that zero gives "0".
    do {
        buffer[--pos] = static_cast<char>('0' + static_cast<int>(small % 10));
        small /= 10;
    } while (small != 0);
    if (value < 0) {
        buffer[--pos] = '-';
    }
    return std::string(buffer + pos, buffer + 48);
}

std::string Decimal::toFixed(int places) const {
    places = std::clamp(places, 0, kPlaces);
    // The magnitude rounded to the last place shown, its digits last first.
    const UInt128 shown =
        roundedQuotient(magnitude(raw_), static_cast<UInt128>(pow10(kPlaces - places)));
    char digits[48];
    int count = 0;
    UInt128 m = shown;
    while (m > ~std::uint64_t{0}) {
        digits[count++] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    auto small = static_cast<std::uint64_t>(m);
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(small % 10));
        small /= 10;
    } while (small != 0);
    // For 0.05 with two places only the digit 5 exists; padding to three digits gives "0.05".
    while (count < places + 1) {
        digits[count++] = '0';  // a digit before the point, and every place after it
    }
    char text[50];
    std::size_t length = 0;
    // The sign depends on the rounded digits too: -0.04 with one place gives "0.0", not "-0.0".
    if (raw_ < 0 && shown != 0) {
        text[length++] = '-';
    }
    for (int i = count - 1; i >= 0; --i) {
        // With no places this index would be -1, so no point is written.
        if (i == places - 1) {
            text[length++] = '.';
        }
        text[length++] = digits[i];
    }
    return std::string(text, length);
}

std::string Decimal::toString() const {
    std::string text = toFixed(kPlaces);
    // toFixed(kPlaces) always holds a point, which stops this loop before the zeros of a whole
    // number such as 350.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

double Decimal::toDouble() const {
    // Through the exact text, so that 0.35 becomes the double nearest to 0.35
    // (from_chars ignores the locale).
    const std::string text = toString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace almanor::calc
