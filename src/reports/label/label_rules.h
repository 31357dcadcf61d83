// The rules of a pack label, on exact values: how each figure of the
// nutrition declaration is rounded and written, the reference intakes and
// their percentages, and the UK front-of-pack colours for food and drink.
//
// Every figure arrives as an exact fraction (grams, or kJ and kcal, per 100 g
// or per portion) and is rounded once, here, halves away from zero. Nothing
// here rounds a value that was rounded before.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace almanor::reports::label {

using Exact = mpq_class;

// The lines of the declaration, in the order they are printed (fibre only
// when the recipe has a value for it).
enum class Nutrient {
    EnergyKj,
    EnergyKcal,
    Fat,
    Saturates,
    Carbohydrate,
    Sugars,
    Fibre,
    Protein,
    Salt,
};
inline constexpr std::array<Nutrient, 9> kDeclarationOrder = {
    Nutrient::EnergyKj,  Nutrient::EnergyKcal,   Nutrient::Fat,
    Nutrient::Saturates, Nutrient::Carbohydrate, Nutrient::Sugars,
    Nutrient::Fibre,     Nutrient::Protein,      Nutrient::Salt,
};

// "energy_kj", "fat", "saturates", ... (the keys of the JSON).
std::string_view nutrientKey(Nutrient n);
// "Energy", "Fat", "of which saturates", "Carbohydrate", "of which sugars",
// "Fibre", "Protein", "Salt".
std::string_view nutrientName(Nutrient n);
// The name standing on its own rather than under another line: "Saturates"
// and "Sugars"; the others as nutrientName.
std::string_view standaloneName(Nutrient n);
// "kJ", "kcal" or "g".
std::string_view nutrientUnit(Nutrient n);

// `x` rounded to `places` decimals, halves away from zero, as an exact value.
Exact roundedTo(const Exact& x, int places);
// `x` rounded to `places` decimals and written with exactly that many ("0.50", "-3", "12").
std::string fixedText(const Exact& x, int places);
// The exact value as a decimal: exact when it ends within `maxPlaces`
// decimals (trailing zeros dropped), else rounded there ("0.3333333333333").
std::string decimalText(const Exact& x, int maxPlaces = 13);
// A stored amount in hundredths (of a gram, of a portion) as an exact value.
Exact hundredths(std::int64_t value);
// An exact value read from a decimal text ("12", "0.125", "-3.5"); nullopt
// for anything else.
std::optional<Exact> parseExact(std::string_view text);

// One figure as it is shown, with the exact value it was rounded from.
struct Figure {
    std::string shown;   // "12 g", "0.5 g", "<0.5 g", "1046 kJ", "250 kcal", "12%"
    Exact exact;         // before rounding
    bool below = false;  // shown as "<" a threshold
};

// The declared figure of a nutrient, by the EU guidance on rounding:
// - energy: whole kJ and kcal;
// - fat, carbohydrate, sugars, fibre, protein: >= 10 g whole grams, < 10 g
//   one decimal, <= 0.5 g "<0.5 g";
// - saturates: >= 10 g whole grams, < 10 g one decimal, <= 0.1 g "<0.1 g";
// - salt: >= 1 g one decimal, < 1 g two decimals, <= 0.0125 g "<0.01 g".
// The range is decided on the exact value. Callers refuse negative values.
Figure declaredFigure(Nutrient n, const Exact& amount);

// Reference intakes of an average adult: energy 8400 kJ / 2000 kcal, fat 70 g,
// saturates 20 g, carbohydrate 260 g, sugars 90 g, protein 50 g, salt 6 g;
// none for fibre.
const std::optional<Exact>& referenceIntake(Nutrient n);
// The amount as a whole per cent of the reference intake ("12%"); nullopt
// for a nutrient without one. Energy's per cent is worked out from kcal.
std::optional<Figure> referenceIntakePercent(Nutrient n, const Exact& amount);

// In English; label_terms.h has it in every language of the label.
inline constexpr std::string_view kReferenceIntakeStatement =
    "Reference intake of an average adult (8 400 kJ/2 000 kcal)";

enum class ProductKind { Food, Drink };
// `prodtype` of a recipe: 2 is a drink, anything else food.
ProductKind productKind(int productType);
std::string_view productKindName(ProductKind kind);  // "food", "drink"

enum class Level { Low, Medium, High };
std::string_view levelWord(Level level);    // "Low", "Medium", "High"
std::string_view levelColour(Level level);  // "green", "amber", "red"

// The front-of-pack nutrients: fat, saturates, sugars and salt.
inline constexpr std::array<Nutrient, 4> kFrontOfPack = {Nutrient::Fat, Nutrient::Saturates,
                                                         Nutrient::Sugars, Nutrient::Salt};

struct LevelLimits {
    Exact low;   // at most this per 100 g is low
    Exact high;  // more than this per 100 g is high
};
// Food: fat 3.0 / 17.5, saturates 1.5 / 5.0, sugars 5.0 / 22.5, salt 0.3 / 1.5;
// drink: fat 1.5 / 8.75, saturates 0.75 / 2.5, sugars 2.5 / 11.25, salt 0.3 / 0.75.
const LevelLimits& levelLimits(ProductKind kind, Nutrient n);

// Portions above this weight (food 100 g, drink 150 ml taken as 150 g) are
// high in a nutrient when they hold more than 30 % of its reference intake
// (fat 21 g, saturates 6 g, sugars 27 g, salt 1.8 g).
Exact portionRuleWeight(ProductKind kind);
Exact portionRuleLimit(Nutrient n);

struct FrontOfPackLevel {
    Level level = Level::Low;
    bool byPortion = false;  // high by the 30 % portion rule, not by the 100 g figure
};
// The level of a front-of-pack nutrient from its exact amount per 100 g and,
// when the label has portions, the portion's weight and its amount.
FrontOfPackLevel frontOfPackLevel(ProductKind kind, Nutrient n, const Exact& per100,
                                  const std::optional<Exact>& portionGrams,
                                  const std::optional<Exact>& perPortion);

}  // namespace almanor::reports::label
