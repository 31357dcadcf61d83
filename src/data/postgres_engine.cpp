/*
 * Implements the engine's statement and connection interfaces on a PostgreSQL server through
 * libpq. A connection and its statements share one PostgresSession, whose generation number tells
 * a statement when the server-side names it holds belong to a session that is gone. Values travel
 * as text both ways and are converted here. A statement is bound and then stepped: the first step
 * runs the query and fetches its whole result, later steps only move through it. It must be reset
 * before step will run it again.
 */
#include "data/postgres_engine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "data/postgres_session.h"
#include "data/postgres_sql.h"
#include "data/sql.h"

namespace almanor::data {

namespace {

// The server's built-in type ids for bigint, text and double precision, sent with the parameters.
// A type of 0 in their place leaves the server to infer the type from the query.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;

// The whole text must be an integer in range: "12.5", "12 " and an empty text give nothing, which
// lets columnInt64 try other readings.
std::optional<std::int64_t> integerOf(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    return std::nullopt;
}

// Reads the server's true as 1. Text that does not start with a number, such as false ("f") or the
// empty text of a null column, ends as 0.
double doubleOf(std::string_view text) {
    if (text == "t") {
        return 1;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc()) {
        return value;
    }
    // The server's spellings that from_chars does not take.
    if (text == "Infinity") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-Infinity") {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return 0;
}

// A statement with its bound values, its current result and the server statements prepared for it.
// Running is put off until step or insertReturningId, so the values can be bound in any order
// before that.
class PostgresStatement final : public EngineStatement {
  public:
    PostgresStatement(std::shared_ptr<PostgresSession> session, std::string_view sql)
        : session_(std::move(session)), generation_(session_->generation()) {
        ServerSql rewritten = serverSql(sql);
        text_ = std::move(rewritten.text);
        names_ = std::move(rewritten.names);
        const auto count = static_cast<std::size_t>(rewritten.parameterCount);
        values_.resize(count);
        // Values start as null and types as 0, so a parameter that is never bound is sent as NULL.
        types_.assign(count, 0);
        writes_ = writesData(sql);
    }
    // Prepared names are released only in the session that made them; after a reconnect they went
    // with the old session, and the same name could mean something else in the new one.
    ~PostgresStatement() override {
        if (generation_ == session_->generation()) {
            for (auto& [signature, name] : prepared_) {
                session_->release(std::move(name));
            }
        }
    }

    Status bindInt64(int index, std::int64_t value) override {
        // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot
        // run out of room.
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        return set(index, kInt8, std::string(digits, end));
    }
    Status bindDouble(int index, double value) override {
        if (std::isnan(value)) {
            return set(index, kFloat8, "NaN");
        }
        if (std::isinf(value)) {
            return set(index, kFloat8, value > 0 ? "Infinity" : "-Infinity");
        }
        // to_chars writes the shortest digits that read back as the same double, so no precision
        // is lost by sending text.
        char digits[32];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        return set(index, kFloat8, std::string(digits, end));
    }
    Status bindText(int index, std::string_view text) override {
        return set(index, kText, std::string(text));
    }
    // NULL is sent without a type, and run counts it as a kind of its own, so binding a null where
    // a number stood leads to another prepared statement.
    Status bindNull(int index) override { return set(index, 0, std::nullopt); }
    // Parameters count from 1, so 0 means the name is unknown; set refuses that index.
    int parameterIndex(const std::string& name) const override {
        for (const auto& [each, index] : names_) {
            if (each == name) {
                return index;
            }
        }
        return 0;
    }

    // With two rows, row_ goes from -1 to 0, 1 and 2 and the calls return true, true, false.
    // Further calls stay at 2 and return false without running the query again.
    Result<bool> step() override {
        if (!result_) {
            auto ran = run(false);
            if (!ran) {
                return ran.error();
            }
            result_ = std::move(*ran);
            row_ = -1;
            rows_ = PQntuples(result_.get());
        }
        if (row_ < rows_) {
            ++row_;
        }
        return row_ < rows_;
    }
    Result<std::int64_t> insertReturningId() override {
        auto ran = run(true);
        if (!ran) {
            return ran.error();
        }
        result_ = std::move(*ran);
        rows_ = PQntuples(result_.get());
        // Placed past the last row, so a later step returns false and does not insert a second
        // time.
        row_ = rows_;  // done: no row to read
        if (rows_ < 1) {
            return makeError(ErrorCode::Sql, "insert: the server gave no key for the new row");
        }
        // The key is the first column because run appends only _recno in its RETURNING clause.
        auto key = integerOf(PQgetvalue(result_.get(), 0, 0));
        if (!key) {
            return makeError(ErrorCode::Sql, "insert: the new row's key is not a number");
        }
        return *key;
    }
    // Clears the bound values as well as the result, so all of them must be bound again. The
    // prepared statements are kept for the next run.
    void reset() override {
        result_.reset();
        row_ = -1;
        rows_ = 0;
        std::fill(values_.begin(), values_.end(), std::nullopt);
        std::fill(types_.begin(), types_.end(), 0);
    }

    int columnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
    // Off a row, that is before the first step or after the last row, every column reads as null.
    bool columnIsNull(int column) const override {
        return !onRow() || PQgetisnull(result_.get(), row_, column) != 0;
    }
    // The integer reading comes first to keep all digits: 9007199254740993 would become
    // 9007199254740992 by way of a double. A text such as "-12.7" goes through the real and gives
    // -12.
    std::int64_t columnInt64(int column) const override {
        std::string_view text = columnText(column);
        if (auto value = integerOf(text)) {
            return *value;
        }
        if (text == "t") {
            return 1;
        }
        double real = doubleOf(text);
        // As the embedded engine converts a real: towards zero, clamped.
        if (!(real == real)) {
            return 0;
        }
        // The bound is 2 to the power 63, one more than the largest int64. Converting a real of
        // that size or above is undefined, so it has to be caught before the cast.
        if (real >= 9.2233720368547758e18) {
            return std::numeric_limits<std::int64_t>::max();
        }
        if (real <= -9.2233720368547758e18) {
            return std::numeric_limits<std::int64_t>::min();
        }
        return static_cast<std::int64_t>(real);
    }
    double columnDouble(int column) const override { return doubleOf(columnText(column)); }
    // The view points into result_, so it ends with the next run, a reset or the statement itself;
    // copy the text to keep it longer.
    std::string_view columnText(int column) const override {
        if (!onRow() || PQgetisnull(result_.get(), row_, column) != 0) {
            return {};
        }
        return {PQgetvalue(result_.get(), row_, column),
                static_cast<std::size_t>(PQgetlength(result_.get(), row_, column))};
    }
    std::string columnName(int column) const override {
        // libpq gives a null pointer for a column number out of range, which becomes an empty name
        // here.
        const char* name = result_ ? PQfname(result_.get(), column) : nullptr;
        return name != nullptr ? name : "";
    }

  private:
    bool onRow() const { return result_ && row_ >= 0 && row_ < rows_; }

    Status set(int index, Oid type, std::optional<std::string> value) {
        // Indexes are one-based, while the vectors start at 0.
        if (index < 1 || index > static_cast<int>(values_.size())) {
            return makeError(ErrorCode::Sql, "bind: column index out of range");
        }
        values_[static_cast<std::size_t>(index - 1)] = std::move(value);
        types_[static_cast<std::size_t>(index - 1)] = type;
        return {};
    }

    // Runs the statement (with " RETURNING _recno" for an insert's key): the
    // first run of a kind of bound values as it is, later runs prepared on
    // the server once for that kind.
    Result<ServerResult> run(bool returning) {
        // The old result goes first, so after a failed run no row of the previous one can be read.
        result_.reset();
        ALMANOR_TRY(session_->ensureSession());
        // Names prepared in the old session mean nothing in the new one. The run counts start
        // again too, so the next run goes unprepared.
        if (generation_ != session_->generation()) {
            prepared_.clear();  // the session was made anew
            runs_.clear();
            generation_ = session_->generation();
        }
        // An integer, a text and a null give "sitn" for step and "ritn" for insertReturningId. A
        // server statement is fixed to its text and parameter types, so each such combination
        // needs one of its own.
        std::string signature(returning ? "r" : "s");
        for (Oid type : types_) {
            signature += type == kInt8 ? 'i' : type == kFloat8 ? 'd' : type == kText ? 't' : 'n';
        }
        // These pointers lead into values_, which must stay unchanged until the call returns. A
        // null pointer is how libpq takes an SQL NULL.
        std::vector<const char*> values(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values[i] = values_[i] ? values_[i]->c_str() : nullptr;
        }
        const std::string text = returning ? text_ + " RETURNING _recno" : text_;
        const int count = static_cast<int>(values_.size());
        auto prepared = prepared_.find(signature);
        // The count is 0 on the first run, which therefore goes unprepared and saves a round trip
        // for statements used once. The second run finds 1 and prepares; from the third on the
        // name is found and the count is no longer touched.
        if (prepared == prepared_.end() && runs_[signature]++ > 0) {
            // Prepared on the session as it is now (made anew first if lost).
            auto made = session_->run(false, "prepare", [&](PGconn* conn) {
                // The name is taken inside the callback, so if the session calls it again name_
                // holds the name of the latest attempt.
                name_ = session_->nextStatementName();
                return PQprepare(conn, name_.c_str(), text.c_str(), count, types_.data());
            });
            if (!made) {
                return made.error();
            }
            // Preparing may have replaced the session. The older names are then dropped before the
            // new one is stored, and generation_ is brought level so that the new name counts as
            // valid.
            if (generation_ != session_->generation()) {
                prepared_.clear();
                runs_.clear();
                generation_ = session_->generation();
            }
            prepared = prepared_.emplace(signature, name_).first;
        }
        if (prepared == prepared_.end()) {
            // The last argument, 0, asks for results as text, the form the column readers parse.
            // writes_ tells the session whether this run changes data.
            return session_->run(writes_, "step", [&](PGconn* conn) {
                return PQexecParams(conn, text.c_str(), count, types_.data(), values.data(),
                                    nullptr, nullptr, 0);
            });
        }
        const std::string& name = prepared->second;
        auto ran = session_->run(writes_, "step", [&](PGconn* conn) {
            return PQexecPrepared(conn, name.c_str(), count, values.data(), nullptr, nullptr, 0);
        });
        // Only the names and counts are cleared here; the next run sees the generation still
        // differing and brings it up to date.
        if (!ran && generation_ != session_->generation()) {
            prepared_.clear();  // lost with the session that ran it
            runs_.clear();
        }
        return ran;
    }

    std::shared_ptr<PostgresSession> session_;
    // The session generation to which the names in prepared_ belong.
    std::uint64_t generation_;
    std::string text_;
    std::vector<std::pair<std::string, int>> names_;
    bool writes_ = false;
    // Values in their text form, in parameter order; an empty entry is NULL or not bound.
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    std::map<std::string, std::string> prepared_;  // kind of values -> server statement
    std::map<std::string, int> runs_;              // kind of values -> runs unprepared
    std::string name_;
    ServerResult result_;
    // The current row: -1 before the first, equal to rows_ after the last.
    int row_ = -1;
    int rows_ = 0;
};

// The connection side of the engine interface. It keeps no state but the session, which it hands
// to each statement it prepares.
class PostgresConnection final : public EngineConnection {
  public:
    explicit PostgresConnection(std::shared_ptr<PostgresSession> session)
        : session_(std::move(session)) {}
    // Statements hold the session as well and may outlive this object, so an open transaction is
    // ended here and not left to the end of the session.
    ~PostgresConnection() override { session_->rollback(); }

    Status exec(std::string_view sql) override {
        auto result = session_->exec(sql, writesData(sql), "exec");
        if (!result) {
            return result.error();
        }
        return {};
    }
    // Nothing is sent to the server yet, so an error in the SQL text first shows when the
    // statement runs.
    Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) override {
        return std::unique_ptr<EngineStatement>(std::make_unique<PostgresStatement>(session_, sql));
    }
    int changes() const override { return session_->changes(); }

    Status begin(TransactionMode mode) override {
        // Only Exclusive is told apart; every other mode begins in the same way.
        return session_->begin(mode == TransactionMode::Exclusive);
    }
    Status commit() override { return session_->commit(); }
    void rollback() override { session_->rollback(); }
    bool inTransaction() const override { return session_->inTransaction(); }

    std::string columnDefinition(ColumnKind kind) const override {
        switch (kind) {
            case ColumnKind::RowKey:
                // BY DEFAULT lets a row bring its own key. Such a key does not advance the
                // identity's sequence, which is why resetRowKeys exists.
                return "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
            case ColumnKind::Integer:
                return "bigint";
            case ColumnKind::Real:
                return "double precision";
            case ColumnKind::Text:
                break;
        }
        // The "C" collation compares by bytes, so the order of texts does not depend on the locale
        // of the server's database.
        return "text COLLATE \"C\"";
    }
    Status resetRowKeys(std::string_view quotedTable) override {
        // The final false makes the given number itself the next key: with a largest key of 41 the
        // next row gets 42, and an empty table starts at 1.
        std::string table(quotedTable);
        // The quoted name is a plain one in double quotes: a text of its own as it is.
        ALMANOR_TRY(session_->exec("SELECT setval(pg_get_serial_sequence('" + table +
                                       "', '_recno'), coalesce(max(_recno), 0) + 1, false) FROM " +
                                       table,
                                   true, "cannot move the row keys on"));
        return {};
    }
    std::string insertionOrderColumn() const override {
        return "_engine_order bigint GENERATED BY DEFAULT AS IDENTITY";
    }
    Status createEngineTables() override { return session_->createChangeTable(); }

    Result<bool> tableExists(std::string_view name) override {
        auto names = stored(name);
        if (!names) {
            return names.error();
        }
        // A lookup by name does not leave out the engine's own tables, so this can be true for a
        // name that tableNames does not list.
        return !names->empty();
    }
    Result<std::vector<std::string>> tableNames() override { return stored(std::nullopt); }
    std::string insertionOrder() const override { return "_engine_order"; }

    Result<std::int64_t> changeMark() override { return session_->changeMark(); }
    Status compact() override {
        // The server refuses VACUUM inside a transaction, and a failed command would abort that
        // transaction, so the case is turned away before anything is sent.
        if (session_->inTransaction()) {
            return makeError(ErrorCode::Sql, "compact: cannot VACUUM within a transaction");
        }
        ALMANOR_TRY(session_->exec("VACUUM", false, "compact"));
        return {};
    }
    Result<bool> checkIntegrity() override;
    // The server writes its own checkpoints, so there is nothing to do here.
    Status checkpoint() override { return {}; }

    Error lastError(std::string_view what) const override { return session_->sessionError(what); }

  private:
    // The stored tables of the connection's schema (the engine's own left
    // out), or the one of that name.
    Result<std::vector<std::string>> stored(std::optional<std::string_view> name) {
        std::string sql =
            "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n"
            " ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"
            " AND c.relkind IN ('r', 'p')";
        // The prefix is compared as plain text of 8 characters; in a LIKE pattern each underscore
        // would match any character.
        sql += name ? " AND c.relname = $1" : " AND left(c.relname, 8) <> '_engine_'";
        // This copy is null-terminated and must outlive the query, as the parameter array only
        // points to it. Without a name the parameter count is 0 and the array is not read.
        std::string value(name.value_or(""));
        const char* values[] = {value.c_str()};
        const Oid types[] = {kText};
        auto result = session_->run(false, "catalogue", [&](PGconn* conn) {
            return PQexecParams(conn, sql.c_str(), name ? 1 : 0, types, values, nullptr, nullptr,
                                0);
        });
        if (!result) {
            return result.error();
        }
        std::vector<std::string> names;
        for (int row = 0; row < PQntuples(result->get()); ++row) {
            names.emplace_back(PQgetvalue(result->get(), row, 0));
        }
        return names;
    }

    std::shared_ptr<PostgresSession> session_;
};

// Gives false only for errors that report damage; any other failure, such as a lost connection, is
// returned as an error because it says nothing about the data.
Result<bool> PostgresConnection::checkIntegrity() {
    auto damaged = [](const Error& error) { return error.code == ErrorCode::NotADatabase; };
    auto amcheck = session_->exec("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'amcheck'",
                                  false, "integrity check");
    if (!amcheck) {
        return amcheck.error();
    }
    // amcheck is an optional extension of the server. Where it is not installed the B-tree indexes
    // are not checked and only the reading of the tables below remains.
    if (PQntuples(amcheck->get()) > 0) {
        auto checked = session_->exec(
            "SELECT bt_index_check(c.oid) FROM pg_catalog.pg_index i"
            " JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " JOIN pg_catalog.pg_am a ON a.oid = c.relam"
            " WHERE a.amname = 'btree' AND n.nspname = current_schema()",
            false, "integrity check");
        if (!checked) {
            if (damaged(checked.error())) {
                return false;
            }
            return checked.error();
        }
    }
    auto names = stored(std::nullopt);
    if (!names) {
        return names.error();
    }
    // stored leaves out the engine's tables when it lists, so the change table is added by hand.
    names->emplace_back("_engine_changes");
    // Casting a whole row to text makes the server fetch each column, including long values stored
    // outside the row, which merely counting rows would not touch.
    for (const auto& name : *names) {
        auto quoted = quoteIdentifier(name);
        if (!quoted) {
            continue;  // not one of the store's
        }
        // Reading a table that was not created would fail with an error and end the check, though
        // nothing is damaged.
        if (name == "_engine_changes" && !session_->hasChangeTable()) {
            continue;
        }
        // Every row read whole on the server, none sent.
        auto read = session_->exec("SELECT sum(length(t::text)) FROM " + *quoted + " AS t", false,
                                   "integrity check");
        if (!read) {
            if (damaged(read.error())) {
                return false;
            }
            return read.error();
        }
    }
    return true;
}

}  // namespace

// A failed connect is returned before any connection object exists. On success the session moves
// into the connection, which then shares it with its statements.
Result<std::unique_ptr<EngineConnection>> openPostgresConnection(const OpenOptions& options) {
    auto session =
        PostgresSession::connect(options.server, options.busyTimeoutMs, options.readOnly);
    if (!session) {
        return session.error();
    }
    return std::unique_ptr<EngineConnection>(
        std::make_unique<PostgresConnection>(std::move(*session)));
}

}  // namespace almanor::data
