// What an engine gives for one open database; `Connection` is the handle the
// store uses over it. docs/architecture.md ("The store") lists what a second
// engine provides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/enginestatement.h"
#include "data/result.h"

namespace almanor::data {

enum class TransactionMode {
    Deferred,   // locks taken as the statements need them
    Exclusive,  // the write lock taken when the transaction begins
};

// What a column of a stored table holds; the engine says how it is declared.
enum class ColumnKind {
    RowKey,   // the table's integer key, given by the engine to a new row (`_recno`)
    Integer,  // a 64-bit integer
    Real,     // a double, read back exactly
    Text,     // text ordered and compared by its bytes
};

class EngineConnection {
  public:
    EngineConnection() = default;
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;
    // Closes the database; statements still held close it when they go.
    virtual ~EngineConnection() = default;

    // Runs constant SQL text (schema statements). Never input.
    virtual Status exec(std::string_view sql) = 0;
    virtual Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) = 0;
    // Rows the last statement changed.
    virtual int changes() const = 0;

    virtual Status begin(TransactionMode mode) = 0;
    virtual Status commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // How a column of that kind is declared in CREATE TABLE (the type, and
    // for the row key its key clause).
    virtual std::string columnDefinition(ColumnKind kind) const = 0;
    // After rows were written with their `_recno` given: new rows get keys
    // above the highest (a table named as quoteIdentifier gives it).
    virtual Status resetRowKeys(std::string_view quotedTable) = 0;
    // A column of the engine's own that tables without a key of their own
    // (`_catalog_tags`) are made with so that insertionOrder() can order them;
    // "" when the engine needs none.
    virtual std::string insertionOrderColumn() const = 0;
    // Makes the tables the engine keeps beside the store's (with the catalogue
    // of a new database, in its transaction).
    virtual Status createEngineTables() = 0;

    // The catalogue: whether a table of that name (exact spelling) exists,
    // and the names of every stored table (the engine's own left out).
    virtual Result<bool> tableExists(std::string_view name) = 0;
    virtual Result<std::vector<std::string>> tableNames() = 0;
    // An ORDER BY expression that gives a table's rows in the order they were
    // inserted, for tables without a key of their own that says it.
    virtual std::string insertionOrder() const = 0;

    // A mark that moves whenever the database changed, by commits of other
    // connections or by this connection's writes.
    virtual Result<std::int64_t> changeMark() = 0;
    // Gives the space of removed rows back (the file shrinks).
    virtual Status compact() = 0;
    // Whether the stored pages and structures are sound.
    virtual Result<bool> checkIntegrity() = 0;
    // Moves what a write-ahead log holds into the database file.
    virtual Status checkpoint() = 0;

    // The engine's last error, after `what` was tried, as a store error.
    virtual Error lastError(std::string_view what) const = 0;
};

}  // namespace almanor::data
