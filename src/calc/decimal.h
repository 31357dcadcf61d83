// Exact fixed-point decimal numbers for the nutrient calculation.
//
// Every amount a user sees is worked out on these numbers, never on binary
// floating point: a value text such as 0.7 times a quantity of 0.5 g is exactly
// 0.35 and is shown as 0.4. The number holds 13 decimal places, which keeps the
// product of a value text (up to 9 decimals) and a quantity (2 decimals) per
// 100 g exact. Divisions round once, half away from zero; the callers track
// how far that may take a result (see recipe.h).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace almanor::calc {

__extension__ typedef __int128 Int128;            // NOLINT(modernize-use-using)
__extension__ typedef unsigned __int128 UInt128;  // NOLINT(modernize-use-using)

class Decimal {
  public:
    static constexpr int kPlaces = 13;
    static constexpr Int128 kScale = 10'000'000'000'000;  // 10^kPlaces
    // Largest magnitude a checked operation produces (10^22 in value). Far beyond
    // any recipe, and low enough that the energy sums of a few such values
    // cannot overflow.
    static constexpr Int128 kMaxRaw = kScale * 1'000'000'000'000 * 10'000'000'000;

    constexpr Decimal() = default;

    static constexpr Decimal fromRaw(Int128 raw) { return Decimal(raw); }
    static constexpr Decimal fromInteger(std::int64_t value) { return Decimal(value * kScale); }
    // A stored quantity held as whole hundredths.
    static constexpr Decimal fromHundredths(std::int64_t hundredths) {
        return Decimal(Int128{hundredths} * (kScale / 100));
    }
    // Reads an optional "-", digits and at most one point (".5", "12", "0.35").
    // Digits beyond 13 places are rounded half away from zero. Nothing else is
    // allowed; an empty text or one that does not fit gives nullopt.
    static std::optional<Decimal> parse(std::string_view text);

    constexpr Int128 raw() const { return raw_; }
    constexpr int sign() const { return raw_ > 0 ? 1 : (raw_ < 0 ? -1 : 0); }
    constexpr bool isZero() const { return raw_ == 0; }
    // Whether checked arithmetic may hold this value.
    constexpr bool inRange() const { return raw_ <= kMaxRaw && raw_ >= -kMaxRaw; }

    // Rounded half away from zero to `places` decimals (0 to 13).
    Decimal rounded(int places) const;
    // The value rounded to a whole number, half away from zero.
    Int128 roundedInteger() const;

    // Exactly `places` decimals after rounding half away from zero ("0.4", "-3", "12.50").
    std::string toFixed(int places) const;
    // The exact value with no trailing zeros ("49.995", "350", "-0.5").
    std::string toString() const;
    // For callers that only display or store a double (not for arithmetic).
    double toDouble() const;

    constexpr Decimal operator-() const { return Decimal(-raw_); }

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) {
        return a.raw_ <=> b.raw_;
    }

  private:
    constexpr explicit Decimal(Int128 raw) : raw_(raw) {}
    Int128 raw_ = 0;
};

// Checked arithmetic: false (and `out` untouched) when the result leaves the
// range of Decimal::kMaxRaw.
bool checkedAdd(Decimal a, Decimal b, Decimal& out);
bool checkedSub(Decimal a, Decimal b, Decimal& out);
// a * b with one rounding.
bool checkedMul(Decimal a, Decimal b, Decimal& out);
// a * b / c with one rounding; false when c is 0 or the result does not fit.
bool mulDiv(Decimal a, Decimal b, Decimal c, Decimal& out);

// Integer form of the same: round(a * b / c), half away from zero, with an
// exact 256-bit intermediate product. False when c is 0 or the quotient does
// not fit in a signed 128-bit integer.
bool mulDivRaw(Int128 a, Int128 b, Int128 c, Int128& out);
// The same, also telling whether the quotient needed rounding.
bool mulDivRaw(Int128 a, Int128 b, Int128 c, Int128& out, bool& exact);

// Whether every value within `error` units of the last place of `raw` rounds
// to the same multiple of 10^-places (half away from zero) as `raw` itself.
// Used to decide when a result that went through a division must be worked
// out exactly after all. `error` is a bound; 0 means `raw` is exact.
bool roundingIsCertain(Int128 raw, double error, int places);

// Decimal text of a 128-bit integer.
std::string int128ToString(Int128 value);

}  // namespace almanor::calc
