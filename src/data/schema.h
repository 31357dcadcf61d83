// The tables and views of a data directory's database, at the structure
// version this build writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace almanor::data {

// The structure version this build expects and creates (the database comment).
inline constexpr std::string_view kFilesVersion = "4.4";

// Columns every stored table has besides its fields: the record number (the
// physical order) and the deletion mark. Neither is a field of the table.
inline constexpr std::string_view kRecnoColumn = "_recno";
inline constexpr std::string_view kDeletedColumn = "_deleted";
inline constexpr std::string_view kDeletedTag = "deleted";

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags;
    bool freeTable = false;  // kept apart from the database's own tables (allergenlookup)

    const FieldDef* field(std::string_view fieldName) const;
    int fieldIndex(std::string_view fieldName) const;  // -1 when absent
    const TagDef* tag(std::string_view tagName) const;
};

// A parameterised view: rows selected by one parameter (`theid`), whose
// updatable columns are written back to one base table by its key.
struct ViewDef {
    std::string name;
    std::string baseTable;
    std::string keyField;
    std::vector<FieldDef> columns;
    std::vector<std::string> updatable;  // columns sent to the base table
    std::string selectSql;               // uses the parameter :theid
    std::string parameter = "theid";

    const FieldDef* column(std::string_view columnName) const;
    int columnIndex(std::string_view columnName) const;
    bool isUpdatable(std::string_view columnName) const;
};

struct SchemaDef {
    std::string version;
    std::string kind;  // "" a data directory's database; kReferenceKind a reference folder's
    std::vector<TableDef> tables;
    std::vector<ViewDef> views;

    const TableDef* table(std::string_view tableName) const;
    const ViewDef* view(std::string_view viewName) const;
};

// The schema this build creates.
const SchemaDef& currentSchema();

// The database of a reference folder (published food composition data supplied beside the
// program): `foodgroups`, `nutridat`, `nlookup` and `keys` of the layouts above, and `ndnotes`,
// the notes on foods. Its catalog marks it with this kind.
inline constexpr std::string_view kReferenceKind = "reference";
// The width of a reference food's code (nutridat.foodcode, in reference folders only).
inline constexpr int kReferenceFoodCodeWidth = 30;
const SchemaDef& referenceSchema();

// Case-insensitive comparison of ASCII names (table and field names).
bool sameName(std::string_view a, std::string_view b);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

}  // namespace almanor::data
