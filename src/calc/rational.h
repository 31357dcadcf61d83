// Exact rational numbers of any size, on GMP.
//
// The calculation works in fixed point and tracks how far a result that went
// through a division may be from its exact value. Only when that distance
// leaves the rounding of a shown value open is the value worked out again with
// these, so their speed matters little; their exactness does.
#pragma once

#include <gmpxx.h>

#include <optional>

#include "calc/decimal.h"

namespace almanor::calc {

// A fraction in lowest terms with a positive denominator.
class Rational {
  public:
    Rational() = default;
    explicit Rational(Int128 value);

    int sign() const { return sgn(value_); }

    Rational& operator+=(const Rational& other);
    friend Rational operator*(const Rational& a, const Rational& b);
    // a / b, b not 0.
    friend Rational operator/(const Rational& a, const Rational& b);
    // This times mul / div, div not 0.
    Rational scaled(Int128 mul, Int128 div) const;

    // The value divided by `unit` and rounded to a whole number, halves away
    // from zero; nullopt when that does not fit 128 bits.
    std::optional<Int128> roundedQuotient(Int128 unit) const;

    friend bool operator==(const Rational& a, const Rational& b) { return a.value_ == b.value_; }

  private:
    explicit Rational(mpq_class value) : value_(std::move(value)) {}
    mpq_class value_;
};

// Conversions between 128-bit integers and GMP integers.
mpz_class toMpz(Int128 value);
std::optional<Int128> fromMpz(const mpz_class& value);

}  // namespace almanor::calc
