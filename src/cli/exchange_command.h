// almanor-cli export DIR OUT.json [--recipes ID...] [--ingredients ID...] and
// almanor-cli import IN.json DIR [--merge] [--dry-run] [--on-conflict ...]:
// the book, or a part of it, as an exchange document and back.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "data/ciphersettings.h"

namespace almanor::cli {

struct ExportRequest {
    std::string directory;
    std::string output;  // the JSON file
    std::vector<std::string> recipes;
    std::vector<std::string> ingredients;
};

struct ImportRequest {
    std::string input;
    std::string directory;
    bool merge = false;
    bool dryRun = false;
    bool noEncrypt = false;  // a new data directory's database unencrypted
    std::string onConflict = "keep";
};

CLI::App* addExportCommand(CLI::App& app, ExportRequest& request);
CLI::App* addImportCommand(CLI::App& app, ImportRequest& request);

// Writes the document and says what it holds.
int runExport(const ExportRequest& request, const data::CipherSettings& cipher, std::ostream& out,
              std::ostream& err);

// Imports (or, with --dry-run, says what an import would do) and lists every
// item that is new or in conflict, then the counts.
int runImport(const ImportRequest& request, const data::CipherSettings& cipher, std::ostream& out,
              std::ostream& err);

}  // namespace almanor::cli
