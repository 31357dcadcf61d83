// The book as the store holds it: read from a workspace, and written into one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/result.h"
#include "exchange/book.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::exchange {

// A stored key of an item: the item's table, its id there, its key.
struct StoredKey {
    std::string table;
    std::int64_t itemId = 0;
    std::string key;
};

// The live rows of the book's tables, each table in id order. Items without a
// stored key get a new one, listed in `newKeys` for the caller to store.
data::Result<Book> readStoredBook(data::Workspace& workspace, std::vector<StoredKey>& newKeys);

// The tables an import writes, in the order they are opened.
const std::vector<std::string>& bookTables();

// Appends the keys to `exchkeys` (in the workspace's transaction, when one runs).
data::Status storeKeys(data::Workspace& workspace, const std::vector<StoredKey>& keys);

}  // namespace almanor::exchange
