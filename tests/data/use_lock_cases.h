// What the use lock tests share: a forked child to hold locks in another
// process, and the pairs of uses with whether the second is granted beside
// the first (the same rules on a lock file and on a server).
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "data/uselock.h"

namespace almanor::testing {

// A forked child that talks to the test over two pipes, one byte at a time.
// The body runs in the child and returns its exit status. Closing the pipes
// (as the destructor does) makes a waiting child read EOF and end, so a
// failed assertion in the parent never leaves a child behind.
class Child {
  public:
    template <typename Body>
    explicit Child(Body body) {
        int down[2] = {-1, -1};
        int up[2] = {-1, -1};
        if (pipe(down) != 0 || pipe(up) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            alarm(60);  // a stuck child ends instead of hanging the run
            close(down[1]);
            close(up[0]);
            in_ = down[0];
            out_ = up[1];
            _exit(body(*this));
        }
        close(down[0]);
        close(up[1]);
        out_ = down[1];
        in_ = up[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        closePipes();
        (void)wait();
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool send(char c) const { return write(out_, &c, 1) == 1; }
    // The next byte, or '\0' when the other side has gone.
    char receive() const {
        char c = '\0';
        return read(in_, &c, 1) == 1 ? c : '\0';
    }
    // Whether a byte is waiting right now (never blocks).
    bool hasMessage() const {
        pollfd p{in_, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
    // Exit status of the child; -1 when it was killed or is gone.
    int wait() {
        if (pid_ <= 0) {
            return -1;
        }
        int status = 0;
        pid_t done = waitpid(pid_, &status, 0);
        pid_ = -1;
        if (done < 0 || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

  private:
    void closePipes() {
        if (in_ >= 0) {
            close(in_);
        }
        if (out_ >= 0) {
            close(out_);
        }
        in_ = out_ = -1;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

struct UseCase {
    const char* name;
    const char* firstTable;
    data::UseMode firstMode;
    const char* secondTable;
    data::UseMode secondMode;
    bool secondGranted;
};

inline constexpr data::UseMode S = data::UseMode::Shared;
inline constexpr data::UseMode X = data::UseMode::Exclusive;

inline const UseCase kUseCases[] = {
    {"SharedTableAllowsShared", "nutridat", S, "nutridat", S, true},
    {"SharedTableBlocksExclusive", "nutridat", S, "nutridat", X, false},
    {"ExclusiveTableBlocksShared", "nutridat", X, "nutridat", S, false},
    {"ExclusiveTableBlocksExclusive", "nutridat", X, "nutridat", X, false},
    {"NameCaseDoesNotMatter", "NutriDat", S, "NUTRIDAT", X, false},
    {"OtherTableIsIndependent", "nutridat", X, "foodgroups", X, true},
    {"OpenTableBlocksExclusiveDatabase", "foodgroups", S, "", X, false},
    {"ExclusiveDatabaseBlocksTable", "", X, "recipelist", S, false},
    {"ExclusiveDatabaseBlocksDatabase", "", X, "", S, false},
    {"SharedDatabaseAllowsShared", "", S, "", S, true},
    {"SharedDatabaseAllowsExclusiveTable", "", S, "nutridat", X, true},
    {"ExclusiveTableBlocksExclusiveDatabase", "nutridat", X, "", X, false},
};

inline void PrintTo(const UseCase& c, std::ostream* out) {
    *out << c.name;
}

// A use refused because another holder has it.
inline void expectInUse(const data::Result<data::UseLock>& lock) {
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, data::ErrorCode::InUse);
    EXPECT_THAT(lock.error().message, ::testing::HasSubstr("is in use by another user or program"));
}

// Two holders of the case's uses in this process, in `dir`: the second is
// granted or refused as the case says. Once both are released (and after
// `whenReleased`'s own checks) exclusive use of the database, which conflicts
// with every other use, is granted: neither left anything behind.
inline void checkTwoHoldersInOneProcess(const std::filesystem::path& dir, const UseCase& c,
                                        const std::function<void()>& whenReleased = {}) {
    auto first = data::UseLock::acquire(dir, c.firstTable, c.firstMode);
    ASSERT_TRUE(first) << first.error().describe();

    auto second = data::UseLock::acquire(dir, c.secondTable, c.secondMode);
    if (c.secondGranted) {
        EXPECT_TRUE(second) << second.error().describe();
    } else {
        expectInUse(second);
    }
    first->release();
    EXPECT_FALSE(first->held());
    if (second) {
        second->release();
    }
    if (whenReleased) {
        whenReleased();
    }
    auto database = data::UseLock::acquire(dir, "", X);
    EXPECT_TRUE(database) << database.error().describe();
}

// The case's first use held by a child process in `dir` while this one
// takes the second (granted or, as `expectRefused` checks, refused as the case
// says); granted once the child released the first.
inline void checkHolderInAnotherProcess(
    const std::filesystem::path& dir, const UseCase& c,
    const std::function<void(const data::Result<data::UseLock>&)>& expectRefused) {
    Child child([&](const Child& self) {
        auto lock = data::UseLock::acquire(dir, c.firstTable, c.firstMode);
        if (!self.send(lock ? 'L' : 'F')) {
            return 2;
        }
        if (self.receive() != 'R') {
            return 3;
        }
        lock->release();
        return self.send('D') ? 0 : 4;
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 'L');

    {
        auto second = data::UseLock::acquire(dir, c.secondTable, c.secondMode);
        if (c.secondGranted) {
            EXPECT_TRUE(second) << second.error().describe();
        } else {
            expectRefused(second);
        }
    }

    ASSERT_TRUE(child.send('R'));
    ASSERT_EQ(child.receive(), 'D');
    auto afterRelease = data::UseLock::acquire(dir, c.secondTable, c.secondMode);
    EXPECT_TRUE(afterRelease) << afterRelease.error().describe();
    EXPECT_EQ(child.wait(), 0);
}

}  // namespace almanor::testing
