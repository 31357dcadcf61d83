#include "data/sql.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>

namespace almanor::data {

namespace {

ErrorCode codeFor(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return ErrorCode::NotADatabase;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErrorCode::Busy;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
            return ErrorCode::Io;
        case SQLITE_CONSTRAINT:
            return ErrorCode::Constraint;
        case SQLITE_NOTFOUND:
            return ErrorCode::NotFound;
        default:
            return ErrorCode::Sql;
    }
}

// The engine's last error on a connection, after `what` was tried.
Error engineError(sqlite3* db, std::string_view what) {
    int rc = db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
    std::string message(what);
    if (db != nullptr) {
        message += ": ";
        message += sqlite3_errmsg(db);
    }
    return makeError(codeFor(rc), std::move(message), rc);
}

}  // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
    other.db_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
        other.db_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Error Statement::lastError(std::string_view what) const {
    return engineError(db_, what);
}

Status Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        return lastError("bind");
    }
    return {};
}

Status Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) {
        return lastError("bind");
    }
    return {};
}

Status Statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        return lastError("bind");
    }
    return {};
}

Status Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
        return lastError("bind");
    }
    return {};
}

Status Statement::bind(int index, const Value& value) {
    return std::visit(
        [&](const auto& v) -> Status {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return bind(index, std::string_view(v));
            } else if constexpr (std::is_same_v<T, bool>) {
                return bind(index, std::int64_t{v ? 1 : 0});
            } else {
                return bind(index, v);
            }
        },
        value);
}

Status Statement::bind(std::string_view name, const Value& value) {
    std::string key(name);
    int index = sqlite3_bind_parameter_index(stmt_, key.c_str());
    if (index == 0) {
        return makeError(ErrorCode::InvalidArgument, "no parameter " + key);
    }
    return bind(index, value);
}

Result<bool> Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    return lastError("step");
}

Status Statement::run() {
    auto stepped = step();
    if (!stepped) {
        return stepped.error();
    }
    return {};
}

Status Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return {};
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string_view Statement::columnTextView(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string Statement::columnText(int column) const {
    return std::string(columnTextView(column));
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

Value Statement::columnValue(int column, FieldType type) const {
    if (columnIsNull(column)) {
        return blankValue(type);
    }
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return columnText(column);
        case FieldType::Numeric:
            return columnDouble(column);
        case FieldType::Integer:
            return columnInt64(column);
        case FieldType::Logical:
            return columnInt64(column) != 0;
    }
    return columnText(column);
}

// ---------------------------------------------------------------- Connection

Connection::Connection(Connection&& other) noexcept
    : db_(other.db_), file_(std::move(other.file_)), kept_(std::move(other.kept_)) {
    other.db_ = nullptr;
    other.kept_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        file_ = std::move(other.file_);
        kept_ = std::move(other.kept_);
        other.db_ = nullptr;
        other.kept_.clear();
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    // The kept statements go first, so that the file really closes now.
    kept_.clear();
    if (db_ != nullptr) {
        // Statements are owned by their holders; v2 defers the close until they finish.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Error Connection::lastError(std::string_view what) const {
    return engineError(db_, what);
}

Result<Connection> Connection::open(const std::filesystem::path& file, const OpenOptions& options) {
    std::error_code ec;
    bool exists = std::filesystem::exists(file, ec);
    if (!exists && !options.create) {
        return makeError(ErrorCode::NotFound, "database file " + file.string() + " does not exist");
    }
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly) {
        flags |= SQLITE_OPEN_CREATE;
    }
    flags |= SQLITE_OPEN_FULLMUTEX;

    Connection connection;
    connection.file_ = file;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr);
    connection.db_ = db;
    if (rc != SQLITE_OK) {
        Error error = connection.lastError("cannot open " + file.string());
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);

    if (options.cipher) {
        const CipherSettings& cipher = *options.cipher;
        if (cipherEngineVersion().empty()) {
            return makeError(ErrorCode::CipherMissing, "the cipher engine is not available");
        }
        if (sqlite3_key(db, cipher.passPhrase.data(), static_cast<int>(cipher.passPhrase.size())) !=
            SQLITE_OK) {
            return connection.lastError("cannot key the database");
        }
        // Integers only: nothing from outside reaches these statements.
        std::string pragmas = "PRAGMA kdf_iter = " + std::to_string(cipher.kdfIterations) +
                              "; PRAGMA cipher_page_size = " + std::to_string(cipher.pageSize) +
                              "; PRAGMA cipher_use_hmac = " + (cipher.useHmac ? "ON" : "OFF") + ";";
        ALMANOR_TRY(connection.exec(pragmas));
    }

    // Verify at once that the file opens with this key (or as plain).
    char* message = nullptr;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB) {
            if (options.cipher && exists && !isPlainDatabaseFile(file)) {
                return makeError(
                    ErrorCode::WrongKey,
                    file.string() + " is encrypted and does not open with the pass phrase", rc);
            }
            return makeError(ErrorCode::NotADatabase,
                             file.string() + " is not a database or is damaged", rc);
        }
        return connection.lastError("cannot read " + file.string());
    }
    return connection;
}

Status Connection::exec(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string detail = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return makeError(codeFor(rc), detail, rc);
    }
    return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        return lastError("prepare");
    }
    return Statement(db_, stmt);
}

Result<KeptStatement> Connection::prepareKept(std::string_view sql) {
    if (auto it = kept_.find(sql); it != kept_.end()) {
        auto node = kept_.extract(it);
        return KeptStatement(this, std::move(node.key()), std::move(node.mapped()));
    }
    auto statement = prepare(sql);
    if (!statement) {
        return statement.error();
    }
    return KeptStatement(this, std::string(sql), std::move(*statement));
}

void Connection::keep(std::string sql, Statement statement) {
    if (db_ == nullptr || statement.handle() == nullptr || kept_.size() >= kKeptStatements) {
        return;  // finalized here
    }
    // Ready for the next use: no row pending, no values bound.
    (void)statement.reset();
    kept_.insert_or_assign(std::move(sql), std::move(statement));
}

KeptStatement::KeptStatement(KeptStatement&& other) noexcept
    : connection_(other.connection_),
      sql_(std::move(other.sql_)),
      statement_(std::move(other.statement_)) {
    other.connection_ = nullptr;
}

KeptStatement::~KeptStatement() {
    if (connection_ != nullptr) {
        connection_->keep(std::move(sql_), std::move(statement_));
    }
}

std::int64_t Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const {
    return sqlite3_changes(db_);
}

Result<std::int64_t> Connection::changeMark() {
    auto stmt = prepare("PRAGMA data_version");
    if (!stmt) {
        return stmt.error();
    }
    auto row = stmt->step();
    if (!row) {
        return row.error();
    }
    std::int64_t version = *row ? stmt->columnInt64(0) : 0;
    return version * 1'000'000'000 + sqlite3_total_changes(db_);
}

bool Connection::inTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

// ---------------------------------------------------------------- Transaction

Result<Transaction> Transaction::begin(Connection& connection, Mode mode) {
    ALMANOR_TRY(connection.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"));
    return Transaction(&connection);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_) {
    other.connection_ = nullptr;
}

Transaction::~Transaction() {
    rollback();
}

Status Transaction::commit() {
    if (connection_ == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "transaction already ended");
    }
    auto status = connection_->exec("COMMIT");
    if (!status) {
        rollback();
        return status;
    }
    connection_ = nullptr;
    return {};
}

void Transaction::rollback() {
    if (connection_ != nullptr) {
        if (connection_->inTransaction()) {
            (void)connection_->exec("ROLLBACK");
        }
        connection_ = nullptr;
    }
}

// ---------------------------------------------------------------- helpers

bool isPlainDatabaseFile(const std::filesystem::path& file) {
    static constexpr std::array<char, 16> kHeader{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16> header{};
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) {
        return false;
    }
    return header == kHeader;
}

std::string cipherEngineVersion() {
    sqlite3* db = nullptr;
    std::string version;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK) {
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(stmt, 0);
                if (text != nullptr) {
                    version = reinterpret_cast<const char*>(text);
                }
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return version;
}

Result<std::string> quoteIdentifier(std::string_view name) {
    if (name.empty()) {
        return makeError(ErrorCode::InvalidArgument, "empty name");
    }
    for (char c : name) {
        bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) {
            return makeError(ErrorCode::InvalidArgument, "not a plain name: " + std::string(name));
        }
    }
    return "\"" + std::string(name) + "\"";
}

}  // namespace almanor::data
