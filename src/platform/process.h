// This process, other processes by their id, and starting a program with its
// standard input from this process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace almanor::platform {

using ProcessId = std::int64_t;

ProcessId currentProcessId();

// True only when no process with this id runs any more (false when it may).
bool processHasEnded(ProcessId id);

// The number of the user this process runs as (POSIX: the user id); none
// where users have no number (Windows).
std::optional<std::int64_t> currentUserNumber();

// The running program's file; empty when the system does not say.
std::filesystem::path runningProgram();

// How a run of `runWithInput` went.
struct ChildRun {
    enum class Failure {
        None,
        NoPipe,      // no pipe for its standard input could be made
        NotStarted,  // the program could not be started
        Lost,        // waiting for it failed
    };
    Failure failure = Failure::None;
    std::error_code error;        // why, when it failed
    bool inputWritten = false;    // all of the input went to it
    std::optional<int> exitCode;  // when it ended by itself
    std::optional<int> signal;    // POSIX: the signal that ended it
};

// Starts `program` with `arguments` (UTF-8; passed as a list, no shell), its
// standard input a pipe that receives `input` and is then closed, its
// standard output and error this process's; waits until it ends. A program
// that stops reading early does not end this process.
ChildRun runWithInput(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, std::string_view input);

}  // namespace almanor::platform
