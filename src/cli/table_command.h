// almanor-cli table DIR OUT.csv [--per-100g|--per-portion]: one row per
// recipe with its calculated values, the texts the calculation gives (as
// `almanor-cli calc` prints them), for a spreadsheet.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::cli {

enum class TableBasis {
    Totals,      // the recipe's totals
    Per100g,     // per 100 g of the recipe
    PerPortion,  // the totals divided by the recipe's portions (empty without)
};

struct TableRequest {
    std::string directory;
    std::string output;
    bool per100g = false;
    bool perPortion = false;
};

CLI::App* addTableCommand(CLI::App& app, TableRequest& request);

// The CSV text: a heading row ("Id", "Heading", "Recipe", "Weight (g)",
// "Portions", a column per value field with its caption and unit,
// "Warnings"), then every live recipe in the order of the recipe tree.
data::Result<std::string> recipeTableCsv(data::Workspace& workspace, TableBasis basis);

int runTable(const TableRequest& request, const data::CipherSettings& cipher, std::ostream& out,
             std::ostream& err);

}  // namespace almanor::cli
