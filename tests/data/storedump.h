// What a store holds, as text that two stores can be compared by: every
// catalogue table by its key (the tags in their recorded order) and every
// stored table in record order, each value with its exact bits (numbers to 17 digits).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/database.h"

namespace almanor::testing {

using StoreDump = std::map<std::string, std::vector<std::string>>;

inline std::string exactNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The rows of `sql`, each a line of its columns; `real[i]` marks a column
// read as a number.
inline std::vector<std::string> dumpRows(data::Connection& c, const std::string& sql,
                                         const std::vector<bool>& real) {
    std::vector<std::string> rows;
    auto s = c.prepare(sql);
    EXPECT_TRUE(s) << sql << ": " << s.error().describe();
    if (!s) {
        return rows;
    }
    auto done = s->forEachRow([&](const data::Statement& row) {
        std::string line;
        for (int i = 0; i < row.columnCount(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const bool number = at < real.size() && real[at];
            line += row.columnIsNull(i) ? "NULL"
                    : number            ? exactNumber(row.columnDouble(i))
                                        : row.columnText(i);
            line += "|";
        }
        rows.push_back(std::move(line));
    });
    EXPECT_TRUE(done) << sql;
    return rows;
}

inline StoreDump dumpStore(data::Database& db) {
    StoreDump dump;
    data::Connection& c = db.connection();
    const std::string order = c.insertionOrder();
    dump["_catalog_props"] =
        dumpRows(c, "SELECT name, value FROM _catalog_props ORDER BY name", {});
    dump["_catalog_fields"] = dumpRows(c,
                                       "SELECT tablename, position, name, type, width, decimals,"
                                       " caption, comment FROM _catalog_fields"
                                       " ORDER BY tablename, position",
                                       {});
    dump["_catalog_tables"] =
        dumpRows(c, "SELECT name, free FROM _catalog_tables ORDER BY name", {});
    dump["_catalog_tags"] = dumpRows(
        c, "SELECT tablename, name, field, descending FROM _catalog_tags ORDER BY " + order, {});
    auto views = c.tableExists("_catalog_views");
    if (views && *views) {
        dump["_catalog_views"] =
            dumpRows(c, "SELECT name, definition FROM _catalog_views ORDER BY name", {});
    }
    for (const auto& name : db.tableNames()) {
        const data::TableDef& table = *db.table(name);
        std::string columns = "_recno, _deleted";
        std::vector<bool> real = {false, false};
        for (const auto& field : table.fields) {
            columns += ", " + *data::quoteIdentifier(field.name);
            real.push_back(field.type == data::FieldType::Numeric);
        }
        dump[name] = dumpRows(
            c, "SELECT " + columns + " FROM " + *data::quoteIdentifier(name) + " ORDER BY _recno",
            real);
    }
    return dump;
}

}  // namespace almanor::testing
