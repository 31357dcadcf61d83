/*
 * Turns CSV text into a Table with a state machine that can stop after any byte and resume with
 * the next piece. Callers hand over the text through add, in order, and then call finish once;
 * parseCsv does so with a whole text and readCsvFile with pieces of a file. Inside add, each
 * finished cell goes through endCell into row_, and each line break outside quotes sends row_
 * through endRow towards table_. Between pieces, state_ and cell_ carry what is unfinished. The
 * table is moved out at the end, so one reader serves one text.
 */
#include "reference/import/csv.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace almanor::reference {

using data::ErrorCode;
using data::makeError;

namespace {

constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{1} << 30;
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;  // read from a file at a time
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where in `text`, from `from`, the first of the bytes `stops` marks is; its size when none.
std::size_t findStop(std::string_view text, std::size_t from, const std::array<bool, 256>& stops) {
    // The bytes are read as unsigned because plain char may be signed: a byte such as 0xC3 would
    // then give a negative index into the 256 marks.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (from < n && !stops[p[from]]) {
        ++from;
    }
    return from;
}

}  // namespace

CsvReader::CsvReader(std::string name, const CsvOptions& options)
    : name_(std::move(name)), options_(options) {
    table_.name = name_;
    row_.number = line_;
}

// A refusal of the cell at `column` of the row being read; the text names the
// table, the row and the column as %1, %2 and %3, and `more` as %4 onwards.
data::Error CsvReader::badCell(data::TextSource text, std::size_t column,
                               std::vector<std::string> more) const {
    // The row is given as the line on which it begins, and the zero-based column is shown counting
    // from one: index 2 is reported as column 3.
    std::vector<std::string> arguments = {name_, std::to_string(row_.number),
                                          std::to_string(column + 1)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return makeError(ErrorCode::InvalidArgument, data::Message{text, std::move(arguments)});
}

// Refuses a cell longer than the limit, saying how long it is in words.
data::Error CsvReader::tooLong() const {
    return badCell(ALMANOR_TEXT("almanor::reference",
                                "%1, row %2, column %3: the cell holds more than %4 of text; "
                                "a cell may hold at most %4"),
                   row_.cells.size(), {sizeInWords(options_.maxCellBytes)});
}

data::Status CsvReader::grow(std::string_view text) {
    // Checked before appending, so cell_ never grows past the limit. With a limit of 10 and 8
    // bytes held, 2 more fit and 3 are refused.
    if (cell_.size() + text.size() > options_.maxCellBytes) {
        return tooLong();
    }
    cell_.append(text);
    return {};
}

data::Status CsvReader::endCell(std::string_view text, bool quoted) {
    // Needed although grow checks too: a cell that lies wholly within one piece comes here
    // directly and never passes through grow.
    if (text.size() > options_.maxCellBytes) {
        return tooLong();
    }
    if (row_.cells.size() >= options_.maxColumns) {
        return badCell(ALMANOR_TEXT("almanor::reference",
                                    "%1, row %2, column %3: the row has more than %4 "
                                    "columns"),
                       row_.cells.size(), {std::to_string(options_.maxColumns)});
    }
    // Noted before the column filter below, so a row whose only text lies in a dropped column
    // still counts as having content.
    if (quoted || !text.empty()) {
        rowHasContent_ = true;  // a quoted cell counts even when empty
    }
    const std::size_t column = row_.cells.size();
    // An empty cell takes the place of the dropped text, which keeps later cells at their own
    // index. With only column 0 kept, "a,b,c" becomes "a" and two empty cells, still three wide.
    if (keeping_ && (column >= kept_.size() || !kept_[column])) {
        row_.cells.push({});
        return {};
    }
    // Room is made only at the row's first stored text, guessed from the last stored row, so a row
    // of empty cells reserves nothing.
    if (!text.empty() && row_.cells.stored() == 0 && lastStored_ > 0) {
        row_.cells.reserve(lastStored_, lastBytes_);
    }
    row_.cells.push(text);
    return {};
}

void CsvReader::endRow() {
    // Rows of one empty cell (empty lines) are left out.
    if (!rowHasContent_ && row_.cells.size() > 1 && !table_.rows.empty() &&
        row_.number > options_.countEmptyRowsAfter) {
        auto& runs = table_.emptyRows;
        // A run is extended only when no row has been stored since and the width is the same.
        // Three lines of ",," after five stored rows make one run with count 3, width 3 and before
        // 5; a blank line between them does not break it.
        if (!runs.empty() && runs.back().before == table_.rows.size() &&
            runs.back().width == row_.cells.size()) {
            ++runs.back().count;
        } else {
            runs.push_back({row_.number, 1, row_.cells.size(), table_.rows.size()});
        }
    } else if (rowHasContent_ || row_.cells.size() > 1) {
        row_.cells.shrink();
        // The sizes must be taken before row_ is moved into the table on the next step.
        lastStored_ = row_.cells.stored();
        lastBytes_ = row_.cells.bytes();
        table_.rows.push_back(std::move(row_));
        // The choice is made just after the first stored row, so that row keeps all its text and
        // the filter applies from the next one.
        if (table_.rows.size() == 1 && options_.keepColumns) {
            kept_ = options_.keepColumns(table_.rows.front().cells);
            keeping_ = true;
        }
    }
    row_ = TableRow{};
    row_.number = line_;
    rowHasContent_ = false;
}

data::Status CsvReader::add(std::string_view piece) {
    if (!started_) {
        // The byte order mark may come in more than one piece.
        const std::size_t take = std::min(piece.size(), kByteOrderMark.size() - mark_.size());
        mark_.append(piece.substr(0, take));
        piece.remove_prefix(take);
        // Waits while the bytes so far could still become the mark; an empty piece also ends here.
        if (mark_.size() < kByteOrderMark.size() &&
            kByteOrderMark.substr(0, mark_.size()) == mark_) {
            return {};
        }
        started_ = true;
        // The held bytes were ordinary text, so they are read before the rest of the piece.
        // started_ is already set, which keeps the nested call from looking for a mark again.
        if (mark_ != kByteOrderMark) {
            const std::string held = std::move(mark_);
            ALMANOR_TRY(add(held));
        }
        mark_.clear();
    }
    const char delimiter = options_.delimiter;
    // A quote is not a stop here, so one in the middle of an unquoted cell stays as text: ab"c is
    // kept as written. Inside quotes the delimiter is no stop either.
    std::array<bool, 256> unquotedStops{};
    unquotedStops[static_cast<unsigned char>(delimiter)] = true;
    unquotedStops['\r'] = true;
    unquotedStops['\n'] = true;
    std::array<bool, 256> quotedStops{};
    quotedStops['"'] = true;
    quotedStops['\r'] = true;
    quotedStops['\n'] = true;

    // What follows a cell: a delimiter, or a line break that ends the row.
    auto afterCell = [&](char c) {
        if (c == delimiter) {
            state_ = State::CellStart;
            return;
        }
        // Advanced before endRow, which numbers the next row from line_.
        ++line_;
        endRow();
        state_ = c == '\r' ? State::AfterCr : State::CellStart;
    };

    const std::size_t n = piece.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = piece[i];
        switch (state_) {
            case State::AfterCr:
                // A byte other than LF is not consumed; the loop reads it again as the start of a
                // cell.
                state_ = State::CellStart;
                if (c == '\n') {
                    ++i;
                }
                break;
            case State::CellStart:
                if (c == '"') {
                    openedOn_ = line_;
                    state_ = State::Quoted;
                    ++i;
                    break;
                }
                [[fallthrough]];
            case State::Unquoted: {
                // An unquoted cell runs to the delimiter or the end of the line.
                const std::size_t end = findStop(piece, i, unquotedStops);
                const std::string_view part = piece.substr(i, end - i);
                // The piece ran out before the cell did, so its text is saved in cell_. Pieces
                // "ab" and "c,d" give the cell "abc" once the comma arrives.
                if (end == n) {
                    ALMANOR_TRY(grow(part));
                    state_ = State::Unquoted;
                    i = n;
                    break;
                }
                if (state_ == State::CellStart) {
                    ALMANOR_TRY(endCell(part, false));
                } else {
                    ALMANOR_TRY(grow(part));
                    ALMANOR_TRY(endCell(cell_, false));
                    // Cleared only after endCell, whose argument is a view of cell_ itself.
                    cell_.clear();
                }
                afterCell(piece[end]);
                i = end + 1;
                break;
            }
            case State::Quoted: {
                const std::size_t end = findStop(piece, i, quotedStops);
                ALMANOR_TRY(grow(piece.substr(i, end - i)));
                i = end;
                if (i == n) {
                    break;
                }
                const char stop = piece[i++];
                if (stop == '"') {
                    state_ = State::QuoteInside;
                } else {
                    // A line break inside quotes belongs to the cell as LF or CRLF was written.
                    ALMANOR_TRY(grow(std::string_view(&stop, 1)));
                    // The line count moves on but row_.number does not, so the row keeps the line
                    // on which it began.
                    ++line_;
                    if (stop == '\r') {
                        state_ = State::CrInside;
                    }
                }
                break;
            }
            // The CR has already been counted as a line, so its LF is added to the cell without
            // counting again.
            case State::CrInside:
                state_ = State::Quoted;
                if (c == '\n') {
                    ALMANOR_TRY(grow("\n"));
                    ++i;
                }
                break;
            case State::QuoteInside:
                // Two quotes stand for one: "a""b" gives a"b, and the cell stays open.
                if (c == '"') {
                    ALMANOR_TRY(grow("\""));
                    state_ = State::Quoted;
                    ++i;
                    break;
                }
                if (c != delimiter && c != '\r' && c != '\n') {
                    return badCell(ALMANOR_TEXT("almanor::reference",
                                                "%1, row %2, column %3: text after the closing "
                                                "quote of a quoted cell"),
                                   row_.cells.size());
                }
                ALMANOR_TRY(endCell(cell_, true));
                cell_.clear();
                afterCell(c);
                ++i;
                break;
        }
    }
    return {};
}

data::Result<Table> CsvReader::finish() {
    // Reached when the whole text is empty or only a beginning of the mark; the held bytes are
    // then read as text.
    if (!started_) {
        started_ = true;
        const std::string held = std::move(mark_);
        mark_.clear();
        ALMANOR_TRY(add(held));
    }
    switch (state_) {
        case State::Quoted:
        case State::CrInside:
            return badCell(ALMANOR_TEXT("almanor::reference",
                                        "%1, row %2, column %3: the quoted cell that begins "
                                        "on line %4 is never closed"),
                           row_.cells.size(), {std::to_string(openedOn_)});
        case State::QuoteInside:
            ALMANOR_TRY(endCell(cell_, true));
            endRow();
            break;
        case State::Unquoted:
            ALMANOR_TRY(endCell(cell_, false));
            endRow();
            break;
        // After a final line break row_ is empty and no extra row is made, while "a," still owes
        // its second cell.
        case State::CellStart:
            // A delimiter at the very end: one more empty cell.
            if (!row_.cells.empty()) {
                row_.cells.push({});
                endRow();
            }
            break;
        case State::AfterCr:
            break;
    }
    cell_.clear();
    cell_.shrink_to_fit();
    return std::move(table_);
}

data::Result<Table> parseCsv(std::string_view text, const std::string& name,
                             const CsvOptions& options) {
    CsvReader reader(name, options);
    ALMANOR_TRY(reader.add(text));
    return reader.finish();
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
    // Binary mode keeps the CR bytes as they are on platforms that would translate line endings.
    std::ifstream in(file, std::ios::binary);
    CsvReader reader(file.string(), options);
    std::string piece(kPieceBytes, '\0');
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read usually falls short and sets both eof and fail, yet its bytes still count.
        // A file of 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad() || (!in && !in.eof())) {
            break;
        }
        ALMANOR_TRY(reader.add(std::string_view(piece).substr(0, got)));
    }
    // Also catches a file that could not be opened: the loop is never entered and eof is not set.
    if (in.bad() || !in.eof()) {
        return makeError(ErrorCode::Io, data::message(ALMANOR_TEXT("almanor::reference",
                                                                   "cannot read the table %1"),
                                                      {file.string()}));
    }
    return reader.finish();
}

}  // namespace almanor::reference
