/*
 * Turns nutrient value texts into amounts and computed amounts back into texts, and checks what a
 * user typed. Reading is lenient: it takes the first number it finds and ignores the rest. The
 * entry check therefore tests the whole text by its own stricter rule and never calls the readers.
 * The functions share no state.
 */
#include "calc/value_text.h"

#include "calc/messages.h"
#include "data/text.h"

namespace almanor::calc {

namespace {

// Equals the length of kOverflowText. Only the number counts, not unit or decoration:
// "1234567890.1" just fits.
constexpr std::size_t kNumberFieldWidth = 12;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number part of an entry: digits with at most one point; empty passes.
bool isEntryNumber(std::string_view text) {
    // A lone "." passes as well; leadingNumber reads it as 0.
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point) {
                return false;
            }
            point = true;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Decimal> leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
    }
    const std::string_view number = text.substr(start, i - start);
    // An empty run or a lone point is answered here and never reaches parse.
    if (number.find_first_of("0123456789") == std::string_view::npos) {
        return Decimal();
    }
    return Decimal::parse(number);
}

std::optional<Decimal> valueAmount(std::string_view text) {
    const std::optional<Decimal> lead = leadingNumber(text);
    // The empty test must precede front() and substr(1). A leading '0' marks a genuine zero, so
    // nothing is skipped.
    if (!lead || lead->sign() > 0 || text.empty() || text.front() == '0') {
        return lead;
    }
    // Skips exactly one character: "(2.5)" first reads as 0, then "2.5)" gives 2.5, while "N"
    // stays 0.
    return leadingNumber(text.substr(1));
}

std::string writeAmount(Decimal amount, char type, std::string_view unit, bool* fits) {
    if (fits != nullptr) {
        *fits = true;
    }
    // Returns before the width test, so a trace total always fits, whatever its amount.
    if (type == kTypeTrace) {
        return "Tr";
    }
    const std::string number = amount.toFixed(isWholeNumberUnit(unit) ? 0 : 1);
    if (number.size() > kNumberFieldWidth) {
        if (fits != nullptr) {
            *fits = false;
        }
        return std::string(kOverflowText);
    }
    std::string text;
    text.reserve(number.size() + unit.size() + 2);
    switch (type) {
        case kTypeNotDetermined:
            text.append(number).append(unit).push_back('*');
            break;
        case kTypeEstimated:
            text.append("(").append(number).append(unit).push_back(')');
            break;
        case kTypeBracketed:
            text.append("<").append(number).append(unit).push_back('>');
            break;
        default:
            text.append(number).append(unit);
            break;
    }
    return text;
}

NutriValueCheck checkNutriValue(std::string_view entry, std::string_view caption,
                                std::size_t width) {
    NutriValueCheck result;
    // Only leading blanks are dropped from the kept text, while the check uses the trimmed one: "
    // 2.5 " is kept as "2.5 " and judged as "2.5".
    const std::size_t first = entry.find_first_not_of(' ');
    result.text =
        first == std::string_view::npos ? std::string() : std::string(entry.substr(first));

    const std::string_view t = data::trimBlanks(entry);
    bool ok = false;
    // Every text the check accepts is ASCII, so its bytes are its characters.
    if (t.size() > width) {
        ok = false;
    } else if (t == "N" || t == "Tr") {
        ok = true;
    } else if (!t.empty() && t.front() == '(') {
        ok = t.size() >= 2 && t.back() == ')' && isEntryNumber(t.substr(1, t.size() - 2));
    } else if (!t.empty() && t.front() == '<') {
        ok = t.size() >= 2 && t.back() == '>' && isEntryNumber(t.substr(1, t.size() - 2));
    } else {
        // An empty entry ends up here and is accepted.
        ok = isEntryNumber(t);
    }
    result.accepted = ok;
    if (!ok) {
        result.wording = data::message(texts::invalidValueFor(), {std::string(caption)});
        result.message = result.wording.english();
    }
    return result;
}

}  // namespace almanor::calc
