#include "platform/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

TEST(Process, ThisProcessRunsAndIsTheRunningProgram) {
    EXPECT_FALSE(processHasEnded(currentProcessId()));
    EXPECT_TRUE(processHasEnded(ProcessId{1} << 30)) << "above every process id in use";
    EXPECT_EQ(runningProgram().filename().string().rfind("almanor_platform_tests", 0), 0u)
        << runningProgram();
}

}  // namespace
}  // namespace almanor::platform
