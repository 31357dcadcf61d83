/*
 * Turns the engine interface's calls into sqlite3 calls on one database file and turns sqlite3
 * result codes into the store's own errors. An open goes in a fixed order: open the handle, key
 * it, set the cipher's page settings, then read the schema table to prove that the key fits, and
 * only then is a newly derived key kept. The connection owns the handle and lends it to the
 * statements it prepares, which read their errors from it. Errors go through codeFor, so callers
 * can choose by kind while the raw code travels along.
 */
#include "data/sqlite_engine.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <optional>

#include "data/sql.h"
#include "data/sqlcipher_keys.h"

namespace almanor::data {

namespace {

// Sorts by the primary code, which is the low byte of an extended one: 778, a failed write, is 3 *
// 256 + 10, and 778 & 0xFF gives 10, SQLITE_IOERR, hence Io. Without the mask an extended code
// would match no case and end as Sql.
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
    // A failed open can leave no handle at all; the error then carries SQLITE_MISUSE and just the
    // text of `what`. Code and message belong to the latest call on the handle, so this has to run
    // before another call replaces them.
    int rc = db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
    std::string message(what);
    if (db != nullptr) {
        message += ": ";
        message += sqlite3_errmsg(db);
        // A full disk, a failed write or a read-only file is the folder's, not
        // the statement's: the message names the file.
        const int primary = rc & 0xFF;
        // An in-memory or temporary database has an empty file name here, so nothing is added for
        // it.
        const char* file = sqlite3_db_filename(db, "main");
        if ((primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY) &&
            file != nullptr && *file != '\0') {
            message += std::string(" (") + file + ")";
        }
    }
    return makeError(codeFor(rc), std::move(message), rc);
}

// Runs one or more statements separated by semicolons and stops at the first that fails; the ones
// before it keep their effect unless a transaction is rolled back. Rows are discarded, as no
// callback is given.
Status execOn(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is allocated by sqlite3 and may be null, in which case the general text for
        // the code stands in. It is copied before it is freed.
        std::string detail = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return makeError(codeFor(rc), detail, rc);
    }
    return {};
}

// One prepared statement. Parameters count from 1 and columns from 0, as in sqlite3. The usual
// round is bind, step until it gives false, then reset before binding again, since sqlite3 refuses
// to bind on a statement that is in the middle of its rows.
class SqliteStatement final : public EngineStatement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    Status bindInt64(int index, std::int64_t value) override {
        return checked(sqlite3_bind_int64(stmt_, index, value));
    }
    Status bindDouble(int index, double value) override {
        return checked(sqlite3_bind_double(stmt_, index, value));
    }
    Status bindText(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes sqlite3 copy the text during the call, so the caller's view may
        // end before the step. The length is passed because a view need not end in a zero byte.
        return checked(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                         SQLITE_TRANSIENT));
    }
    Status bindNull(int index) override { return checked(sqlite3_bind_null(stmt_, index)); }
    int parameterIndex(const std::string& name) const override {
        // Gives 0 when the statement has no parameter of that name; the name includes its prefix,
        // such as ":id".
        return sqlite3_bind_parameter_index(stmt_, name.c_str());
    }

    // True means a row is ready for the column methods, false that the statement has finished; an
    // insert or update therefore gives false on success.
    Result<bool> step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        return engineError(db_, "step");
    }
    Result<std::int64_t> insertReturningId() override {
        auto stepped = step();
        if (!stepped) {
            return stepped.error();
        }
        // The id is kept per connection, not per statement, so it is read straight after the step,
        // before another insert on the same connection changes it.
        return sqlite3_last_insert_rowid(db_);
    }
    // sqlite3_reset repeats the error of the last step, which step() has already reported, so its
    // result is not used. Resetting alone would keep the old values; clearing them makes a
    // parameter that is not bound again NULL.
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    bool columnIsNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }
    std::int64_t columnInt64(int column) const override {
        return sqlite3_column_int64(stmt_, column);
    }
    double columnDouble(int column) const override { return sqlite3_column_double(stmt_, column); }
    // The view points into memory of the statement and ends with the next step, reset or
    // destruction; copy it to keep it longer. NULL comes back as an empty view, so columnIsNull is
    // what tells it from an empty text.
    std::string_view columnText(int column) const override {
        const auto* text = sqlite3_column_text(stmt_, column);
        if (text == nullptr) {
            return {};
        }
        // The byte count is asked for after the text, since sqlite3_column_text may convert the
        // value and so change its length.
        return {reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }
    std::string columnName(int column) const override {
        const char* name = sqlite3_column_name(stmt_, column);
        return name != nullptr ? name : "";
    }

  private:
    Status checked(int rc) const {
        if (rc != SQLITE_OK) {
            return engineError(db_, "bind");
        }
        return {};
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class SqliteConnection final : public EngineConnection {
  public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    // Statements are owned by their holders; v2 defers the close until they finish.
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    sqlite3* db() const { return db_; }

    // sqlite3_exec needs text that ends in a zero byte, which a view does not promise, hence the
    // copy.
    Status exec(std::string_view sql) override {
        std::string text(sql);
        return execOn(db_, text.c_str());
    }
    Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) override {
        sqlite3_stmt* stmt = nullptr;
        // Compiles the first statement of the text only; the tail pointer is null, so what follows
        // it is ignored.
        int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            return engineError(db_, "prepare");
        }
        return std::unique_ptr<EngineStatement>(std::make_unique<SqliteStatement>(db_, stmt));
    }
    int changes() const override { return sqlite3_changes(db_); }

    Status begin(TransactionMode mode) override {
        // BEGIN IMMEDIATE takes the write lock at once, so a competing writer shows up as Busy
        // here and not halfway through the work. BEGIN DEFERRED takes no lock until the first read
        // or write.
        return execOn(db_,
                      mode == TransactionMode::Exclusive ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    }
    Status commit() override { return execOn(db_, "COMMIT"); }
    void rollback() override {
        // Some failures, such as a full disk, can make sqlite3 roll back by itself; a second
        // ROLLBACK would then be an error, so the state is asked first.
        if (inTransaction()) {
            (void)execOn(db_, "ROLLBACK");
        }
    }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

    std::string columnDefinition(ColumnKind kind) const override {
        switch (kind) {
            case ColumnKind::RowKey:
                // Exactly this type makes the column another name for the rowid, which is why
                // insertReturningId gives the row key.
                return "INTEGER PRIMARY KEY";
            case ColumnKind::Integer:
                return "INTEGER";
            case ColumnKind::Real:
                return "REAL";
            case ColumnKind::Text:
                break;
        }
        return "TEXT";
    }
    // An INTEGER PRIMARY KEY gives a new row one more than the highest.
    Status resetRowKeys(std::string_view /*quotedTable*/) override { return {}; }
    // The rowid says the order.
    std::string insertionOrderColumn() const override { return {}; }
    Status createEngineTables() override { return {}; }

    Result<bool> tableExists(std::string_view name) override {
        auto count =
            single("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", name);
        if (!count) {
            return count.error();
        }
        return *count > 0;
    }
    Result<std::vector<std::string>> tableNames() override {
        auto s = prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
        if (!s) {
            return s.error();
        }
        std::vector<std::string> names;
        while (true) {
            auto row = (*s)->step();
            if (!row) {
                return row.error();
            }
            if (!*row) {
                return names;
            }
            names.emplace_back((*s)->columnText(0));
        }
    }
    // Every table without an integer primary key of its own keeps its rows
    // in rowid order, which is the order they were inserted in.
    std::string insertionOrder() const override { return "rowid"; }

    // Joins two counters, since neither sees everything: data_version moves when another
    // connection commits, total_changes when this one changes rows. Version 2 with 15 own changes
    // gives 2000000015. Marks are comparable only within one connection.
    Result<std::int64_t> changeMark() override {
        auto version = single("PRAGMA data_version", {});
        if (!version) {
            return version.error();
        }
        return *version * 1'000'000'000 + sqlite3_total_changes(db_);
    }
    // VACUUM fails inside a transaction, so none may be open.
    Status compact() override { return execOn(db_, "VACUUM"); }
    Result<bool> checkIntegrity() override {
        auto s = prepare("PRAGMA quick_check");
        if (!s) {
            return s.error();
        }
        auto row = (*s)->step();
        if (!row) {
            return row.error();
        }
        // A sound database gives the single row "ok"; otherwise the rows describe problems, so the
        // first row is enough to decide.
        return *row && (*s)->columnText(0) == "ok";
    }
    Status checkpoint() override { return execOn(db_, "PRAGMA wal_checkpoint(TRUNCATE)"); }

    Error lastError(std::string_view what) const override { return engineError(db_, what); }

  private:
    // The number the query gives (0 without a row), with one text bound
    // when the query has a parameter.
    Result<std::int64_t> single(std::string_view sql, std::optional<std::string_view> text) {
        auto s = prepare(sql);
        if (!s) {
            return s.error();
        }
        // No value and an empty text differ: the first skips the binding for a query without
        // parameters, the second is bound as a text.
        if (text) {
            ALMANOR_TRY((*s)->bindText(1, *text));
        }
        auto row = (*s)->step();
        if (!row) {
            return row.error();
        }
        return *row ? (*s)->columnInt64(0) : 0;
    }

    sqlite3* db_;
};

// Keys the file with the raw key of the pass phrase under the file's salt
// (a fresh salt for a file that has none yet), derived when this process has
// not kept it. `derivedKey` holds the key when it was derived now.
Status keyFile(sqlite3* db, const std::filesystem::path& file, const CipherSettings& cipher,
               std::optional<FileSalt>& salt, std::optional<RawKey>& derivedKey) {
    salt = readFileSalt(file);
    if (!salt) {
        auto fresh = freshSalt();
        if (!fresh) {
            return fresh.error();
        }
        salt = *fresh;
    }
    bool derived = false;
    auto key = rawKeyFor(*salt, cipher, derived);
    if (!key) {
        return key.error();
    }
    if (derived) {
        derivedKey = *key;
    }
    // The text is 99 characters, 64 of key and 32 of salt in hex plus x and two quotes. In this
    // form SQLCipher takes the key as it is instead of treating it as a pass phrase.
    const RawKeyText text(*key, *salt);
    if (sqlite3_key(db, text.data(), text.size()) != SQLITE_OK) {
        return engineError(db, "cannot key the database");
    }
    return {};
}

}  // namespace

Result<std::unique_ptr<EngineConnection>> openSqliteConnection(const std::filesystem::path& file,
                                                               const OpenOptions& options) {
    std::error_code ec;
    // Asked before the open, which may create the file; the check for a wrong key below needs to
    // know whether it was there beforehand.
    bool exists = std::filesystem::exists(file, ec);
    if (!exists && !options.create) {
        return makeError(ErrorCode::NotFound, "database file " + file.string() + " does not exist");
    }
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // With readOnly set, `create` has no effect on the flags: a missing file passes the check
    // above and then fails in the open itself.
    if (options.create && !options.readOnly) {
        flags |= SQLITE_OPEN_CREATE;
    }
    flags |= SQLITE_OPEN_FULLMUTEX;

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr);
    // Takes ownership before the result is checked, because sqlite3 usually gives a handle even
    // for a failed open; it holds the error text and still has to be closed.
    auto connection = std::make_unique<SqliteConnection>(db);
    if (rc != SQLITE_OK) {
        return connection->lastError("cannot open " + file.string());
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);

    std::optional<FileSalt> salt;
    std::optional<RawKey> derivedKey;
    if (options.cipher) {
        const CipherSettings& cipher = *options.cipher;
        if (sqlcipherVersion().empty()) {
            return makeError(ErrorCode::CipherMissing, "the cipher engine is not available");
        }
        // The key and then the page settings must be in place before the first read of the file,
        // which is the query on sqlite_master further down.
        ALMANOR_TRY(keyFile(db, file, cipher, salt, derivedKey));
        // Integers only: nothing from outside reaches these statements.
        std::string pragmas = "PRAGMA kdf_iter = " + std::to_string(cipher.kdfIterations) +
                              "; PRAGMA cipher_page_size = " + std::to_string(cipher.pageSize) +
                              "; PRAGMA cipher_use_hmac = " + (cipher.useHmac ? "ON" : "OFF") + ";";
        ALMANOR_TRY(connection->exec(pragmas));
    }

    // Verify at once that the file opens with this key (or as plain).
    char* message = nullptr;
    // Opening and keying do not yet decrypt a page, so a wrong key would otherwise surface in some
    // later statement.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB) {
            // WrongKey needs a cipher, a file that was there before and a start other than the
            // plain header. A plain file opened with a cipher, or an encrypted one opened without,
            // is reported as NotADatabase.
            if (options.cipher && exists && !isPlainSqliteFile(file)) {
                return makeError(
                    ErrorCode::WrongKey,
                    file.string() + " is encrypted and does not open with the pass phrase", rc);
            }
            return makeError(ErrorCode::NotADatabase,
                             file.string() + " is not a database or is damaged", rc);
        }
        return connection->lastError("cannot read " + file.string());
    }
    // Set only by keyFile, which fills `salt` first and runs only with a cipher, so all three hold
    // a value here. A key that failed the query above never gets this far.
    if (derivedKey) {
        // It opens the file: later opens use it as it is.
        keepRawKey(*salt, *options.cipher, *derivedKey);
    }
    return std::unique_ptr<EngineConnection>(std::move(connection));
}

// The connection keeps ownership, so the caller must not close the handle or use it after the
// connection is gone.
sqlite3* sqliteHandle(EngineConnection* connection) {
    auto* sqlite = dynamic_cast<SqliteConnection*>(connection);
    return sqlite != nullptr ? sqlite->db() : nullptr;
}

bool isPlainSqliteFile(const std::filesystem::path& file) {
    static constexpr std::array<char, 16> kHeader{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16> header{};
    // A missing, unreadable or shorter file, an empty one included, counts as not plain.
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) {
        return false;
    }
    return header == kHeader;
}

std::string sqlcipherVersion() {
    // The linked library does not change while the program runs.
    static const std::string version = [] {
        sqlite3* db = nullptr;
        std::string found;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK) {
                if (sqlite3_step(stmt) == SQLITE_ROW) {
                    const auto* text = sqlite3_column_text(stmt, 0);
                    if (text != nullptr) {
                        found = reinterpret_cast<const char*>(text);
                    }
                }
                // Finalized before the close, since sqlite3_close refuses a handle that still has
                // statements.
                sqlite3_finalize(stmt);
            }
        }
        sqlite3_close(db);
        return found;
    }();
    return version;
}

}  // namespace almanor::data
