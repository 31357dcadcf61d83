// Building a reference folder from a published food composition table (a CSV
// file, or an XLSX workbook whose sheets are joined by food code) and its map.
//
// The table is read and checked whole before anything is written. The folder
// is made through the data directory creation with the reference schema, in a
// work folder beside the target, and renamed into place at the end: the target
// holds a complete reference folder or nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "data/sql.h"
#include "reference/import/map.h"

namespace almanor::reference {

// Foods without a group go into a top-level group of this name.
inline constexpr std::string_view kUngroupedName = "Other foods";
// Prefix of the work folders made beside the target.
inline constexpr std::string_view kImportWorkPrefix = ".almanor-reference-";

struct ImportOptions {
    std::optional<data::CipherSettings> cipher;  // none: a plain database
    // Called at each step ("checked", "built", "placed") with its name (tests stop there).
    std::function<void(std::string_view step)> onStep;
};

// A cell that was not taken as it stands: where (table, row, column), its text, why.
struct CellReport {
    std::string where;
    std::string text;
    std::string reason;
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
    std::vector<std::string> unnamedGroupCodes;
    std::size_t rowsWithoutCode = 0;
    bool written = false;  // false when nothing could be imported
};

// Reads the table and writes the reference folder `directory` (which must not
// exist or be an empty folder). Refusals: NotFound for a missing table or
// sheet; InvalidArgument for a malformed table (naming the file, row and
// column); AlreadyExists for a target that holds something. A table without a
// single food gives a summary with `written` false and writes nothing.
data::Result<ImportSummary> importReference(const std::filesystem::path& table,
                                            const std::filesystem::path& directory,
                                            const ImportMap& map, const ImportOptions& options);

// The summary as almanor-cli prints it; at most `maxListed` cells are listed
// one by one per kind.
void printSummary(std::ostream& out, const ImportSummary& summary, std::size_t maxListed = 50);

}  // namespace almanor::reference
