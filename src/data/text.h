// Small text helpers of the core, shared by the store and the calculation:
// the blanks that fixed-width fields pad texts with, and white space.
#pragma once

#include <cstddef>
#include <string_view>

namespace almanor::data {

inline constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

// Without leading and trailing blanks (spaces only).
constexpr std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Without trailing blanks (spaces only), as a fixed-width field pads it.
constexpr std::string_view trimBlanksRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Without leading and trailing white space (blanks, tabs, line ends).
constexpr std::string_view trimWhiteSpace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

}  // namespace almanor::data
