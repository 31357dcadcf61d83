/*
 * Converts loosely typed values to what a field of a given type can store, and supplies the blank
 * value, the text helpers and the decimal rounding this needs. conformValue is the entry point for
 * a field: it reads the value as the field's kind through valueText, valueNumber, valueInteger or
 * valueLogical, then cuts, rounds or refuses it by the field's definition. The converters never
 * fail; text they cannot read counts as zero or false. Nothing here keeps state, so calls may come
 * in any order.
 */
#include "data/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace almanor::data {

Value blankValue(FieldType type) {
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return std::string();
        case FieldType::Numeric:
            return 0.0;
        case FieldType::Integer:
            // The explicit 64-bit type selects the integer alternative of Value, which the
            // visitors below tell apart by exact type.
            return std::int64_t{0};
        case FieldType::Logical:
            return false;
    }
    return std::string();
}

bool isBlank(const Value& value) {
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Only empty text is blank; a string of spaces is not.
                return v.empty();
            } else if constexpr (std::is_same_v<T, bool>) {
                return !v;
            } else {
                return v == 0;
            }
        },
        value);
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
        // characters: "é" is two bytes, C3 A9, but counts once.
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

std::string utf8Left(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            // The cut falls on the first byte of the character after the last one wanted, so no
            // multi-byte character is split. For "née" and a count of 2, the bytes are 6E C3 A9 65
            // and the cut is at index 3, which keeps "né". Text with no more than count characters
            // is returned whole.
            if (seen == count) {
                return std::string(text.substr(0, i));
            }
            ++seen;
        }
    }
    return std::string(text);
}

// Rounds halves away from zero on the decimal digits. For 2.675 and 2 places the text is "2.675",
// the digit after the places is 5, and 267 becomes 268, giving 2.68; the stored binary value lies
// slightly below 2.675 and would round to 2.67. Negative decimals count as 0.
double roundDecimal(double value, int decimals) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Read the double back as the shortest decimal that round-trips, then round
    // that decimal text, so binary representation errors do not decide halves.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        return value;
    }
    std::string text(buffer, end);
    bool negative = !text.empty() && text[0] == '-';
    // The sign is set aside so that the carry below works on digits only; it is put back at the
    // end, which makes -0.5 with 0 places -1.
    if (negative) {
        text.erase(0, 1);
    }
    auto point = text.find('.');
    std::string integral = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    auto places = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    // The deciding digit must be read before the resize below, which cuts it off or pads a short
    // fraction with zeros.
    bool roundUp = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');
    std::string digits = integral + fraction;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        // Adds one in the last place and carries leftwards through nines. For 9.995 and 2 places,
        // "999" turns into "000" and i ends at -1, so a leading 1 is inserted to make "1000".
        while (i >= 0) {
            auto index = static_cast<std::size_t>(i);
            if (digits[index] == '9') {
                digits[index] = '0';
                --i;
            } else {
                ++digits[index];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
        }
    }
    // The point is placed by counting from the right, because a carry may have lengthened the
    // integral part: "1000" with 2 places becomes "10.00".
    std::string result = digits.substr(0, digits.size() - places);
    if (places > 0) {
        result += '.';
        result += digits.substr(digits.size() - places);
    }
    double rounded = 0.0;
    std::from_chars(result.data(), result.data() + result.size(), rounded);
    return negative ? -rounded : rounded;
}

namespace {

std::string formatFixed(double value, int decimals) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                   decimals < 0 ? 0 : decimals);
    if (ec != std::errc()) {
        return "*";
    }
    return std::string(buffer, end);
}

}  // namespace

Result<Value> conformValue(const FieldDef& field, Value value) {
    switch (field.type) {
        case FieldType::Character: {
            std::string text = valueText(value);
            // Text that is too long is shortened, not refused, and the width counts characters,
            // not bytes. A width of 0 sets no limit.
            if (field.width > 0 && utf8Length(text) > static_cast<std::size_t>(field.width)) {
                text = utf8Left(text, static_cast<std::size_t>(field.width));
            }
            return Value(std::move(text));
        }
        case FieldType::Memo:
            return Value(valueText(value));
        case FieldType::Numeric: {
            double number = valueNumber(value);
            if (!std::isfinite(number)) {
                return makeError(ErrorCode::FieldWidth,
                                 message(ALMANOR_TEXT("almanor::data",
                                                      "field %1 cannot hold a value that is not "
                                                      "a number"),
                                         {field.name}));
            }
            // Rounding comes before the width check because it can add a digit: 9999.995 in an
            // N(7,2) field becomes 10000.00, which takes 8 characters and is refused.
            number = roundDecimal(number, field.decimals);
            if (number == 0.0) {
                // A small negative such as -0.004 rounds to -0.0, which compares equal to 0.0 but
                // would be formatted with a minus sign, taking up one character of the width.
                number = 0.0;  // no negative zero
            }
            // The width covers the sign and the point as well as the digits, so N(7,2) holds
            // 9999.99 but not -1000.00.
            if (field.width > 0 && formatFixed(number, field.decimals).size() >
                                       static_cast<std::size_t>(field.width)) {
                return makeError(
                    ErrorCode::FieldWidth,
                    message(ALMANOR_TEXT("almanor::data",
                                         "the value %1 does not fit field %2 N(%3,%4)"),
                            {formatFixed(number, field.decimals), field.name,
                             std::to_string(field.width), std::to_string(field.decimals)}));
            }
            return Value(number);
        }
        case FieldType::Integer: {
            if (std::holds_alternative<double>(value)) {
                double d = std::get<double>(value);
                if (!std::isfinite(d) || d != std::floor(d)) {
                    return makeError(
                        ErrorCode::FieldWidth,
                        message(ALMANOR_TEXT("almanor::data", "field %1 holds whole numbers only"),
                                {field.name}));
                }
            }
            std::int64_t number = valueInteger(value);
            // Value carries 64 bits, but an Integer field takes only the signed 32-bit range, so
            // 2147483648 is refused.
            if (number < std::numeric_limits<std::int32_t>::min() ||
                number > std::numeric_limits<std::int32_t>::max()) {
                return makeError(
                    ErrorCode::FieldWidth,
                    message(ALMANOR_TEXT("almanor::data", "the value %1 does not fit field %2"),
                            {std::to_string(number), field.name}));
            }
            return Value(number);
        }
        case FieldType::Logical:
            return Value(valueLogical(value));
    }
    return value;
}

std::string valueText(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? ".T." : ".F.";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else {
                char buffer[64];
                // Without a format or precision, to_chars writes the shortest text that reads back
                // as the same double, so 0.1 gives "0.1", whatever the locale.
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
                return ec == std::errc() ? std::string(buffer, end) : std::string();
            }
        },
        value);
}

double valueNumber(const Value& value) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                double d = 0.0;
                const char* begin = v.data();
                // from_chars does not skip leading blanks itself, and without this loop
                // right-aligned text such as "  12.5" would read as 0. It stops at the first
                // character that does not belong to the number, and leaves d at 0 when there is
                // none.
                while (begin < v.data() + v.size() && *begin == ' ') {
                    ++begin;
                }
                std::from_chars(begin, v.data() + v.size(), d);
                return d;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1.0 : 0.0;
            } else {
                return static_cast<double>(v);
            }
        },
        value);
}

std::int64_t valueInteger(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                std::int64_t n = 0;
                const char* begin = v.data();
                while (begin < v.data() + v.size() && *begin == ' ') {
                    ++begin;
                }
                std::from_chars(begin, v.data() + v.size(), n);
                return n;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1 : 0;
            } else if constexpr (std::is_same_v<T, double>) {
                // llround has no defined result outside the 64-bit range; the limit lies just
                // below 2^63, about 9.22e18.
                if (!std::isfinite(v) || std::fabs(v) > 9.2e18) {
                    return 0;
                }
                return static_cast<std::int64_t>(std::llround(v));
            } else {
                return v;
            }
        },
        value);
}

bool valueLogical(const Value& value) {
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // The match is exact and case-sensitive, and other text, the empty string
                // included, is false. ".T." is what valueText writes for true, so a logical value
                // survives the trip through text.
                return v == ".T." || v == "T" || v == "true" || v == "1";
            } else {
                return v != 0;
            }
        },
        value);
}

}  // namespace almanor::data
