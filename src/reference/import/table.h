// A table of texts as read from a food composition table: a CSV file or one
// sheet of an XLSX workbook. Rows keep the number under which the file shows
// them, so that every message can name the row and the column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace almanor::reference {

struct TableRow {
    std::size_t number = 0;          // 1-based, as the file shows it (line or sheet row)
    std::vector<std::string> cells;  // by column, from the first; missing trailing cells absent
};

struct Table {
    std::string name;       // as messages name it: the file, or the file and the sheet
    bool lettered = false;  // columns named by letters (A, B, ..., AA) rather than numbers
    std::vector<TableRow> rows;
};

// "A" for 0, "Z" for 25, "AA" for 26.
std::string columnLetters(std::size_t index);
// The column as the table's kind names it: its letters, or its number from 1.
std::string columnLabel(const Table& table, std::size_t index);

// Whether a text is well-formed UTF-8.
bool isUtf8(const std::string& text);

}  // namespace almanor::reference
