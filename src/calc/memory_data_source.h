// An in-memory CalcDataSource: ingredients, recipes with their stored lines,
// allergens and their links, units and captions, and an editor line set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/data_source.h"

namespace almanor::calc {

// Field name and value text, for building an ingredient.
using FieldValue = std::pair<std::string_view, std::string_view>;

class MemoryDataSource final : public CalcDataSource {
  public:
    // Captions and units start as data::kNutrientFields gives them.
    MemoryDataSource();

    // Adds or replaces an ingredient; fields not given are empty. Throws
    // std::invalid_argument for a field name that is not a nutrient field.
    void addIngredient(std::int64_t id, std::string_view name,
                       std::initializer_list<FieldValue> values, std::string_view shortdec = {},
                       std::string_view fulldec = {});
    void setIngredientValue(std::int64_t id, std::string_view field, std::string_view text);
    void removeIngredient(std::int64_t id);

    // Adds or replaces a recipe row. Its stored lines are kept apart and stay
    // when the row is removed, as in a damaged database.
    void addRecipe(std::int64_t id, std::string_view name, std::string_view shortdec = {},
                   std::string_view fulldec = {});
    void removeRecipe(std::int64_t id);
    // Appends a stored line (`recipelist`) to its recipe, in record order. A line
    // with `deleted` set is stored as a deleted row.
    void addRecipeLine(RecipeLine line);

    void addAllergen(std::int64_t id, std::string_view name);
    // Appends an `alookup` row.
    void linkAllergen(std::int64_t allergenId, std::int64_t itemId, bool itemIsRecipe);

    void setUnit(std::string_view field, std::string_view unit);  // "" removes the row
    void setCaption(std::string_view field, std::string_view caption);

    // The loaded recipe's line set.
    void setEditorLines(std::vector<RecipeLine> lines) { editorLines_ = std::move(lines); }
    std::vector<RecipeLine>& editorLineSet() { return editorLines_; }
    // Loads a stored recipe into the line set as the editor's view does: its
    // live lines whose item exists, by ascending line id, with the item's name.
    void loadEditorLines(std::int64_t recipeId);

    // CalcDataSource
    void editorLines(std::vector<RecipeLine>& out) override;
    void recipeLines(std::int64_t recipeId, std::vector<RecipeLine>& out) override;
    const IngredientRecord* ingredient(std::int64_t id) override;
    const RecipeRecord* recipeRow(std::int64_t id) override;
    void allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                       std::vector<std::int64_t>& out) override;
    std::optional<std::string> allergenName(std::int64_t id) override;
    std::string unitText(std::string_view fieldName) override;
    std::string fieldCaption(std::string_view fieldName) override;

  private:
    struct IngredientRow {
        std::array<std::string, kFieldCount> values;
        std::string name;
        std::string shortdec;
        std::string fulldec;
        IngredientRecord record;  // views into the strings above

        void refreshRecord();
    };
    struct RecipeRow {
        std::string name;
        std::string shortdec;
        std::string fulldec;
        RecipeRecord record;

        void refreshRecord();
    };

    static std::int64_t linkKey(std::int64_t itemId, bool itemIsRecipe) {
        return itemId * 2 + (itemIsRecipe ? 1 : 0);
    }

    // unique_ptr keeps the records' views stable while the maps grow.
    std::unordered_map<std::int64_t, std::unique_ptr<IngredientRow>> ingredients_;
    std::unordered_map<std::int64_t, std::unique_ptr<RecipeRow>> recipes_;
    // Stored lines by recipeid, record order, deleted rows included.
    std::unordered_map<std::int64_t, std::vector<RecipeLine>> lines_;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> links_;
    std::map<std::int64_t, std::string> allergens_;
    std::map<std::string, std::string, std::less<>> units_;
    std::map<std::string, std::string, std::less<>> captions_;
    std::vector<RecipeLine> editorLines_;
};

}  // namespace almanor::calc
