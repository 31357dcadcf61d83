// Helpers for the importer tests: tables and maps written to a temporary
// folder, the import run into it, and the resulting database read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../data/testdir.h"
#include "data/database.h"
#include "reference/import/importer.h"
#include "reference/import/map.h"

namespace almanor::testing {

// GoogleTest builds a new fixture object for each test, so each test starts with its own folder. A
// test writes a table and parses a map, runs the import, and then reads the result back through
// query() or one().
class ImportFixture : public ::testing::Test {
  protected:
    // Binary mode keeps line ends and byte order marks exactly as the test spells them. The
    // unnamed stream closes at the end of its statement, so the file is complete before its path
    // is returned.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        auto file = dir_.path() / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    reference::ImportMap map(const std::string& json) {
        // The label "map.json" turns up in error messages that tests compare, so changing it
        // breaks them.
        auto m = reference::parseMap(json, "map.json");
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded and
        // the test goes on with an empty map.
        EXPECT_TRUE(m) << m.error().message;
        return m ? *m : reference::ImportMap{};
    }
    data::Result<reference::ImportSummary> import(const std::filesystem::path& table,
                                                  const reference::ImportMap& m,
                                                  const reference::ImportOptions& options = {}) {
        return reference::importReference(table, target(), m, options);
    }
    std::filesystem::path target() const { return dir_.path() / "reference"; }
    const std::filesystem::path& folder() const { return dir_.path(); }

    // Rows of a query on the imported database, each row's columns as texts.
    std::vector<std::vector<std::string>> query(
        const std::string& sql, const std::optional<data::CipherSettings>& cipher = std::nullopt) {
        // Opened again for each query, after the import has returned. Any failure is recorded and
        // yields no rows or only those already read.
        auto db = data::Database::open(target(), cipher);
        EXPECT_TRUE(db) << db.error().message;
        std::vector<std::vector<std::string>> rows;
        if (!db) {
            return rows;
        }
        auto s = (*db)->connection().prepare(sql);
        EXPECT_TRUE(s) << s.error().message;
        if (!s) {
            return rows;
        }
        auto status = s->forEachRow([&](const data::Statement& row) {
            std::vector<std::string> r;
            for (int i = 0; i < row.columnCount(); ++i) {
                r.push_back(row.columnText(i));
            }
            rows.push_back(std::move(r));
        });
        EXPECT_TRUE(status);
        return rows;
    }
    std::string one(const std::string& sql) {
        auto rows = query(sql);
        // The marker keeps a query without rows apart from one that returns an empty text.
        return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
    }
    // Entries of the test folder besides the table and map files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
            auto n = e.path().filename().string();
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test for work folders.
            if (n.rfind(".almanor-reference-", 0) == 0 || n == "reference") {
                names.push_back(n);
            }
        }
        return names;
    }

    TempDir dir_;
};

}  // namespace almanor::testing
