/*
 * Runs SQL over one libpq connection and keeps local flags for the server's transaction that
 * decide what may be sent next. A statement goes from run() through beforeRun(), which reconnects
 * or takes the writer lock, to the send callback and then to afterRun(), which records a write and
 * ends a transaction opened just for it. A failure that broke the session sets lost_, which is
 * acted on only outside a transaction: PQreset, a new generation, then setUp(). A commit that
 * follows writes raises the counter in _engine_changes, which changeMark() reads back.
 */
#include "data/postgres_session.h"

#include <charconv>
#include <cstring>

#include "data/message.h"
#include "data/postgres_engine.h"

namespace almanor::data {

namespace {

// libpq's text of an error as one line.
std::string oneLine(const char* text) {
    std::string out;
    bool space = false;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\t' || *p == '\r' || *p == ' ') {
            // A gap is only noted here and written before the next visible character, so leading
            // and trailing blanks vanish: "\nFATAL:  no\n" becomes "FATAL: no". A null text gives
            // an empty string.
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += *p;
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

Error unreachable(const std::string& server, const std::string& cause) {
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data", "The server %1 cannot be reached: %2"),
                             {server, cause}));
}

Error loginRefused(const std::string& server, const std::string& cause) {
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data", "The server %1 refused the login: %2"),
                             {server, cause}));
}

// The lock belongs to the transaction and the server drops it at COMMIT or ROLLBACK, so no unlock
// is sent. It must run inside an open transaction, or it would be gone as soon as the statement
// ended.
std::string writerLockSql() {
    return "SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLockKey) + ")";
}

}  // namespace

// A failed connection attempt leaves no result with a state code, so the cause is read from the
// message text. Login phrases are tested first; a text like 'database "books" does not exist'
// matches none of them and becomes NotFound. Text that matches neither group counts as
// unreachable.
Error connectionRefused(PGconn* conn, const std::string& server) {
    std::string cause = oneLine(PQerrorMessage(conn));
    auto has = [&cause](std::string_view part) { return cause.find(part) != std::string::npos; };
    if (PQconnectionNeedsPassword(conn) != 0 || has("authentication failed") ||
        has("pg_hba.conf") || has("password") || (has("role \"") && has("does not exist")) ||
        has("permission denied for database") || has("not permitted to log in")) {
        return loginRefused(server, cause);
    }
    if (has("database \"") && has("does not exist")) {
        const char* name = PQdb(conn);
        return makeError(
            ErrorCode::NotFound,
            message(ALMANOR_TEXT("almanor::data", "The server %1 holds no database \"%2\""),
                    {server, name != nullptr ? name : ""}));
    }
    return unreachable(server, cause);
}

PostgresSession::PostgresSession(PGconn* conn, std::string server, int lockTimeoutMs, bool readOnly)
    : conn_(conn), server_(std::move(server)), lockTimeoutMs_(lockTimeoutMs), readOnly_(readOnly) {}

PostgresSession::~PostgresSession() {
    PQfinish(conn_);
}

Result<std::shared_ptr<PostgresSession>> PostgresSession::connect(const std::string& server,
                                                                  int lockTimeoutMs,
                                                                  bool readOnly) {
    // The connection string is taken whole (expand_dbname); the program's
    // name is given unless the string names one.
    const char* keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* values[] = {server.c_str(), "almanor", nullptr};
    // The last argument, 1, turns on expand_dbname, which lets "dbname" carry a whole connection
    // string or URI. libpq returns null only when it cannot allocate the connection; other
    // failures show in PQstatus.
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (conn == nullptr) {
        return unreachable(server, "out of memory");
    }
    // The session owns the connection from here on, so the early returns below close it through
    // the destructor.
    std::shared_ptr<PostgresSession> session(
        new PostgresSession(conn, server, lockTimeoutMs, readOnly));
    // The server's notices (a table that exists already, a session ended by
    // the server) are no errors; whatever fails says so in its result.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn) != CONNECTION_OK) {
        return connectionRefused(conn, server);
    }
    ALMANOR_TRY(session->setUp());
    return session;
}

// Settings made with SET live in the server session, so this runs after each reconnect as well as
// after the first connection. The SELECT has to stay last: PQexec hands back the result of the
// last statement only, and the table check reads it.
Status PostgresSession::setUp() {
    std::string sql =
        "SET client_encoding = 'UTF8'; SET extra_float_digits = 3;"
        " SET client_min_messages = warning; SET lock_timeout = " +
        std::to_string(lockTimeoutMs_ > 0 ? lockTimeoutMs_ : 0) + "; ";
    if (readOnly_) {
        sql += "SET default_transaction_read_only = on; ";
    }
    sql += "SELECT to_regclass('_engine_changes') IS NOT NULL";
    auto result = direct(sql, "cannot set up the session");
    if (!result) {
        return result.error();
    }
    // to_regclass gives NULL instead of an error for a missing table, so the query answers "t" or
    // "f" either way.
    hasChangeTable_ =
        PQntuples(result->get()) == 1 && std::string_view(PQgetvalue(result->get(), 0, 0)) == "t";
    return {};
}

// The counter is not reset on a reconnect, so a name is never handed out twice by one session
// object.
std::string PostgresSession::nextStatementName() {
    return "almanor_" + std::to_string(++names_);
}

// Only queues the name. The DEALLOCATE goes out with the next begin(), or from beforeRun() once
// enough have gathered outside a transaction; inside a failed transaction the server would refuse
// it.
void PostgresSession::release(std::string name) {
    released_.push_back(std::move(name));
}

// Bypasses beforeRun() and afterRun(), which is what lets reconnecting, locking and committing use
// it without calling themselves again. It leaves changes_ and the write flags untouched.
Result<ServerResult> PostgresSession::direct(const std::string& sql, std::string_view what) {
    ServerResult result(PQexec(conn_, sql.c_str()));
    auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        return failure(result.get(), what);
    }
    return result;
}

bool PostgresSession::lostWith(const PGresult* result) const {
    if (PQstatus(conn_) != CONNECTION_OK || result == nullptr) {
        return true;
    }
    // libpq's own errors carry no state: the session broke (a write to a
    // closed connection is found out only by the next read).
    const char* stateField = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (stateField == nullptr) {
        return PQresultStatus(result) == PGRES_FATAL_ERROR;
    }
    const std::string_view state(stateField);
    // Class 08 covers connection exceptions; the 57P codes report a server that is shutting down,
    // has crashed or is not yet accepting connections. They count as lost even while PQstatus
    // still says the connection is fine.
    return startsWith(state, "08") || state == "57P01" || state == "57P02" || state == "57P03";
}

Error PostgresSession::failure(const PGresult* result, std::string_view what) {
    if (lostWith(result)) {
        lost_ = true;
    }
    return errorOf(result, what);
}

Status PostgresSession::reconnectIfLost() {
    if (!lost_ && PQstatus(conn_) == CONNECTION_OK) {
        return {};
    }
    // PQreset reconnects with the parameters of the first connection. If it fails, lost_ keeps its
    // value and the next use tries again.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        return connectionRefused(conn_, server_);
    }
    lost_ = false;
    // Prepared statements died with the old server session; holders compare this number to learn
    // that they must prepare again.
    ++generation_;
    released_.clear();  // they went with the old session
    return setUp();
}

// Reconnecting is limited to the time outside a transaction, because a new session would silently
// drop the earlier statements of an open one. A write outside a transaction takes no lock here,
// since run() then calls begin(true), which does.
Status PostgresSession::beforeRun(bool writes) {
    if (!inTransaction_) {
        ALMANOR_TRY(reconnectIfLost());
        // Batching saves round trips: 15 waiting names stay queued, the 16th sends them together
        // in one text.
        if (released_.size() >= 16) {
            std::string sql;
            for (const auto& name : released_) {
                sql += "DEALLOCATE " + name + ";";
            }
            released_.clear();
            ALMANOR_TRY(direct(sql, "release statements"));
        }
        return {};
    }
    if (writes && !writerLocked_) {
        return takeWriterLock();
    }
    return {};
}

Result<ServerResult> PostgresSession::afterRun(ServerResult result, bool writes, bool own,
                                               std::string_view what) {
    auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        // The error is built before the rollback, because it may read PQerrorMessage, which the
        // next PQexec overwrites.
        Error error = failure(result.get(), what);
        if (own) {
            rollback();
        }
        return error;
    }
    // PQcmdTuples gives the affected row count as text, such as "3", and an empty string for
    // statements without one, which leaves the count at 0.
    const char* tuples = PQcmdTuples(result.get());
    int count = 0;
    std::from_chars(tuples, tuples + std::strlen(tuples), count);
    changes_ = count;
    if (writes) {
        // Must be set before the commit below, which looks at it to decide whether the change mark
        // moves.
        wrote_ = true;
        ++ownWrites_;
    }
    if (own) {
        ALMANOR_TRY(commit());
    }
    return result;
}

Result<ServerResult> PostgresSession::exec(std::string_view sql, bool writes,
                                           std::string_view what) {
    // PQexec needs a terminated string, which a string_view does not promise. The copy outlives
    // the lambda's use because run() calls it before returning.
    std::string text(sql);
    return run(writes, what, [&text](PGconn* conn) { return PQexec(conn, text.c_str()); });
}

Status PostgresSession::takeWriterLock() {
    ALMANOR_TRY(direct(writerLockSql(), "cannot take the write lock"));
    writerLocked_ = true;
    return {};
}

Status PostgresSession::begin(bool exclusive) {
    if (inTransaction_) {
        return makeError(ErrorCode::Sql, "begin: cannot start a transaction within a transaction");
    }
    ALMANOR_TRY(reconnectIfLost());
    std::string sql;
    for (const auto& name : released_) {
        sql += "DEALLOCATE " + name + "; ";
    }
    released_.clear();
    sql += "BEGIN";
    if (exclusive) {
        sql += "; " + writerLockSql();
    }
    auto result = direct(sql, "begin");
    if (!result) {
        // BEGIN may have succeeded before the lock wait failed, leaving the server in a
        // transaction. The ROLLBACK is sent directly because rollback() does nothing while
        // inTransaction_ is false.
        if (PQtransactionStatus(conn_) == PQTRANS_INTRANS ||
            PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            ServerResult undo(PQexec(conn_, "ROLLBACK"));
        }
        return result.error();
    }
    inTransaction_ = true;
    writerLocked_ = exclusive;
    wrote_ = false;
    return {};
}

Status PostgresSession::commit() {
    if (!inTransaction_) {
        return makeError(ErrorCode::Sql, "commit: no transaction is open");
    }
    // The server answers COMMIT in a failed transaction by rolling back, so this is caught first
    // and reported as an error.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        rollback();
        return makeError(ErrorCode::Sql,
                         "commit: a statement of the transaction failed; it was rolled back");
    }
    // The change mark moves with the transaction's writes, inside it.
    std::string sql =
        wrote_ && hasChangeTable_ ? "UPDATE _engine_changes SET mark = mark + 1; COMMIT" : "COMMIT";
    auto result = direct(sql, "commit");
    if (!result) {
        Error error = result.error();
        const bool inDoubt = lost_;
        rollback();
        if (inDoubt) {
            // The commit was sent and its answer lost: the server may have
            // written it before it went.
            return makeError(
                ErrorCode::Io,
                message(ALMANOR_TEXT("almanor::data",
                                     "The server %1 went away while it was committing the save: "
                                     "%2. Whether it was written is not known: look again once "
                                     "the server is back before saving again"),
                        {server_, oneLine(PQerrorMessage(conn_))}));
        }
        return error;
    }
    // A COMMIT that turned into a rollback still returns a successful result; only its command
    // tag, "ROLLBACK", tells them apart.
    if (std::string_view(PQcmdStatus(result->get())) != "COMMIT") {
        rollback();
        return makeError(ErrorCode::Sql, "commit: the server rolled the transaction back");
    }
    endTransaction(true);
    return {};
}

// The local flags are cleared even when the connection is gone, since reconnecting is only tried
// once inTransaction_ is false.
void PostgresSession::rollback() {
    if (!inTransaction_) {
        return;
    }
    if (PQstatus(conn_) == CONNECTION_OK) {
        // Nothing to report: the transaction ends either way (a session that
        // fails here is lost, and its transaction with it).
        ServerResult result(PQexec(conn_, "ROLLBACK"));
    }
    endTransaction(false);
}

void PostgresSession::endTransaction(bool committed) {
    if (changeTableMade_) {
        // Made by the transaction that ended: there when it committed.
        changeTableMade_ = false;
        hasChangeTable_ = committed;
    }
    inTransaction_ = false;
    writerLocked_ = false;
    wrote_ = false;
}

// Combines the shared counter with this session's own writes: mark 3 and 2 own writes give
// 3000000002. Own writes show up at once, while the counter moves only at commit. Without the
// table, only own writes are seen.
Result<std::int64_t> PostgresSession::changeMark() {
    ALMANOR_TRY(beforeRun(false));
    if (!hasChangeTable_) {
        return ownWrites_;
    }
    auto result = direct("SELECT mark FROM _engine_changes", "change mark");
    if (!result) {
        return result.error();
    }
    std::int64_t mark = 0;
    if (PQntuples(result->get()) > 0) {
        const char* text = PQgetvalue(result->get(), 0, 0);
        std::from_chars(text, text + std::strlen(text), mark);
    }
    return mark * 1'000'000'000 + ownWrites_;
}

Status PostgresSession::createChangeTable() {
    ALMANOR_TRY(exec(
        "CREATE TABLE IF NOT EXISTS _engine_changes (id integer PRIMARY KEY, mark bigint NOT NULL);"
        " INSERT INTO _engine_changes (id, mark) VALUES (1, 0) ON CONFLICT (id) DO NOTHING",
        true, "cannot make the engine's tables"));
    if (inTransaction_) {
        changeTableMade_ = true;
    }
    hasChangeTable_ = true;
    return {};
}

// The lost check comes before the state codes, so a null result always ends as unreachable.
Error PostgresSession::errorOf(const PGresult* result, std::string_view what) const {
    const char* stateField =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = stateField != nullptr ? stateField : "";
    const char* primary =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string cause = primary != nullptr ? oneLine(primary) : oneLine(PQerrorMessage(conn_));
    if (lostWith(result)) {
        return unreachable(server_, cause);
    }
    if (state == "42501") {
        const char* role = PQuser(conn_);
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data",
                                              "The server %1 refused the save: the role \"%2\" "
                                              "may only read this database"),
                                 {server_, role != nullptr ? role : ""}));
    }
    if (startsWith(state, "28")) {
        return loginRefused(server_, cause);
    }
    ErrorCode code = ErrorCode::Sql;
    if (startsWith(state, "23")) {
        code = ErrorCode::Constraint;
    } else if (state == "40001" || state == "40P01" || state == "55P03") {
        code = ErrorCode::Busy;
    } else if (startsWith(state, "53") || state == "25006") {
        code = ErrorCode::Io;
    } else if (state == "XX001" || state == "XX002") {
        code = ErrorCode::NotADatabase;
    } else if (state == "3D000") {
        code = ErrorCode::NotFound;
    }
    return makeError(code, std::string(what) + ": " + cause);
}

}  // namespace almanor::data
