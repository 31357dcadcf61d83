// The store's handles on a database engine: connection, statement and
// transaction over the engine interface (engineconnection.h), bound
// parameters only, typed error results. Nothing here knows about tables or
// about one engine; the SQLite/SQLCipher kind is in sqlite_engine.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ciphersettings.h"
#include "data/engineconnection.h"
#include "data/enginestatement.h"
#include "data/result.h"
#include "data/value.h"

namespace almanor::data {

class Statement {
  public:
    Statement() = default;
    explicit Statement(std::unique_ptr<EngineStatement> engine) : engine_(std::move(engine)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept = default;
    Statement& operator=(Statement&& other) noexcept = default;
    ~Statement() = default;

    // Parameters are 1-based.
    Status bind(int index, const Value& value);
    Status bind(int index, std::int64_t value);
    Status bind(int index, double value);
    Status bind(int index, std::string_view text);
    Status bindNull(int index);
    Status bind(std::string_view name, const Value& value);  // ":name"

    // True while a row is available; false when done.
    Result<bool> step();
    // Runs a statement that returns no rows.
    Status run();
    // Runs an INSERT and gives the key the engine gave the new row (the
    // table's integer primary key, `_recno`).
    Result<std::int64_t> insertReturningId();
    // Steps through every row, calling `onRow` for each.
    template <typename OnRow>
    Status forEachRow(OnRow&& onRow) {
        while (true) {
            auto more = step();
            if (!more) {
                return more.error();
            }
            if (!*more) {
                return {};
            }
            onRow(*this);
        }
    }
    Status reset();  // also clears the bindings

    int columnCount() const;
    bool columnIsNull(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    std::string_view columnTextView(int column) const;  // valid until the next step
    std::string columnName(int column) const;
    // The column as a value of the given field type; NULL reads as blank.
    Value columnValue(int column, FieldType type) const;

    // The engine's statement (which one it is; none when empty).
    const EngineStatement* engineStatement() const { return engine_.get(); }

  private:
    std::unique_ptr<EngineStatement> engine_;
};

// The engines a connection can be opened on.
enum class EngineKind {
    Sqlite,    // an SQLite file, encrypted by SQLCipher or plain
    Postgres,  // a PostgreSQL database on a server, through libpq
};

struct OpenOptions {
    EngineKind engine = EngineKind::Sqlite;
    bool create = false;  // create the file when it does not exist
    bool readOnly = false;
    std::optional<CipherSettings> cipher;  // none: a plain database
    int busyTimeoutMs = 10000;
    // Postgres: the checked connection string (ServerConfig::connection), passed
    // to libpq as it is.
    std::string server;
};

class Connection;

// A statement lent by its connection for one use: handed out reset, it goes
// back to the connection for the next use of the same SQL text when this is
// dropped. Must not outlive the connection it came from.
class KeptStatement {
  public:
    KeptStatement(Connection* connection, std::string sql, Statement statement)
        : connection_(connection), sql_(std::move(sql)), statement_(std::move(statement)) {}
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
    KeptStatement(KeptStatement&& other) noexcept;
    KeptStatement& operator=(KeptStatement&&) = delete;
    ~KeptStatement();

    Statement* operator->() { return &statement_; }
    Statement& operator*() { return statement_; }

  private:
    Connection* connection_ = nullptr;
    std::string sql_;
    Statement statement_;
};

class Connection {
  public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    // Opens (and keys) a database file. The key is set and verified at once:
    // a wrong pass phrase or a damaged file is an error here, not later.
    static Result<Connection> open(const std::filesystem::path& file, const OpenOptions& options);

    bool isOpen() const { return engine_ != nullptr; }
    void close();

    // Runs constant SQL text (schema statements). Never pass input here.
    Status exec(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);
    // The same, for SQL text that is run again and again (a cursor's row
    // stores): the connection keeps a few prepared statements by their text
    // and lends one out instead of preparing it anew.
    Result<KeptStatement> prepareKept(std::string_view sql);

    int changes() const;
    bool inTransaction() const;
    // A mark that moves whenever the database changed: by commits of other
    // connections or by this connection's own writes.
    Result<std::int64_t> changeMark();

    // The catalogue: whether a table of exactly that name is stored, and the
    // names of the stored tables.
    Result<bool> tableExists(std::string_view name);
    Result<std::vector<std::string>> tableNames();
    // An ORDER BY expression giving a table's rows in their insertion order.
    std::string insertionOrder() const;

    // How the engine declares a column of that kind (engineconnection.h).
    std::string columnDefinition(ColumnKind kind) const;
    // After rows were written with their `_recno` given, new rows get keys
    // above the highest. `quotedTable` as quoteIdentifier gives it.
    Status resetRowKeys(std::string_view quotedTable);
    // The column of the engine's own that a table without a key of its own
    // is made with for insertionOrder() ("" none).
    std::string insertionOrderColumn() const;
    // Makes the engine's own tables (with the catalogue of a new database).
    Status createEngineTables();

    // Gives the space of removed rows back, so that the file shrinks. No
    // transaction may be open and no statement running.
    Status compact();
    // Whether the database's pages and structures are sound (false: damaged).
    Result<bool> checkIntegrity();
    // Moves what a write-ahead log holds into the database file.
    Status checkpoint();

    const std::filesystem::path& file() const { return file_; }
    // The engine's connection (which kind it is; none when closed).
    EngineConnection* engineConnection() const { return engine_.get(); }

    Error lastError(std::string_view what) const;

  private:
    friend class KeptStatement;
    friend class Transaction;
    static constexpr std::size_t kKeptStatements = 16;
    void keep(std::string sql, Statement statement);

    std::unique_ptr<EngineConnection> engine_;
    std::filesystem::path file_;
    std::map<std::string, Statement, std::less<>> kept_;
};

// Rolls back unless committed. Nested use is not supported: one per connection.
class Transaction {
  public:
    // Exclusive: the write lock is taken when it begins, so that the
    // transaction's writes never wait on another writer half way.
    using Mode = TransactionMode;
    static Result<Transaction> begin(Connection& connection, Mode mode = Mode::Exclusive);

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Status commit();
    void rollback();

  private:
    explicit Transaction(Connection* connection) : connection_(connection) {}
    Connection* connection_ = nullptr;
};

// Whether a file starts with the header of an unencrypted database of the
// embedded engine.
bool isPlainDatabaseFile(const std::filesystem::path& file);

// The cipher engine's version ("" when the linked engine has no cipher).
std::string cipherEngineVersion();

// Quotes a table or field name for SQL after checking that it is a plain name
// (letters, digits, underscore); anything else is refused.
Result<std::string> quoteIdentifier(std::string_view name);

}  // namespace almanor::data
