// A recipe's pack label: its nutrition declaration per 100 g (and per
// portion), the front-of-pack levels, the ingredient list and the warnings
// the figures rest on, built from the recipe calculation.
//
// The calculation gives the ingredient list, the allergens, the unquantified
// list and its warnings. The declared figures need more than its per-100 g
// texts, which are already rounded: carbohydrate, sugars and protein take
// each ingredient's labelling value where it has one and its composition
// value where it has not. So the label sums the few fields it declares again,
// ingredient by ingredient, as exact fractions over the recipe's lines (each
// sub-recipe worked out once), and rounds each figure once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"
#include "data/message.h"
#include "reports/label/ingredient_list.h"
#include "reports/label/label_rules.h"

namespace almanor::reports::label {

// The per-user setting (below the application key) of the share under which
// the label takes a component's short declaration, in per cent.
inline constexpr std::string_view kLabelShortDecPercentKey = "LabelShortDecPercent";
inline constexpr int kLabelShortDecPercentDefault = 2;

// The recipe's row as the label needs it.
struct LabelRecipe {
    std::int64_t id = 0;
    std::string name;
    Exact servings;       // portions per recipe
    int productType = 1;  // 1 food, 2 drink
};

enum class PortionChoice {
    None,      // per 100 g only
    Servings,  // recipe weight / servings
    Grams,     // a weight typed in
};

struct LabelRequest {
    PortionChoice portion = PortionChoice::Servings;
    Exact portionGrams;  // for PortionChoice::Grams
    // Every figure's value before rounding worked out as an exact fraction.
    // Without it the label sums in fixed point, as the calculation does, with a
    // bound on the error of each division, and works exactly only where that
    // bound leaves a shown figure, a per cent or a level open; the values
    // before rounding are then within 10^-9 of the exact ones.
    bool exactValues = false;
    // A component takes its full declaration unless its share of the recipe is
    // under this many per cent: then its short one.
    Exact shortDeclarationBelow = Exact(kLabelShortDecPercentDefault);
};

struct DeclarationLine {
    Nutrient nutrient = Nutrient::Fat;
    Figure per100;
    std::optional<Figure> perPortion;
    std::optional<Figure> riPer100;  // per cent of the reference intake
    std::optional<Figure> riPerPortion;
};

struct FrontOfPackEntry {
    Nutrient nutrient = Nutrient::Fat;
    FrontOfPackLevel level;
    Figure per100;
    std::optional<Figure> perPortion;
};

enum class WarningKind {
    NoValue,          // empty: nothing entered
    NotDetermined,    // "N"
    Estimate,         // "(..)"
    Bracketed,        // "<..>"
    Trace,            // "Tr"
    CompositionUsed,  // no labelling value: the composition value was used
    MissingIngredient,
    Unquantified,     // the calculation's list of values not determined or estimated
    AllergensAdded,   // the declaration used lacks allergens: the list adds them
    UnnamedCompound,  // the declaration lists ingredients without a name for the whole
};

struct LabelWarning {
    WarningKind kind = WarningKind::NoValue;
    std::optional<Nutrient> nutrient;
    // The ingredients concerned, as positions in Label::ingredientNames, in the
    // order first met.
    std::vector<std::size_t> ingredients;
    std::string component;  // the component of the ingredient list concerned
    std::string text;       // the sentence shown: the English wording of `wording`
    data::Message wording;
};

struct Label {
    std::int64_t recipeId = 0;
    std::string name;
    ProductKind kind = ProductKind::Food;
    Exact weight;                       // grams
    std::optional<Exact> portionGrams;  // with portions
    PortionChoice portionChoice = PortionChoice::None;
    Exact servings;
    bool exactValues = false;            // every Figure::exact is exact (else within 10^-9)
    std::vector<DeclarationLine> lines;  // in declaration order; fibre only with a value
    std::vector<FrontOfPackEntry> frontOfPack;
    std::string ingredients;  // "Ingredients: ..." with "^" bold marks
    std::string allergens;    // "Contains: ..." or ""
    std::vector<LabelWarning> warnings;
    // The distinct names of the recipe's ingredients, in the order first met.
    std::vector<std::string> ingredientNames;

    const DeclarationLine* line(Nutrient n) const;
    // The names of a warning's ingredients.
    std::vector<std::string> namesOf(const LabelWarning& w) const;
};

// A label, or why there is none.
struct LabelOutcome {
    std::optional<Label> label;
    std::string refusal;  // when there is no label
    // The refusal as a translatable text; empty where the calculation or the
    // store worded it (then `refusal` holds its text).
    data::Message wording;
};

// Texts of the refusals.
inline constexpr data::TextSource kNoLines = ALMANOR_TEXT(
    "almanor::reports", "The recipe has no lines, so there is nothing to put on a label.");
inline constexpr data::TextSource kNoWeight =
    ALMANOR_TEXT("almanor::reports",
                 "The recipe weighs nothing, so it has no values per 100 g to put on a label.");
inline constexpr data::TextSource kNegativeWeight =
    ALMANOR_TEXT("almanor::reports",
                 "The recipe weighs less than nothing (quantities below zero), so its values "
                 "cannot be labelled. Please check the quantities.");
inline constexpr data::TextSource kNoServings = ALMANOR_TEXT(
    "almanor::reports",
    "The recipe has %1 portions per recipe, fewer than 1, so it has no portion to label. Enter "
    "the portions per recipe (1 or more), type a portion weight, or choose per 100 g only.");
inline constexpr data::TextSource kRecipeIncludesItself =
    ALMANOR_TEXT("almanor::reports",
                 "No label is made because the recipe \"%1\" includes itself (through its "
                 "sub-recipes), so its figures cannot be worked out. Please remove the line that "
                 "leads back to it.");
inline constexpr data::TextSource kSubRecipeIncludesItself = ALMANOR_TEXT(
    "almanor::reports",
    "No label is made because the sub-recipe \"%1\" of \"%2\" includes itself "
    "(through its sub-recipes), so the figures cannot be worked out. Please remove the "
    "line that leads back to it.");
inline constexpr data::TextSource kAllergensAdded =
    ALMANOR_TEXT("almanor::reports",
                 "The declaration used for %1 does not name the allergens %2, so the ingredient "
                 "list adds them (\"contains ...\"). Please mend the declaration.");
inline constexpr data::TextSource kUnnamedCompound =
    ALMANOR_TEXT("almanor::reports",
                 "The declaration of %1 lists several ingredients without a name for the whole, "
                 "so the ingredient list puts the component's name before it. The declaration "
                 "should name the compound, as in \"Name (ingredient, ingredient)\".");
inline constexpr data::TextSource kBadPortion =
    ALMANOR_TEXT("almanor::reports", "A portion must weigh more than 0 g.");
inline constexpr data::TextSource kNegativeFigure =
    ALMANOR_TEXT("almanor::reports",
                 "A declared value of the recipe comes to less than nothing (quantities below "
                 "zero), so it cannot be labelled. Please check the quantities.");

// Calculates the recipe (the source's editor lines) and builds its label.
LabelOutcome makeLabel(calc::CalcDataSource& source, calc::Recipe& recipe, const LabelRecipe& row,
                       const LabelRequest& request);

}  // namespace almanor::reports::label
