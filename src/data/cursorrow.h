// One row as a cursor holds it in memory: the values, the deletion mark and,
// while the row has pending changes, what was read from the store.
#pragma once

#include <cstdint>
#include <memory>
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

}  // namespace almanor::data::detail
