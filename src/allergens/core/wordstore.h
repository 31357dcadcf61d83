// The formatting table of a data directory ("allergenlookup") read into a
// WordTable: its live rows, `in` as the word, `action`, `out`.
#pragma once

#include <string>

#include "allergens/core/bolding.h"
#include "data/cursor.h"
#include "data/result.h"
#include "data/workspace.h"

namespace almanor::allergens {

inline constexpr const char* kWordTableName = "allergenlookup";
inline constexpr const char* kWordOrder = "words";

// The live rows of an open cursor on the table (its record pointer stays).
// Rows whose word can never match, or whose action is not 0, 1 or 2, are left
// out.
WordTable readWordTable(const data::Cursor& lookup);

// Opens the table under an alias of its own, reads it and closes it again.
data::Result<WordTable> loadWordTable(data::Workspace& workspace);

// An alias for the table that no other cursor of the workspace uses.
std::string freeAlias(const data::Workspace& workspace, const std::string& stem);

}  // namespace almanor::allergens
