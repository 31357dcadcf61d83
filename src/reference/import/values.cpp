#include "reference/import/values.h"

#include <cstdint>
#include <utility>

#include "data/nutrients.h"
#include "data/schema.h"

namespace almanor::reference {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isNumber(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool isMass(Unit u) {
    return u == Unit::Gram || u == Unit::Milligram || u == Unit::Microgram;
}

int massExponent(Unit u) {
    switch (u) {
        case Unit::Gram:
            return 0;
        case Unit::Milligram:
            return -3;
        default:
            return -6;
    }
}

// A number's digits without the point and the count of its decimals.
struct Digits {
    std::string digits;
    int decimals = 0;
};

Digits split(std::string_view number) {
    Digits d;
    auto point = number.find('.');
    if (point == std::string_view::npos) {
        d.digits = std::string(number);
        return d;
    }
    d.digits = std::string(number.substr(0, point)) + std::string(number.substr(point + 1));
    d.decimals = static_cast<int>(number.size() - point - 1);
    return d;
}

std::string join(std::string digits, int decimals) {
    if (decimals < 0) {
        digits.append(static_cast<std::size_t>(-decimals), '0');
        decimals = 0;
    }
    auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
    return fraction.empty() ? whole : whole + "." + fraction;
}

// Converts a plain number; nullopt when it is too long to work on.
std::optional<std::string> convertNumber(std::string_view number, Unit from, Unit to) {
    if (from == to) {
        return std::string(number);
    }
    Digits d = split(number);
    if (isMass(from)) {
        // Moving the point keeps every published digit.
        return join(d.digits, d.decimals - (massExponent(from) - massExponent(to)));
    }
    if (d.digits.size() > 15) {
        return std::nullopt;
    }
    std::uint64_t m = std::stoull(d.digits);
    std::uint64_t result = 0;
    if (from == Unit::KiloCalorie) {
        result = (m * 4184 + 500) / 1000;
    } else {
        result = (m * 2000 + 4184) / (2 * 4184);
    }
    return join(std::to_string(result), d.decimals);
}

ValueResult refused(data::Message why) {
    ValueResult r;
    r.reason = why.english();
    r.wording = std::move(why);
    return r;
}

}  // namespace

std::optional<Unit> parseUnit(std::string_view text) {
    std::string u = lower(text);
    if (u.empty()) {
        return Unit::None;
    }
    if (u == "g") {
        return Unit::Gram;
    }
    if (u == "mg") {
        return Unit::Milligram;
    }
    if (u == "ug" || u == "mcg" || u == "\xC2\xB5g" || u == "\xCE\xBCg") {
        return Unit::Microgram;
    }
    if (u == "kj") {
        return Unit::KiloJoule;
    }
    if (u == "kcal") {
        return Unit::KiloCalorie;
    }
    return std::nullopt;
}

std::string_view unitName(Unit unit) {
    switch (unit) {
        case Unit::None:
            return "";
        case Unit::Gram:
            return "g";
        case Unit::Milligram:
            return "mg";
        case Unit::Microgram:
            return "ug";
        case Unit::KiloJoule:
            return "kJ";
        case Unit::KiloCalorie:
            return "kcal";
    }
    return "";
}

bool convertible(Unit from, Unit to) {
    if (from == to) {
        return true;
    }
    if (isMass(from) && isMass(to)) {
        return true;
    }
    return (from == Unit::KiloJoule || from == Unit::KiloCalorie) &&
           (to == Unit::KiloJoule || to == Unit::KiloCalorie);
}

std::optional<Unit> fieldUnit(std::string_view field) {
    const std::string name = lower(field);
    if (data::nutrientPosition(name) < 0) {
        return std::nullopt;
    }
    const data::TableDef* table = data::referenceSchema().table("nutridat");
    const data::FieldDef* def = table != nullptr ? table->field(name) : nullptr;
    if (def == nullptr) {
        return std::nullopt;
    }
    const std::string& comment = def->comment;
    auto at = data::toUpper(comment).find("UNIT=");
    if (at == std::string::npos) {
        return Unit::None;  // the edible proportion
    }
    auto start = at + 5;
    auto end = comment.find(' ', start);
    return parseUnit(std::string_view(comment).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
}

ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width) {
    ValueResult r;
    auto first = cell.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        r.accepted = true;
        return r;
    }
    std::string_view t = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
    if (t == "N" || t == "Tr") {
        r.accepted = true;
        r.text = std::string(t);
        return r;
    }
    std::string open;
    std::string close;
    std::string_view number = t;
    if (t.size() >= 2 &&
        ((t.front() == '(' && t.back() == ')') || (t.front() == '<' && t.back() == '>'))) {
        open = std::string(1, t.front());
        close = std::string(1, t.back());
        number = t.substr(1, t.size() - 2);
    }
    if (!isNumber(number)) {
        return refused(data::message(
            ALMANOR_TEXT("almanor::reference",
                         "not a value: a number, N, Tr, (number) or <number> was expected")));
    }
    auto converted = convertNumber(number, from, to);
    if (!converted) {
        return refused(
            data::message(ALMANOR_TEXT("almanor::reference", "the number has too many digits")));
    }
    r.text = open + *converted + close;
    if (r.text.size() > width) {
        const std::string places = std::to_string(width);
        return refused(
            from == to ? data::message(ALMANOR_TEXT("almanor::reference",
                                                    "longer than the field's %1 characters"),
                                       {places})
                       : data::message(ALMANOR_TEXT("almanor::reference",
                                                    "longer than the field's %1 characters once "
                                                    "converted to %2 (%3)"),
                                       {places, std::string(unitName(to)), r.text}));
    }
    r.accepted = true;
    return r;
}

}  // namespace almanor::reference
