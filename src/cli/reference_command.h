// almanor-cli reference import TABLE DIR --map MAP: builds a reference folder
// from a published food composition table.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace almanor::cli {

struct ReferenceImportRequest {
    std::string table;
    std::string directory;
    std::string map;
    bool noEncrypt = false;
};

// Adds the "reference" command with its "import" subcommand to the app.
CLI::App* addReferenceCommand(CLI::App& app, ReferenceImportRequest& request);

// Runs the import and prints its summary. Exit codes as the other commands:
// 0 when foods were imported; non-zero when nothing could be imported or the
// table, the map or the target was refused.
int runReferenceImport(const ReferenceImportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
