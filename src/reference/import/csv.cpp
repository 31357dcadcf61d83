/*
 * Turns CSV text into a Table in one pass over the bytes, without first splitting it into lines,
 * because a quoted cell may itself hold line breaks. readCsvFile checks the size, loads the whole
 * file and hands it to parseCsv. There the index i, the line counter and the open cell and row are
 * shared by three lambdas that finish a cell, finish a row and step over a line break. The first
 * error ends the parse, so a partial table is not returned.
 */
#include "reference/import/csv.h"

#include <fstream>
#include <system_error>

namespace almanor::reference {

using data::ErrorCode;
using data::makeError;

namespace {

constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{1} << 30;

std::string where(const std::string& name, std::size_t row, std::size_t column) {
    return name + ", row " + std::to_string(row) + ", column " + std::to_string(column + 1);
}

}  // namespace

data::Result<Table> parseCsv(std::string_view text, const std::string& name,
                             const CsvOptions& options) {
    Table table;
    table.name = name;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    const char delimiter = options.delimiter;
    std::size_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    TableRow row;
    row.number = line;
    std::string cell;
    bool rowHasContent = false;  // more than one empty cell so far

    // Runs before the cell joins the row, so row.cells.size() is still the zero-based index of the
    // cell at hand and the message names the right column.
    auto endCell = [&]() -> data::Status {
        if (cell.size() > options.maxCellBytes) {
            return makeError(ErrorCode::InvalidArgument,
                             where(name, row.number, row.cells.size()) + ": the cell holds " +
                                 std::to_string(cell.size()) + " bytes, more than the " +
                                 std::to_string(options.maxCellBytes) + " a cell may hold");
        }
        if (!cell.empty()) {
            rowHasContent = true;
        }
        row.cells.push_back(std::move(cell));
        // A moved-from string has no guaranteed content, so it is emptied before the next cell is
        // collected.
        cell.clear();
        return {};
    };
    // A blank line arrives here as one empty unquoted cell and is dropped; "" alone on a line, or
    // a lone delimiter (two empty cells), still makes a row. The line break must be consumed
    // before this call, since the next row takes its number from `line`.
    auto endRow = [&]() {
        if (rowHasContent || row.cells.size() > 1) {
            table.rows.push_back(std::move(row));
        }
        row = TableRow{};
        row.number = line;
        rowHasContent = false;
    };
    // Consumes a line break at i (CRLF, LF or CR); true when there was one.
    auto lineBreak = [&]() {
        if (text[i] == '\r') {
            ++i;
            if (i < n && text[i] == '\n') {
                ++i;
            }
            ++line;
            return true;
        }
        if (text[i] == '\n') {
            ++i;
            ++line;
            return true;
        }
        return false;
    };

    while (i < n) {
        if (text[i] == '"') {
            const std::size_t openedOn = line;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i];
                if (c == '"') {
                    // A doubled quote stands for one: "a ""b""" gives the cell a "b".
                    if (i + 1 < n && text[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c == '\r' || c == '\n') {
                    // A line break inside quotes belongs to the cell as LF or CRLF was written.
                    std::size_t from = i;
                    lineBreak();
                    cell.append(text.substr(from, i - from));
                    continue;
                }
                cell.push_back(c);
                ++i;
                // Stops collecting an oversized cell early. The two syntax errors below are held
                // back for such a cell, so that endCell reports the size instead.
                if (cell.size() > options.maxCellBytes) {
                    break;
                }
            }
            if (!closed && cell.size() <= options.maxCellBytes) {
                return makeError(ErrorCode::InvalidArgument,
                                 where(name, row.number, row.cells.size()) +
                                     ": the quoted cell that begins on line " +
                                     std::to_string(openedOn) + " is never closed");
            }
            rowHasContent = true;  // a quoted cell counts even when empty
            if (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
                if (cell.size() <= options.maxCellBytes) {
                    return makeError(ErrorCode::InvalidArgument,
                                     where(name, row.number, row.cells.size()) +
                                         ": text after the closing quote of a quoted cell");
                }
            }
            ALMANOR_TRY(endCell());
            if (i < n && text[i] == delimiter) {
                ++i;
                // A delimiter as the last byte leaves no text for another turn of the loop, so the
                // final empty cell is added here: "a,b," gives three cells.
                if (i == n) {
                    row.cells.emplace_back();
                }
                continue;
            }
            if (i < n) {
                lineBreak();
            }
            endRow();
            continue;
        }
        // An unquoted cell runs to the delimiter or the end of the line.
        std::size_t start = i;
        // Only a quote at the start of a cell opens quoting; in ab"c it is kept as plain text.
        while (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
            ++i;
        }
        cell.assign(text.substr(start, i - start));
        ALMANOR_TRY(endCell());
        if (i < n && text[i] == delimiter) {
            ++i;
            if (i == n) {
                row.cells.emplace_back();
            }
            continue;
        }
        if (i < n) {
            lineBreak();
        }
        endRow();
    }
    // Only a text that ends in a delimiter leaves a row open here.
    if (!row.cells.empty()) {
        endRow();
    }
    return table;
}

data::Result<Table> readCsvFile(const std::filesystem::path& file, const CsvOptions& options) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return makeError(
            ec == std::errc::no_such_file_or_directory ? ErrorCode::NotFound : ErrorCode::Io,
            "cannot read the table " + file.string() + ": " + ec.message());
    }
    if (size > kMaxCsvBytes) {
        return makeError(ErrorCode::InvalidArgument,
                         "the table " + file.string() + " is larger than 1 GiB");
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short read, which sets the fail bit and
    // is reported instead of parsing padding.
    if (!in) {
        return makeError(ErrorCode::Io, "cannot read the table " + file.string());
    }
    return parseCsv(text, file.string(), options);
}

}  // namespace almanor::reference
