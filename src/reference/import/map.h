// The map of a food composition table: which columns hold the food code, the
// name, the group, the description and comments, and which columns hold which
// nutrient field in which unit. Read from a JSON file:
//
//   {
//     "sheets": ["Proximates", "Inorganics"],   XLSX: the sheets, joined by food code
//     "headerRow": 1,                            the row (or rows, [1, 2]) whose texts name
//                                                the columns; any of a column's texts names it
//     "firstDataRow": 2,                         default: the row after the header
//     "delimiter": ",",                          CSV only
//     "code": "Food Code", "name": "Food Name",  required
//     "group": {"column": "Group", "kind": "name" | "path" | "code",
//               "separator": "/", "names": {"A": "Cereals", "AA": "Flours"}},
//     "description": "Description", "comments": "Footnote",
//     "fields": {"prot": {"column": "Protein (g)", "unit": "g"}, "water": "Water"},
//     "notes": {"na": "Sodium note"},            a column of notes on one nutrient
//     "tagnames": true,                          map columns headed by an INFOODS tagname
//                                                or a field name without listing them
//     "title": "...", "about": "..."             free texts that say what the map is for
//   }
//
// A field given by its column alone is in the field's own unit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "reference/import/values.h"

namespace almanor::reference {

enum class GroupKind {
    Name,  // the cell is a top-level group's name
    Path,  // the cell is a path of group names ("Cereals/Flours")
    Code,  // the cell is a group code; its prefixes that the names table names are the levels
};

struct FieldColumn {
    std::string field;  // a nutrient field of `nutridat`
    std::string column;
    Unit unit = Unit::None;
};

struct NoteColumn {
    std::string field;  // the nutrient the notes are about
    std::string column;
};

struct ImportMap {
    std::string source;  // the map file, for messages
    std::vector<std::string> sheets;
    std::vector<std::size_t> headerRows = {1};
    std::size_t firstDataRow = 0;  // 0: the row after the last heading row
    char delimiter = ',';
    std::string code;
    std::string name;
    std::string groupColumn;  // "" none: every food goes into one group
    GroupKind groupKind = GroupKind::Name;
    std::string separator = "/";
    std::map<std::string, std::string> groupNames;  // code -> name
    std::string description;
    std::string comments;
    std::vector<FieldColumn> fields;
    std::vector<NoteColumn> notes;
    bool tagnames = true;
};

// Refusals (InvalidArgument) name the map and the key: not JSON, an unknown
// key, a required key missing, a field that is not a nutrient field, a unit
// that is not known or that does not convert to the field's unit.
data::Result<ImportMap> parseMap(std::string_view json, const std::string& source);
data::Result<ImportMap> readMapFile(const std::filesystem::path& file);

}  // namespace almanor::reference
