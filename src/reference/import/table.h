// A table of texts as read from a food composition table: a CSV file or one
// sheet of an XLSX workbook. Rows keep the number under which the file shows
// them, so that every message can name the row and the column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace almanor::reference {

// The cells of a row, kept as the file has them: only cells that hold text
// take room (a cell at column XFD costs one cell, an empty cell none), their
// texts side by side in one buffer.
class RowCells {
  public:
    // Columns one past the last cell the row has (empty ones included).
    std::size_t size() const { return width_; }
    bool empty() const { return width_ == 0; }
    // The text of a column; "" for an empty or missing cell.
    std::string operator[](std::size_t column) const { return std::string(view(column)); }
    std::string_view view(std::size_t column) const;
    // Cells that hold text.
    std::size_t stored() const { return index_.size() / 2; }
    // Adds the cell at `column` (after every column added so far); an empty
    // text only widens the row.
    void add(std::size_t column, std::string_view text);
    // Appends a cell after the last column.
    void push(std::string_view text) { add(width_, text); }
    // Bytes of text the cells hold.
    std::size_t bytes() const { return text_.size(); }
    // Makes room for `cells` cells of `bytes` bytes in all (as the row before had).
    void reserve(std::size_t cells, std::size_t bytes);
    // Gives back the room that growing left over (once the row is read).
    void shrink();
    // Every column's text, from the first.
    std::vector<std::string> texts() const;

    friend bool operator==(const RowCells& cells, const std::vector<std::string>& texts) {
        return cells.texts() == texts;
    }

  private:
    std::string text_;
    // Of each cell that holds text, ascending: its column and where its text ends in text_.
    std::vector<std::uint32_t> index_;
    std::uint32_t width_ = 0;
};

struct TableRow {
    std::size_t number = 0;  // 1-based, as the file shows it (line or sheet row)
    RowCells cells;          // by column, from the first; missing trailing cells absent
};

// Rows that hold only empty cells, all of one width, read one after the other
// and kept as a count (a table of commas costs no more than its count).
struct EmptyRows {
    std::size_t first = 0;  // the number of the first
    std::size_t count = 0;
    std::size_t width = 0;   // cells of each
    std::size_t before = 0;  // the index in `rows` of the row read after them
};

struct Table {
    std::string name;       // as messages name it: the file, or the file and the sheet
    bool lettered = false;  // columns named by letters (A, B, ..., AA) rather than numbers
    // A deque: growing never moves the rows (nor holds them twice while it grows).
    std::deque<TableRow> rows;
    // Rows of empty cells that a CSV reader was asked to count rather than keep.
    std::vector<EmptyRows> emptyRows;
    // Cells of a formula whose result the file does not hold ("<table>, row <n>, column <c>").
    std::vector<std::string> formulasWithoutResult;
};

// "A" for 0, "Z" for 25, "AA" for 26.
std::string columnLetters(std::size_t index);
// The column as the table's kind names it: its letters, or its number from 1.
std::string columnLabel(const Table& table, std::size_t index);

// Whether a text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// A count of bytes in words: "1 MiB", "100 MiB", "512 bytes".
std::string sizeInWords(std::size_t bytes);

}  // namespace almanor::reference
