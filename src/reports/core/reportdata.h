// What each report is given, gathered from the calculation without Qt: the
// standard and full recipe reports ("RECIPEEDIT", "FULLREPORT") and the
// ingredient report ("nutridat"). Texts are kept as the data holds them
// (bold marks included); the templates receive them as markup (markup.h) under the
// names the comments give.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/data_source.h"
#include "calc/recipe.h"

namespace almanor::reports {

enum class ReportKind { Standard, Full, Ingredient };

// The report definition of a kind: "RECIPEEDIT", "FULLREPORT", "nutridat".
std::string_view reportName(ReportKind kind);
// The title printed at the top: "Recipe Report", "Full Recipe Report", "Ingredient Report".
std::string_view reportTitle(ReportKind kind);

// The footer texts of `repparams`.
struct FooterTexts {
    std::string codetail;    // "Section A"
    std::string disclaimer;  // "Section B"
};

struct LineRow {
    std::string amount;  // "250", "2.5"
    std::string unit;    // "Grammes" or "Portions"
    std::string item;
    bool isRecipe = false;
    bool expanded = false;
};

struct NutrientRow {
    std::string field;       // `nutridat` field name
    std::string caption;     // the catalogue's caption
    std::string unit;        // the catalogue's unit text
    std::string value;       // a recipe's total, or an ingredient's value per 100 g
    std::string per100;      // a recipe's value per 100 g (empty for an ingredient)
    std::string perPortion;  // a recipe's value per portion (empty without portions)
};

struct NutrientGroup {
    std::string title;
    std::vector<NutrientRow> rows;
};

struct ShareRow {
    std::string name;
    std::string weight;   // whole grams
    std::string percent;  // whole percent, "<1" for 0
    std::string declaration;
};

// The recipe's serving data as its editor holds them: the portions per recipe
// (0 when none are set) and what a portion is ("slice").
struct ServingData {
    double portions = 0;
    std::string description;
};

struct RecipeReportData {
    ReportKind kind = ReportKind::Standard;
    std::int64_t recipeId = 0;
    std::string recipeName;     // {{lcRecipeName}}
    std::string totalWeight;    // {{lcTotalWeight}}: whole grams and "g", no blanks
    std::string allergensLine;  // {{lcAllergens}}: "Allergens: " and the allergen text
    std::string allergens;      // the allergen text alone
    std::string energyKj;       // the totals' energy (adjusted in the full report)
    std::string energyKcal;
    std::string per100Kj;
    std::string per100Kcal;
    // With portions per recipe: their number ("4"), a portion's weight
    // ("112.5g") and description, and the energy per portion.
    std::string portions;
    std::string portionWeight;
    std::string portionText;
    std::string perPortionKj;
    std::string perPortionKcal;
    std::vector<LineRow> lines;
    std::vector<NutrientGroup> groups;
    std::vector<ShareRow> ingredients;  // the full report's ingredient list, largest first
    std::string unquantified;           // the values not determined or estimated, a note a line
    FooterTexts footer;
};

// Runs the calculation as the report needs it and gathers the report's data.
// Standard: calcValues. Full: calcValues, the percentages with every
// sub-recipe expanded, the adjusted energy in the totals; afterwards the
// percentages are computed again with each line's own expand choice, so the
// recipe's percentage results are as before. Values carry their units; when
// the recipe shows none, its unit setting and its results are put back. With
// portions, each total is also given per portion: the total as shown divided
// by the portions, rounded once as the value per 100 g is.
RecipeReportData buildRecipeReport(calc::Recipe& recipe, calc::CalcDataSource& source,
                                   std::int64_t recipeId, std::string_view recipeName,
                                   ReportKind kind, FooterTexts footer, ServingData serving = {});

// A total's text (with its unit and qualifier, "(12.3g)", "4.0g*", "Tr")
// divided by `portions`, written as the calculation writes amounts.
std::string perPortionText(std::string_view total, std::string_view unit, calc::Decimal portions);

struct IngredientReportData {
    std::string name;
    // The energy texts as the ingredient editor shows them.
    std::string energyKj;           // {{tempkj}}
    std::string energyKcal;         // {{tempkcals}}
    std::string labelEnergyKj;      // {{templkj}}: labelling energy
    std::string labelEnergyKcal;    // {{templkcals}}
    std::string totalPhytosterols;  // {{tempTotPhytos}}
    std::string allergens;          // {{tempAllergens}}
    std::string shortDeclaration;   // {{shortdec}}
    std::string fullDeclaration;    // {{fulldec}}
    std::vector<NutrientGroup> groups;
    FooterTexts footer;
};

// Where the captions and units of the nutrient fields come from.
class FieldCatalogue {
  public:
    FieldCatalogue() = default;
    FieldCatalogue(const FieldCatalogue&) = delete;
    FieldCatalogue& operator=(const FieldCatalogue&) = delete;
    virtual ~FieldCatalogue() = default;
    virtual std::string caption(std::string_view field) = 0;
    virtual std::string unit(std::string_view field) = 0;
};

// The catalogue of a calculation's data source.
class SourceCatalogue final : public FieldCatalogue {
  public:
    explicit SourceCatalogue(calc::CalcDataSource& source) : source_(source) {}
    std::string caption(std::string_view field) override { return source_.fieldCaption(field); }
    std::string unit(std::string_view field) override { return source_.unitText(field); }

  private:
    calc::CalcDataSource& source_;
};

// An ingredient row: its value texts in data::kNutrientFields order.
struct IngredientInput {
    std::vector<std::string> values;
    std::string name;
    std::string shortDeclaration;
    std::string fullDeclaration;
    std::string allergens;  // the allergen text the report prints
};

// `catalogue` gives the captions and units.
IngredientReportData buildIngredientReport(const IngredientInput& input, FieldCatalogue& catalogue,
                                           FooterTexts footer);
inline IngredientReportData buildIngredientReport(const IngredientInput& input,
                                                  calc::CalcDataSource& source,
                                                  FooterTexts footer) {
    SourceCatalogue catalogue(source);
    return buildIngredientReport(input, catalogue, std::move(footer));
}

// A whole number of a Decimal, rounded halves away from zero.
std::string wholeText(calc::Decimal value);
// A stored quantity (hundredths) as the shortest decimal text: "250", "2.5".
std::string quantityText(std::int64_t hundredths);

}  // namespace almanor::reports
