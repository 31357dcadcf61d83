/*
 * Makes a report as HTML in this process and pipes it to a companion program, which turns it into
 * a PDF. runReport checks the folder and the companion, opens the workspace, loads the layout,
 * then fetches and renders the stored report. runCompanion comes last, so a failure before it ends
 * the run with a message and an exit code and no process started.
 */
#include "cli/report_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "data/workspace.h"
#include "reports/core/reportinputs.h"
#include "reports/core/reporttemplate.h"

extern char** environ;

namespace almanor::cli {

namespace {

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text dd/mm/yyyy takes ten characters and a closing null, so 16 bytes are enough.
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

std::string withoutMarks(std::string text) {
    // Turns "^Soup^ of the day" into "Soup of the day" for the title argument.
    std::erase(text, '^');
    return text;
}

// Writes all of `text` to `fd`; false when the reader went away.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so each round goes on from done. SIGPIPE must be
        // ignored by the caller: only then does a closed reader give an error here instead of
        // ending the process.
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
    // O_CLOEXEC keeps both pipe ends out of the companion, except for the copy that dup2 puts on
    // its standard input. If it inherited the write end, it would never see the end of the HTML.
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
    // argv points into the strings of args, so args must be complete before this loop and
    // unchanged until the spawn.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, hence strerror(spawned) below and not errno.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    // The parent's read end is closed by now. Were it open, a companion that quit early would not
    // make the write fail, and a full pipe would block for good.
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
    // Done after the spawn, since an ignored signal stays ignored in an executed program. The
    // former action returns once the write end is closed.
    sigaction(SIGPIPE, &ignore, &before);
    const bool written = writeAll(pipeFds[1], html);
    ::close(pipeFds[1]);
    sigaction(SIGPIPE, &before, nullptr);
    int status = 0;
    // The child is waited for even after a failed write, so that no zombie remains. The write end
    // had to be closed first, or a companion reading to the end of its input would not exit.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            err << "almanor-cli: lost the report program: " << std::strerror(errno) << "\n";
            return kExitFailed;
        }
    }
    // Exit status 0 is a success only if the whole HTML went into the pipe as well.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && written) {
        return kExitOk;
    }
    if (WIFSIGNALED(status)) {
        err << "almanor-cli: the report program stopped (signal " << WTERMSIG(status) << ")\n";
    }
    return kExitFailed;
}

std::filesystem::path reportProgram() {
    return reports::programFolder() / "almanor-report";
}

int runReport(const ReportRequest& request, const std::optional<data::CipherSettings>& cipher,
              std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(request.directory, ec)) {
        err << "almanor-cli: folder " << request.directory.string() << " does not exist\n";
        return kExitNotFound;
    }
    const std::filesystem::path program = reportProgram();
    if (!std::filesystem::is_regular_file(program, ec)) {
        err << "almanor-cli: the report program almanor-report is not beside almanor-cli in "
            << program.parent_path().string() << "\n";
        return kExitFailed;
    }
    auto opened = data::Workspace::open(request.directory, cipher);
    if (!opened) {
        err << "almanor-cli: " << opened.error().message << "\n";
        return exitCodeFor(opened.error());
    }
    data::Workspace& workspace = **opened;

    const auto folders = reports::templateFolders(request.templates, reports::programFolder());
    auto layout = reports::loadTemplate(request.kind, folders);
    if (auto* fault = std::get_if<reports::TemplateError>(&layout)) {
        err << "almanor-cli: " << fault->describe() << "\n";
        return kExitFailed;
    }
    const std::string& templateText = std::get<std::string>(layout);

    std::variant<std::string, reports::TemplateError> html;
    std::string title;
    // The ingredient report has its own query and renderer; the other kinds share the recipe pair,
    // and the query is told which kind is wanted.
    if (request.kind == reports::ReportKind::Ingredient) {
        auto report = reports::storedIngredientReport(workspace, request.id);
        if (!report) {
            err << "almanor-cli: " << report.error().message << "\n";
            return exitCodeFor(report.error());
        }
        html = reports::renderIngredientReport(templateText, *report, today());
        title = withoutMarks(report->name);
    } else {
        auto report = reports::storedRecipeReport(workspace, request.id, request.kind);
        if (!report) {
            err << "almanor-cli: " << report.error().message << "\n";
            return exitCodeFor(report.error());
        }
        html = reports::renderRecipeReport(templateText, *report, today());
        title = withoutMarks(report->lcRecipeName);
    }
    if (auto* fault = std::get_if<reports::TemplateError>(&html)) {
        err << "almanor-cli: " << fault->describe() << "\n";
        return kExitFailed;
    }
    title += " - " + std::string(reports::reportTitle(request.kind));
    const int code = runCompanion(
        program, {"--pdf", request.pdf.string(), "--page-size", request.pageSize, "--title", title},
        std::get<std::string>(html), err);
    if (code == kExitOk) {
        out << "Wrote " << request.pdf.string() << "\n";
    }
    return code;
}

}  // namespace almanor::cli
