/*
 * Makes names fit for their fields by turning control characters into blanks and then cutting to a
 * width counted in UTF-8 characters. Both public calls go through withoutControls first, and
 * foodName builds on shorten and remembers the names it gave out. The sets of reported names last
 * as long as the object, so a name met again adds no second report line.
 */
#include "reference/import/nameshortener.h"

#include "data/value.h"
#include "reference/import/import_text.h"

namespace almanor::reference {

namespace {

constexpr std::size_t kShownWidth = 80;  // characters of a long name the report shows

std::string shownName(const std::string& text) {
    return data::utf8Length(text) > kShownWidth ? data::utf8Left(text, kShownWidth - 3) + "..."
                                                : text;
}

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

}  // namespace

// One pass builds two texts: the cleaned one in place, and a copy with the controls written as
// escapes so that the report can show them. Blanks are trimmed only when a control was found.
std::string NameShortener::withoutControls(std::string text, const std::string& where) {
    bool found = false;
    std::string shown;
    for (char& c : text) {
        if (isControl(c)) {
            found = true;
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : "\\x";
            c = ' ';
        } else {
            shown += c;
        }
    }
    if (!found) {
        return text;
    }
    if (cleanedReported_.insert(shown).second) {
        summary_.cleaned.push_back(cellReport(
            where, shownName(shown),
            data::message(ALMANOR_TEXT("almanor::reference",
                                       "a line break, tab or other control character in the "
                                       "name is replaced by a blank"))));
    }
    return trim(text);
}

std::string NameShortener::shorten(std::string text, std::size_t width, const std::string& where) {
    text = withoutControls(std::move(text), where);
    if (data::utf8Length(text) <= width) {
        return text;
    }
    std::string cut = trim(data::utf8Left(text, width));
    if (reported_.insert(text).second) {
        summary_.shortened.push_back(
            cellReport(where, shownName(text),
                       data::message(ALMANOR_TEXT("almanor::reference", "cut to %1 characters"),
                                     {std::to_string(width)})));
    }
    return cut;
}

std::string NameShortener::foodName(std::string text, const std::string& code, std::size_t width,
                                    const std::string& where) {
    text = withoutControls(std::move(text), where);
    // Since the text is already cleaned, shorten finds no controls, and a name that differs from
    // the text was cut.
    std::string name = shorten(text, width, where);
    if (name != text && foodNames_.count(name) != 0) {
        const std::string suffix = " (" + code + ")";
        // With code "12-345" the suffix has 9 characters, so a width of 70 leaves 61 for the name.
        const std::size_t room =
            width > data::utf8Length(suffix) ? width - data::utf8Length(suffix) : 0;
        name = trim(data::utf8Left(text, room)) + suffix;
        if (data::utf8Length(name) > width) {
            name = data::utf8Left(name, width);
        }
    }
    foodNames_.insert(name);
    return name;
}

}  // namespace almanor::reference
