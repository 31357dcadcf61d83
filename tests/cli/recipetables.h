// The tables a test writes its own ingredients and recipes into, opened
// unbuffered on a data directory, and the writing of rows into them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/workspace.h"

namespace almanor::testing {

struct RecipeTables {
    std::unique_ptr<data::Workspace> workspace;
    data::Cursor* items = nullptr;    // nutridat
    data::Cursor* recipes = nullptr;  // recipegroup
    data::Cursor* lines = nullptr;    // recipelist

    bool ok() const { return items != nullptr && recipes != nullptr && lines != nullptr; }
};

// The tables of the plain data directory `dir`; not ok() when it cannot be
// opened.
inline RecipeTables openRecipeTables(const std::filesystem::path& dir) {
    RecipeTables tables;
    auto ws = data::Workspace::open(dir, std::nullopt);
    if (!ws) {
        ADD_FAILURE() << ws.error().describe();
        return tables;
    }
    tables.workspace = std::move(*ws);
    const data::CursorOptions direct{false, data::Buffering::None, ""};
    auto items = tables.workspace->use("nutridat", "", direct);
    auto recipes = tables.workspace->use("recipegroup", "", direct);
    auto lines = tables.workspace->use("recipelist", "", direct);
    if (items && recipes && lines) {
        tables.items = *items;
        tables.recipes = *recipes;
        tables.lines = *lines;
    }
    return tables;
}

inline void writeRow(data::Cursor& cursor,
                     const std::vector<std::pair<std::string, data::Value>>& fields) {
    auto written = data::appendRow(cursor, fields);
    ASSERT_TRUE(written) << written.error().describe();
}

// Recipe 10 "Sponge" of `first` g of ingredient 1 and `second` g of
// ingredient 2, and recipe 11 "Cake" of `portions` whole sponges.
inline void addSpongeAndCake(const RecipeTables& tables, double first, double second,
                             double portions) {
    writeRow(*tables.recipes,
             {{"id", std::int64_t{10}}, {"name", std::string("Sponge")}, {"image", 2.0}});
    writeRow(*tables.recipes,
             {{"id", std::int64_t{11}}, {"name", std::string("Cake")}, {"image", 2.0}});
    writeRow(*tables.lines,
             {{"recipeid", std::int64_t{10}}, {"itemid", std::int64_t{1}}, {"quan", first}});
    writeRow(*tables.lines,
             {{"recipeid", std::int64_t{10}}, {"itemid", std::int64_t{2}}, {"quan", second}});
    writeRow(*tables.lines, {{"recipeid", std::int64_t{11}},
                             {"itemid", std::int64_t{10}},
                             {"itemisrecipe", true},
                             {"portion", true},
                             {"quan", portions}});
}

}  // namespace almanor::testing
