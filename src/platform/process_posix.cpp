// The POSIX side of processes (fork and execve, a pipe, waitpid).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/process.h"

// Answers questions about processes with getpid, kill and getuid, finds the running program's
// file, and runs a program with a text on its standard input. A run uses two pipes: one carries
// the input, the other brings back the child's errno when execve fails, so a failed start is told
// apart from a program that ran and gave an exit code. The program path kept between calls is
// guarded by a mutex and read only when /proc/self/exe gives no usable file. The child's whole
// environment is what childEnvironment lets through from environ.
extern char** environ;

namespace almanor::platform {

namespace {

// Reads errno, so it must come before any call that may change it; runWithInput takes it before
// closing the pipes.
std::error_code lastError() {
    return {errno, std::system_category()};
}

// Writes all of `text` to `fd`; false when the reader went away.
bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One write may take only part: of 100000 bytes it may accept 65536, and the next turn
        // offers the other 34464. Empty text returns true without a write.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A closed reader shows up here as EPIPE only while SIGPIPE is ignored, which
            // runWithInput sees to; otherwise the signal would end the process first.
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ProcessId currentProcessId() {
    return static_cast<ProcessId>(::getpid());
}

bool processHasEnded(ProcessId id) {
    // To kill, zero and negative ids mean process groups or every process, so they must not reach
    // it.
    if (id <= 0 || id == currentProcessId()) {
        return false;
    }
    // Signal 0 only checks. EPERM is a failure too, but it means that the process exists, so ESRCH
    // alone counts as ended.
    return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

std::optional<std::int64_t> currentUserNumber() {
    return static_cast<std::int64_t>(::getuid());
}

namespace {

std::mutex programArgumentMutex;
std::filesystem::path& rememberedProgram() {
    static std::filesystem::path program;
    return program;
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The variables a started program keeps: by name, or by the start of it.
constexpr std::array<std::string_view, 12> kKeptNames{
    "PATH",     "HOME", "USER",    "LOGNAME",         "TMPDIR",          "LANG",
    "LANGUAGE", "TZ",   "DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH", "TERM"};
constexpr std::array<std::string_view, 5> kKeptPrefixes{"LC_", "XDG_", "FONTCONFIG_", "QT_",
                                                        "ASAN_"};

bool keptVariable(std::string_view name) {
    for (const auto kept : kKeptNames) {
        if (name == kept) {
            return true;
        }
    }
    for (const auto prefix : kKeptPrefixes) {
        // substr stops at the end of a short name, so "LC" is compared whole with "LC_" and does
        // not match, while "LC_ALL" does.
        if (name.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::filesystem::path resolveProgramArgument(std::string_view argument,
                                             std::string_view searchPath) {
    if (argument.empty()) {
        return {};
    }
    std::error_code ec;
    if (argument.find('/') != std::string_view::npos) {
        auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(argument, ec), ec);
        return !ec && isRegularFile(path) ? path : std::filesystem::path();
    }
    while (!searchPath.empty()) {
        // "/usr/bin:.:/bin" gives "/usr/bin", "." (skipped) and "/bin"; the last has no colon,
        // which empties searchPath and ends the loop.
        const std::size_t end = searchPath.find(':');
        const std::filesystem::path folder(searchPath.substr(0, end));
        searchPath =
            end == std::string_view::npos ? std::string_view() : searchPath.substr(end + 1);
        if (!folder.is_absolute()) {
            continue;  // "" and "." are the current folder
        }
        const auto candidate = folder / argument;
        // A file of that name that may not be executed is passed over and the search goes on.
        if (isRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) {
            auto path = std::filesystem::weakly_canonical(candidate, ec);
            return ec ? std::filesystem::path() : path;
        }
    }
    return {};
}

void rememberProgramArgument(std::string_view argument) {
    const char* path = std::getenv("PATH");
    auto program = resolveProgramArgument(argument, path == nullptr ? "" : path);
    // Taken only after the path is resolved, so no file system work happens under the lock.
    const std::lock_guard<std::mutex> hold(programArgumentMutex);
    rememberedProgram() = std::move(program);
}

std::filesystem::path runningProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the program's file has been deleted, Linux adds " (deleted)" to the link's target; the
    // regular file check turns that down.
    if (!ec && self.is_absolute() && isRegularFile(self)) {
        return self;
    }
    const std::lock_guard<std::mutex> hold(programArgumentMutex);
    return rememberedProgram();
}

std::vector<std::string> childEnvironment() {
    std::vector<std::string> kept;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos && keptVariable(entry.substr(0, equals))) {
            kept.emplace_back(entry);
        }
    }
    return kept;
}

ChildRun runWithInput(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, std::string_view input) {
    ChildRun run;
    int pipeFds[2];
    int reportFds[2];  // the child's errno when it could not start the program
    // O_CLOEXEC makes a successful execve close the child's copies: the report pipe then reads as
    // ended, and the child holds no write end that would keep its own input open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.failure = ChildRun::Failure::NoPipe;
        run.error = lastError();
        return run;
    }
    if (::pipe2(reportFds, O_CLOEXEC) != 0) {
        run.failure = ChildRun::Failure::NoPipe;
        run.error = lastError();
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return run;
    }
    // Everything the child needs is made before the fork: after it, the child
    // calls only what is safe there.
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        // These pointers lead into the strings of args, so args must be complete before this loop
        // and unchanged until execve.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (::getppid() != parent) {
            ::_exit(127);  // the parent ended before the signal was asked for
        }
        ::signal(SIGPIPE, SIG_DFL);
        // With this process's standard input closed, the pipe itself may get descriptor 0. dup2
        // onto the same number would leave close-on-exec set, so the flag is cleared instead.
        if (pipeFds[0] == STDIN_FILENO) {
            ::fcntl(STDIN_FILENO, F_SETFD, 0);
        } else {
            ::dup2(pipeFds[0], STDIN_FILENO);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        const int why = errno;
        (void)!::write(reportFds[1], &why, sizeof why);
        ::_exit(127);
    }
    // Saved before close can change errno. The report pipe's write end must be closed here too, or
    // the read below would never see its end.
    const int forkError = errno;
    ::close(pipeFds[0]);
    ::close(reportFds[1]);
    if (pid < 0) {
        ::close(pipeFds[1]);
        ::close(reportFds[0]);
        run.failure = ChildRun::Failure::NotStarted;
        run.error = std::error_code(forkError, std::system_category());
        return run;
    }
    int startError = 0;
    ssize_t got = 0;
    // Blocks until the child has either started the program (0 bytes) or failed (one int, such as
    // ENOENT for a missing file).
    do {
        got = ::read(reportFds[0], &startError, sizeof startError);
    } while (got < 0 && errno == EINTR);
    ::close(reportFds[0]);
    if (got == static_cast<ssize_t>(sizeof startError)) {
        ::close(pipeFds[1]);
        int status = 0;
        // Collects the child that could not start, so that it does not stay behind as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.failure = ChildRun::Failure::NotStarted;
        run.error = std::error_code(startError, std::system_category());
        return run;
    }
    // A child that stops reading early must not end this process.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    // A false result is not a failure of the run: the child is still waited for and its exit code
    // reported. The pipe is closed before the wait, since a child reading to the end of its input
    // would otherwise never finish.
    run.inputWritten = writeAll(pipeFds[1], input);
    ::close(pipeFds[1]);
    sigaction(SIGPIPE, &before, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.failure = ChildRun::Failure::Lost;
            run.error = lastError();
            return run;
        }
    }
    // Exit code 3 sets exitCode to 3 and leaves signal empty; an end by SIGKILL sets signal to 9
    // and leaves exitCode empty.
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

}  // namespace almanor::platform
