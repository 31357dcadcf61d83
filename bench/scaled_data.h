// Data directories of a user's size and of multiples of it, for the
// benchmarks that compare how a cost grows with the data: scale 1 holds 2,500
// ingredients with every value filled, in 50 groups, and 1,000 recipes of 20
// lines under 20 headings, made of chains of five recipes in which each one
// uses the next (sub-recipes four deep), with allergen links on every tenth
// ingredient. Scale k multiplies every count by k. The measured recipe, the
// top of the first chain, has the same rows at every scale.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/passphrase.h"
#include "data/reference_lists.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "sample_rows.h"
#include "user_cipher.h"

namespace almanor::bench {

struct ScaledDirectory {
    std::filesystem::path directory;             // a data directory ("nutri.dbc")
    std::optional<data::CipherSettings> cipher;  // what it opens with; none when plain
    std::int64_t recipeId = 0;  // the measured recipe: 20 lines, sub-recipes four deep, the
                                // same rows at every scale
};

inline constexpr int kScaledIngredients = 2500;
inline constexpr int kScaledGroups = 50;
inline constexpr int kScaledRecipes = 1000;
inline constexpr int kScaledHeadings = 20;
inline constexpr int kScaledLines = 20;
inline constexpr int kScaledChain = 5;  // a recipe and the four below it
// Recipe ids start above the headings' ids; the measured recipe is the first.
inline constexpr std::int64_t kScaledFirstRecipe = 1000001;

namespace scaled_detail {

inline void fail(const char* what, const data::Error& error) {
    std::fprintf(stderr, "scaled data: %s: %s\n", what, error.describe().c_str());
    std::exit(1);
}

template <typename Outcome>
void must(const Outcome& outcome, const char* what) {
    if (!outcome) {
        fail(what, outcome.error());
    }
}

inline data::Status fill(data::Workspace& workspace, int scale) {
    data::Connection& c = workspace.database().connection();
    const int ingredients = kScaledIngredients * scale;
    const int groups = kScaledGroups * scale;
    const int recipes = kScaledRecipes * scale;
    const int headings = kScaledHeadings * scale;
    std::mt19937 random(11);
    // The workspace stages only its cursors' changes: the rows written here
    // directly get a transaction of their own.
    auto transaction = data::Transaction::begin(c);
    if (!transaction) {
        return transaction.error();
    }

    auto group = c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,?,?,5)");
    if (!group) {
        return group.error();
    }
    for (int g = 1; g <= groups; ++g) {
        // One group in ten at the top, the others under them.
        const int parent = g % 10 == 1 ? 0 : g - (g - 1) % 10;
        ALMANOR_TRY(group->reset());
        ALMANOR_TRY(group->bind(1, std::int64_t{g}));
        ALMANOR_TRY(group->bind(2, static_cast<double>(parent)));
        ALMANOR_TRY(group->bind(3, std::string_view("Group " + std::to_string(g))));
        ALMANOR_TRY(group->run());
    }

    auto item =
        c.prepare(nutridatInsertSql("id, parentid, name, image, shortdec, fulldec", "?,?,?,3,?,?"));
    if (!item) {
        return item.error();
    }
    std::uniform_int_distribution<int> amount(0, 99999);
    for (int i = 1; i <= ingredients; ++i) {
        ALMANOR_TRY(item->reset());
        ALMANOR_TRY(item->bind(1, std::int64_t{i}));
        ALMANOR_TRY(item->bind(2, static_cast<double>(1 + (i - 1) % groups)));
        ALMANOR_TRY(item->bind(3, std::string_view("Ingredient " + std::to_string(i))));
        ALMANOR_TRY(item->bind(4, std::string_view("Ingredient " + std::to_string(i))));
        ALMANOR_TRY(item->bind(
            5, std::string_view(i % 7 == 0 ? "Flour (^wheat^), water" : "Vegetables, salt")));
        bindValueFields(*item, 6, random, amount);
        ALMANOR_TRY(item->run());
    }

    // The mandated allergens, which the new directory's reference rows number
    // from 1 (they are written with the same transaction, so not readable yet).
    const auto allergenCount = static_cast<std::int64_t>(data::mandatedAllergens().size());
    {
        auto link =
            c.prepare("INSERT INTO alookup (id, allergen, itemid, itemisrecipe) VALUES (?,?,?,0)");
        if (!link) {
            return link.error();
        }
        std::int64_t id = 1;
        for (int i = 10; i <= ingredients; i += 10) {
            ALMANOR_TRY(link->reset());
            ALMANOR_TRY(link->bind(1, id++));
            ALMANOR_TRY(link->bind(2, 1 + (i / 10) % allergenCount));
            ALMANOR_TRY(link->bind(3, std::int64_t{i}));
            ALMANOR_TRY(link->run());
        }
    }

    auto node = c.prepare("INSERT INTO recipegroup (id, parentid, name, image) VALUES (?,?,?,?)");
    if (!node) {
        return node.error();
    }
    auto addNode = [&](std::int64_t id, std::int64_t parent, const std::string& name,
                       int image) -> data::Status {
        ALMANOR_TRY(node->reset());
        ALMANOR_TRY(node->bind(1, id));
        ALMANOR_TRY(node->bind(2, static_cast<double>(parent)));
        ALMANOR_TRY(node->bind(3, std::string_view(name)));
        ALMANOR_TRY(node->bind(4, static_cast<double>(image)));
        return node->run();
    };
    for (int h = 1; h <= headings; ++h) {
        ALMANOR_TRY(addNode(h, 0, " Heading " + std::to_string(h), 1));
    }
    auto line = c.prepare(
        "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan) VALUES (?,?,?,?,?)");
    if (!line) {
        return line.error();
    }
    std::int64_t lineId = 1;
    auto addLine = [&](std::int64_t recipe, std::int64_t itemId, bool isRecipe,
                       double quan) -> data::Status {
        ALMANOR_TRY(line->reset());
        ALMANOR_TRY(line->bind(1, lineId++));
        ALMANOR_TRY(line->bind(2, recipe));
        ALMANOR_TRY(line->bind(3, itemId));
        ALMANOR_TRY(line->bind(4, std::int64_t{isRecipe ? 1 : 0}));
        ALMANOR_TRY(line->bind(5, quan));
        return line->run();
    };
    std::uniform_int_distribution<int> anyIngredient(1, ingredients);
    for (int r = 0; r < recipes; ++r) {
        const std::int64_t id = kScaledFirstRecipe + r;
        const int chain = r / kScaledChain;
        const int depth = r % kScaledChain;  // 0 the top, kScaledChain - 1 the bottom
        ALMANOR_TRY(addNode(id, 1 + chain % headings, "Recipe " + std::to_string(r + 1), 2));
        const bool hasSub = depth < kScaledChain - 1;
        const int ingredientLines = hasSub ? kScaledLines - 1 : kScaledLines;
        for (int l = 0; l < ingredientLines; ++l) {
            // The first chain names the same ingredients at every scale.
            const std::int64_t ingredient = chain == 0
                                                ? 1 + (l * 37 + depth * 211) % kScaledIngredients
                                                : anyIngredient(random);
            ALMANOR_TRY(addLine(id, ingredient, false, 5.0 + (l * 13 + depth) % 200));
        }
        if (hasSub) {
            ALMANOR_TRY(addLine(id, id + 1, true, 150.0));
        }
    }
    return transaction->commit();
}

inline std::filesystem::path scaledBase(int scale, bool encrypted) {
    return std::filesystem::temp_directory_path() /
           ("almanor-scaled-" + std::to_string(scale) + "-" + (encrypted ? "encrypted" : "plain"));
}

}  // namespace scaled_detail

// Built once under the temporary folder ("almanor-scaled-<k>-<encrypted|plain>/data") and
// reused by later runs; a file "complete" beside the data directory says it was finished.
inline ScaledDirectory scaledDirectory(int scale, bool encrypted) {
    ScaledDirectory made;
    const std::filesystem::path base = scaled_detail::scaledBase(scale, encrypted);
    made.directory = base / "data";
    made.recipeId = kScaledFirstRecipe;
    if (encrypted) {
        made.cipher = userCipher();
    }
    if (std::filesystem::exists(base / "complete")) {
        return made;
    }
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(made.directory);
    data::InitOptions options;
    options.cipher = made.cipher;
    options.addRows = [scale](data::Workspace& workspace) {
        return scaled_detail::fill(workspace, scale);
    };
    scaled_detail::must(data::initDirectory(made.directory, options), "cannot make the directory");
    std::ofstream(base / "complete") << "scale " << scale << "\n";
    return made;
}

}  // namespace almanor::bench
