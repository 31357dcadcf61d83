/*
 * Checks the locks by which users of one database directory keep out of each other's way: use
 * locks on a table or on the whole database, and key locks that guard id allocation. Where a lock
 * file is used, both kinds are byte ranges in that one file, so the tests work from two sides,
 * through acquire and release and by probing single ranges with FileLock. Tests that depend on the
 * file are skipped on a server. The tests with a second process pass control back and forth in a
 * fixed order, as a lock must be held before the other side tries it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/uselock.h"
#include "testdir.h"
#include "use_lock_cases.h"

using namespace almanor::data;
using namespace almanor::testing;
using ::testing::HasSubstr;

namespace {

class UseLockPair : public ::testing::TestWithParam<UseCase> {};

}  // namespace

TEST_P(UseLockPair, TwoHoldersInOneProcess) {
    EngineDir dir;
    ASSERT_TRUE(dir.create(std::nullopt));
    checkTwoHoldersInOneProcess(dir.path(), GetParam());
}

TEST_P(UseLockPair, HolderInAnotherProcess) {
    EngineDir dir;
    ASSERT_TRUE(dir.create(std::nullopt));
    checkHolderInAnotherProcess(dir.path(), GetParam(),
                                [](const Result<UseLock>& second) { expectInUse(second); });
}

INSTANTIATE_TEST_SUITE_P(Cases, UseLockPair, ::testing::ValuesIn(kUseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UseLock, RefusedAttemptLeavesNothingHeld) {
    EngineDir dir;
    ASSERT_TRUE(dir.create(std::nullopt));
    auto shared = UseLock::acquire(dir.path(), "nutridat", S);
    ASSERT_TRUE(shared);
    // Refused on the table range after taking the database range shared ...
    expectInUse(UseLock::acquire(dir.path(), "nutridat", X));
    shared->release();
    // ... which must not linger and block exclusive use of the database.
    auto database = UseLock::acquire(dir.path(), "", X);
    EXPECT_TRUE(database) << database.error().describe();
}

TEST(UseLock, MovedLockStaysHeldUntilReleased) {
    EngineDir dir;
    ASSERT_TRUE(dir.create(std::nullopt));
    auto acquired = UseLock::acquire(dir.path(), "recipegroup", X);
    ASSERT_TRUE(acquired);
    UseLock moved = std::move(*acquired);
    EXPECT_FALSE(acquired->held());
    // The move must leave the source empty, or two objects would both claim the one lock and both
    // try to give it up.
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(moved.table(), "recipegroup");
    EXPECT_EQ(moved.mode(), X);

    UseLock assigned;
    // The target was default-constructed and holds nothing, so this is a plain transfer; the
    // refused attempt that follows shows that the lock went along.
    assigned = std::move(moved);
    expectInUse(UseLock::acquire(dir.path(), "recipegroup", S));
    assigned.release();
    EXPECT_TRUE(UseLock::acquire(dir.path(), "recipegroup", S));
}

TEST(UseLock, LockFileIsCreatedInTheDirectoryAndKept) {
    ALMANOR_SKIP_ON_SERVER("the lock file nutri.lck");
    TempDir dir;
    const auto file = dir.path() / kLockFileName;
    ASSERT_FALSE(std::filesystem::exists(file));
    {
        auto lock = UseLock::acquire(dir.path(), "", S);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    // The inner scope has ended the lock's life by now, so the file is seen to outlast its holder.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(UseLock, MissingDirectoryIsAnIoError) {
    TempDir dir;
    // Taking a lock creates the file but not the directory around it, and that failure must stay
    // distinct from a lock held by somebody else.
    auto lock = UseLock::acquire(dir.path() / "absent", "nutridat", S);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, ErrorCode::Io);
}

TEST(LockLayout, RangesAreStableAndDistinctForEveryTable) {
    ALMANOR_SKIP_ON_SERVER("byte ranges of the lock file");
    // The offsets are a contract between program versions: never change them.
    EXPECT_EQ(tableNameHash(""), 14695981039346656037ULL);
    EXPECT_EQ(tableNameHash("A"), 0xaf63fc4c860222ecULL);  // FNV-1a test vector
    // The vector above is the one for the capital letter, so names are folded to upper case before
    // they are hashed.
    EXPECT_EQ(tableNameHash("a"), tableNameHash("A"));
    EXPECT_EQ(tableNameHash("NUTRIDAT"), 6286453273751396806ULL);
    EXPECT_EQ(useLockOffset("nutridat"), 386605510U);
    EXPECT_EQ(useLockOffset("nutridat"), useLockOffset("NutriDat"));
    EXPECT_EQ(useLockOffset(""), kDatabaseLockOffset);

    // Seeded with the database's own offset, so that a table landing on it fails as well.
    std::set<std::uint64_t> offsets{kDatabaseLockOffset};
    for (const auto& table : currentSchema().tables) {
        std::uint64_t use = useLockOffset(table.name);
        std::uint64_t key = keyLockOffset(table.name);
        // Use and key ranges lie in separate bands, since an overlap would let an id allocation
        // block somebody's use of a table. Two names could still hash to one slot within a band,
        // which the set rules out for the tables of the current schema.
        EXPECT_GE(use, kUseLockBase) << table.name;
        EXPECT_LT(use, kKeyLockBase) << table.name;
        EXPECT_GE(key, kKeyLockBase) << table.name;
        EXPECT_LT(key, kKeyLockBase + kTableLockSlots) << table.name;
        EXPECT_TRUE(offsets.insert(use).second) << table.name << " shares a use range";
        EXPECT_TRUE(offsets.insert(key).second) << table.name << " shares a key range";
    }
}

TEST(KeyLock, HoldsTheTablesKeyRangeOnlyAndNotItsUse) {
    ALMANOR_SKIP_ON_SERVER("byte ranges of the lock file");
    TempDir dir;
    auto key = KeyLock::acquire(dir.path(), "nutridat");
    ASSERT_TRUE(key) << key.error().describe();

    auto probe = FileLock::open(dir.path() / kLockFileName);
    ASSERT_TRUE(probe);
    auto sameTable = probe->tryLock(keyLockOffset("NUTRIDAT"), 1, LockKind::Exclusive);
    // The result has two layers: the outer one fails when the call itself fails, the inner bool is
    // false when another holder has the range.
    ASSERT_TRUE(sameTable);
    EXPECT_FALSE(*sameTable);
    auto otherTable = probe->tryLock(keyLockOffset("foodgroups"), 1, LockKind::Exclusive);
    ASSERT_TRUE(otherTable);
    EXPECT_TRUE(*otherTable);

    // Id allocation goes on during exclusive use (cleanup, upgrade).
    EXPECT_TRUE(UseLock::acquire(dir.path(), "nutridat", X));
    EXPECT_TRUE(UseLock::acquire(dir.path(), "", X));

    key->release();
    auto afterRelease = probe->tryLock(keyLockOffset("nutridat"), 1, LockKind::Exclusive);
    ASSERT_TRUE(afterRelease);
    EXPECT_TRUE(*afterRelease);
}

TEST(KeyLock, WaiterInAnotherProcessGetsItWhenReleased) {
    ALMANOR_SKIP_ON_SERVER("byte ranges of the lock file");
    TempDir dir;
    // Forked before the parent locks: an inherited descriptor would share the
    // parent's lock and keep it alive after the parent releases it.
    Child child([&](const Child& self) {
        if (self.receive() != 'G' || !self.send('W')) {
            return 2;
        }
        auto lock = KeyLock::acquire(dir.path(), "recipelist");  // waits for the parent
        if (!lock || !self.send('K')) {
            return 3;
        }
        // The child keeps its lock until 'X' arrives, so that the parent can probe it. The exit
        // code tells which step failed: 2 the start, 3 the lock, 4 the end.
        return self.receive() == 'X' ? 0 : 4;
    });
    ASSERT_TRUE(child.started());
    auto held = KeyLock::acquire(dir.path(), "recipelist");
    ASSERT_TRUE(held);
    ASSERT_TRUE(child.send('G'));
    ASSERT_EQ(child.receive(), 'W');
    // 'K' is sent after the child has its lock, so a message waiting here would mean two holders
    // at once.
    EXPECT_FALSE(child.hasMessage()) << "the child got the lock while the parent held it";
    held->release();
    ASSERT_EQ(child.receive(), 'K');

    // Now the child holds it.
    auto probe = FileLock::open(dir.path() / kLockFileName);
    ASSERT_TRUE(probe);
    auto taken = probe->tryLock(keyLockOffset("recipelist"), 1, LockKind::Exclusive);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(*taken);

    ASSERT_TRUE(child.send('X'));
    EXPECT_EQ(child.wait(), 0);
}
