#include "cli/report_program.h"
#include "data/program_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/commands.h"
#include "reports/core/reporttemplate.h"

extern char** environ;

namespace almanor::cli {

namespace {

// Writes all of `text` to `fd`; false when the reader went away.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Runs the companion with an argument list (no shell), the HTML on its
// standard input; its messages go to the same standard error.
int runCompanion(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::string& html, std::ostream& err) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        err << "almanor-cli: no pipe to the report program: " << std::strerror(errno) << "\n";
        return kExitFailed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (spawned != 0) {
        ::close(pipeFds[1]);
        err << "almanor-cli: the report program " << program.string()
            << " could not be started: " << std::strerror(spawned) << "\n";
        return kExitFailed;
    }
    // A companion that stops reading early must not end this process.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    const bool written = writeAll(pipeFds[1], html);
    ::close(pipeFds[1]);
    sigaction(SIGPIPE, &before, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            err << "almanor-cli: lost the report program: " << std::strerror(errno) << "\n";
            return kExitFailed;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && written) {
        return kExitOk;
    }
    if (WIFSIGNALED(status)) {
        err << "almanor-cli: the report program stopped (signal " << WTERMSIG(status) << ")\n";
    }
    return kExitFailed;
}

std::filesystem::path reportProgram() {
    return data::runningProgramFolder() / "almanor-report";
}

PrintingStart startPrinting(const std::filesystem::path& directory,
                            const std::optional<data::CipherSettings>& cipher, bool needsProgram,
                            std::ostream& err) {
    PrintingStart start;
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        err << "almanor-cli: folder " << directory.string() << " does not exist\n";
        start.exitCode = kExitNotFound;
        return start;
    }
    start.program = reportProgram();
    if (needsProgram && !std::filesystem::is_regular_file(start.program, ec)) {
        err << "almanor-cli: the report program almanor-report is not beside almanor-cli in "
            << start.program.parent_path().string() << "\n";
        start.exitCode = kExitFailed;
        return start;
    }
    auto opened = data::Workspace::open(directory, cipher);
    if (!opened) {
        start.exitCode = refuse(err, opened.error());
        return start;
    }
    start.workspace = std::move(*opened);
    return start;
}

int layoutRefused(std::ostream& err, const reports::TemplateError& fault) {
    err << "almanor-cli: " << fault.describe() << "\n";
    return kExitFailed;
}

}  // namespace almanor::cli
