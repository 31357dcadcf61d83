/*
 * Checks the text of a nutrient cell and rewrites its number in the unit, scale and width of the
 * field it goes to. convertValue strips what surrounds the number; readNumber, convertNumber,
 * scaled and dropDecimal then work on its Digits, and join writes them back as text. The number is
 * held as decimal digits with a count of decimals, not as floating point, so that published
 * decimals such as the last zero of "0.50" survive. The remaining functions read units and scales
 * from text. convertValue does not check its pair of units: the caller has to pass one that
 * convertible accepts.
 */
#include "reference/import/values.h"

#include <cstdint>
#include <numeric>
#include <utility>

#include "data/nutrients.h"
#include "data/schema.h"

namespace almanor::reference {

namespace {

// Only ASCII letters change, so the bytes of a UTF-8 micro sign pass through as they are and
// parseUnit can compare them.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// "5." and ".5" pass; "", ".", "-1" and "1.2.3" do not. Requiring a digit means that the stoull
// calls further on have something to read.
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

// The power of ten relative to the gram. The default stands for micrograms, so the function may
// only be asked about units that isMass accepts.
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

// Expects a text that isNumber accepts. "0.50" becomes the digits "050" with 2 decimals; the
// leading zero stays until normalise drops it.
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
    // Zeros go in front until one digit is left for the whole part: "5" with 2 decimals becomes
    // "005" and comes out as "0.05".
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
    return fraction.empty() ? whole : whole + "." + fraction;
}

// A number's value as digits and decimals, padded so that decimals >= 0.
void normalise(Digits& d) {
    // Negative decimals stand for zeros missing at the end: "64" with -2 becomes "6400" with 0.
    if (d.decimals < 0) {
        d.digits.append(static_cast<std::size_t>(-d.decimals), '0');
        d.decimals = 0;
    }
    // Without leading zeros, the length checks further on count only the digits that matter. A
    // zero keeps one digit and its decimals, so "0.00" is still written as "0.00".
    std::size_t nonZero = d.digits.find_first_not_of('0');
    d.digits = nonZero == std::string::npos ? "0" : d.digits.substr(nonZero);
}

// Reads a plain number or one in exponent form ("6.4e-7", "1E3"); nullopt
// when it is neither. `exponent` tells whether the text had one.
std::optional<Digits> readNumber(std::string_view text, bool& exponent, bool& tooLong) {
    auto e = text.find_first_of("eE");
    exponent = e != std::string_view::npos;
    std::string_view mantissa = exponent ? text.substr(0, e) : text;
    if (!isNumber(mantissa)) {
        return std::nullopt;
    }
    Digits d = split(mantissa);
    if (exponent) {
        std::string_view power = text.substr(e + 1);
        bool negative = false;
        if (!power.empty() && (power.front() == '-' || power.front() == '+')) {
            negative = power.front() == '-';
            power.remove_prefix(1);
        }
        if (power.empty() || power.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        // A longer exponent could ask for an enormous run of zeros. `tooLong` lets convertValue
        // say that the number has too many digits instead of calling it no value at all.
        if (power.size() > 2) {
            tooLong = true;
            return std::nullopt;
        }
        const int p = std::stoi(std::string(power));
        // "6.4e-7" has the digits 64 with 1 decimal, and 7 more make 8: 0.00000064. "1E3" gets -3
        // decimals, which normalise turns into "1000".
        d.decimals += negative ? p : -p;
    }
    normalise(d);
    return d;
}

// Multiplies by the scale, keeping as many more decimals as the factor needs
// (1/60 two more), rounded half up; nullopt when too long to work on.
std::optional<Digits> scaled(Digits d, Scale scale) {
    if (scale.identity()) {
        return d;
    }
    // Eighteen digits fit the 64 bits that stoull returns; the product with the factor needs the
    // wider type.
    if (d.digits.size() > 18) {
        return std::nullopt;
    }
    __extension__ typedef unsigned __int128 Wide;
    int extra = 0;
    // The numerator grows by tens until it reaches the denominator, and each step adds a decimal.
    // For 1/60 it goes 1, 10, 100, so 123 gives (123 * 100 * 2 + 60) / 120 = 205 with two more
    // decimals: 2.05. A zero numerator would keep this loop running for ever; parseScale refuses
    // one.
    Wide grown = scale.numerator;
    while (grown < scale.denominator) {
        grown *= 10;
        ++extra;
    }
    const Wide m = std::stoull(d.digits);
    const Wide value = (m * grown * 2 + scale.denominator) / (Wide{2} * scale.denominator);
    std::string digits;
    for (Wide v = value; v > 0; v /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    }
    d.digits = digits.empty() ? "0" : digits;
    d.decimals += extra;
    return d;
}

// Converts a number between units; nullopt when it is too long to work on.
std::optional<Digits> convertNumber(Digits d, Unit from, Unit to) {
    if (from == to) {
        return d;
    }
    // From mg to g the exponents differ by -3, so the decimals grow by 3: 12.5 becomes 0.0125.
    if (isMass(from)) {
        // Moving the point keeps every published digit.
        d.decimals -= massExponent(from) - massExponent(to);
        normalise(d);
        return d;
    }
    // With 15 digits, the products with 4184 below stay within 64 bits.
    if (d.digits.size() > 15) {
        return std::nullopt;
    }
    std::uint64_t m = std::stoull(d.digits);
    std::uint64_t result = 0;
    // The decimals are left alone, so the result is rounded at the last published place: 100 kcal
    // becomes 418 kJ. The other branch takes its number for kJ and turns 418 back into 100.
    if (from == Unit::KiloCalorie) {
        result = (m * 4184 + 500) / 1000;
    } else {
        result = (m * 2000 + 4184) / (2 * 4184);
    }
    d.digits = std::to_string(result);
    return d;
}

// One decimal fewer, rounded half up.
void dropDecimal(Digits& d) {
    // The carry runs left through the nines: 1.995 loses its 5, and 199 becomes 200, read as 2.00.
    // When the only digit goes, a zero takes its place to receive the carry, so 0.5 becomes 1.
    const bool up = d.digits.back() >= '5';
    d.digits.pop_back();
    --d.decimals;
    if (d.digits.empty()) {
        d.digits = "0";
    }
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[--i] = '0';
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
        } else {
            ++d.digits[i - 1];
        }
    }
}

std::string joined(const Digits& d) {
    return join(d.digits, d.decimals);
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
    // The search runs on an upper-case copy, but its position is applied to the original comment,
    // so both must have the same length. The unit starts 5 characters on, after "UNIT=", and ends
    // at the next blank or the end of the text.
    auto at = data::toUpper(comment).find("UNIT=");
    if (at == std::string::npos) {
        return Unit::None;  // the edible proportion
    }
    auto start = at + 5;
    auto end = comment.find(' ', start);
    return parseUnit(std::string_view(comment).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
}

std::optional<Scale> parseScale(std::string_view text) {
    auto part = [](std::string_view t) -> std::optional<Scale> {
        if (!isNumber(t)) {
            return std::nullopt;
        }
        Digits d = split(t);
        normalise(d);
        // At most nine digits on each side keep the products in times() within 64 bits. Zero is
        // refused because it can be no divisor, and as a numerator it would trap the loop in
        // scaled().
        if (d.digits.size() > 9 || d.decimals > 9 || d.digits == "0") {
            return std::nullopt;
        }
        std::uint64_t ten = 1;
        for (int i = 0; i < d.decimals; ++i) {
            ten *= 10;
        }
        return Scale{std::stoull(d.digits), ten};
    };
    auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return part(text);
    }
    auto top = part(text.substr(0, slash));
    auto bottom = part(text.substr(slash + 1));
    if (!top || !bottom) {
        return std::nullopt;
    }
    // Division multiplies by the divisor turned upside down: in "1/0.25" the bottom is 25/100, so
    // the result is 100/25, reduced to 4/1.
    return times(*top, Scale{bottom->denominator, bottom->numerator});
}

// The products are formed before they are reduced, so they must fit 64 bits themselves.
Scale times(Scale a, Scale b) {
    Scale s{a.numerator * b.numerator, a.denominator * b.denominator};
    const std::uint64_t g = std::gcd(s.numerator, s.denominator);
    return Scale{s.numerator / g, s.denominator / g};
}

std::optional<FieldUnit> parseFieldUnit(std::string_view field, std::string_view text) {
    // IU is not a Unit, because its size depends on the substance. It is expressed as micrograms
    // with a scale: 400 IU of vitd are stored as 10.00. Fields other than these two refuse it.
    if (lower(text) == "iu") {
        const std::string f = lower(field);
        if (f == "ret") {
            return FieldUnit{Unit::Microgram, Scale{3, 10}};
        }
        if (f == "vitd") {
            return FieldUnit{Unit::Microgram, Scale{1, 40}};
        }
        return std::nullopt;
    }
    auto unit = parseUnit(text);
    if (!unit) {
        return std::nullopt;
    }
    return FieldUnit{*unit, Scale{}};
}

ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width) {
    return convertValue(cell, from, to, width, Scale{}, ValueOptions{});
}

ValueResult convertValue(std::string_view cell, Unit from, Unit to, std::size_t width, Scale scale,
                         const ValueOptions& options) {
    ValueResult r;
    auto first = cell.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        r.accepted = true;
        return r;
    }
    std::string_view t = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
    // The table's own words come before the built-in forms, so a table can give "N" or "Tr"
    // another meaning. The cell is lower-cased for the lookup, so the keys must be in lower case
    // already. The replacement is returned as it stands, without the width check below.
    if (!options.words.empty()) {
        auto word = options.words.find(lower(t));
        if (word != options.words.end()) {
            r.accepted = true;
            r.text = word->second;
            return r;
        }
    }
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
    } else if (options.lessThan && t.size() >= 2 && t.front() == '<') {
        open = "<";
        close = ">";
        number = t.substr(t.find_first_not_of(" \t", 1));
    }
    // Declared outside the block because `number` goes on pointing into it. A text with both a
    // comma and a point stays as it is and is then refused, as "1.234,5" is.
    std::string withPoint;
    if (options.decimalComma) {
        withPoint = std::string(number);
        auto comma = withPoint.find(',');
        if (comma != std::string::npos && withPoint.find('.') == std::string::npos) {
            withPoint[comma] = '.';
        }
        number = withPoint;
    }
    bool exponent = false;
    bool tooLong = false;
    auto digits = readNumber(number, exponent, tooLong);
    if (!digits && !tooLong) {
        return refused(data::message(
            ALMANOR_TEXT("almanor::reference",
                         "not a value: a number, N, Tr, (number) or <number> was expected")));
    }
    if (digits) {
        digits = convertNumber(*digits, from, to);
    }
    if (digits) {
        digits = scaled(*digits, scale);
    }
    if (!digits) {
        return refused(
            data::message(ALMANOR_TEXT("almanor::reference", "the number has too many digits")));
    }
    // Only a number in exponent form or a scaled one may lose decimals; a plain published one that
    // is too long is refused instead. The brackets count towards the width. At width 6,
    // "1.23456e1" goes from 12.3456 to 12.346.
    const bool rounds = exponent || !scale.identity();
    while (rounds && digits->decimals > 0 &&
           open.size() + joined(*digits).size() + close.size() > width) {
        dropDecimal(*digits);
    }
    r.text = open + joined(*digits) + close;
    // Rounding removes decimals only, so a whole part that is too long still ends here. So does a
    // number that has shrunk to zeros although its text has a nonzero digit: at width 6 and in an
    // unchanged unit, "6.4e-7" would be stored as "0.0000" and the amount would be lost.
    if (r.text.size() > width ||
        (rounds && digits->digits.find_first_not_of('0') == std::string::npos &&
         number.find_first_of("123456789") != std::string_view::npos)) {
        const std::string places = std::to_string(width);
        return refused(
            from == to && !rounds
                ? data::message(
                      ALMANOR_TEXT("almanor::reference", "longer than the field's %1 characters"),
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
