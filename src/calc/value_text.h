// Nutrient value texts: reading an amount out of a text, the value type that a
// running total carries, writing a computed amount, and the entry check of a
// nutrient entry box.
//
// A value text is empty, a plain number (digits and a point), "N" (not
// determined), "Tr" (trace), a number in parentheses (estimated) or a number in
// angle brackets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/decimal.h"
#include "data/message.h"

namespace almanor::calc {

// Value types of a running total.
inline constexpr char kTypePlain = ' ';
inline constexpr char kTypeNotDetermined = 'N';
inline constexpr char kTypeTrace = 'T';
inline constexpr char kTypeEstimated = '(';
inline constexpr char kTypeBracketed = '<';

// Shown in place of a number that does not fit the 12-character number field.
inline constexpr std::string_view kOverflowText = "************";

// Leading number: leading blanks skipped, then the longest run of digits with
// at most one point; everything after it is ignored. No digits give 0.
// nullopt only when the number is too large to hold.
std::optional<Decimal> leadingNumber(std::string_view text);

// The amount of a value text: "N", "Tr" and "" give 0, "(2.5)" gives 2.5.
std::optional<Decimal> valueAmount(std::string_view text);

// The first character of a value text; an empty text counts as the blank that
// the fixed-width field stores.
constexpr char firstChar(std::string_view text) {
    return text.empty() ? ' ' : text.front();
}

// New value type of a running total after `added` (a value text, or the
// one-character type of a sub-recipe's total) was summed into it.
// `totalIsZero`: the total's amount after the addition is 0.
constexpr char nextValueType(char current, std::string_view added, bool totalIsZero) {
    const char first = firstChar(added);
    if (first == '0' || first == current) {
        return current;
    }
    if (first == kTypeNotDetermined || first == kTypeEstimated || first == kTypeBracketed) {
        return first;
    }
    if (first == kTypeTrace) {
        return totalIsZero && current == kTypePlain ? kTypeTrace : current;
    }
    if (!totalIsZero && current == kTypeTrace) {
        return kTypePlain;
    }
    return current;
}

constexpr char nextValueType(char current, char addedType, bool totalIsZero) {
    return nextValueType(current, std::string_view(&addedType, 1), totalIsZero);
}

// The writing rule of a computed amount: a whole number when the unit text
// begins with "k", else one decimal (halves away from zero), then decorated by
// the type: "N" number+unit+"*", "T" "Tr", "(" "(number+unit)", "<"
// "<number+unit>", " " number+unit. A number longer than 12 characters gives
// kOverflowText and sets *fits to false.
std::string writeAmount(Decimal amount, char type, std::string_view unit, bool* fits = nullptr);

// Whether amounts of a field with this unit text are written as whole numbers.
constexpr bool isWholeNumberUnit(std::string_view unit) {
    return !unit.empty() && unit.front() == 'k';
}

// The number of characters a nutrient entry box takes.
inline constexpr std::size_t kNutriEntryWidth = 10;

// Entry check of a nutrient entry box (`ValueBox`), run when the user leaves
// the box. Accepted: "N", "Tr", an empty entry, and a number of digits with
// at most one point, alone, in parentheses or in angle brackets (the number
// may be empty: "()", "<>"). A number with a second point ("12..5", "1.2.3")
// is refused, since reading it would silently take a different amount (12,
// 1.2). So is an entry whose text, without surrounding blanks, is longer than
// `width` characters: it is refused, never cut to fit.
struct NutriValueCheck {
    bool accepted = false;
    std::string text;       // the entry as it is kept: leading blanks removed
    std::string message;    // when refused: "Invalid Value for " + the field's caption
    data::Message wording;  // the same as a translatable text (texts::invalidValueFor)
};
NutriValueCheck checkNutriValue(std::string_view entry, std::string_view caption,
                                std::size_t width = kNutriEntryWidth);

namespace detail {

// nextValueType as a table, for the calculation's inner loops. What an added
// text (or a sub-recipe's type) does to a total depends only on the kind of
// its first character; the new type follows from that kind, whether the total
// is zero after the addition and the current type, without a branch.
enum ValueKind : std::uint8_t {
    kKindKeep,           // '0': the type stays
    kKindNotDetermined,  // 'N'
    kKindEstimated,      // '('
    kKindBracketed,      // '<'
    kKindTrace,          // 'T'
    kKindOther,          // anything else: digits, the blank of an empty text
    kKindCount
};

constexpr std::uint8_t valueKindByCase(char first) {
    switch (first) {
        case '0':
            return kKindKeep;
        case kTypeNotDetermined:
            return kKindNotDetermined;
        case kTypeEstimated:
            return kKindEstimated;
        case kTypeBracketed:
            return kKindBracketed;
        case kTypeTrace:
            return kKindTrace;
        default:
            return kKindOther;
    }
}

inline constexpr std::array<std::uint8_t, 256> kValueKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        kinds[static_cast<std::size_t>(c)] = valueKindByCase(static_cast<char>(c));
    }
    return kinds;
}();

constexpr std::uint8_t valueKind(char first) {
    return kValueKinds[static_cast<unsigned char>(first)];
}

// next[kind][total is zero][current type], current types being ASCII.
struct NextTypeTable {
    char next[kKindCount][2][128] = {};
};

inline constexpr NextTypeTable kNextType = [] {
    constexpr char kFirstOfKind[kKindCount] = {
        '0', kTypeNotDetermined, kTypeEstimated, kTypeBracketed, kTypeTrace, '1'};
    NextTypeTable table;
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int zero = 0; zero < 2; ++zero) {
            for (int current = 0; current < 128; ++current) {
                table.next[kind][zero][current] =
                    nextValueType(static_cast<char>(current), kFirstOfKind[kind], zero != 0);
            }
        }
    }
    return table;
}();

constexpr char nextValueTypeOfKind(char current, std::uint8_t kind, bool totalIsZero) {
    return kNextType.next[kind][totalIsZero ? 1 : 0][static_cast<unsigned char>(current) & 0x7f];
}

// The table gives what nextValueType gives, for every type a total can have
// and every first character.
constexpr bool nextTypeTableHolds() {
    constexpr char kTypes[] = {kTypePlain, kTypeNotDetermined, kTypeTrace, kTypeEstimated,
                               kTypeBracketed};
    for (char current : kTypes) {
        for (int c = -128; c < 128; ++c) {
            const auto first = static_cast<char>(c);
            for (bool zero : {false, true}) {
                if (nextValueTypeOfKind(current, valueKind(first), zero) !=
                    nextValueType(current, first, zero)) {
                    return false;
                }
            }
        }
    }
    return true;
}
static_assert(nextTypeTableHolds());

inline constexpr std::uint64_t kNano = 1'000'000'000;  // scale of the fast reader

// Leading number at 9 decimal places (further digits rounded half away from
// zero). False when it does not fit 64 bits (about 1.8e10). `read`, when
// given, receives how many leading characters are only blanks, digits and a
// point (0 when the number does not fit).
inline bool leadingNano(std::string_view text, std::uint64_t& out, std::size_t* read = nullptr) {
    if (read != nullptr) {
        *read = 0;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10U; };
    while (p < end && *p == ' ') {
        ++p;
    }
    while (p < end && *p == '0') {
        ++p;
    }
    // At most 11 significant digits can fit; fewer than 20 never overflow here.
    const char* const start = p;
    std::uint64_t whole = 0;
    while (p < end && digit(*p)) {
        if (p - start >= 11) {
            return false;
        }
        whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    std::uint64_t fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        int places = 0;
        while (p < end && digit(*p) && places < 9) {
            fraction = fraction * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
            ++places;
        }
        for (int i = places; i < 9; ++i) {
            fraction *= 10;
        }
        if (p < end && digit(*p) && *p >= '5') {
            ++fraction;  // half away from zero: only the first dropped digit counts
        }
    }
    if (read != nullptr) {
        *read = static_cast<std::size_t>(p - text.data());
    }
    std::uint64_t value = 0;
    if (__builtin_mul_overflow(whole, kNano, &value) ||
        __builtin_add_overflow(value, fraction, &value)) {
        return false;
    }
    out = value;
    return true;
}

// valueAmount at 9 decimal places, as the calculation's inner loop reads it.
// `read` as for leadingNano, from the first reading.
inline bool valueAmountNano(std::string_view text, std::uint64_t& out,
                            std::size_t* read = nullptr) {
    if (!leadingNano(text, out, read)) {
        return false;
    }
    if (out > 0 || text.empty() || text.front() == '0') {
        return true;
    }
    return leadingNano(text.substr(1), out);
}

}  // namespace detail

}  // namespace almanor::calc
