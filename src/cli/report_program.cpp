#include "cli/report_program.h"
#include "data/program_folder.h"

#include "cli/commands.h"
#include "platform/process.h"
#include "reports/core/reporttemplate.h"

namespace almanor::cli {

// Runs the companion with an argument list (no shell), the HTML on its
// standard input; its messages go to the same standard error.
int runCompanion(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::string& html, std::ostream& err) {
    const platform::ChildRun run = platform::runWithInput(program, arguments, html);
    switch (run.failure) {
        case platform::ChildRun::Failure::None:
            break;
        case platform::ChildRun::Failure::NoPipe:
            err << "almanor-cli: no pipe to the report program: " << run.error.message() << "\n";
            return kExitFailed;
        case platform::ChildRun::Failure::NotStarted:
            err << "almanor-cli: the report program " << program.string()
                << " could not be started: " << run.error.message() << "\n";
            return kExitFailed;
        case platform::ChildRun::Failure::Lost:
            err << "almanor-cli: lost the report program: " << run.error.message() << "\n";
            return kExitFailed;
    }
    if (run.exitCode == 0 && run.inputWritten) {
        return kExitOk;
    }
    if (run.signal) {
        err << "almanor-cli: the report program stopped (signal " << *run.signal << ")\n";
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
