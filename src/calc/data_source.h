// What the recipe calculation reads, and nothing more. The program implements
// it over the recipe editor's data workspace; tests and benchmarks use the
// in-memory MemoryDataSource.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/nutrients.h"

namespace almanor::calc {

inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(data::kNutridatFieldCount);

// Quantities are N(8,2) numbers; the calculation takes them as whole hundredths.
// A value no recipe can hold (damaged data) becomes one the calculation refuses
// as too large, rather than an unspecified conversion.
inline std::int64_t quantityFromStored(double quan) {
    constexpr double kLimit = 1e17;
    if (!(quan * 100.0 < kLimit && quan * 100.0 > -kLimit)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return std::llround(quan * 100.0);
}
inline double quantityToStored(std::int64_t hundredths) {
    return static_cast<double>(hundredths) / 100.0;
}

// One recipe line: a `recipeedit` row of the loaded recipe, or a stored
// `recipelist` row of a sub-recipe.
struct RecipeLine {
    std::int64_t id = 0;
    std::int64_t recipeid = 0;
    std::int64_t quan = 0;  // hundredths: grams, or whole sub-recipes when `portion`
    bool portion = false;
    std::int64_t itemid = 0;
    bool itemisrecipe = false;
    bool expandthis = false;
    std::string name;      // the item's name (editor lines; empty for stored lines)
    bool deleted = false;  // deletion mark of an editor line

    friend bool operator==(const RecipeLine&, const RecipeLine&) = default;
};

// An ingredient's row as the calculation reads it. The views stay valid until
// the next call of CalcDataSource::ingredient() or a change of the data.
struct IngredientRecord {
    std::array<std::string_view, kFieldCount> values;  // value texts in kNutrientFields order
    std::string_view name;
    std::string_view shortdec;
    std::string_view fulldec;
};

// A recipe's row (`recipegroup`). Views valid until the next recipeRow() call.
struct RecipeRecord {
    std::string_view name;
    std::string_view shortdec;
    std::string_view fulldec;
};

class CalcDataSource {
  public:
    CalcDataSource() = default;
    CalcDataSource(const CalcDataSource&) = delete;
    CalcDataSource& operator=(const CalcDataSource&) = delete;
    virtual ~CalcDataSource() = default;

    // The loaded recipe's line set, in its order (stored lines by ascending id,
    // lines added since loading after them), unsaved changes and deletion
    // marks included. Replaces the contents of `out`.
    virtual void editorLines(std::vector<RecipeLine>& out) = 0;

    // The live stored lines of a recipe (`recipelist` by `recipeid`), in index
    // order, equal keys in record order. Replaces the contents of `out`.
    virtual void recipeLines(std::int64_t recipeId, std::vector<RecipeLine>& out) = 0;

    // An ingredient (`nutridat` by `id`); nullptr when there is none.
    virtual const IngredientRecord* ingredient(std::int64_t id) = 0;

    // A recipe (`recipegroup` by `id`); nullptr when there is none.
    virtual const RecipeRecord* recipeRow(std::int64_t id) = 0;

    // Appends to `out` the allergen id of every live `alookup` row of the item.
    virtual void allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                               std::vector<std::int64_t>& out) = 0;

    // An allergen's name (`allergens` by `id`); nullopt when there is none.
    virtual std::optional<std::string> allergenName(std::int64_t id) = 0;

    // The trimmed `unit` of the `nlookup` row for a field name; "" when none.
    virtual std::string unitText(std::string_view fieldName) = 0;

    // The caption the database stores for a `nutridat` field.
    virtual std::string fieldCaption(std::string_view fieldName) = 0;
};

}  // namespace almanor::calc
