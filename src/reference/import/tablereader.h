// Reading a food composition table (a CSV file, or an XLSX workbook whose
// sheets are joined by food code) through its map into the rows of the
// reference tables: a group for each food, its name, its values converted
// to the units of their fields, and its notes. What cannot be taken as it
// stands goes into the import summary: cells that are left empty, foods
// without a name that are left out, names cut to their field's width.
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "data/result.h"
#include "reference/import/grouptree.h"
#include "reference/import/import_rows.h"
#include "reference/import/importsummary.h"
#include "reference/import/map.h"
#include "reference/import/mappedtable.h"
#include "reference/import/nameshortener.h"

namespace almanor::reference {

class TableReader {
  public:
    TableReader(const ImportMap& map, ImportSummary& summary)
        : summary_(summary), table_(map, summary), names_(summary), groups_(table_, map, names_) {}
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // The rows of the table `file` (read once). Refusals: NotFound for a
    // missing table or sheet; InvalidArgument for a malformed table, naming
    // the file, row and column.
    data::Result<ImportRows> read(const std::filesystem::path& file);

  private:
    data::Status readFood(const MappedTable::Food& food);
    // A nutrient field's position and unit, looked up once.
    struct FieldTarget {
        int position = -1;
        Unit unit = Unit::None;
    };
    const FieldTarget& target(const FieldColumn& field);
    void readValues(const MappedTable::Food& food, FoodRow& row);
    data::Status readNotes(const MappedTable::Food& food, const FoodRow& row);

    ImportSummary& summary_;
    MappedTable table_;
    NameShortener names_;
    GroupTree groups_;
    ImportRows rows_;
    std::unordered_map<const FieldColumn*, FieldTarget> targets_;
    std::vector<std::uint32_t> filled_;  // by position: the last food that filled it
    std::uint32_t foodMark_ = 0;
};

}  // namespace almanor::reference
