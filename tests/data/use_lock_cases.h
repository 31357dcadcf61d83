// What the use lock tests share: a forked child to hold locks in another
// process, and the pairs of uses with whether the second is granted beside
// the first (the same rules on a lock file and on a server).
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace almanor::testing
