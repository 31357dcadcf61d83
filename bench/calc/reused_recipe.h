// The benchmarks' recipe of 40 lines whose sub-recipes nest four levels deep
// and are reused, so that one calcValues visits over 2,000 lines, on 200
// ingredients with value texts as food tables print them. The data is the
// same at every run (a fixed pseudo-random sequence).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/recipe.h"

namespace almanor::bench {

// Deterministic pseudo-random numbers, so that every run measures the same data.
class Lcg {
  public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint64_t state_ = 42;
};

// A value text as food tables print them: mostly plain numbers, some markers.
inline std::string valueText(Lcg& rng) {
    const int kind = rng.below(100);
    const int whole = rng.below(500);
    const int tenths = rng.below(10);
    std::string number = std::to_string(whole) + "." + std::to_string(tenths);
    if (kind < 8) {
        return "";
    }
    if (kind < 13) {
        return "N";
    }
    if (kind < 18) {
        return "Tr";
    }
    if (kind < 25) {
        return "(" + number + ")";
    }
    if (kind < 28) {
        return "<" + number + ">";
    }
    if (kind < 40) {
        return "0." + std::to_string(rng.below(100));
    }
    return number;
}

struct ReusedRecipe {
    static constexpr std::int64_t kTop = 1;  // the recipe in the editor
    static constexpr int kIngredients = 200;

    calc::MemoryDataSource source;
    std::int64_t nextLine = 1000;

    calc::RecipeLine line(std::int64_t recipe, std::int64_t item, bool isRecipe, std::int64_t quan,
                          bool portion = false, bool expand = false) {
        calc::RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = item;
        l.itemisrecipe = isRecipe;
        l.quan = quan;
        l.portion = portion;
        l.expandthis = expand;
        return l;
    }

    // The ingredients' short declaration and their full one by id.
    explicit ReusedRecipe(
        std::string shortDec = "short", const std::function<std::string(int id)>& fullDec =
                                            [](int) { return std::string("full"); }) {
        Lcg rng;
        for (int id = 1; id <= kIngredients; ++id) {
            source.addIngredient(id, "Ingredient " + std::to_string(id), {}, shortDec, fullDec(id));
            for (std::size_t x = 0; x < calc::kFieldCount; ++x) {
                const std::string text = x == calc::kEdiblePosition
                                             ? "0." + std::to_string(50 + rng.below(50))
                                             : valueText(rng);
                source.setIngredientValue(id, data::kNutrientFields[x].name, text);
            }
            source.addAllergen(id, "Allergen " + std::to_string(id % 14));
            if (id % 3 == 0) {
                source.linkAllergen(id % 14, id, false);
            }
        }
        // Four levels of four recipes each; level n uses recipes of level n + 1.
        // Level 4 (ids 40..43): 8 ingredient lines. Level 3 (30..33): 6 and 2
        // sub-recipes. Level 2 (20..23): 5 and 3. Level 1 (10..13): 6 and 2.
        const std::array<std::array<int, 2>, 4> shape = {{{6, 2}, {5, 3}, {6, 2}, {8, 0}}};
        for (int level = 4; level >= 1; --level) {
            const auto [ingredients, subs] = shape[static_cast<std::size_t>(level - 1)];
            for (int r = 0; r < 4; ++r) {
                const std::int64_t id = level * 10 + r;
                source.addRecipe(id, "Recipe " + std::to_string(id), "short", "full");
                for (int i = 0; i < ingredients; ++i) {
                    source.addRecipeLine(
                        line(id, 1 + rng.below(kIngredients), false, 100 + rng.below(50000)));
                }
                for (int s = 0; s < subs; ++s) {
                    const std::int64_t sub = (level + 1) * 10 + rng.below(4);
                    const bool portion = s % 2 == 0;
                    source.addRecipeLine(
                        line(id, sub, true, portion ? 50 + rng.below(200) : 1000 + rng.below(50000),
                             portion, s == 0));
                }
            }
        }
        // The recipe in the editor: 28 ingredients and 12 level-1 sub-recipes.
        std::vector<calc::RecipeLine> top;
        for (int i = 0; i < 40; ++i) {
            if (i % 10 < 7) {
                top.push_back(
                    line(kTop, 1 + rng.below(kIngredients), false, 100 + rng.below(90000)));
            } else {
                top.push_back(line(kTop, 10 + rng.below(4), true, 100 + rng.below(900), i % 2 == 0,
                                   i % 3 == 0));
            }
        }
        source.setEditorLines(std::move(top));
    }
};

}  // namespace almanor::bench
