// One row as a cursor holds it in memory: the values, the deletion mark and,
// while the row has pending changes, what was read from the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/value.h"

namespace almanor::data::detail {

struct CursorRow {
    std::int64_t recno = 0;  // record number in the store; < 0 for new rows
    bool deleted = false;
    bool isNew = false;
    bool originalDeleted = false;
    std::vector<Value> values;
    // Present while the row has pending changes: the values and deletion
    // mark as read from the store.
    std::unique_ptr<std::vector<Value>> original;
    std::int64_t key = 0;  // view rows: the base table key as read
};

using CursorRows = std::vector<CursorRow>;

// The value a field reads at end of file (and a new row's value as read).
inline const Value& blankFor(FieldType type) {
    static const Value text{std::string()};
    static const Value number{0.0};
    static const Value integer{std::int64_t{0}};
    static const Value logical{false};
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return text;
        case FieldType::Numeric:
            return number;
        case FieldType::Integer:
            return integer;
        case FieldType::Logical:
            return logical;
    }
    return text;
}

}  // namespace almanor::data::detail
