// The recipe calculation object: a recipe's nutrient totals and values per
// 100 g, weight, allergens, unquantified values, and the ingredient
// percentages, worked out from its lines through a CalcDataSource.
//
// Every shown number is what exact arithmetic on the value texts and
// quantities gives. Sums run in 13-place fixed point; a sub-recipe line divides
// by the sub-recipe's weight, so each sum carries a bound on how far such
// divisions may have moved it. Where that bound leaves a rounding open (a value
// at or next to a half), that value is worked out again in exact fractions.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/data_source.h"
#include "calc/decimal.h"
#include "calc/energy.h"
#include "calc/idtable.h"
#include "calc/messages.h"
#include "calc/rational.h"
#include "calc/value_text.h"
#include "calc/visitrecord.h"

namespace almanor::calc {

// Position of the edible proportion, the last summed field.
inline constexpr std::size_t kEdiblePosition = kFieldCount - 1;

// Running totals: one amount and one value type per field.
struct Totals {
    std::array<Decimal, kFieldCount> amount{};
    std::array<char, kFieldCount> type{};
    // Sum of weight x edible proportion / 100 over the lines summed so far (the
    // scale of the amounts, which are per 100 g); the proportion itself,
    // amount[kEdiblePosition], is 100 x this over the weight, set when a
    // calculation finishes.
    Decimal edibleWeight;
    std::bitset<kFieldCount> overflow;  // fields whose amount could not be held
    // At least the magnitude of every amount but the edible proportion's, as
    // the line sums keep it: while a line cannot take it past Decimal's range,
    // the line is summed without checking each field.
    Int128 bound = 0;
    // How far each amount (at kEdiblePosition: edibleWeight) may be from its
    // exact value, in units of the last place; 0 while no division rounded it.
    std::array<double, kFieldCount> error{};

    Totals() { type.fill(kTypePlain); }
};

// A component of the ingredient percentages.
struct TempWeightRow {
    std::int64_t id = 0;
    bool itemIsRecipe = false;
    std::string name;
    Decimal exactWeight;  // grams as summed
    double error = 0;     // how far exactWeight may be from exact, in units of the last place
    Decimal weight;       // whole grams, adjusted to add up to the rounded total
    Decimal percent;      // whole percent, adjusted to add up to 100
    // The declaration chosen for the percent, with the allergen words it lacks
    // added (`addedAllergens`).
    std::string declare;
    std::vector<std::string> addedAllergens;
    bool declared = false;           // the component was found and `declare` chosen
    bool shortDeclaration = false;   // `declare` begins with the short declaration
    std::size_t declaredLength = 0;  // the length of that declaration within `declare`
    // The names of the allergens assigned to the component, directly or through
    // its sub-recipes, in name order.
    std::vector<std::string> allergenNames;
    std::size_t order = 0;  // position in which the component was added
    // The weights could not be held: weight and percent are not known and are
    // shown as kOverflowText (the declaration is then the full one).
    bool overflow = false;
};

// A component's declaration as chosen: its short or full declaration as
// stored, and the allergen words it lacks (missingAllergenWords).
struct ComponentDeclaration {
    bool found = false;  // the ingredient or sub-recipe exists
    std::string name;
    std::string text;
    std::vector<std::string> addedAllergens;
};

// A row handed out by givenWeights.
struct GivenWeight {
    std::string name;
    Decimal weight;
    Decimal percent;
    std::string declaration;  // without surrounding blanks

    friend bool operator==(const GivenWeight&, const GivenWeight&) = default;
};

enum class CalcWarningCode {
    NumberTooLarge,        // texts::numberTooLarge
    RecipeContainsItself,  // texts::containsItself
    NegativeWeight,        // texts::negativeWeight
};

// The translatable text of a warning code.
constexpr data::TextSource warningText(CalcWarningCode code) {
    switch (code) {
        case CalcWarningCode::RecipeContainsItself:
            return texts::containsItself();
        case CalcWarningCode::NegativeWeight:
            return texts::negativeWeight();
        case CalcWarningCode::NumberTooLarge:
            break;
    }
    return texts::numberTooLarge();
}

// Something the caller must tell the user about; the calculation went on.
struct CalcWarning {
    CalcWarningCode code = CalcWarningCode::NumberTooLarge;
    std::string_view message;   // the English text for the code
    std::int64_t recipeId = 0;  // the repeated recipe, the recipe or the component concerned
    std::int64_t lineId = 0;    // the line that refers to the repeated recipe
    std::string field;          // the field or quantity that did not fit

    // The message as a translatable text, for the windows to word.
    data::Message wording() const { return data::message(warningText(code)); }

    friend bool operator==(const CalcWarning&, const CalcWarning&) = default;
};

// A warning with the text of its code.
inline CalcWarning makeWarning(CalcWarningCode code, std::int64_t recipeId, std::int64_t lineId = 0,
                               std::string field = {}) {
    return CalcWarning{code, warningText(code).text, recipeId, lineId, std::move(field)};
}

class Recipe {
  public:
    explicit Recipe(CalcDataSource& source);

    // Computes every result from the source's editor lines. The recipe id only
    // finds the allergens assigned to the recipe itself and roots the guard
    // against sub-recipe cycles. Returns the warnings of this calculation.
    const std::vector<CalcWarning>& calcValues(std::int64_t recipeId, bool checkUnquantified);

    // Adds a sub-recipe line to `totals`; returns the weight in grams it adds.
    Decimal addSubRecipeLine(Totals& totals, const RecipeLine& line);
    // Adds an ingredient line to `totals` and `weight`; false when the
    // ingredient does not exist (nothing is added but its allergens).
    bool addIngredientLine(Totals& totals, const RecipeLine& line, Decimal& weight);

    bool showUnits() const { return showUnits_; }
    // Rebuilds unitStrings: the fields' unit texts when on, empty texts when off.
    void setShowUnits(bool on);
    // Empty until built by setShowUnits or the first calcValues.
    const std::vector<std::string>& unitStrings() const { return unitStrings_; }

    int fieldCount() const { return data::kNutridatFieldCount; }
    const std::vector<std::string>& fieldTotals() const { return fieldTotals_; }
    const std::vector<std::string>& per100Totals() const { return per100Totals_; }
    Decimal totalWeight() const { return totalWeight_; }
    // The weight could not be held: totalWeight is not the recipe's weight and
    // is shown as kOverflowText.
    bool weightOverflow() const { return weightOverflow_; }
    // The names of the allergens of the recipe and its lines, ", " between them.
    const std::string& allergenText() const { return allergenText_; }
    bool checksUnquantified() const { return checkUnquantified_; }
    // What the last calculation read of ingredient `id`: each value field at 9
    // places (detail::valueAmountNano of its text as stored, 0 where that does
    // not read) and whether it read; nulls where the calculation read the
    // ingredient from another source than `source`, did not read it, or it
    // does not exist.
    struct ReadValues {
        const std::uint64_t* nano = nullptr;  // kFieldCount of them
        const bool* readable = nullptr;
    };
    ReadValues readValues(const CalcDataSource& source, std::int64_t id) const {
        const IngredientValues* v = &source == &source_ ? ingredients_.find(id) : nullptr;
        if (v == nullptr || !v->exists) {
            return {};
        }
        return {v->nano.data(), v->readable.data()};
    }
    // Written when first asked for after a calculation (from what it read).
    const std::string& unquantifiedList() const {
        if (!pendingNotes_.empty()) {
            writeNotes();
        }
        return unquantifiedList_;
    }
    const VisitRecord& tempList() const { return tempList_; }
    // The lines of recipe `recipeId` as the last calcValues read them (read
    // now for a recipe it did not).
    const std::vector<RecipeLine>& subRecipeLines(std::int64_t recipeId) {
        return linesOf(recipeId);
    }
    const std::vector<std::int64_t>& allergenIds() const { return allergenIds_; }
    const std::vector<CalcWarning>& valueWarnings() const { return valueWarnings_; }

    // Energy texts by the energy rule from a row's value texts (the caller's
    // current `nutridat` record, e.g. the totals row).
    static EnergyTexts adjustCalories(std::span<const std::string_view> row) {
        return energyTexts(row);
    }
    static EnergyTexts adjustCalories(std::span<const std::string> row) { return energyTexts(row); }

    // Fills tempWeights from the lines of the last calcValues (the line set as
    // that calculation read it, each line with the tempList row it wrote). With
    // `forceExpansion` every sub-recipe is expanded into its components.
    // The recipe id roots the cycle guard. Returns the warnings of this run.
    const std::vector<CalcWarning>& calcPercents(std::int64_t recipeId, bool forceExpansion);
    // Adds the components of a sub-recipe, as the last calcValues visited it,
    // scaled by `factor`.
    void expandSubRecipe(std::int64_t subRecipeId, Decimal factor);
    // Adds grams to a component; an ingredient and a sub-recipe of the same id
    // are different components.
    void addToTempWeights(Decimal weight, std::int64_t id, bool isRecipe);
    // tempWeights as (name, weight, percent, declaration) rows in table order;
    // empty when there are none.
    void givenWeights(std::vector<GivenWeight>& out) const;

    // A component's short (`shortOne`) or full declaration, and the allergen
    // words it lacks; an empty declaration is checked as the component's name.
    ComponentDeclaration declarationOf(const TempWeightRow& row, bool shortOne);

    Decimal shortDeclarationPercent() const { return shortDeclarationPercent_; }
    void setShortDeclarationPercent(Decimal percent) { shortDeclarationPercent_ = percent; }
    // The sum of the components' whole-gram weights.
    Decimal roundedTotalWeight() const { return roundedTotalWeight_; }
    // The percentage weights could not be held (every row has `overflow`).
    bool percentOverflow() const { return percentOverflow_; }
    // In descending weight order, equal weights in the order they were added.
    const std::vector<TempWeightRow>& tempWeights() const { return tempWeights_; }
    const std::vector<CalcWarning>& percentWarnings() const { return percentWarnings_; }

  private:
    // Fields, 64 to a word.
    using OverflowWords = std::array<std::uint64_t, (kFieldCount + 63) / 64>;
    // The notes of unquantifiedList as bits: 2x for field x not determined,
    // 2x + 1 for it estimated.
    using NoteWords = std::array<std::uint64_t, (2 * kEdiblePosition + 63) / 64>;
    // An ingredient as one calculation reads it: its value texts read once.
    struct IngredientValues {
        bool exists = false;
        bool noted = false;                             // looked at for unquantifiedList
        std::array<std::uint64_t, kFieldCount> nano{};  // valueAmount at 9 places, else 0
        std::array<bool, kFieldCount> readable{};       // nano holds the amount
        // detail::valueKind of the first character (kKindNotDetermined: the text begins with "N")
        std::array<std::uint8_t, kFieldCount> kind{};
        std::array<bool, kFieldCount> estimated{};  // the text holds "("
        // The largest nano of a summed field (the edible proportion apart).
        std::uint64_t largestNano = 0;
        // Summed fields whose text holds a number too large to read, 64 to a word.
        OverflowWords unreadable{};
        std::string name;
        std::vector<std::int64_t> allergens;
        // The last block written for unquantifiedList from this table entry,
        // and what it was written from: a recalculation that meets the same
        // ingredient here with the same notes takes the block as it is.
        std::string noteBlock;
        std::string noteName;
        NoteWords noteBits{};
    };
    // A sub-recipe worked out once per calculation.
    struct SubRecipe {
        Totals totals;
        Decimal weight;
        std::size_t segment = VisitRecord::kNoSegment;  // its rows in the tempList
    };
    // A component share of an expanded sub-recipe, per unit of its factor.
    struct Share {
        std::int64_t key = 0;  // id x 2, + 1 for a sub-recipe
        Decimal weight;
        double error = 0;  // units of the last place
    };
    struct ExactShare {
        std::int64_t key = 0;
        Rational weight;
    };
    // Whether each recipe's walk can meet a cycle of sub-recipes (beyond the
    // loaded recipe, which is always cut): only a recipe that cannot is walked
    // alike on every path and so worked out once.
    class CycleReach {
      public:
        void reset(std::int64_t root) {
            root_ = root;
            state_.clear();
        }
        // children(id, f) calls f(child) for each recipe the walk of id enters.
        template <class Children>
        bool sharable(std::int64_t id, const Children& children) {
            if (const std::uint8_t* found = state_.find(id)) {
                return *found == kSharable;
            }
            return visit(id, children);
        }

      private:
        enum : std::uint8_t { kActive, kSharable, kNotSharable };
        template <class Children>
        bool visit(std::int64_t id, const Children& children) {
            bool added = false;
            std::uint8_t& state = state_.get(id, added);
            state = kActive;
            bool ok = true;
            children(id, [&](std::int64_t child) {
                if (child == root_) {
                    return;
                }
                const std::uint8_t* found = state_.find(child);
                if (found == nullptr) {
                    ok = visit(child, children) && ok;
                } else if (*found != kSharable) {
                    ok = false;
                }
            });
            state = ok ? kSharable : kNotSharable;
            return ok;
        }
        std::int64_t root_ = 0;
        IdTable<std::uint8_t> state_;
    };

    // A scale factor num / den, kept apart so that each weight is divided once;
    // num may be off its exact value by up to `error` units of the last place.
    struct Factor {
        Decimal num;
        Decimal den;
        double error = 0;
    };
    // Exact sums of the fields being worked out again, in units of the last
    // place of Decimal; `edible` is the edible weight.
    struct ExactTotals {
        std::vector<Rational> amount;
        Rational edible;
    };

    void expand(std::int64_t subRecipeId, Factor factor);
    const std::vector<Share>* sharesOf(std::int64_t subRecipeId, std::vector<Share>& local);
    const std::vector<ExactShare>* exactSharesOf(std::int64_t subRecipeId,
                                                 std::vector<ExactShare>& local);
    template <class ShareRow, class AddRow>
    const std::vector<ShareRow>* expansionOf(
        std::int64_t subRecipeId, std::unordered_map<std::int64_t, std::vector<ShareRow>>& cache,
        std::vector<ShareRow>& local, const AddRow& addRow);
    bool onExpandPath(std::int64_t recipeId) const;
    bool expansionSharable(std::int64_t subRecipeId);
    void percentOverflowed(std::int64_t id);
    void addWeight(Decimal weight, std::int64_t id, bool isRecipe, double error);
    void finishPercents();
    // The allergen ids assigned to a sub-recipe and everything in it, as the
    // last calculation visited it (each sub-recipe worked out once).
    const std::vector<std::int64_t>& subRecipeAllergens(std::int64_t recipeId);
    std::vector<std::string> allergenNamesOf(const TempWeightRow& row);
    bool percentRoundingIsCertain(Decimal exactTotal, double totalError) const;
    Decimal exactPercents();
    void addExact(std::vector<Rational>& weights, const Rational& weight, std::int64_t id,
                  bool isRecipe);
    void exactValues(Totals& totals, Decimal weight, const std::vector<std::size_t>& positions,
                     bool edible);
    Decimal exactRecipe(ExactTotals& totals, const RecipeLine& line);
    void exactIngredient(ExactTotals& totals, const RecipeLine& line, Decimal& weight);
    void buildTempListIndex();
    void finishTotals(Totals& totals, Decimal weight);
    void buildAllergens();
    void writeNotes() const;
    void noteUnquantified(IngredientValues& v) const;
    const std::vector<std::string>& noteLines() const;
    // Adds a warning unless the list has it.
    static void addWarning(std::vector<CalcWarning>& list, CalcWarning warning);
    static void overflowed(std::vector<CalcWarning>& list, std::int64_t id, std::string field);
    // Marks a walk of the lines; the outermost one starts with empty caches.
    class WalkScope {
      public:
        WalkScope(Recipe& recipe, bool fresh);
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        ~WalkScope();

      private:
        Recipe& recipe_;
        bool outer_ = false;
    };
    void walkSubRecipe(std::int64_t subRecipeId, SubRecipe& result);
    const std::vector<RecipeLine>& linesOf(std::int64_t recipeId);
    IngredientValues& ingredientValues(std::int64_t id);
    bool sharable(std::int64_t recipeId);

    CalcDataSource& source_;

    // Results of calcValues.
    Decimal totalWeight_;
    std::vector<std::string> unitStrings_;
    std::vector<std::string> fieldTotals_;
    std::vector<std::string> per100Totals_;
    std::string allergenText_;
    // The list as far as written, and the ingredients whose notes follow, in
    // order (entries of ingredients_, written before the table is reused).
    mutable std::string unquantifiedList_;
    mutable std::vector<IngredientValues*> pendingNotes_;
    VisitRecord tempList_;
    std::vector<std::int64_t> allergenIds_;
    std::vector<CalcWarning> valueWarnings_;

    std::vector<std::int64_t> path_;  // recipes being walked, outermost first
    std::vector<RecipeLine> editorLines_;
    std::vector<std::ptrdiff_t> topRows_;  // tempList row (in rows()) of each editor line, or -1
    // What one calculation reads and works out once (an IdTable keeps
    // references to its elements while it grows, and their memory for the
    // next calculation).
    IdTable<std::vector<RecipeLine>> storedLines_;
    IdTable<IngredientValues> ingredients_;
    IdTable<SubRecipe> subRecipes_;
    std::unordered_map<std::int64_t, ExactTotals> exactSubRecipes_;
    std::unordered_map<std::int64_t, Decimal> exactSubWeights_;
    CycleReach cycleReach_;
    std::size_t segment_ = 0;                  // tempList segment being written
    bool walking_ = false;                     // inside calcValues
    std::vector<std::size_t> exactPositions_;  // fields of the running exact pass
    // The lines of unquantifiedList, "\t\t", the head and the field's
    // caption: at 2x a field x not determined, at 2x + 1 one estimated; built
    // when first needed. The captions come with the
    // database catalogue, which does not change under an open data source.
    mutable std::vector<std::string> noteLines_;
    // tempList rows of each sub-recipe, each line once.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> tempListIndex_;

    // Results of calcPercents.
    Decimal shortDeclarationPercent_ = Decimal::fromInteger(25);
    Decimal roundedTotalWeight_;
    std::vector<TempWeightRow> tempWeights_;
    std::unordered_map<std::int64_t, std::size_t> weightRows_;  // component key -> row
    std::vector<std::int64_t> expandPath_;
    std::unordered_map<std::int64_t, std::vector<Share>> shares_;
    std::unordered_map<std::int64_t, std::vector<ExactShare>> exactShares_;
    CycleReach expansionReach_;
    std::vector<CalcWarning> percentWarnings_;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> subRecipeAllergens_;

    bool showUnits_ = false;
    bool checkUnquantified_ = false;
    bool weightOverflow_ = false;
    bool percentOverflow_ = false;
    bool tempListIndexBuilt_ = false;
    bool forceExpansion_ = false;
};

// The percentage window's text: per component its name, " (", the percent or
// "<1" for 0, "%) (", the weight, "g)" and the declaration, each line ended by
// CR LF; "No Ingredients specified" without components.
std::string percentDisplayText(std::span<const TempWeightRow> rows);

}  // namespace almanor::calc
