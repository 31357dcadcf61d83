// One libpq session of the PostgreSQL engine, shared by its connection and
// statements: connecting (and connecting again when the server went away),
// the transaction state with the writer lock, and the server's errors as the
// store's. Only the engine's files use it.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"

namespace almanor::data {

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ServerResult = std::unique_ptr<PGresult, ResultFree>;

class PostgresSession {
  public:
    static Result<std::shared_ptr<PostgresSession>> connect(const std::string& server,
                                                            int lockTimeoutMs, bool readOnly);
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;
    ~PostgresSession();

    PGconn* handle() const { return conn_; }
    const std::string& server() const { return server_; }
    // Moves whenever the session was made anew: what was prepared on the old one is gone.
    std::uint64_t generation() const { return generation_; }
    std::string nextStatementName();
    // A prepared statement no longer wanted; released at the next quiet moment.
    void release(std::string name);

    // Runs a statement, given as what sends it to the server, under the
    // transaction rules: outside a transaction the session is made anew when
    // the server went away; a write inside one takes the writer lock first,
    // one outside runs in a transaction of its own with it.
    template <typename Send>
    Result<ServerResult> run(bool writes, std::string_view what, Send&& send) {
        ALMANOR_TRY(beforeRun(writes));
        const bool own = writes && !inTransaction_;
        if (own) {
            ALMANOR_TRY(begin(true));
        }
        ServerResult result(send(conn_));
        return afterRun(std::move(result), writes, own, what);
    }
    // Outside a transaction, makes the session anew when the server went away
    // (what was prepared on it then has to be prepared again: generation()).
    Status ensureSession() { return inTransaction_ ? Status() : reconnectIfLost(); }
    // Simple-protocol SQL text (one or more statements), under the same rules.
    Result<ServerResult> exec(std::string_view sql, bool writes, std::string_view what);

    Status begin(bool exclusive);
    Status commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    int changes() const { return changes_; }
    Result<std::int64_t> changeMark();
    Status createChangeTable();
    bool hasChangeTable() const { return hasChangeTable_; }

    // The error of a failed result (or of the session when there is none).
    Error errorOf(const PGresult* result, std::string_view what) const;
    Error sessionError(std::string_view what) const { return errorOf(nullptr, what); }

  private:
    PostgresSession(PGconn* conn, std::string server, int lockTimeoutMs, bool readOnly);
    Status setUp();
    Status beforeRun(bool writes);
    Result<ServerResult> afterRun(ServerResult result, bool writes, bool own,
                                  std::string_view what);
    // Runs text straight on the session, no rules; the result when it succeeded.
    Result<ServerResult> direct(const std::string& sql, std::string_view what);
    Status reconnectIfLost();
    // Whether a failure (its result, none when libpq gave none) lost the session.
    bool lostWith(const PGresult* result) const;
    // The error of a failed result; marks the session lost when it was.
    Error failure(const PGresult* result, std::string_view what);
    Status takeWriterLock();
    void endTransaction(bool committed);

    PGconn* conn_;
    std::string server_;
    int lockTimeoutMs_;
    bool readOnly_;
    std::uint64_t generation_ = 1;
    std::uint64_t names_ = 0;
    std::vector<std::string> released_;
    bool lost_ = false;  // a failure broke the session: made anew before the next use
    bool inTransaction_ = false;
    bool writerLocked_ = false;
    bool wrote_ = false;
    bool hasChangeTable_ = false;
    bool changeTableMade_ = false;  // by the open transaction
    int changes_ = 0;
    std::int64_t ownWrites_ = 0;
};

// The session opens a database; the error says why it cannot.
Error connectionRefused(PGconn* conn, const std::string& server);

}  // namespace almanor::data
