// The use locks and key locks of a data directory that names a server
// (data/server_config.h), held on that server instead of in "nutri.lck".
//
// A use range is a PostgreSQL session advisory lock, in the two-int form with
// Almanor's class id as the first key and the range's lock file offset
// (data/uselock.h) as the second, so that the server's locks mirror the
// file's ranges and no other program's advisory locks meet them. Each process
// holds them through ONE lock session per server (a libpq connection of its
// own, opened with the directory's connection string): when the process ends
// or crashes, the server drops its locks with the session.
//
// The server's advisory locks are re-entrant within a session, so a table of
// holders beside the session decides between holders of this process (two of
// them conflict exactly as two processes do) and the server decides between
// processes: a range is locked on the server when its first holder in the
// process comes and unlocked when its last one goes. The session is closed
// when the process holds nothing on that server any more.
//
// A session that lost its server (a restart, a dropped connection) is opened
// again by the next acquire, which first takes again every range this
// process's holders still hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/filelock.h"
#include "data/result.h"

namespace almanor::data {

// The first key of every advisory lock Almanor takes ("Alma").
inline constexpr std::int32_t kServerLockClass = 0x416C6D61;

class ServerLockSession;

// One range of a use, as on the lock file: its offset and kind, and the name
// of the table it stands for ("" for the database) to word a refusal.
struct ServerRange {
    std::uint64_t offset = 0;
    LockKind kind = LockKind::Shared;
    std::string table;
};

// What a holder took through a lock session is given back with these (in
// server_locks.cpp).
void giveBack(ServerLockSession& session, const std::vector<ServerRange>& ranges);
void giveBack(ServerLockSession& session, std::uint64_t keyOffset);

// A holder's share of a lock session: what it took (`Held`) is given back to
// the session once, by release() or when the share goes. Move only.
template <typename Held>
class SessionShare {
  public:
    SessionShare() = default;
    SessionShare(std::shared_ptr<ServerLockSession> session, Held held)
        : session_(std::move(session)), held_(std::move(held)) {}
    SessionShare(const SessionShare&) = delete;
    SessionShare& operator=(const SessionShare&) = delete;
    SessionShare(SessionShare&& other) noexcept
        : session_(std::move(other.session_)), held_(std::move(other.held_)) {}
    SessionShare& operator=(SessionShare&& other) noexcept {
        if (this != &other) {
            release();
            session_ = std::move(other.session_);
            held_ = std::move(other.held_);
        }
        return *this;
    }
    ~SessionShare() { release(); }

    bool held() const { return session_ != nullptr; }
    void release() {
        if (session_ != nullptr) {
            giveBack(*session_, held_);
            session_.reset();
            held_ = Held{};
        }
    }

  private:
    std::shared_ptr<ServerLockSession> session_;
    Held held_{};
};

// The ranges of one use held on the server; released on destruction.
class ServerUseHold {
  public:
    // Takes all the ranges or none, without waiting. Empty when a holder in
    // this process or another holds a conflicting range; an error when the
    // server cannot be reached or refuses the lock statements.
    static Result<std::optional<ServerUseHold>> tryTake(const std::filesystem::path& dataDirectory,
                                                        std::vector<ServerRange> ranges);

    bool held() const { return share_.held(); }
    void release() { share_.release(); }

  private:
    SessionShare<std::vector<ServerRange>> share_;
};

// A table's id allocation on a server, exclusive between the holders of this
// process (acquiring waits on the others). Between processes the allocation
// is serialised by the writer lock that every exclusive transaction on the
// server takes, which id allocation always runs in (data/keys.cpp): at read
// committed each statement after that lock sees what the last allocator
// committed. A waiting server lock here would hold the lock session (and so
// every use lock of the process) for as long as it waits.
class ServerKeyHold {
  public:
    static Result<ServerKeyHold> acquire(const std::filesystem::path& dataDirectory,
                                         std::uint64_t offset);

    bool held() const { return share_.held(); }
    void release() { share_.release(); }

  private:
    SessionShare<std::uint64_t> share_;
};

// The server process id of this process's lock session for the directory's
// server, or empty when it has none open (for tests and diagnostics).
std::optional<int> serverLockSessionPid(const std::filesystem::path& dataDirectory);

}  // namespace almanor::data
