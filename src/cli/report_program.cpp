/*
 * Runs the companion program that lays HTML out as a PDF, and makes the checks that come before
 * it. startPrinting is called first: it tests the folder, the companion and the target, then opens
 * the workspace. runCompanion later feeds the HTML to the child process, which writes to a
 * temporary file. That file takes the target's place only after the child has ended well and has
 * received all of its input.
 */
#include "cli/report_program.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

#include "cli/commands.h"
#include "data/output_target.h"
#include "data/program_folder.h"
#include "platform/process.h"
#include "reports/core/reporttemplate.h"

namespace almanor::cli {

namespace {

// The SHA-256 of `text` in lower-case hex, as the companion checks it.
std::string checksum(const std::string& text) {
    // The buffer has room for OpenSSL's largest digest; length receives the size really used, 32
    // bytes for SHA-256, which gives 64 hex digits.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the closing zero fill pair exactly. The padding matters: byte 10 must
        // become "0a", as a plain "a" would shorten the text and shift the digits after it.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

int runCompanion(const CompanionJob& job, const std::string& html, std::ostream& err) {
    auto output = data::OutputFile::begin(job.pdf, job.keptFolders);
    if (!output) {
        err << "almanor-cli: " << output.error().message << "\n";
        return kExitFailed;
    }
    // Length and checksum are taken from the very bytes that go to the child's input, so it can
    // tell a cut or altered document from a whole one. The length counts bytes, not characters.
    std::vector<std::string> arguments{"--pdf",     output->temporary().string(),
                                       "--length",  std::to_string(html.size()),
                                       "--sha256",  checksum(html),
                                       "--layouts", job.layoutFolder.string()};
    arguments.insert(arguments.end(), job.arguments.begin(), job.arguments.end());
    const platform::ChildRun run = platform::runWithInput(job.program, arguments, html);
    // Failures to run the child come first, as there is no proper end of the child to judge in
    // these cases.
    switch (run.failure) {
        case platform::ChildRun::Failure::None:
            break;
        case platform::ChildRun::Failure::NoPipe:
            err << "almanor-cli: no pipe to the report program: " << run.error.message()
                << "; nothing was written\n";
            return kExitFailed;
        case platform::ChildRun::Failure::NotStarted:
            err << "almanor-cli: the report program " << job.program.string()
                << " could not be started: " << run.error.message() << "; nothing was written\n";
            return kExitFailed;
        case platform::ChildRun::Failure::Lost:
            err << "almanor-cli: lost the report program: " << run.error.message()
                << "; nothing was written\n";
            return kExitFailed;
    }
    if (run.signal) {
        err << "almanor-cli: the report program stopped (signal " << *run.signal << "); "
            << output->target().string() << " was not written\n";
        return kExitFailed;
    }
    // A missing exit code also differs from 0, so it counts as a failure and is shown as -1.
    if (run.exitCode != 0) {
        // The companion said why on the same standard error.
        err << "almanor-cli: the report program failed (exit " << run.exitCode.value_or(-1) << "); "
            << output->target().string() << " was not written\n";
        return kExitFailed;
    }
    // An exit code of 0 is not enough: a child that stopped reading early may have laid out only
    // part of the report.
    if (!run.inputWritten) {
        err << "almanor-cli: the report could not be handed to the report program whole; "
            << output->target().string() << " was not written\n";
        return kExitFailed;
    }
    // Must stay the last step, since every return above leaves before the new file is put in
    // place.
    if (auto placed = output->commit(); !placed) {
        err << "almanor-cli: " << placed.error().message << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

std::filesystem::path reportProgram() {
    const std::filesystem::path folder = data::runningProgramFolder();
    // The unknown folder is passed on as an empty path. Joining the name to it would give a
    // relative path, which would be looked up in the current folder.
    return folder.empty() ? std::filesystem::path() : folder / "almanor-report";
}

PrintingStart startPrinting(const std::filesystem::path& directory,
                            const std::optional<data::CipherSettings>& cipher,
                            const std::filesystem::path& pdf, std::ostream& err) {
    PrintingStart start;
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        err << "almanor-cli: folder " << directory.string() << " does not exist\n";
        start.exitCode = kExitNotFound;
        return start;
    }
    // An empty pdf means that no PDF is wanted: the companion is not looked for and start.program
    // stays empty.
    if (!pdf.empty()) {
        start.program = reportProgram();
        if (start.program.empty()) {
            err << "almanor-cli: the folder of almanor-cli is not known (the system does not say "
                   "which file runs), so its report program cannot be found; nothing was "
                   "written\n";
            start.exitCode = kExitFailed;
            return start;
        }
        if (!std::filesystem::is_regular_file(start.program, ec)) {
            err << "almanor-cli: the report program almanor-report is not beside almanor-cli in "
                << start.program.parent_path().string() << "\n";
            start.exitCode = kExitFailed;
            return start;
        }
        // The target is checked before the workspace is opened, so an unsuitable one is refused
        // without touching the data. The data folder is passed along as one to keep, as runReport
        // does again for the writing itself.
        if (auto target = data::checkOutputTarget(pdf, {directory}); !target) {
            err << "almanor-cli: " << target.error().message << "\n";
            start.exitCode = kExitFailed;
            return start;
        }
    }
    auto opened = data::Workspace::open(directory, cipher);
    if (!opened) {
        start.exitCode = refuse(err, opened.error());
        return start;
    }
    // The opened workspace moves into the result, which from here on owns it for the caller.
    start.workspace = std::move(*opened);
    return start;
}

int layoutRefused(std::ostream& err, const reports::TemplateError& fault) {
    err << "almanor-cli: " << fault.describe() << "\n";
    return kExitFailed;
}

}  // namespace almanor::cli
