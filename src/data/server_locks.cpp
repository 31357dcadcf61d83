/*
 * Keeps a process's use ranges as advisory locks on a PostgreSQL server, and its key locks in
 * memory alone. A hold finds its session through sessionFor, which reads the directory's
 * configuration and looks up the connection string in a process-wide registry. The session first
 * weighs a request against the holders it knows, then asks the server about ranges that are new to
 * the process. The hold's share keeps the session alive and gives back what was taken through
 * giveBack. One mutex per session covers its connection and tables, and the registry has its own.
 */
#include "data/server_locks.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "data/server_config.h"
#include "data/uselock.h"

namespace almanor::data {

namespace {

constexpr unsigned kInt4Type = 23;  // the server's type oid of integer

struct ConnectionFinish {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

struct ResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};

using ConnectionHandle = std::unique_ptr<PGconn, ConnectionFinish>;
using ResultHandle = std::unique_ptr<PGresult, ResultClear>;

// libpq ends its messages with a newline, which is cut so that the text fits inside a sentence. A
// null connection means that libpq could not allocate one.
std::string serverMessage(PGconn* connection) {
    std::string text = connection != nullptr ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

Error unreachable(const std::string& server, const std::string& cause) {
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data", "The server %1 cannot be reached: %2"),
                             {server, cause}));
}

// A range in use by holders of this process.
struct HeldRange {
    // Set by the first holder and right for later ones, since a second holder is let in only when
    // both are shared.
    LockKind kind = LockKind::Shared;
    int holders = 0;
    bool onServer = false;  // locked through the session's current connection
    std::string table;      // the first holder's name, to word a refusal
};

}  // namespace

// The lock session of this process with one server, and the holders beside it.
class ServerLockSession {
  public:
    // Opens nothing yet; the first take of a range connects.
    explicit ServerLockSession(std::string connection) : connectionText_(std::move(connection)) {}

    // True when all ranges were taken, false on a conflict, an error when the server failed. The
    // mutex stays locked during the server calls, so other holders of this session wait for them.
    Result<bool> tryTake(const std::vector<ServerRange>& ranges) {
        std::lock_guard guard(mutex_);
        // Settled here because the server would grant a session a lock that conflicts with its
        // own. All ranges are looked at before any is taken, so a refusal has nothing to undo.
        for (const ServerRange& range : ranges) {
            auto found = held_.find(range.offset);
            if (found != held_.end() &&
                (found->second.kind == LockKind::Exclusive || range.kind == LockKind::Exclusive)) {
                return false;
            }
        }
        // Tells a connection lost during this call from one that could not be opened. The second
        // case is not retried, so an unreachable server is tried once.
        const bool hadConnection = connection_ != nullptr;
        auto taken = takeOnServer(ranges);
        if (!taken && hadConnection && connection_ == nullptr) {
            // The session had lost its server: open it again, once.
            taken = takeOnServer(ranges);
        }
        if (!taken || !*taken) {
            // Closes a session that was opened just for this failed attempt.
            if (held_.empty()) {
                connection_.reset();
            }
            return taken;
        }
        // Two shared holders of offset 100 make one entry: the first adds it with a count of 1,
        // the second raises it to 2 and leaves kind and table alone.
        for (const ServerRange& range : ranges) {
            auto [entry, added] = held_.try_emplace(range.offset);
            if (added) {
                entry->second.kind = range.kind;
                entry->second.onServer = true;
                entry->second.table = range.table;
            }
            ++entry->second.holders;
        }
        return true;
    }

    void release(const std::vector<ServerRange>& ranges) {
        std::lock_guard guard(mutex_);
        for (const ServerRange& range : ranges) {
            auto found = held_.find(range.offset);
            // The decrement happens inside the test. With two holders, the first release leaves 1
            // and moves on; the second reaches 0 and goes on to unlock.
            if (found == held_.end() || --found->second.holders > 0) {
                continue;
            }
            // Copied because the entry is erased next. A range not marked onServer lost its lock
            // along with an earlier connection, so there is nothing to unlock.
            const bool onServer = found->second.onServer;
            held_.erase(found);
            if (onServer && connection_ != nullptr && !unlockOnServer(range.offset, range.kind)) {
                // Closing the session releases everything it holds on the
                // server; the next acquire takes again what is still held here.
                dropConnection();
            }
        }
        if (held_.empty()) {
            connection_.reset();
        }
    }

    // Waits without a time limit, and the mutex is free meanwhile, so ranges can still be taken
    // and released. A thread that already holds the offset would wait for itself.
    void takeKey(std::uint64_t offset) {
        std::unique_lock guard(mutex_);
        keyReleased_.wait(guard, [&] { return !keys_.contains(offset); });
        keys_.insert(offset);
    }

    void releaseKey(std::uint64_t offset) {
        {
            std::lock_guard guard(mutex_);
            keys_.erase(offset);
        }
        // Waiters for different offsets share this one condition, so all are woken and each checks
        // its own offset again.
        keyReleased_.notify_all();
    }

    std::optional<int> pid() {
        std::lock_guard guard(mutex_);
        if (connection_ == nullptr) {
            return std::nullopt;
        }
        return PQbackendPID(connection_.get());
    }

  private:
    // Under the mutex. Takes the ranges no holder here holds yet, all or
    // none, after opening the session and taking again what it lost.
    Result<bool> takeOnServer(const std::vector<ServerRange>& ranges) {
        if (connection_ == nullptr) {
            ALMANOR_TRY(connect());
        }
        // After a reconnect every held range is unmarked and is locked again here, ahead of the
        // new ones. On an intact session this loop sends nothing.
        for (auto& [offset, range] : held_) {
            if (range.onServer) {
                continue;
            }
            auto again = lockOnServer(offset, range.kind);
            if (!again) {
                return again.error();
            }
            // Another process took the range while the session was gone. The range stays unmarked,
            // so the next take tries it again.
            if (!*again) {
                return useRefused(range.table);
            }
            range.onServer = true;
        }
        std::vector<const ServerRange*> taken;
        // Makes the take all or none: if the third of three new ranges is refused, the first two
        // are unlocked. If an unlock fails, the connection is dropped, which frees the rest, and
        // the null check skips the remaining steps.
        auto undo = [&] {
            for (const ServerRange* range : taken) {
                if (connection_ != nullptr && !unlockOnServer(range->offset, range->kind)) {
                    dropConnection();
                }
            }
        };
        for (const ServerRange& range : ranges) {
            if (held_.contains(range.offset)) {
                continue;  // shared here already, so shared on the server
            }
            auto locked = lockOnServer(range.offset, range.kind);
            if (!locked || !*locked) {
                undo();
                return locked;
            }
            taken.push_back(&range);
        }
        return true;
    }

    Status connect() {
        // The directory's connection string as given (its own settings win),
        // with a bounded wait for a server that does not answer.
        const char* keywords[] = {"connect_timeout", "dbname", "fallback_application_name",
                                  nullptr};
        // Matched to the keywords by position, and libpq lets later entries override earlier ones.
        // connect_timeout must stay before dbname, or it would replace a timeout given in the
        // directory's string.
        const char* values[] = {"10", connectionText_.c_str(), "almanor-locks", nullptr};
        // The last argument makes libpq expand the dbname value as a full connection string
        // instead of taking it as a database's name.
        ConnectionHandle opened(PQconnectdbParams(keywords, values, 1));
        if (opened == nullptr || PQstatus(opened.get()) != CONNECTION_OK) {
            return unreachable(connectionText_, serverMessage(opened.get()));
        }
        // The server's notices (a session ended by a restart) are no errors:
        // what fails says so in its result.
        PQsetNoticeProcessor(
            opened.get(), [](void*, const char*) {}, nullptr);
        // Stored only after success; on failure the local handle closes the attempt and
        // connection_ stays null. A new session holds no locks, so the marks are cleared.
        connection_ = std::move(opened);
        for (auto& entry : held_) {
            entry.second.onServer = false;
        }
        return {};
    }

    // The entries in held_ stay, because their holders still count on them; only the marks for the
    // server go.
    void dropConnection() {
        connection_.reset();
        for (auto& entry : held_) {
            entry.second.onServer = false;
        }
    }

    // Runs one lock function on the range; its boolean answer, or an error
    // (the connection dropped when the session lost its server).
    Result<bool> run(const char* statement, std::uint64_t offset) {
        // Both keys travel as text but are typed as integer, which selects the two-integer form of
        // the lock functions. The offset must therefore fit in a signed 32-bit integer, or the
        // server answers with an error.
        const std::string classKey = std::to_string(kServerLockClass);
        const std::string rangeKey = std::to_string(offset);
        const char* params[] = {classKey.c_str(), rangeKey.c_str()};
        const unsigned types[] = {kInt4Type, kInt4Type};
        ResultHandle result(
            PQexecParams(connection_.get(), statement, 2, types, params, nullptr, nullptr, 0));
        if (result != nullptr && PQresultStatus(result.get()) == PGRES_TUPLES_OK &&
            PQntuples(result.get()) == 1) {
            return std::string_view(PQgetvalue(result.get(), 0, 0)) == "t";
        }
        // Copied before dropConnection frees the connection that owns the message.
        std::string cause = serverMessage(connection_.get());
        if (PQstatus(connection_.get()) != CONNECTION_OK) {
            dropConnection();
            return unreachable(connectionText_, cause);
        }
        return makeError(ErrorCode::Sql, cause);
    }

    Result<bool> lockOnServer(std::uint64_t offset, LockKind kind) {
        // The "try" functions answer at once instead of waiting, which matters because the
        // session's mutex is held during the call.
        return run(kind == LockKind::Exclusive ? "SELECT pg_try_advisory_lock($1, $2)"
                                               : "SELECT pg_try_advisory_lock_shared($1, $2)",
                   offset);
    }

    // Whether the server answered (a lock it no longer holds is released too).
    bool unlockOnServer(std::uint64_t offset, LockKind kind) {
        return static_cast<bool>(run(kind == LockKind::Exclusive
                                         ? "SELECT pg_advisory_unlock($1, $2)"
                                         : "SELECT pg_advisory_unlock_shared($1, $2)",
                                     offset));
    }

    // Guards the connection and both tables. A libpq connection must not be used by two threads at
    // once, so server calls run under it too.
    std::mutex mutex_;
    std::condition_variable keyReleased_;
    std::string connectionText_;
    ConnectionHandle connection_;
    // Keyed by lock file offset. Between calls an entry has at least one holder; an empty map
    // means the connection can be closed.
    std::map<std::uint64_t, HeldRange> held_;
    // Offsets whose id allocation is taken in this process; the server knows nothing of them.
    std::set<std::uint64_t> keys_;
};

namespace {

struct SessionRegistry {
    std::mutex mutex;
    // Keyed by the checked connection string, so directories with the same string share a session.
    // The pointers are weak: the holds own the session, and it ends with the last of them.
    std::map<std::string, std::weak_ptr<ServerLockSession>> sessions;
};

SessionRegistry& registry() {
    static SessionRegistry instance;
    return instance;
}

Result<std::shared_ptr<ServerLockSession>> sessionFor(const std::filesystem::path& directory) {
    auto config = readServerConfig(directory);
    if (!config) {
        return config.error();
    }
    SessionRegistry& all = registry();
    std::lock_guard guard(all.mutex);
    std::erase_if(all.sessions, [](const auto& entry) { return entry.second.expired(); });
    // Creates an empty slot for a new string; locking that yields null, just as for an expired
    // session, and a new session is made. The registry's mutex keeps two threads from making one
    // each.
    auto& slot = all.sessions[config->connection];
    auto session = slot.lock();
    if (session == nullptr) {
        session = std::make_shared<ServerLockSession>(config->connection);
        slot = session;
    }
    return session;
}

}  // namespace

Result<std::optional<ServerUseHold>> ServerUseHold::tryTake(const std::filesystem::path& directory,
                                                            std::vector<ServerRange> ranges) {
    auto session = sessionFor(directory);
    if (!session) {
        return session.error();
    }
    auto taken = (*session)->tryTake(ranges);
    if (!taken) {
        return taken.error();
    }
    if (!*taken) {
        return std::optional<ServerUseHold>();
    }
    ServerUseHold hold;
    // The ranges move into the hold only after the session has taken them, so the earlier returns
    // have nothing to give back.
    hold.share_ = SessionShare(std::move(*session), std::move(ranges));
    return std::optional<ServerUseHold>(std::move(hold));
}

// Waits for other holders in this process but needs no connection: it reads the configuration and
// touches the session's table of keys.
Result<ServerKeyHold> ServerKeyHold::acquire(const std::filesystem::path& directory,
                                             std::uint64_t offset) {
    auto session = sessionFor(directory);
    if (!session) {
        return session.error();
    }
    (*session)->takeKey(offset);
    ServerKeyHold hold;
    hold.share_ = SessionShare(std::move(*session), offset);
    return hold;
}

// SessionShare picks this overload or the next by the type of what it holds, and calls it while
// its pointer still keeps the session alive.
void giveBack(ServerLockSession& session, const std::vector<ServerRange>& ranges) {
    session.release(ranges);
}

void giveBack(ServerLockSession& session, std::uint64_t keyOffset) {
    session.releaseKey(keyOffset);
}

std::optional<int> serverLockSessionPid(const std::filesystem::path& directory) {
    auto config = readServerConfig(directory);
    if (!config) {
        return std::nullopt;
    }
    // Declared outside the block so that the registry's mutex is free before pid() waits for the
    // session's, which a slow server call may hold.
    std::shared_ptr<ServerLockSession> session;
    {
        SessionRegistry& all = registry();
        std::lock_guard guard(all.mutex);
        // Looks up without inserting, unlike sessionFor, so asking for the id never creates a
        // session.
        auto found = all.sessions.find(config->connection);
        if (found != all.sessions.end()) {
            session = found->second.lock();
        }
    }
    return session != nullptr ? session->pid() : std::nullopt;
}

}  // namespace almanor::data
