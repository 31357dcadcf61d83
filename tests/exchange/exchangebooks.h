// Books for the exchange tests: data directories made from a SampleBook on
// the run's engine, generated books of any size, what a directory exports,
// and the checks every exported document gets (the JSON Schema).
#pragma once

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/enginedir.h"
#include "data/nutrients.h"
#include "data/passphrase.h"
#include "data/reference_lists.h"
#include "data/samplebook.h"
#include "data/workspace.h"
#include "exchange/book_store.h"
#include "exchange/exchange.h"

namespace almanor::testing {

inline data::CipherSettings exchangeCipher() {
    data::CipherSettings cipher;
    cipher.passPhrase = std::string(data::kDefaultPassPhrase);
    return cipher;
}

// A book of `ingredients` ingredients in nested groups (with every value
// filled, allergens on every seventh) and `recipes` recipes under nested
// headings, in chains of five in which each recipe uses the next (by weight,
// or by portions on every third line) besides four ingredients.
inline data::SampleBook generatedBook(int ingredients, int recipes) {
    data::SampleBook book;
    const auto& allergens = data::mandatedAllergens();
    for (int g = 1; g <= 30; ++g) {
        book.groups.push_back({g, g <= 10 ? 0 : (g - 1) % 10 + 1, "Group " + std::to_string(g)});
    }
    for (int i = 1; i <= ingredients; ++i) {
        data::SampleBook::Ingredient item;
        item.id = 1000 + i;
        item.groupId = i % 30 + 1;
        item.name = "Ingredient " + std::to_string(i);
        for (const auto& field : data::kNutrientFields) {
            const int n = (i * 7 + static_cast<int>(field.name.size()) * 13) % 900;
            item.values.emplace_back(std::string(field.name),
                                     n % 11 == 0 ? std::string("Tr")
                                     : n % 13 == 0
                                         ? std::string("N")
                                         : std::to_string(n / 10) + "." + std::to_string(n % 10));
        }
        item.shortdec = "ingredient " + std::to_string(i);
        item.fulldec =
            i % 7 == 0 ? "^" + allergens[static_cast<std::size_t>(i) % allergens.size()] + "^" : "";
        if (i % 7 == 0) {
            item.allergens.push_back(allergens[static_cast<std::size_t>(i) % allergens.size()]);
        }
        book.ingredients.push_back(std::move(item));
    }
    for (int h = 1; h <= 12; ++h) {
        book.headings.push_back(
            {100 + h, h <= 4 ? 0 : 100 + (h - 1) % 4 + 1, "Heading " + std::to_string(h)});
    }
    for (int r = 0; r < recipes; ++r) {
        data::SampleBook::Recipe recipe;
        recipe.id = 5000 + r;
        recipe.headingId = 100 + r % 12 + 1;
        recipe.name = "Recipe " + std::to_string(r);
        recipe.servings = 1 + r % 8;
        recipe.servText = "slice";
        recipe.prodType = 1 + r % 2;
        if (r % 9 == 0) {
            recipe.allergens.push_back(allergens[static_cast<std::size_t>(r) % allergens.size()]);
        }
        for (int l = 0; l < 4; ++l) {
            recipe.lines.push_back(
                {1000 + (r * 4 + l) % ingredients + 1, false,
                 std::to_string(10 + (r + l) % 200) + "." + std::to_string(l * 25), false, l == 1});
        }
        if (r % 5 != 4 && r + 1 < recipes) {
            recipe.lines.push_back(
                {5000 + r + 1, true, r % 3 == 0 ? "1" : "150.5", r % 3 == 0, r % 2 == 0});
        }
        book.recipes.push_back(std::move(recipe));
    }
    return book;
}

// Makes the data directory (encrypted on files) with the book's rows.
inline void makeBookDirectory(EngineDir& dir, const data::SampleBook& book) {
    data::InitOptions options;
    options.cipher = exchangeCipher();
    options.addRows = [&book](data::Workspace& ws) { return data::writeSampleBook(ws, book); };
    auto made = dir.init(options);
    ASSERT_TRUE(made) << made.error().describe();
}

// An import's target without a book: an empty folder on files; on the server
// a data directory without a book (an import makes no server database).
inline void prepareEmpty(EngineDir& dir) {
    if (dir.onServer()) {
        data::InitOptions options;
        auto made = dir.init(options);
        ASSERT_TRUE(made) << made.error().describe();
    }
}

inline std::unique_ptr<data::Workspace> openBook(const std::filesystem::path& directory) {
    auto ws = data::Workspace::open(directory, exchangeCipher());
    EXPECT_TRUE(ws) << ws.error().describe();
    return ws ? std::move(*ws) : nullptr;
}

inline std::string exported(const std::filesystem::path& directory,
                            const exchange::ExportSelection& selection = {}) {
    auto ws = openBook(directory);
    if (!ws) {
        return {};
    }
    auto text = exchange::exportDocument(*ws, selection);
    EXPECT_TRUE(text) << text.error().describe();
    return text ? *text : std::string();
}

// The stored book (ids and keys as stored).
inline exchange::Book storedBook(const std::filesystem::path& directory) {
    auto ws = openBook(directory);
    std::vector<exchange::StoredKey> unstored;
    auto book = exchange::readStoredBook(*ws, unstored);
    EXPECT_TRUE(book) << book.error().describe();
    return book ? *book : exchange::Book{};
}

// Whether the document is valid against the shipped schema (python3-jsonschema).
inline void expectValidAgainstSchema(const std::string& document) {
    TempDir temp;
    const auto file = temp.path() / "doc.json";
    writeText(file, document);
    const std::string command =
        "python3 -c 'import json,sys,jsonschema; "
        "jsonschema.Draft202012Validator(json.load(open(sys.argv[1]))).validate(json.load(open("
        "sys.argv[2])))' '" ALMANOR_SOURCE_DIR "/share/exchange/almanor-exchange.schema.json' '" +
        file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "not valid against the schema";
}

// The SHA-256 of every file of a folder, names and bytes, in name order.
inline std::string folderDigest(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "nutri.lck") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const std::string bytes = readText(file);
        EVP_DigestUpdate(context, name.data(), name.size());
        EVP_DigestUpdate(context, bytes.data(), bytes.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

}  // namespace almanor::testing
