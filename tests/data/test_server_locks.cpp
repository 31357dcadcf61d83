// Use locks and key locks of a data directory that names a server. Needs a
// PostgreSQL server (ALMANOR_TEST_SERVER, a connection string of a role that
// may create databases); each test makes a database of its own there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../testkit/server_gtest.h"
#include "../testkit/serverdatabase.h"
#include "data/database.h"
#include "data/server_config.h"
#include "data/server_locks.h"
#include "data/uselock.h"
#include "testdir.h"
#include "use_lock_cases.h"

using namespace almanor::data;
using namespace almanor::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct ConnectionFinish {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Raw = std::unique_ptr<PGconn, ConnectionFinish>;

Raw connectRaw(const std::string& connection) {
    Raw c(PQconnectdb(connection.c_str()));
    EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    return c;
}

// The single value a statement returns ("" on failure, which fails the test).
std::string scalar(PGconn* c, const std::string& sql) {
    PGresult* result = PQexec(c, sql.c_str());
    std::string value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
        value = PQgetvalue(result, 0, 0);
    } else if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        ADD_FAILURE() << sql << ": " << PQerrorMessage(c);
    }
    PQclear(result);
    return value;
}

// A raw client taking Almanor's advisory locks, standing for another program.
std::string tryLock(PGconn* c, std::uint64_t offset, bool exclusive = true,
                    std::int64_t lockClass = kServerLockClass) {
    return scalar(c, std::string("SELECT pg_try_advisory_lock") + (exclusive ? "" : "_shared") +
                         "(" + std::to_string(lockClass) + ", " + std::to_string(offset) + ")");
}

// A database of the test's own on the test server, and a data directory
// naming it (it holds no tables: locks do not need them).
class ServerDirectory {
  public:
    ServerDirectory() : admin_(connectRaw(testServer())) {
        writeText(dir_.path() / kServerConfigFileName, database_.connection() + "\n");
    }

    const std::filesystem::path& path() const { return dir_.path(); }
    const std::string& connection() const { return database_.connection(); }
    PGconn* admin() const { return admin_.get(); }
    // Another client of the same database.
    Raw client() const { return connectRaw(database_.connection()); }
    // Almanor's advisory locks on the database, of every session.
    int locksHeld() const {
        return std::stoi(scalar(admin_.get(),
                                "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = "
                                "l.database WHERE l.locktype = 'advisory' AND l.granted AND "
                                "l.objsubid = 2 AND l.classid = " +
                                    std::to_string(kServerLockClass) + " AND d.datname = '" +
                                    database_.name() + "'"));
    }
    // Ends a session as a crash of its client would (waits for it to end).
    void terminate(int pid) const {
        EXPECT_EQ(
            scalar(admin_.get(), "SELECT pg_terminate_backend(" + std::to_string(pid) + ", 10000)"),
            "t");
    }

  private:
    TempDir dir_;
    ServerDatabase database_;
    Raw admin_;
};

void expectInUse(const Result<UseLock>& lock, const std::string& text) {
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, ErrorCode::InUse);
    EXPECT_EQ(lock.error().message, text);
}

// Tries until the server has let go of a lock whose session ended.
Result<UseLock> acquireWithin(const ServerDirectory& dir, const char* table, UseMode mode) {
    auto lock = UseLock::acquire(dir.path(), table, mode);
    for (int tries = 0; !lock && lock.error().code == ErrorCode::InUse && tries < 100; ++tries) {
        std::this_thread::sleep_for(50ms);
        lock = UseLock::acquire(dir.path(), table, mode);
    }
    return lock;
}

class ServerUsePair : public ::testing::TestWithParam<UseCase> {
  protected:
    void SetUp() override { ALMANOR_REQUIRE_TEST_SERVER(); }
};

}  // namespace

TEST_P(ServerUsePair, TwoHoldersInOneProcess) {
    ServerDirectory dir;
    checkTwoHoldersInOneProcess(dir.path(), GetParam(), [&] {
        // Nothing is left on the server, and no lock file in the folder.
        EXPECT_EQ(dir.locksHeld(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / kLockFileName));
    });
}

TEST_P(ServerUsePair, HolderInAnotherProcess) {
    ServerDirectory dir;
    // The child is forked before this process opens a lock session of its own.
    checkHolderInAnotherProcess(dir.path(), GetParam(), [](const Result<UseLock>& second) {
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().code, ErrorCode::InUse);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerUsePair, ::testing::ValuesIn(kUseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ServerLocks, RangesAreAdvisoryLocksOfAlmanorsOwnKeys) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDirectory dir;
    auto lock = UseLock::acquire(dir.path(), "NutriDat", X);
    ASSERT_TRUE(lock) << lock.error().describe();
    UseLock moved = std::move(*lock);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(dir.locksHeld(), 2);

    Raw other = dir.client();
    EXPECT_EQ(tryLock(other.get(), useLockOffset("nutridat")), "f");
    EXPECT_EQ(tryLock(other.get(), useLockOffset("nutridat"), false), "f");
    EXPECT_EQ(tryLock(other.get(), kDatabaseLockOffset), "f");
    EXPECT_EQ(tryLock(other.get(), kDatabaseLockOffset, false), "t");
    // Other programs' advisory locks on the same numbers are not Almanor's.
    EXPECT_EQ(tryLock(other.get(), useLockOffset("nutridat"), true, 1), "t");
    EXPECT_EQ(scalar(other.get(), "SELECT pg_try_advisory_lock(" +
                                      std::to_string(useLockOffset("nutridat")) + ")"),
              "t");

    moved.release();
    EXPECT_FALSE(moved.held());
    EXPECT_EQ(tryLock(other.get(), useLockOffset("nutridat")), "t");
}

TEST(ServerLocks, AnotherClientsLockRefusesWithTheFileMessages) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDirectory dir;
    Raw other = dir.client();
    ASSERT_EQ(tryLock(other.get(), kDatabaseLockOffset, false), "t");
    ASSERT_EQ(tryLock(other.get(), useLockOffset("recipelist")), "t");
    expectInUse(UseLock::acquire(dir.path(), "recipelist", S),
                "recipelist is in use by another user or program");
    // A table's refusal left no database range of its own behind.
    EXPECT_EQ(dir.locksHeld(), 2);
    expectInUse(UseLock::acquire(dir.path(), "", X),
                "the database is in use by another user or program");
    auto otherTable = UseLock::acquire(dir.path(), "foodgroups", X);
    EXPECT_TRUE(otherTable) << otherTable.error().describe();
}

TEST(ServerLocks, ACrashedClientsLocksGoWithItsSession) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDirectory dir;
    // A program that dies without a word ...
    Child child([&](const Child& self) {
        auto lock = UseLock::acquire(dir.path(), "", X);
        if (!self.send(lock ? 'L' : 'F')) {
            return 2;
        }
        self.receive();
        return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 'L');
    expectInUse(UseLock::acquire(dir.path(), "nutridat", S),
                "nutridat is in use by another user or program");
    ASSERT_EQ(kill(child.pid(), SIGKILL), 0);
    EXPECT_EQ(child.wait(), -1);
    auto afterCrash = acquireWithin(dir, "nutridat", S);
    EXPECT_TRUE(afterCrash) << afterCrash.error().describe();

    // ... and one whose session the server ends.
    Raw other = dir.client();
    ASSERT_EQ(tryLock(other.get(), useLockOffset("foodgroups")), "t");
    expectInUse(UseLock::acquire(dir.path(), "foodgroups", S),
                "foodgroups is in use by another user or program");
    dir.terminate(PQbackendPID(other.get()));
    auto afterEnd = acquireWithin(dir, "foodgroups", S);
    EXPECT_TRUE(afterEnd) << afterEnd.error().describe();
}

TEST(ServerLocks, ALostSessionIsOpenedAgainWithWhatItsHoldersHold) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDirectory dir;
    auto held = UseLock::acquire(dir.path(), "nutridat", X);
    ASSERT_TRUE(held) << held.error().describe();
    auto pid = serverLockSessionPid(dir.path());
    ASSERT_TRUE(pid);
    dir.terminate(*pid);

    // While the session is gone another program may take the table ...
    Raw other = dir.client();
    ASSERT_EQ(tryLock(other.get(), useLockOffset("nutridat")), "t");
    // ... so the next acquire, which takes back what is held here, is refused.
    expectInUse(UseLock::acquire(dir.path(), "foodgroups", S),
                "nutridat is in use by another user or program");
    // The holders here still conflict as before.
    expectInUse(UseLock::acquire(dir.path(), "nutridat", S),
                "nutridat is in use by another user or program");

    ASSERT_EQ(scalar(other.get(), "SELECT pg_advisory_unlock_all()"), "");
    auto next = UseLock::acquire(dir.path(), "foodgroups", S);
    ASSERT_TRUE(next) << next.error().describe();
    EXPECT_NE(serverLockSessionPid(dir.path()), pid);
    EXPECT_EQ(tryLock(other.get(), useLockOffset("nutridat"), false), "f");
    EXPECT_EQ(tryLock(other.get(), useLockOffset("foodgroups")), "f");
    held->release();
    next->release();
    EXPECT_EQ(dir.locksHeld(), 0);
    EXPECT_FALSE(serverLockSessionPid(dir.path())) << "the idle session stays open";
}

TEST(ServerLocks, AServerThatCannotBeReachedFailsTheAcquire) {
    TempDir dir;
    const std::string connection = "host=/nonexistent-almanor-server port=5";
    ASSERT_TRUE(writeServerConfig(dir.path(), connection));
    auto lock = UseLock::acquire(dir.path(), "nutridat", S);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, ErrorCode::Io);
    EXPECT_THAT(lock.error().message,
                StartsWith("The server " + connection + " cannot be reached: "));
    EXPECT_GT(lock.error().message.size(), connection.size() + 30) << "the cause is missing";

    // A server file that cannot be used fails as reading it does.
    writeText(dir.path() / kServerConfigFileName, "host=x password=secret\n");
    auto refused = UseLock::acquire(dir.path(), "", S);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, readServerConfig(dir.path()).error().message);
}

TEST(ServerLocks, UsesFromManyThreadsConflictAsHoldersDo) {
    ALMANOR_REQUIRE_TEST_SERVER();
    ServerDirectory dir;
    std::atomic<int> exclusiveHolders{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const bool exclusive = (i + t) % 3 == 0;
                auto lock = UseLock::acquire(dir.path(), "recipelist", exclusive ? X : S);
                if (!lock) {
                    if (lock.error().code != ErrorCode::InUse) {
                        ADD_FAILURE() << lock.error().describe();
                    }
                    continue;
                }
                ++granted;
                if (exclusive && ++exclusiveHolders > 1) {
                    ++overlaps;
                }
                std::this_thread::yield();
                if (exclusive) {
                    --exclusiveHolders;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(granted, 0);
    EXPECT_EQ(dir.locksHeld(), 0);
}

TEST(ServerKeyLock, SerialisesTheThreadsOfAProcess) {
    // Key locks decide inside the process; no server is asked.
    TempDir dir;
    ASSERT_TRUE(writeServerConfig(dir.path(), "host=/nonexistent-almanor-server port=5"));
    auto held = KeyLock::acquire(dir.path(), "nutridat");
    ASSERT_TRUE(held) << held.error().describe();
    std::atomic<bool> waiterGotIt{false};
    std::thread waiter([&] {
        auto lock = KeyLock::acquire(dir.path(), "NUTRIDAT");
        waiterGotIt = lock && lock->held();
    });
    // Other tables and uses are not held back.
    auto otherTable = KeyLock::acquire(dir.path(), "foodgroups");
    EXPECT_TRUE(otherTable);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(waiterGotIt) << "the waiter got the key lock while it was held";
    held->release();
    waiter.join();
    EXPECT_TRUE(waiterGotIt);

    // A read, a pause and a write under the lock lose no update.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                auto lock = KeyLock::acquire(dir.path(), "recipelist");
                ASSERT_TRUE(lock);
                int seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 200);
}
