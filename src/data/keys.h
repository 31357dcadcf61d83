// Record ids, tree node keys and the settings kept in field comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/database.h"
#include "data/result.h"

namespace almanor::data {

// "A" followed by the id in decimal (5 -> "A5").
std::string keyFromId(std::int64_t id);
// The number after the key's first character ("A0000" -> 0, "I123" -> 123);
// read as far as it is a number, so text that is not one gives 0.
std::int64_t idFromKey(std::string_view key);

// The next free id of a table (a real table name of the database, any case):
// the table's `keys` row is advanced under the table's KeyLock and a database
// write transaction, committed at once, skipping 0 and every id that a row of
// the table holds, deleted or not. Waits as long as another holder allocates.
// Must not be called while the connection is inside a transaction.
Result<std::int64_t> nextId(Database& db, std::string_view table);

// Reserves `count` consecutive ids of a table at once, as nextId does one:
// the first of them, past the `keys` row's next key and every id a row
// holds; the row then points past the block. For bulk writes (the exchange
// import), which then use the block inside one transaction of their own.
Result<std::int64_t> reserveIds(Database& db, std::string_view table, std::int64_t count);

// Creates the table's `keys` row with `nextkey` = its highest id + 1 (1 for an
// empty table). A table that already has its row keeps it unchanged.
Status createKeysRow(Database& db, std::string_view table);

// Field-comment settings ("KEY=value" entries separated by blanks) of a field
// given as "table.field". fieldSetting gives "" for a field that the database
// does not have and for a key that its comment does not hold. setFieldSetting
// stores the comment only when the entry changes; keys and values hold no
// blanks.
std::string fieldSetting(const Database& db, std::string_view qualifiedField, std::string_view key);
Status setFieldSetting(Database& db, std::string_view qualifiedField, std::string_view key,
                       std::string_view value);

}  // namespace almanor::data
