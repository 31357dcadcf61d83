// The insert of a generated ingredient row with every value field.
#pragma once

#include <string>

#include "data/nutrients.h"

namespace almanor::bench {

// "INSERT INTO nutridat (id, parentid, name, image, shortdec, fulldec, <every
// value field>) VALUES (<marks>, ?, ...)": the marks for the first six
// columns as given, one "?" for each value field after them.
inline std::string nutridatInsertSql(const std::string& marks) {
    std::string sql = "INSERT INTO nutridat (id, parentid, name, image, shortdec, fulldec";
    std::string values = marks;
    for (const auto& field : data::kNutrientFields) {
        sql += ", \"" + std::string(field.name) + "\"";
        values += ",?";
    }
    return sql + ") VALUES (" + values + ")";
}

}  // namespace almanor::bench
