// Reading CSV text (RFC 4180): cells separated by a delimiter, rows ended by
// CRLF, LF or CR, cells in double quotes holding delimiters, line breaks and
// doubled quotes. A UTF-8 byte order mark at the start is dropped; rows that
// are wholly empty are left out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/result.h"
#include "reference/import/table.h"

namespace almanor::reference {

struct CsvOptions {
    char delimiter = ',';
    std::size_t maxCellBytes = std::size_t{1} << 20;  // a longer cell is refused
    std::size_t maxColumns = 16384;                   // a wider row is refused (as in XLSX)
};

// Rows are numbered by the line on which they begin. Refusals (InvalidArgument)
// name the table, the row and the column: a quoted cell that is never closed,
// text after a closing quote, a cell longer than the limit, a row wider than the
// limit. Memory goes by the cells that hold text: empty cells take no room.
data::Result<Table> parseCsv(std::string_view text, const std::string& name,
                             const CsvOptions& options = {});

// Reads a CSV file (at most 1 GiB).
data::Result<Table> readCsvFile(const std::filesystem::path& file, const CsvOptions& options = {});

}  // namespace almanor::reference
