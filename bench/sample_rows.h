// The generated ingredient rows of the store benchmarks: their insert, and
// the plain read that the buffered cursors are measured against.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/nutrients.h"
#include "data/sql.h"

namespace almanor::bench {

// "INSERT INTO nutridat (<columns>, <every value field>) VALUES (<marks>, ?,
// ...)": the first columns and their marks as given, one "?" for each value
// field after them.
inline std::string nutridatInsertSql(const std::string& columns, const std::string& marks) {
    std::string sql = "INSERT INTO nutridat (" + columns;
    std::string values = marks;
    for (const auto& field : data::kNutrientFields) {
        sql += ", \"" + std::string(field.name) + "\"";
        values += ",?";
    }
    return sql + ") VALUES (" + values + ")";
}

// Binds a figure with one decimal ("123.4") drawn from `amount` to each value
// field, from the mark `index` on.
inline void bindValueFields(data::Statement& insert, int index, std::mt19937& random,
                            std::uniform_int_distribution<int>& amount) {
    for (std::size_t f = 0; f < data::kNutrientFields.size(); ++f) {
        const int v = amount(random);
        (void)insert.bind(index++, std::string_view(std::to_string(v / 100) + "." +
                                                    std::to_string(v % 100 / 10)));
    }
}

// Every row of `statement` as texts, and the row indexes stably sorted by
// the text in `column`: the floor for loading a table into memory in order.
struct RawRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> order;
};

inline RawRows readRawRows(data::Statement& statement, std::size_t column) {
    RawRows raw;
    while (*statement.step()) {
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(statement.columnCount()));
        for (int i = 0; i < statement.columnCount(); ++i) {
            row.push_back(statement.columnText(i));
        }
        raw.rows.push_back(std::move(row));
    }
    raw.order.resize(raw.rows.size());
    for (std::size_t i = 0; i < raw.order.size(); ++i) {
        raw.order[i] = i;
    }
    std::stable_sort(raw.order.begin(), raw.order.end(), [&](std::size_t a, std::size_t b) {
        return raw.rows[a][column] < raw.rows[b][column];
    });
    return raw;
}

}  // namespace almanor::bench
