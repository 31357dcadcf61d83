// What an import found and did: the counts of what it wrote, the fields it
// mapped, and every column, cell and name it did not take as it stands.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/message.h"
#include "data/result.h"

namespace almanor::reference {

// A cell that was not taken as it stands: where (table, row, column), its text, why.
struct CellReport {
    std::string where;
    std::string text;
    std::string reason;     // the English wording of `wording`
    data::Message wording;  // why, as a translatable text
};

struct MappedField {
    std::string field;
    std::string column;
    std::string unit;  // the column's unit
    bool fromHeading;  // mapped by its tagname or field name, not listed in the map
};

struct ImportSummary {
    std::size_t foods = 0;
    std::size_t groups = 0;
    std::size_t notes = 0;
    std::vector<MappedField> fields;
    std::vector<std::string> skippedColumns;  // headings of columns not taken, with why
    std::vector<CellReport> rejected;         // cells left empty, foods left out
    std::vector<CellReport> shortened;        // names cut to their field's width
    std::vector<CellReport> shortenedCodes;   // food codes cut to their field's width
    std::vector<CellReport> cleaned;          // names with control characters made blanks
    // Cells of a formula whose result the file does not hold (left empty).
    std::vector<std::string> formulasWithoutResult;
    std::vector<std::string> unnamedGroupCodes;  // group codes the map does not name
    // Of those, the codes without a named prefix: a top-level group named by the code.
    std::vector<std::string> topLevelGroupCodes;
    std::string reportFile;  // the full report written beside the folder; "" none
    std::size_t rowsWithoutCode = 0;
    bool written = false;  // false when nothing could be imported
};

// A report of a cell, its reason worded in English.
CellReport cellReport(std::string where, std::string text, data::Message reason);

// The summary as almanor-cli prints it; at most `maxListed` cells are listed
// one by one per kind, and the report file, where every one is, is named.
void printSummary(std::ostream& out, const ImportSummary& summary, std::size_t maxListed = 50);

// The name of the full report beside a new reference folder.
inline constexpr const char* kImportReportName = "import-report.txt";

// Writes the summary with every cell, column and name listed to `file`
// (replacing an earlier report). Refusal: Io, naming the file.
data::Status writeReport(const std::filesystem::path& file, const ImportSummary& summary);

}  // namespace almanor::reference
