/*
 * Turns exact fractions into the texts and colour levels of a label. Amounts stay GMP rationals
 * through every comparison, and rounding happens only when a text is written or roundedTo is
 * called: a 128-bit integer path serves small values, big integers the rest, and both round alike.
 * The facts on nutrients, intakes, words and limits sit in constant tables indexed by enum value,
 * so table order and enum order must agree. The front-of-pack level builds on two of these, the
 * limits per 100 g and the reference intakes.
 */
#include "reports/label/label_rules.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "calc/decimal.h"

namespace almanor::reports::label {

namespace {

// Holds 10^0 to 10^30, built on first use. A larger or negative `places` makes at() throw
// std::out_of_range, since a negative one wraps to a huge index.
const mpz_class& powerOfTen(int places) {
    static const std::array<mpz_class, 31> powers = [] {
        std::array<mpz_class, 31> p;
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) {
            p[i] = p[i - 1] * 10;
        }
        return p;
    }();
    return powers.at(static_cast<std::size_t>(places));
}

using calc::UInt128;

constexpr std::array<std::uint64_t, 5> kSmallPowers = {1, 10, 100, 1000, 10000};

// |round(x * 10^places)|, halves away from zero, in 128 bits, and whether x
// is below zero; false when x's numerator or denominator does not fit in 64
// bits or `places` is more than 4 (then the mpz path works it out).
bool smallScaledRound(const Exact& x, int places, UInt128& magnitude, bool& negative) {
    const mpz_srcptr num = x.get_num_mpz_t();
    const mpz_srcptr den = x.get_den_mpz_t();
    if (places < 0 || places >= static_cast<int>(kSmallPowers.size()) || mpz_size(num) > 1 ||
        mpz_size(den) > 1) {
        return false;
    }
    // A limb carries no sign, so n is |numerator| and the sign is read separately below. A
    // canonical mpq has a denominator above zero, which the division relies on.
    const UInt128 n = mpz_getlimbn(num, 0);
    const UInt128 d = mpz_getlimbn(den, 0);
    if (mpz_size(num) == 0) {
        magnitude = 0;
        negative = false;
        return true;
    }
    // 2n x 10^4 + d stays below 2^79.
    magnitude = (2 * n * kSmallPowers[static_cast<std::size_t>(places)] + d) / (2 * d);
    negative = mpz_sgn(num) < 0;
    return true;
}

// A whole number of at most 128 bits in decimal digits.
std::string digitsOf(UInt128 v) {
    // The largest 128-bit value has 39 digits, so 40 characters suffice. Digits are filled in from
    // the end backwards, and the do-while makes zero come out as "0" rather than empty.
    char buffer[40];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, end);
}

// round(x * 10^places), halves away from zero.
mpz_class scaledRound(const Exact& x, int places) {
    // round(n / d) = floor((2n + d) / 2d) for n >= 0, mirrored below zero.
    mpz_class top = 2 * abs(x.get_num()) * powerOfTen(places) + x.get_den();
    // For 1/8 at 2 places, top is 2 * 1 * 100 + 8 = 208 and bottom 16, giving 13, that is 0.13.
    mpz_class bottom = 2 * x.get_den();
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), top.get_mpz_t(), bottom.get_mpz_t());
    // The rounding was done on |x|. Applying the floor formula to a negative value would pull
    // halves towards zero: -2.5 would become -2 instead of -3.
    if (sgn(x) < 0) {
        q = -q;
    }
    return q;
}

// `digits` of a value scaled by 10^places, with the point put in.
std::string withPoint(std::string digits, bool negative, int places) {
    if (places > 0) {
        // Pads so that at least one digit stands before the point: "5" at 2 places becomes "005",
        // then "0.05".
        if (digits.size() <= static_cast<std::size_t>(places)) {
            digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
    }
    return negative ? "-" + digits : digits;
}

// The sign comes from the rounded integer, so a negative value that rounds to zero gets no minus.
std::string integerWithPoint(const mpz_class& value, int places) {
    return withPoint(mpz_class(abs(value)).get_str(), sgn(value) < 0, places);
}

// GMP's rational arithmetic and comparisons expect lowest terms and a positive denominator, which
// the two-argument constructor does not ensure. `den` must not be zero.
Exact fraction(long num, long den) {
    Exact q(num, den);
    q.canonicalize();
    return q;
}

// Units and ranges of the declared figures.
struct Rounding {
    Exact below;  // at most this is shown "<below"
    std::string belowText;
    Exact coarseFrom;  // from this up, `coarsePlaces`
    int coarsePlaces = 0;
    int finePlaces = 1;
};

const Rounding& roundingOf(Nutrient n) {
    static const Rounding saturates{fraction(1, 10), "<0.1", Exact(10), 0, 1};
    // The threshold is 0.0125 although the text says 0.01: 0.0125 g is shown as "<0.01 g", while
    // 0.013 g passes it and is shown as "0.01 g".
    static const Rounding salt{fraction(125, 10000), "<0.01", Exact(1), 1, 2};
    static const Rounding grams{fraction(1, 2), "<0.5", Exact(10), 0, 1};
    switch (n) {
        case Nutrient::Saturates:
            return saturates;
        case Nutrient::Salt:
            return salt;
        default:
            return grams;
    }
}

// What each nutrient is called and its reference intake (0 for none), in
// Nutrient's order.
struct NutrientFacts {
    std::string_view key;
    std::string_view name;
    std::string_view standaloneName;
    std::string_view unit;
    int referenceIntake;
};
// Rows are found by position. A row left out would still compile, shifting the later nutrients and
// leaving an empty last row, so change this table together with Nutrient.
constexpr std::array<NutrientFacts, kDeclarationOrder.size()> kNutrientFacts = {{
    {"energy_kj", "Energy", "Energy", "kJ", 8400},
    {"energy_kcal", "Energy", "Energy", "kcal", 2000},
    {"fat", "Fat", "Fat", "g", 70},
    {"saturates", "of which saturates", "Saturates", "g", 20},
    {"carbohydrate", "Carbohydrate", "Carbohydrate", "g", 260},
    {"sugars", "of which sugars", "Sugars", "g", 90},
    {"fibre", "Fibre", "Fibre", "g", 0},
    {"protein", "Protein", "Protein", "g", 50},
    {"salt", "Salt", "Salt", "g", 6},
}};

const NutrientFacts& factsOf(Nutrient n) {
    return kNutrientFacts.at(static_cast<std::size_t>(n));
}

// The word and colour of each level, in Level's order.
struct LevelTexts {
    std::string_view word;
    std::string_view colour;
};
constexpr std::array<LevelTexts, 3> kLevelTexts = {{
    {"Low", "green"},
    {"Medium", "amber"},
    {"High", "red"},
}};

}  // namespace

std::string_view nutrientKey(Nutrient n) {
    return factsOf(n).key;
}

std::string_view nutrientName(Nutrient n) {
    return factsOf(n).name;
}

std::string_view standaloneName(Nutrient n) {
    return factsOf(n).standaloneName;
}

std::string_view nutrientUnit(Nutrient n) {
    return factsOf(n).unit;
}

Exact roundedTo(const Exact& x, int places) {
    Exact r(scaledRound(x, places), powerOfTen(places));
    r.canonicalize();
    return r;
}

// Both paths must give the same text for the same value. The fast one checks the magnitude before
// adding a minus, so -0.004 at 2 places is "0.00".
std::string fixedText(const Exact& x, int places) {
    UInt128 magnitude = 0;
    bool negative = false;
    if (smallScaledRound(x, places, magnitude, negative)) {
        return withPoint(digitsOf(magnitude), negative && magnitude != 0, places);
    }
    return integerWithPoint(scaledRound(x, places), places);
}

std::string decimalText(const Exact& x, int maxPlaces) {
    std::string text = fixedText(x, maxPlaces);
    // Zeros are dropped only behind a point, so "100" keeps its own. The point also stops the
    // loop: "3.000" shrinks to "3." and then to "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

Exact hundredths(std::int64_t value) {
    Exact q(value, 100);
    q.canonicalize();
    return q;
}

// Gathers the digits without the point and counts those after it: "-3.5" gives 35 over 10^1,
// reduced to 7/2 and negated. ".5" and "5." are accepted; a plus sign, a space, an exponent or a
// second point is not.
std::optional<Exact> parseExact(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::string digits;
    int places = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            places += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    // The limit counts leading zeros too. As `places` never exceeds the number of digits, it also
    // keeps powerOfTen within its table.
    if (digits.empty() || digits.size() > 30) {
        return std::nullopt;
    }
    // Base 10 is given because GMP's default would read a leading zero, as in "0125" from "0.125",
    // as octal.
    Exact value(mpz_class(digits, 10), powerOfTen(places));
    value.canonicalize();
    return negative ? Exact(-value) : value;
}

Figure declaredFigure(Nutrient n, const Exact& amount) {
    Figure f;
    f.exact = amount;
    const std::string unit(nutrientUnit(n));
    if (n == Nutrient::EnergyKj || n == Nutrient::EnergyKcal) {
        f.shown = fixedText(amount, 0) + " " + unit;
        return f;
    }
    const Rounding& r = roundingOf(n);
    if (amount <= r.below) {
        f.below = true;
        f.shown = r.belowText + " " + unit;
        return f;
    }
    // The exact amount picks the number of decimals, so 9.96 g of fat is written "10.0 g" but 10.4
    // g "10 g".
    const int places = amount >= r.coarseFrom ? r.coarsePlaces : r.finePlaces;
    f.shown = fixedText(amount, places) + " " + unit;
    return f;
}

const std::optional<Exact>& referenceIntake(Nutrient n) {
    // Made once: a label asks for them several times a nutrient.
    static const auto intakes = [] {
        std::array<std::optional<Exact>, kNutrientFacts.size()> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (kNutrientFacts[i].referenceIntake > 0) {
                out[i] = Exact(kNutrientFacts[i].referenceIntake);
            }
        }
        return out;
    }();
    return intakes.at(static_cast<std::size_t>(n));
}

// For 14 g of fat the factor is 100/70 and the result "20%". The figure's `exact` holds the
// unrounded per cent, not the amount.
std::optional<Figure> referenceIntakePercent(Nutrient n, const Exact& amount) {
    const std::optional<Exact>& ri = referenceIntake(n);
    if (!ri) {
        return std::nullopt;
    }
    // 100 / the intake, made once: one product per figure.
    static const auto factors = [] {
        std::array<Exact, kNutrientFacts.size()> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (kNutrientFacts[i].referenceIntake > 0) {
                out[i] = fraction(100, kNutrientFacts[i].referenceIntake);
            }
        }
        return out;
    }();
    Figure f;
    // Unchecked indexing is enough here, because referenceIntake has already range-checked the
    // same index.
    f.exact = amount * factors[static_cast<std::size_t>(n)];
    f.shown = fixedText(f.exact, 0) + "%";
    return f;
}

ProductKind productKind(int productType) {
    return productType == 2 ? ProductKind::Drink : ProductKind::Food;
}

std::string_view productKindName(ProductKind kind) {
    return kind == ProductKind::Drink ? "drink" : "food";
}

std::string_view levelWord(Level level) {
    return kLevelTexts.at(static_cast<std::size_t>(level)).word;
}

std::string_view levelColour(Level level) {
    return kLevelTexts.at(static_cast<std::size_t>(level)).colour;
}

const LevelLimits& levelLimits(ProductKind kind, Nutrient n) {
    // Four food rows, then four drink rows in the same nutrient order, so a drink's row is the
    // food's plus 4: drink sugars are at 2 + 4 = 6.
    static const std::array<LevelLimits, 8> limits = {{
        {Exact(3), fraction(35, 2)},            // food fat
        {fraction(3, 2), Exact(5)},             // food saturates
        {Exact(5), fraction(45, 2)},            // food sugars
        {fraction(3, 10), fraction(3, 2)},      // food salt
        {fraction(3, 2), fraction(875, 100)},   // drink fat
        {fraction(3, 4), fraction(5, 2)},       // drink saturates
        {fraction(5, 2), fraction(1125, 100)},  // drink sugars
        {fraction(3, 10), fraction(3, 4)},      // drink salt
    }};
    std::size_t i = 0;
    switch (n) {
        case Nutrient::Fat:
            i = 0;
            break;
        case Nutrient::Saturates:
            i = 1;
            break;
        case Nutrient::Sugars:
            i = 2;
            break;
        case Nutrient::Salt:
            i = 3;
            break;
        default:
            throw std::invalid_argument("not a front-of-pack nutrient");
    }
    return limits[kind == ProductKind::Drink ? i + 4 : i];
}

Exact portionRuleWeight(ProductKind kind) {
    return kind == ProductKind::Drink ? Exact(150) : Exact(100);
}

// Derived from the intake table, so changing an intake moves this limit as well. Throws for fibre,
// which has no intake.
Exact portionRuleLimit(Nutrient n) {
    const std::optional<Exact>& ri = referenceIntake(n);
    if (!ri) {
        throw std::invalid_argument("no reference intake");
    }
    return *ri * 30 / 100;
}

FrontOfPackLevel frontOfPackLevel(ProductKind kind, Nutrient n, const Exact& per100,
                                  const std::optional<Exact>& portionGrams,
                                  const std::optional<Exact>& perPortion) {
    const LevelLimits& limits = levelLimits(kind, n);
    FrontOfPackLevel result;
    // Both comparisons are strict: food with exactly 17.5 g of fat per 100 g is still medium.
    if (per100 > limits.high) {
        result.level = Level::High;
    } else if (per100 > limits.low) {
        result.level = Level::Medium;
    }
    // The portion can only raise a level, and only when both its weight and its amount are given.
    // Food with 15 g of fat per 100 g is medium, but a 150 g portion holds 22.5 g, above 21 g, and
    // makes it high. When the 100 g figure is already high, `byPortion` stays false.
    if (result.level != Level::High && portionGrams && perPortion &&
        *portionGrams > portionRuleWeight(kind) && *perPortion > portionRuleLimit(n)) {
        result.level = Level::High;
        result.byPortion = true;
    }
    return result;
}

}  // namespace almanor::reports::label
