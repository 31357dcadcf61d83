// A small recipe book in memory for the report tests: a crumble of flour,
// sugar and a sub-recipe "Crumble mix" (flour and butter, not marked for
// expansion), with allergens, bold-marked declarations and a name that holds
// markup characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/recipe.h"

namespace almanor::reports::testing {

// Flour, sugar and butter are ingredient ids, the mix and the crumble recipe ids. The five numbers
// differ, so a lookup that confuses the two kinds finds nothing instead of the wrong record.
inline constexpr std::int64_t kFlour = 1;
inline constexpr std::int64_t kSugar = 2;
inline constexpr std::int64_t kButter = 3;
inline constexpr std::int64_t kMix = 50;
inline constexpr std::int64_t kCrumble = 60;
// Markup characters and an unpaired mark: printed as text.
inline const std::string kCrumbleName = "Apple <Crumble> & \"Co\" ^5";

// Leaves the line's name unset; whoever needs one fills it in afterwards, as the constructor of
// CrumbleBook does. With both flags left at their defaults the line stands for a plain ingredient.
inline calc::RecipeLine line(std::int64_t id, std::int64_t recipe, std::int64_t item, double grams,
                             bool isRecipe = false, bool expand = false) {
    calc::RecipeLine l;
    l.id = id;
    l.recipeid = recipe;
    l.itemid = item;
    l.itemisrecipe = isRecipe;
    l.expandthis = expand;
    l.quan = calc::quantityFromStored(grams);
    return l;
}

// Counts the calculation's reads, to tell whether a run recalculated.
class CountingSource final : public calc::CalcDataSource {
  public:
    explicit CountingSource(calc::CalcDataSource& inner) : inner_(inner) {}
    // Goes up by one for each call of editorLines; the other reads are passed on uncounted.
    // Compare the value before and after a step to see whether the lines were read again.
    int editorReads = 0;

    void editorLines(std::vector<calc::RecipeLine>& out) override {
        ++editorReads;
        inner_.editorLines(out);
    }
    void recipeLines(std::int64_t id, std::vector<calc::RecipeLine>& out) override {
        inner_.recipeLines(id, out);
    }
    const calc::IngredientRecord* ingredient(std::int64_t id) override {
        return inner_.ingredient(id);
    }
    const calc::RecipeRecord* recipeRow(std::int64_t id) override { return inner_.recipeRow(id); }
    void allergenLinks(std::int64_t id, bool isRecipe, std::vector<std::int64_t>& out) override {
        inner_.allergenLinks(id, isRecipe, out);
    }
    std::optional<std::string> allergenName(std::int64_t id) override {
        return inner_.allergenName(id);
    }
    std::string unitText(std::string_view field) override { return inner_.unitText(field); }
    std::string fieldCaption(std::string_view field) override { return inner_.fieldCaption(field); }

  private:
    // Held by reference and not owned, so the wrapped source has to outlive this object.
    calc::CalcDataSource& inner_;
};

struct CrumbleBook {
    CrumbleBook() {
        source.addIngredient(kFlour, "Wheat flour", {{"prot", "10"}, {"fat", "1.2"}, {"cho", "70"}},
                             "Flour", "^Wheat^ flour");
        source.addIngredient(kSugar, "Sugar", {{"cho", "100"}, {"totsug", "100"}}, "Sugar",
                             "Sugar");
        // The brackets around the fat value mark an estimate and must survive into the totals: the
        // standard report is expected to print its fat as (43.6g).
        source.addIngredient(kButter, "Butter", {{"prot", "0.5"}, {"fat", "(80)"}, {"na", "Tr"}},
                             "Butter", "Butter (^milk^)");
        source.addRecipe(kMix, "Crumble mix", "Crumble", "Crumble (^wheat^, butter)");
        // The mix weighs 100 + 50 = 150 g, just what the crumble takes of it, so its share comes
        // to 100 g flour and 50 g butter without scaling.
        source.addRecipeLine(line(501, kMix, kFlour, 100));
        source.addRecipeLine(line(502, kMix, kButter, 50));
        // Only the name is stored here. The crumble's own lines reach the calculation through
        // setEditorLines below, unlike those of the mix.
        source.addRecipe(kCrumble, kCrumbleName);
        source.addAllergen(7, "Cereals containing gluten");
        source.addAllergen(8, "Milk");
        source.linkAllergen(7, kFlour, false);
        // Milk hangs on butter, which the crumble contains only inside the mix. A report that
        // lists Milk has therefore looked into the sub-recipe.
        source.linkAllergen(8, kButter, false);
        lines = {line(601, kCrumble, kFlour, 200), line(602, kCrumble, kSugar, 100),
                 line(603, kCrumble, kMix, 150, true)};
        // The names are set before the lines are handed to the source, so that the source receives
        // them complete.
        lines[0].name = "Wheat flour";
        lines[1].name = "Sugar";
        lines[2].name = "Crumble mix";
        source.setEditorLines(lines);
    }

    calc::MemoryDataSource source;
    std::vector<calc::RecipeLine> lines;
};

}  // namespace almanor::reports::testing
