// Programs that the benchmarks run as child processes (almanor-cli, or the
// benchmark itself as a client): started with posix_spawn, their standard
// output into a file, waited for with their wall time and peak resident set.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace almanor::bench {

struct ChildRun {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;  // the exit code; -1 when it did not start or was killed
};

// A started child: its process id (0 when it did not start) and start time.
struct StartedChild {
    pid_t pid = 0;
    std::chrono::steady_clock::time_point start;
};

// The environment of this process with `set` put in (replacing the same names).
inline std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& set) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const auto equals = entry.find('=');
        if (equals == std::string::npos || set.count(entry.substr(0, equals)) == 0) {
            environment.push_back(entry);
        }
    }
    for (const auto& [name, value] : set) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// Starts `args` (args[0] the program) with its output into `output`, and its
// errors there too when `errors` is empty, into the file `errors` names
// otherwise, or (none) to this process's own.
inline StartedChild startChild(std::vector<std::string> args, const std::string& output,
                               const std::map<std::string, std::string>& environment = {},
                               const std::optional<std::string>& errors = std::string()) {
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> envp;
    for (auto& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors && errors->empty()) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else if (errors) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    StartedChild child;
    child.start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        child.pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

inline ChildRun waitChild(const StartedChild& child) {
    ChildRun run;
    if (child.pid == 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child.pid, &status, 0, &usage) != child.pid) {
        return run;
    }
    run.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - child.start).count();
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline ChildRun runChild(std::vector<std::string> args, const std::string& output,
                         const std::map<std::string, std::string>& environment = {},
                         const std::optional<std::string>& errors = std::string()) {
    return waitChild(startChild(std::move(args), output, environment, errors));
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a set-up step as a child and stops the benchmark when it fails,
// showing what the child printed.
inline void mustRun(std::vector<std::string> args, const std::string& what,
                    const std::map<std::string, std::string>& environment = {}) {
    char name[] = "/tmp/almanor-bench-step-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) {
        ::close(fd);
    }
    const ChildRun run = runChild(std::move(args), name, environment);
    const std::string printed = readWholeFile(name);
    std::remove(name);
    if (run.status != 0) {
        std::fprintf(stderr, "%s failed (exit %d):\n%s\n", what.c_str(), run.status,
                     printed.c_str());
        std::exit(1);
    }
}

}  // namespace almanor::bench
