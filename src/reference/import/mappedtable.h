// A food composition table read through its map: the sheets (one for a CSV
// file, those the map names for an XLSX workbook), each with its heading
// texts and data rows; the columns the map names, found by their headings;
// and the foods, each with its row in every sheet that holds its code.
//
// Rows stay where the sheets hold them: a MappedTable is read in place and
// neither copied nor moved.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/result.h"
#include "reference/import/importsummary.h"
#include "reference/import/map.h"
#include "reference/import/table.h"

namespace almanor::reference {

class MappedTable {
  public:
    // A column of one of the sheets, by its first heading text.
    struct Column {
        std::size_t sheet = 0;
        std::size_t index = 0;
        std::string heading;
    };

    // A value of the long layout: the nutrient's field, the value's unit and its row.
    struct LongValue {
        const FieldColumn* field = nullptr;
        Unit unit = Unit::None;
        Scale scale;
        const TableRow* row = nullptr;
    };

    // A food of the table: its code and its row by sheet (null where the sheet lacks it),
    // and its values of the long layout.
    struct Food {
        std::string code;
        std::vector<const TableRow*> rows;
        std::vector<LongValue> longValues;
    };

    // The columns the map names, and those mapped by their headings.
    struct Columns {
        Column code;
        Column name;
        std::optional<Column> group;
        std::vector<Column> description;  // joined by "; "
        std::vector<Column> comments;
        std::vector<std::pair<FieldColumn, Column>> fields;
        std::vector<std::pair<NoteColumn, Column>> notes;
    };

    // Columns not taken and rows without a code go into `summary`.
    MappedTable(const ImportMap& map, ImportSummary& summary) : map_(map), summary_(summary) {}
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    // Reads the table, finds the map's columns and gathers the foods.
    // Refusals: NotFound for a missing table or sheet; InvalidArgument for a
    // malformed table, naming the file, row and column.
    data::Status read(const std::filesystem::path& file);

    const std::vector<Food>& foods() const { return foods_; }
    const Columns& columns() const { return columns_; }
    const ImportMap& map() const { return map_; }

    // "<table>, row <n>, column <label> "<heading>"".
    std::string where(const Column& column, const TableRow& row) const;
    // The food's cell in the column as it stands; "" where it has none.
    std::string cell(const Food& food, const Column& column) const;
    const TableRow* rowOf(const Food& food, const Column& column) const {
        return food.rows[column.sheet];
    }
    // The column, of the first sheet that holds the food, headed as `column`
    // is: joined sheets repeat the food's name and description, and a food may
    // be missing from the first sheet.
    Column locate(const Food& food, const Column& column) const;
    // The food's text in the column (located as above), blanks trimmed;
    // refused (InvalidArgument) when it is not UTF-8.
    data::Result<std::string> textCell(const Food& food, const Column& column) const;
    // The texts of the columns that are not empty, joined by "; ".
    data::Result<std::string> joinedText(const Food& food,
                                         const std::vector<Column>& columns) const;

    // The value's text and place in the long layout.
    std::string longText(const LongValue& value) const;
    std::string whereLong(const LongValue& value) const;

  private:
    struct Sheet {
        Table table;
        std::vector<std::vector<std::string>> headings;  // by column: its heading texts
        std::vector<std::string> units;                  // by column: the units row's text
        std::size_t width = 0;                           // cells of the first heading row
        std::vector<const TableRow*> dataRows;
    };

    data::Status load(const std::filesystem::path& file);
    // `keep`: the columns whose text is kept, given the first row (unset: all).
    // Rows of empty cells after line `countEmptyRowsAfter` are counted, not kept
    // (unset: those after the heading, unit and first data rows of a sheet).
    data::Result<Table> readCsv(const std::filesystem::path& file,
                                std::function<std::vector<bool>(const RowCells& first)> keep = {},
                                std::optional<std::size_t> countEmptyRowsAfter = {}) const;
    data::Status loadLong(const std::filesystem::path& folder);
    data::Status resolveUnits();
    data::Status resolveLongUnits();
    data::Status unitsOfNutrients();
    data::Status collectLong();
    std::set<std::string> excludedCodes() const;
    data::Status loadWorkbook(const std::filesystem::path& file);
    data::Status addSheet(Table table);
    data::Status checkRow(const Table& table, const TableRow& row, std::size_t width) const;
    void indexHeadings();
    data::Status resolve();
    void mapByHeadings(std::set<std::pair<std::size_t, std::size_t>>& used,
                       std::set<std::string>& mapped);
    data::Status collectFoods();
    // The column of a sheet headed so; nullopt when the sheet has none.
    std::optional<std::size_t> inSheet(std::size_t sheet, const std::string& heading) const;
    // The first column so headed; refused naming the map's key when there is none.
    data::Result<Column> column(const std::string& heading, const std::string& key) const;

    const ImportMap& map_;
    ImportSummary& summary_;
    std::vector<Sheet> sheets_;
    std::vector<Column> all_;                       // every column with a heading
    std::map<std::string, std::size_t> byHeading_;  // upper-cased heading -> index in all_
    Columns columns_;
    std::vector<Food> foods_;
    // The long layout: its table, the columns of food, nutrient, value and
    // unit, each nutrient's unit as the table of nutrients gives it.
    Table long_;
    std::size_t longFood_ = 0;
    std::size_t longNutrient_ = 0;
    std::size_t longValue_ = 0;
    std::optional<std::size_t> longUnit_;
    std::vector<FieldColumn> longFields_;
    Table units_;
};

}  // namespace almanor::reference
