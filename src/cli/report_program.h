// The report companion almanor-report, which lays a label's or a report's
// HTML out into PDF pages, and the start that the commands printing through
// it (label, report) share.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/ciphersettings.h"
#include "data/workspace.h"

namespace almanor::reports {
struct TemplateError;
}

namespace almanor::cli {

// The program that writes the PDF: almanor-report in almanor-cli's folder.
std::filesystem::path reportProgram();

// Runs the companion with an argument list (no shell), the HTML on its
// standard input; returns an exit code of commands.h.
int runCompanion(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::string& html, std::ostream& err);

// A printing command's data directory, opened, and the report program.
struct PrintingStart {
    int exitCode = 0;  // kExitOk; another when refused, said on `err`
    std::filesystem::path program;
    std::unique_ptr<data::Workspace> workspace;
};

// Checks that `directory` is a folder and, when `needsProgram`, that the
// report program is in place, then opens the data directory; the first
// refusal is said on `err` and ends the start with its exit code.
PrintingStart startPrinting(const std::filesystem::path& directory,
                            const std::optional<data::CipherSettings>& cipher, bool needsProgram,
                            std::ostream& err);

// Says on `err` why a report layout was refused; returns kExitFailed.
int layoutRefused(std::ostream& err, const reports::TemplateError& fault);

}  // namespace almanor::cli
