/*
 * Converts 128-bit integers to GMP integers and back, and builds on them exact fractions that can
 * be added, multiplied, divided and rounded to a whole number of some unit.
 */
#include "calc/rational.h"

#include <utility>

namespace almanor::calc {

// Magnitudes cross as 16 bytes, least significant first, in the machine's
// byte order (mpz_import/mpz_export keep clear of the width of `long`).
mpz_class toMpz(Int128 value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic gives 2^127 for the lowest Int128, which has no positive
    // counterpart.
    const UInt128 magnitude =
        negative ? UInt128(0) - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    mpz_class result;
    mpz_import(result.get_mpz_t(), 1, -1, sizeof magnitude, 0, 0, &magnitude);
    return negative ? mpz_class(-result) : result;
}

std::optional<Int128> fromMpz(const mpz_class& value) {
    if (mpz_sizeinbase(value.get_mpz_t(), 2) > 127) {
        return std::nullopt;
    }
    // mpz_export writes nothing for zero, so the 0 set here is then the result.
    UInt128 magnitude = 0;
    mpz_export(&magnitude, nullptr, -1, sizeof magnitude, 0, 0, value.get_mpz_t());
    const auto result = static_cast<Int128>(magnitude);
    return sgn(value) < 0 ? -result : result;
}

Rational::Rational(Int128 value) : value_(toMpz(value)) {}

Rational& Rational::operator+=(const Rational& other) {
    value_ += other.value_;
    return *this;
}

Rational operator*(const Rational& a, const Rational& b) {
    return Rational(mpq_class(a.value_ * b.value_));
}

Rational operator/(const Rational& a, const Rational& b) {
    return Rational(mpq_class(a.value_ / b.value_));
}

Rational Rational::scaled(Int128 mul, Int128 div) const {
    mpq_class factor(toMpz(mul), toMpz(div));
    // GMP arithmetic needs lowest terms and a positive denominator, which the constructor does not
    // provide: 6 / -4 becomes -3 / 2.
    factor.canonicalize();
    return Rational(mpq_class(value_ * factor));
}

std::optional<Int128> Rational::roundedQuotient(Int128 unit) const {
    // |num| / |den * unit|, rounded half away from zero, then given the sign.
    const mpz_class divisor = abs(mpz_class(value_.get_den() * toMpz(unit)));
    const mpz_class dividend = abs(value_.get_num());
    mpz_class quotient;
    mpz_class remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), dividend.get_mpz_t(),
                divisor.get_mpz_t());
    // For -7/2 and unit 1, 7 / 2 leaves quotient 3 and remainder 1; 1 * 2 >= 2 makes it 4, and the
    // sign gives -4.
    if (remainder * 2 >= divisor) {
        quotient += 1;
    }
    if ((sgn(value_) < 0) != (unit < 0)) {
        quotient = -quotient;
    }
    return fromMpz(quotient);
}

}  // namespace almanor::calc
