// almanor-cli export DIR --csv FOLDER: the book as CSV files for spreadsheets
// ("ingredients.csv", "recipes.csv", "recipe-lines.csv").
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/ciphersettings.h"

namespace almanor::cli {

struct CsvExportRequest {
    std::string directory;
    std::string folder;
    // Chosen items; none of either: the whole book.
    std::vector<std::int64_t> recipes;
    std::vector<std::int64_t> ingredients;
};

// Adds "--csv FOLDER" to the export command.
CLI::Option* addCsvOption(CLI::App& exportCommand, CsvExportRequest& request);

// Writes the three files into the folder and says how many rows each got.
int runCsvExport(const CsvExportRequest& request, const data::CipherSettings& cipher,
                 std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
