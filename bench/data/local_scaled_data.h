// A stand-in for the shared scaled directories until they land: scale 1 is
// 2,500 ingredients with every value filled (in groups), 1,000 recipes of 20
// lines with sub-recipes four deep (under headings) and allergen links;
// scale k multiplies every count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "../bench_support.h"
#include "../sample_rows.h"
#include "data/database.h"
#include "data/passphrase.h"

namespace almanor::bench {

// Builds a scaled data directory under the system's temporary folder and returns where it is, how
// it is enciphered and one recipe to work on. The name carries the scale and the cipher choice, so
// each pairing has its own directory. One that already has its database file is returned as it
// stands; otherwise groups, ingredients, headings, recipes with their lines and allergen links go
// in under a single transaction. Rows are written parents first, since later ids are computed from
// the earlier counts.
struct ScaledDirectory {
    std::filesystem::path directory;
    // Empty for a plain directory; whoever opens the directory must pass the same value that
    // created it.
    std::optional<data::CipherSettings> cipher;
    std::int64_t recipeId = 0;
};

inline ScaledDirectory scaledDirectory(int scale, bool encrypted) {
    namespace fs = std::filesystem;
    ScaledDirectory made;
    made.directory = fs::temp_directory_path() / ("almanor-localscaled-" + std::to_string(scale) +
                                                  "-" + (encrypted ? "encrypted" : "plain"));
    if (encrypted) {
        data::CipherSettings cipher;
        cipher.passPhrase = std::string(data::kDefaultPassPhrase);
        made.cipher = cipher;
    }
    // Recipe r has the id 100000 + r, and r = 4 is the last of the first chain of five, so this
    // one has sub-recipes four deep at any scale from 1 up.
    made.recipeId = 100000 + 4;
    // A change to the counts or the rows below does not reach a directory made earlier: it has to
    // be deleted first.
    if (fs::exists(made.directory / data::kDatabaseFileName)) {
        return made;
    }
    // Clears whatever a directory without a database file still holds, so that creation starts
    // from nothing.
    fs::remove_all(made.directory);
    fs::create_directories(made.directory);
    auto db = data::Database::create(made.directory, made.cipher);
    check(db, "create the scaled directory");
    // Borrowed from db, which is declared before the transaction and the statements and so is
    // destroyed after them.
    data::Connection& c = (*db)->connection();
    auto tx = data::Transaction::begin(c);
    check(tx, "begin");
    // The fixed seed makes the values repeat from one build of the directory to the next.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> amount(0, 99999);
    const int groups = 50 * scale;
    auto group = c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,?,?,5)");
    check(group, "group insert");
    for (int g = 1; g <= groups; ++g) {
        (void)group->reset();
        (void)group->bind(1, std::int64_t{g});
        (void)group->bind(2, std::int64_t{g % 5 == 1 ? 0 : g - g % 5 + 1});
        (void)group->bind(3, std::string_view("Group " + std::to_string(g)));
        check(group->run(), "group");
    }
    const int ingredients = 2500 * scale;
    // Three placeholders come first, so the value fields are bound from parameter 4 on.
    auto ingredient = c.prepare(nutridatInsertSql("id, parentid, name, image", "?,?,?,3"));
    check(ingredient, "ingredient insert");
    for (int i = 1; i <= ingredients; ++i) {
        (void)ingredient->reset();
        (void)ingredient->bind(1, std::int64_t{i});
        (void)ingredient->bind(2, std::int64_t{1 + i % groups});
        (void)ingredient->bind(3, std::string_view("Ingredient " + std::to_string(i)));
        bindValueFields(*ingredient, 4, random, amount);
        check(ingredient->run(), "ingredient");
    }
    const int recipes = 1000 * scale;
    const int headings = 20 * scale;
    auto recipe = c.prepare(
        "INSERT INTO recipegroup (id, parentid, name, image, servings) "
        "VALUES (?,?,?,?,1)");
    auto line = c.prepare(
        "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan) "
        "VALUES (?,?,?,?,?)");
    check(recipe, "recipe insert");
    check(line, "line insert");
    for (int h = 1; h <= headings; ++h) {
        (void)recipe->reset();
        (void)recipe->bind(1, std::int64_t{h});
        (void)recipe->bind(2, std::int64_t{0});
        (void)recipe->bind(3, std::string_view("Heading " + std::to_string(h)));
        (void)recipe->bind(4, std::int64_t{1});
        check(recipe->run(), "heading");
    }
    std::int64_t lineId = 0;
    for (int r = 0; r < recipes; ++r) {
        // Headings share this table and count from 1, so recipes start at 100000 to keep the ids
        // apart.
        const std::int64_t id = 100000 + r;
        (void)recipe->reset();
        (void)recipe->bind(1, id);
        (void)recipe->bind(2, std::int64_t{1 + r % headings});
        (void)recipe->bind(3, std::string_view("Recipe " + std::to_string(r)));
        (void)recipe->bind(4, std::int64_t{2});
        check(recipe->run(), "recipe");
        // Chains of five: each recipe but the first of its chain takes the
        // one before it, so the fifth reaches four deep.
        for (int l = 0; l < 20; ++l) {
            const bool sub = l == 0 && r % 5 != 0;
            (void)line->reset();
            (void)line->bind(1, ++lineId);
            (void)line->bind(2, id);
            (void)line->bind(3, sub ? id - 1 : std::int64_t{1 + (r * 20 + l) % ingredients});
            (void)line->bind(4, std::int64_t{sub ? 1 : 0});
            (void)line->bind(5, 10.0 + l);
            check(line->run(), "line");
        }
    }
    auto link = c.prepare(
        "INSERT INTO alookup (id, allergen, itemid, itemisrecipe) VALUES "
        "(?, 1, ?, 0)");
    check(link, "link insert");
    // One ingredient in ten gets a link: 1, 11, 21 and so on to 2491 at scale 1, which makes 250.
    for (int i = 1; i <= ingredients; i += 10) {
        (void)link->reset();
        (void)link->bind(1, std::int64_t{i});
        (void)link->bind(2, std::int64_t{i});
        check(link->run(), "link");
    }
    check(tx->commit(), "commit");
    return made;
}

}  // namespace almanor::bench
