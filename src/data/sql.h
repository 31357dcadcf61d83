// RAII wrapper over the sqlite3 C API of SQLCipher: owning handles, bound
// parameters only, typed error results. Nothing here knows about tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/result.h"
#include "data/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace almanor::data {

// How an encrypted database is keyed. One value object so that every opener
// uses the same settings; never printed with its pass phrase.
struct CipherSettings {
    std::string passPhrase;
    int kdfIterations = 64000;  // SQLCipher 3 default, stated so later engines open our files
    int pageSize = 1024;
    bool useHmac = true;

    bool operator==(const CipherSettings&) const = default;
};

class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // Parameters are 1-based, as in sqlite.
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

    sqlite3_stmt* handle() const { return stmt_; }

  private:
    Error lastError(std::string_view what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

struct OpenOptions {
    bool create = false;  // create the file when it does not exist
    bool readOnly = false;
    std::optional<CipherSettings> cipher;  // none: a plain database
    int busyTimeoutMs = 10000;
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

    bool isOpen() const { return db_ != nullptr; }
    void close();

    // Runs constant SQL text (schema statements, pragmas). Never pass input here.
    Status exec(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);
    // The same, for SQL text that is run again and again (a cursor's row
    // stores): the connection keeps a few prepared statements by their text
    // and lends one out instead of preparing it anew.
    Result<KeptStatement> prepareKept(std::string_view sql);

    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    // A mark that moves whenever the database changed: by commits of other
    // connections (data_version) or by this connection's own writes.
    Result<std::int64_t> changeMark();

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

    Error lastError(std::string_view what) const;

  private:
    friend class KeptStatement;
    static constexpr std::size_t kKeptStatements = 16;
    void keep(std::string sql, Statement statement);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::map<std::string, Statement, std::less<>> kept_;
};

// Rolls back unless committed. Nested use is not supported: one per connection.
class Transaction {
  public:
    enum class Mode { Deferred, Immediate };
    static Result<Transaction> begin(Connection& connection, Mode mode = Mode::Immediate);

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

// Whether a file starts with the header of an unencrypted sqlite database.
bool isPlainDatabaseFile(const std::filesystem::path& file);

// The cipher engine's version ("" when the linked sqlite has no cipher).
std::string cipherEngineVersion();

// Quotes a table or field name for SQL after checking that it is a plain name
// (letters, digits, underscore); anything else is refused.
Result<std::string> quoteIdentifier(std::string_view name);

}  // namespace almanor::data
