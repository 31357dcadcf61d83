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

// The running program's real file: from the system (/proc/self/exe on
// Linux), else the program argument given to rememberProgramArgument,
// resolved; empty when neither says. Never a guess in the current folder.
std::filesystem::path runningProgram();

// Keeps the program's first argument (argv[0]) as the program's file where
// the system does not say, resolved at once (rememberProgramArgument is
// called first thing in main).
void rememberProgramArgument(std::string_view argument);

// The file a program argument names: a name with a folder in it resolved
// against the current folder and through its links; a bare name looked up in
// the absolute folders of `searchPath` (PATH; relative and empty entries,
// which mean the current folder, are skipped). Empty when it names no
// regular file.
std::filesystem::path resolveProgramArgument(std::string_view argument,
                                             std::string_view searchPath);

// The environment a started program is given: the variables it needs to run
// (search paths, locale, time zone, temporary and user folders, display and
// font settings), nothing else: no pass phrase, no password, no token of this
// process's environment reaches it. "NAME=value" each.
std::vector<std::string> childEnvironment();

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

// Starts `program` with `arguments` (UTF-8; passed as a list, no shell) and
// childEnvironment(), its standard input a pipe that receives `input` and is
// then closed, its standard output and error this process's; waits until it
// ends. A program that stops reading early does not end this process; the
// program is ended when this process ends (Linux: the parent-death signal;
// Windows: a job object that kills on close).
ChildRun runWithInput(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, std::string_view input);

}  // namespace almanor::platform
