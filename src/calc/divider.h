// Many divisions by one divisor, as a sub-recipe line scales every field of its
// sub-recipe. For a divisor below 2^64 and a quotient below 2^64 (every
// recipe's weight and amounts), the quotient comes from a multiplication by a
// reciprocal worked out once (N. Möller, T. Granlund, "Improved division by
// invariant integers", 2011); anything else is divided. Quotient and
// remainder are exact either way.
#pragma once

#include <cstdint>

#include "calc/decimal.h"

namespace almanor::calc {

class Divider {
  public:
    // What divide64 needs, as plain numbers a loop can keep in registers.
    struct Reciprocal {
        std::uint64_t normalized = 0;
        std::uint64_t reciprocal = 0;
        int shift = 0;

        void divide(std::uint64_t high, std::uint64_t low, std::uint64_t& quotient,
                    std::uint64_t& remainder) const {
            // Normalised: the divisor's top bit set; high < divisor keeps n1 < d.
            const std::uint64_t n1 = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
            const std::uint64_t n0 = low << shift;
            // estimate = reciprocal x n1 + (n1 + 1) x 2^64 + n0, modulo 2^128, in
            // 64-bit halves (which the compiler keeps in registers).
            const UInt128 product = static_cast<UInt128>(reciprocal) * n1;
            const std::uint64_t estimateLow = static_cast<std::uint64_t>(product) + n0;
            const std::uint64_t carry = estimateLow < n0 ? 1 : 0;
            std::uint64_t q = static_cast<std::uint64_t>(product >> 64) + n1 + 1 + carry;
            std::uint64_t r = n0 - q * normalized;
            // The two corrections without branches: the data decides them at random.
            const std::uint64_t under = r > estimateLow ? 1 : 0;
            q -= under;
            r += normalized & (0 - under);
            const std::uint64_t over = r >= normalized ? 1 : 0;
            q += over;
            r -= normalized & (0 - over);
            quotient = q;
            remainder = r >> shift;
        }
    };

    // d > 0.
    explicit Divider(UInt128 d) : divisor_(d) {
        if (d != 0 && (d >> 64) == 0) {
            const auto small = static_cast<std::uint64_t>(d);
            shift_ = __builtin_clzll(small);
            normalized_ = small << shift_;
            // floor((2^128 - 1) / normalized) - 2^64, which fits 64 bits.
            reciprocal_ = static_cast<std::uint64_t>(~UInt128{0} / normalized_);
            reciprocalReady_ = true;
        }
    }

    UInt128 divisor() const { return divisor_; }
    // Whether divide64 may be used: the divisor is below 2^64.
    bool small() const { return reciprocalReady_; }
    std::uint64_t smallDivisor() const { return static_cast<std::uint64_t>(divisor_); }

    // For small().
    Reciprocal reciprocal() const { return Reciprocal{normalized_, reciprocal_, shift_}; }

    // (high x 2^64 + low) / divisor for small() and high < divisor, so that
    // quotient and remainder fit 64 bits.
    void divide64(std::uint64_t high, std::uint64_t low, std::uint64_t& quotient,
                  std::uint64_t& remainder) const {
        reciprocal().divide(high, low, quotient, remainder);
    }

    // n = quotient x divisor + remainder, remainder < divisor.
    void divide(UInt128 n, UInt128& quotient, UInt128& remainder) const {
        const auto high = static_cast<std::uint64_t>(n >> 64);
        if (!reciprocalReady_ || high >= divisor_) {
            quotient = n / divisor_;
            remainder = n - quotient * divisor_;
            return;
        }
        std::uint64_t q = 0;
        std::uint64_t r = 0;
        divide64(high, static_cast<std::uint64_t>(n), q, r);
        quotient = q;
        remainder = r;
    }

  private:
    UInt128 divisor_ = 1;
    std::uint64_t normalized_ = 0;
    std::uint64_t reciprocal_ = 0;
    int shift_ = 0;
    bool reciprocalReady_ = false;
};

}  // namespace almanor::calc
