#include "reference/import/csv.h"

#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace almanor::reference {

using data::ErrorCode;
using data::makeError;

namespace {

constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{1} << 30;

// A refusal of the cell at `row` and `column` of the table `name`; the text
// names them as %1, %2 and %3, and `more` as %4 onwards.
data::Error badCell(data::TextSource text, const std::string& name, std::size_t row,
                    std::size_t column, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {name, std::to_string(row), std::to_string(column + 1)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return makeError(ErrorCode::InvalidArgument, data::Message{text, std::move(arguments)});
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

    auto endRow = [&]() {
        if (rowHasContent || row.cells.size() > 1) {
            row.cells.shrink();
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
    // Refuses a cell longer than the limit, saying how long it is in words.
    auto tooLong = [&](std::size_t column) {
        return badCell(ALMANOR_TEXT("almanor::reference",
                                    "%1, row %2, column %3: the cell holds more than %4 of text; "
                                    "a cell may hold at most %4"),
                       name, row.number, column, {sizeInWords(options.maxCellBytes)});
    };
    // Ends the cell being read (`cellText`) and takes what follows it.
    auto endCell = [&](std::string_view cellText) -> data::Status {
        if (cellText.size() > options.maxCellBytes) {
            return tooLong(row.cells.size());
        }
        if (row.cells.size() >= options.maxColumns) {
            return badCell(ALMANOR_TEXT("almanor::reference",
                                        "%1, row %2, column %3: the row has more than %4 "
                                        "columns"),
                           name, row.number, row.cells.size(),
                           {std::to_string(options.maxColumns)});
        }
        if (!cellText.empty()) {
            rowHasContent = true;
        }
        row.cells.push(cellText);
        // What follows the cell: a delimiter (at the very end, one more empty
        // cell), or a line break or the end of the text, which end the row.
        if (i < n && text[i] == delimiter) {
            ++i;
            if (i == n) {
                row.cells.push({});
            }
            return {};
        }
        if (i < n) {
            lineBreak();
        }
        endRow();
        return {};
    };

    while (i < n) {
        if (text[i] == '"') {
            const std::size_t openedOn = line;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i];
                if (c == '"') {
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
                if (cell.size() > options.maxCellBytes) {
                    return tooLong(row.cells.size());
                }
            }
            if (!closed) {
                return badCell(ALMANOR_TEXT("almanor::reference",
                                            "%1, row %2, column %3: the quoted cell that begins "
                                            "on line %4 is never closed"),
                               name, row.number, row.cells.size(), {std::to_string(openedOn)});
            }
            rowHasContent = true;  // a quoted cell counts even when empty
            if (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
                return badCell(ALMANOR_TEXT("almanor::reference",
                                            "%1, row %2, column %3: text after the closing "
                                            "quote of a quoted cell"),
                               name, row.number, row.cells.size());
            }
            ALMANOR_TRY(endCell(cell));
            cell.clear();
            continue;
        }
        // An unquoted cell runs to the delimiter or the end of the line.
        std::size_t start = i;
        while (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
            ++i;
        }
        ALMANOR_TRY(endCell(text.substr(start, i - start)));
    }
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
            data::message(ALMANOR_TEXT("almanor::reference", "cannot read the table %1: %2"),
                          {file.string(), ec.message()}));
    }
    if (size > kMaxCsvBytes) {
        return makeError(
            ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::reference", "the table %1 is larger than 1 GiB"),
                          {file.string()}));
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (!in) {
        return makeError(ErrorCode::Io, data::message(ALMANOR_TEXT("almanor::reference",
                                                                   "cannot read the table %1"),
                                                      {file.string()}));
    }
    return parseCsv(text, file.string(), options);
}

}  // namespace almanor::reference
