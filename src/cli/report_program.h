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

// The program that writes the PDF: almanor-report in the folder of
// almanor-cli's real file; "" when that folder is not known.
std::filesystem::path reportProgram();

// What the companion is to write.
struct CompanionJob {
    std::filesystem::path program;
    std::filesystem::path pdf;                       // the file asked for
    std::vector<std::filesystem::path> keptFolders;  // never written into (the data directory)
    std::filesystem::path layoutFolder;  // the only folder the layout may take files from
    std::vector<std::string> arguments;  // --title, --page-size
};

// Writes `html` as the PDF `job.pdf` through the companion: the target is
// checked by the output rule (data::OutputFile), the companion gets the HTML
// on its standard input with its length and checksum and writes a temporary
// file beside the target, which becomes the target only when the companion
// ended well; the old file stays otherwise. Every failure is said on `err`;
// returns an exit code of commands.h.
int runCompanion(const CompanionJob& job, const std::string& html, std::ostream& err);

// A printing command's data directory, opened, and the report program.
struct PrintingStart {
    int exitCode = 0;  // kExitOk; another when refused, said on `err`
    std::filesystem::path program;
    std::unique_ptr<data::Workspace> workspace;
};

// Checks that `directory` is a folder and, when `pdf` is named, that the
// report program is in place and that `pdf` may be written (the output rule),
// then opens the data directory; the first refusal is said on `err` and ends
// the start with its exit code.
PrintingStart startPrinting(const std::filesystem::path& directory,
                            const std::optional<data::CipherSettings>& cipher,
                            const std::filesystem::path& pdf, std::ostream& err);

// Says on `err` why a report layout was refused; returns kExitFailed.
int layoutRefused(std::ostream& err, const reports::TemplateError& fault);

}  // namespace almanor::cli
