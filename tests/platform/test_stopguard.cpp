#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/stopguard.h"

using almanor::platform::StopGuard;

namespace {

std::filesystem::path markFile(const char* what) {
    return std::filesystem::temp_directory_path() /
           ("almanor-stop-" + std::string(what) + "-" + std::to_string(getpid()));
}

bool blocked(int signal) {
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, signal) == 1;
}

}  // namespace

// A stop runs the action, which may do any work, with the state it was given
// through `change`; then the program ends by the same signal.
TEST(StopGuard, AStopRunsTheActionThenEndsByTheSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        const auto mark = markFile("action");
        std::filesystem::remove(mark);
        const pid_t pid = fork();
        if (pid == 0) {
            std::string text = "none";
            StopGuard guard([&](int s) { std::ofstream(mark) << text << " " << s; });
            guard.change([&] { text = "set"; });
            kill(getpid(), signal);
            for (int i = 0; i < 500; ++i) {
                usleep(10000);  // the watch ends the program meanwhile
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::ifstream in(mark);
        std::string said;
        std::getline(in, said);
        EXPECT_EQ(said, "set " + std::to_string(signal));
        std::filesystem::remove(mark);
    }
}

// Once it ends, the signals are as they were: a stop then ends the program
// without the action; a guard's life without a stop leaves nothing behind.
TEST(StopGuard, EndingTheGuardGivesTheSignalsBack) {
    const auto mark = markFile("after");
    std::filesystem::remove(mark);
    const pid_t pid = fork();
    if (pid == 0) {
        const bool before = blocked(SIGTERM);
        {
            StopGuard guard([&](int) { std::ofstream(mark) << "ran"; });
            if (!blocked(SIGTERM) || !blocked(SIGINT)) {
                _exit(2);
            }
        }
        if (blocked(SIGTERM) != before || blocked(SIGINT) || blocked(SIGUSR1)) {
            _exit(3);
        }
        kill(getpid(), SIGTERM);
        usleep(500000);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(std::filesystem::exists(mark));
}
