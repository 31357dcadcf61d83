/*
 * Tests running a child program with input on its standard input, and the process helpers around
 * it. The child is a small helper program whose first argument picks what it does, so its exit
 * code, the file it writes or its process id shows what reached it. ChildRun keeps apart whether
 * the program started, whether it took all its input and how it ended. Some tests change state of
 * the whole process, such as environment variables and the working folder, and undo part of it at
 * their end.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../data/testdir.h"

namespace almanor::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;

const fs::path kChild = ALMANOR_PLATFORM_CHILD;

TEST(RunWithInput, TheChildGetsTheBytesAndItsExitCodeComesBack) {
    testing::TempDir dir;
    // More than a pipe holds, with a zero byte and non-ASCII text in it.
    std::string input = std::string("<html>\0Bäckerei</html>\n", 24);
    // Doubling 24 bytes until the limit is passed takes 16 rounds and gives 1,572,864 bytes.
    while (input.size() < 1'000'000) {
        input += input;
    }
    const fs::path out = dir.path() / "received";
    const ChildRun run = runWithInput(kChild, {out.string(), "3"}, input);
    EXPECT_EQ(run.failure, ChildRun::Failure::None) << run.error.message();
    EXPECT_TRUE(run.inputWritten);
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 3);
    EXPECT_FALSE(run.signal.has_value());
    EXPECT_EQ(readText(out), input);
}

TEST(RunWithInput, AChildThatDoesNotReadEndsWithoutEndingThisProcess) {
    // The child exits without reading, so the pipe breaks while most of this is unwritten. By
    // default such a write raises SIGPIPE, which would end the test program itself. The exit code
    // is still 0, and only `inputWritten` shows the loss.
    const std::string input(4'000'000, 'x');
    const ChildRun run = runWithInput(kChild, {"-", "0"}, input);
    EXPECT_EQ(run.failure, ChildRun::Failure::None) << run.error.message();
    EXPECT_FALSE(run.inputWritten);
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 0);
}

TEST(RunWithInput, AMissingProgramIsNotStarted) {
    testing::TempDir dir;
    const ChildRun run = runWithInput(dir.path() / "no-such-program", {}, "text");
    EXPECT_EQ(run.failure, ChildRun::Failure::NotStarted);
    EXPECT_TRUE(run.error);
    EXPECT_FALSE(run.exitCode.has_value());
}

TEST(RunWithInput, TheChildGetsNoSecretOfThisProcesssEnvironment) {
    ::setenv("ALMANOR_PASS_PHRASE", "secret words", 1);
    ::setenv("PGPASSWORD", "server secret", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    // The number is the exit code expected from the child: 1 when the variable reached it, 0 when
    // it was held back. PATH is not set here, so the tests must themselves be run with one.
    const std::vector<std::pair<std::string, int>> cases{
        {"ALMANOR_PASS_PHRASE", 0}, {"PGPASSWORD", 0}, {"LANG", 1}, {"PATH", 1}};
    for (const auto& [name, set] : cases) {
        const ChildRun run = runWithInput(kChild, {"env", name}, "");
        ASSERT_TRUE(run.exitCode.has_value()) << name;
        EXPECT_EQ(*run.exitCode, set) << name;
    }
    ::unsetenv("ALMANOR_PASS_PHRASE");
    ::unsetenv("PGPASSWORD");
}

// Whether the process `id` is gone (or only waits to be reaped).
bool goneOrZombie(pid_t id) {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string pid, name, state;
    // The entry vanishes once the process is reaped, so a failed read counts as gone. The fields
    // are split at white space, which relies on a program name without spaces.
    if (!(stat >> pid >> name >> state)) {
        return true;
    }
    return state == "Z";
}

TEST(RunWithInput, TheChildEndsWithItsParent) {
    testing::TempDir dir;
    const fs::path pidFile = dir.path() / "child.pid";
    // Three processes take part: this test, the fork that acts as the parent, and the child which
    // that fork starts. The test learns the child's id only from the file the child writes.
    const pid_t parent = ::fork();
    if (parent == 0) {
        (void)runWithInput(kChild, {"wait", pidFile.string()}, "");
        ::_exit(0);
    }
    pid_t child = 0;
    // Waits up to 5 seconds. While the file is missing or still empty, the read fails, `child`
    // stays 0 and the next round opens it again.
    for (int i = 0; i < 500 && child == 0; ++i) {
        std::ifstream in(pidFile);
        in >> child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(child, 0) << "the child did not start";
    ::kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    bool gone = false;
    // These 3 seconds must stay well below the 30 the child sleeps, or it could end by itself and
    // pass for one that ended with its parent.
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = goneOrZombie(child);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the child outlived its parent";
    if (!gone) {
        ::kill(child, SIGKILL);
    }
}

TEST(Process, AProgramArgumentIsResolvedNeverInTheCurrentFolder) {
    testing::TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(kChild, bin / "tool");
    fs::copy_file(kChild, dir.path() / "planted");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // Both "." and the empty entry stand for the current folder in a POSIX search path, and they
    // come before `bin`. A bare name must skip them, while a name with a slash is still taken from
    // the current folder.
    const std::string path = ".::" + bin.string();
    EXPECT_EQ(resolveProgramArgument("tool", path), fs::canonical(bin / "tool"));
    EXPECT_EQ(resolveProgramArgument("planted", path), fs::path()) << "found in the current folder";
    EXPECT_EQ(resolveProgramArgument("./planted", path), fs::canonical(dir.path() / "planted"));
    EXPECT_EQ(resolveProgramArgument("bin/missing", path), fs::path());
    EXPECT_EQ(resolveProgramArgument("", path), fs::path());
    // The working folder belongs to the whole process, and this one is temporary, so later tests
    // need the old one back.
    fs::current_path(before);
}

TEST(Process, ThisProcessRunsAndIsTheRunningProgram) {
    EXPECT_FALSE(processHasEnded(currentProcessId()));
    EXPECT_TRUE(processHasEnded(ProcessId{1} << 30)) << "above every process id in use";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the file name may go on after it.
    EXPECT_EQ(runningProgram().filename().string().rfind("almanor_platform_tests", 0), 0u)
        << runningProgram();
}

}  // namespace
}  // namespace almanor::platform
