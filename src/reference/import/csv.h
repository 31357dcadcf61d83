// Reading CSV text (RFC 4180): cells separated by a delimiter, rows ended by
// CRLF, LF or CR, cells in double quotes holding delimiters, line breaks and
// doubled quotes. A UTF-8 byte order mark at the start is dropped; rows that
// are wholly empty are left out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "reference/import/table.h"

namespace almanor::reference {

struct CsvOptions {
    char delimiter = ',';
    std::size_t maxCellBytes = std::size_t{1} << 20;  // a longer cell is refused
    std::size_t maxColumns = 16384;                   // a wider row is refused (as in XLSX)
    // Given the first row, the columns whose text the rows after it keep (the
    // others are read and checked, and count in a row's width, but are kept
    // empty); unset, every column is kept.
    std::function<std::vector<bool>(const RowCells& first)> keepColumns;
    // Rows of nothing but empty cells that begin after this line, once a row is
    // kept, go into Table::emptyRows as counts instead of rows (never, by default).
    std::size_t countEmptyRowsAfter = static_cast<std::size_t>(-1);
};

// Reads CSV text given piece by piece (a piece may end anywhere, inside a cell
// or between the two bytes of a CRLF), keeping only what the rows hold: the
// text is never gathered whole.
//
// Rows are numbered by the line on which they begin. Refusals (InvalidArgument)
// name the table, the row and the column: a quoted cell that is never closed,
// text after a closing quote, a cell longer than the limit, a row wider than the
// limit. Memory goes by the cells that hold text: empty cells take no room.
class CsvReader {
  public:
    CsvReader(std::string name, const CsvOptions& options = {});

    // Reads the next piece; a refusal ends the reading.
    data::Status add(std::string_view piece);
    // After the last piece: the table.
    data::Result<Table> finish();

  private:
    enum class State {
        CellStart,    // before a cell's first byte
        Unquoted,     // inside an unquoted cell
        Quoted,       // inside a quoted cell
        QuoteInside,  // a quote inside a quoted cell: the end, or the first of two
        AfterCr,      // after a CR that ended a row: an LF that follows belongs to it
        CrInside,     // after a CR inside a quoted cell
    };

    data::Error badCell(data::TextSource text, std::size_t column,
                        std::vector<std::string> more = {}) const;
    data::Error tooLong() const;
    // Ends the cell being read (`quoted`: a quoted one, which counts even when empty).
    data::Status endCell(std::string_view text, bool quoted);
    void endRow();
    data::Status grow(std::string_view text);

    std::string name_;
    CsvOptions options_;
    Table table_;
    State state_ = State::CellStart;
    bool started_ = false;  // the first bytes (a byte order mark) were looked at
    std::string mark_;      // the first bytes while fewer than a mark's three
    std::size_t line_ = 1;
    std::size_t openedOn_ = 0;  // the line on which the quoted cell being read began
    TableRow row_;
    std::string cell_;  // a cell that began in an earlier piece, or a quoted one
    bool rowHasContent_ = false;
    std::vector<bool> kept_;      // by column: its text is kept (once the first row is read)
    bool keeping_ = false;        // some columns' text is not kept
    std::size_t lastStored_ = 0;  // cells and bytes of the row read before, to make room
    std::size_t lastBytes_ = 0;
};

// The whole text at once.
data::Result<Table> parseCsv(std::string_view text, const std::string& name,
                             const CsvOptions& options = {});

// Reads a CSV file (at most 1 GiB) piece by piece.
data::Result<Table> readCsvFile(const std::filesystem::path& file, const CsvOptions& options = {});

}  // namespace almanor::reference
