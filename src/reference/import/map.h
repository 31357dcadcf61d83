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
//     "files": ["food.csv", "extra.csv"],        CSV: files joined by food code, beside the
//                                                table named (or in the folder named)
//     "only": {"data_type": ["sr_legacy_food"]}, foods only of rows whose cell is one of these
//     "unitRow": 2,                              a row of unit texts over the columns
//     "description": "Description", "comments": ["Footnote", "Source"],  columns
//                                                joined by "; "
//     "fields": {"prot": {"column": "Protein (g)", "unit": "g"}, "water": "Water",
//                "vitd": {"column": "Vit D", "unit": "IU"},          IU: retinol, vitamin D
//                "tryp60": {"column": "Trp", "unit": "g", "scale": "1/60"}},
//     "values": {"decimalComma": true, "lessThan": true,   "12,3" and "< 0,5" (as <0.5>)
//                "words": {"traces": "Tr", "nd": "N", "-": ""}},  the table's own words
//     "long": {"file": "food_nutrient.csv",     values one a row: food code, nutrient
//              "food": "fdc_id", "nutrient": "nutrient_id", "value": "amount",
//              "unit": "unit_name",             optional: a column of each value's unit
//              "units": {"file": "nutrient.csv", "code": "id", "unit": "unit_name"},
//                                               optional: each nutrient's unit from a table
//              "nutrients": {"1003": "prot", "1008": {"field": "kcals", "unit": "kcal"}}},
//     "notes": {"na": "Sodium note"},            a column of notes on one nutrient
//     "tagnames": true,                          map columns headed by an INFOODS tagname
//                                                or a field name without listing them
//     "title": "...", "about": "..."             free texts that say what the map is for
//   }
//
// A field given by its column alone is in the field's own unit, unless the
// units row, a unit heading text or the units column says otherwise; a unit
// the map gives is checked against those.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    std::string field;   // a nutrient field of `nutridat`
    std::string column;  // the heading; in "long.nutrients" the nutrient's code
    Unit unit = Unit::None;
    Scale scale;             // the factor the unit or the map gives
    Scale unitScale;         // the part of `scale` that the unit gives (IU)
    bool unitGiven = false;  // the map (or the heading) states the unit
};

// Values one a row: the food's code, the nutrient's code, the value and
// optionally its unit; or the unit of each nutrient code from a table of nutrients.
struct LongLayout {
    std::string file;
    std::string food;
    std::string nutrient;
    std::string value;
    std::string unit;  // "" none
    std::string unitsFile;
    std::string unitsCode;
    std::string unitsUnit;
    std::vector<FieldColumn> nutrients;  // by code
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
    std::vector<std::string> description;           // columns joined by "; "
    std::vector<std::string> comments;
    std::vector<FieldColumn> fields;
    std::vector<std::string> files;  // CSV files joined by food code
    std::vector<std::pair<std::string, std::vector<std::string>>> only;
    std::size_t unitRow = 0;  // 0: none
    ValueOptions values;
    std::optional<LongLayout> longLayout;
    std::vector<NoteColumn> notes;
    bool tagnames = true;
};

// Refusals (InvalidArgument) name the map and the key: not JSON, an unknown
// key, a required key missing, a field that is not a nutrient field, a unit
// that is not known or that does not convert to the field's unit.
data::Result<ImportMap> parseMap(std::string_view json, const std::string& source);
data::Result<ImportMap> readMapFile(const std::filesystem::path& file);

}  // namespace almanor::reference
