// The units a table states for its columns, and the long layout (one value a
// row) of a mapped table.
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "data/schema.h"
#include "reference/import/import_text.h"
#include "reference/import/mappedtable.h"

namespace almanor::reference {

namespace fs = std::filesystem;
using data::ErrorCode;
using data::makeError;

namespace {

// A heading text that is a unit alone ("g", "mg", "kcal"), in the letter case
// units are written (so that a code such as "MG" is not taken for one).
bool isUnitWord(const std::string& text) {
    // Matching is byte for byte, so each spelling of a unit needs an entry of its own, and a text
    // in another letter case or with blanks around it does not match.
    static const std::set<std::string> words = {"g",   "mg", "ug",   "\xC2\xB5g", "\xCE\xBCg",
                                                "mcg", "kJ", "kcal", "IU"};
    return words.count(text) != 0;
}

// The field with the unit the table states at `where`; refused when it is not
// a unit of the field or differs from the unit the map gives.
data::Result<FieldColumn> withUnit(FieldColumn f, const std::string& text,
                                   const std::string& where) {
    // The text must parse as a unit for this field and convert to the field's own unit. The order
    // of the tests matters, since both results are read only once they are known to hold a value.
    auto parsed = parseFieldUnit(f.field, text);
    auto own = fieldUnit(f.field);
    if (!parsed || !own || !convertible(parsed->unit, *own)) {
        return makeError(ErrorCode::InvalidArgument,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "%1: \"%2\" is not a unit of the field %3"),
                                       {where, text, f.field}));
    }
    // A unit already given is only checked: unit, numerator and denominator must all agree. The
    // field then goes back unchanged, so its scale is not multiplied a second time.
    if (f.unitGiven) {
        if (parsed->unit != f.unit || parsed->scale.numerator != f.unitScale.numerator ||
            parsed->scale.denominator != f.unitScale.denominator) {
            return makeError(
                ErrorCode::InvalidArgument,
                data::message(
                    ALMANOR_TEXT("almanor::reference",
                                 "%1: the table gives the unit \"%2\", the map %3 for "
                                 "the field %4"),
                    {where, text,
                     f.unitScale.identity() ? std::string(unitName(f.unit)) : std::string("IU"),
                     f.field}));
        }
        return f;
    }
    // The stated scale is multiplied into whatever scale the field already has, while unitScale
    // keeps the unit's part alone. Later comparisons and the "IU" wording in messages rest on that
    // separate part. Setting unitGiven makes every later call for this field a check.
    f.unit = parsed->unit;
    f.scale = times(f.scale, parsed->scale);
    f.unitScale = parsed->scale;
    f.unitGiven = true;
    return f;
}

// The column of the table headed so in its first row.
data::Result<std::size_t> headed(const Table& table, const std::string& heading,
                                 const std::string& key, const std::string& source) {
    // Blanks at the ends and letter case are ignored, and the first match wins when a heading is
    // repeated. A table without rows ends in the same refusal as one that lacks the column.
    if (!table.rows.empty()) {
        const auto& cells = table.rows.front().cells;
        const std::string wanted = data::toUpper(trim(heading));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (data::toUpper(trim(cells[i])) == wanted) {
                return i;
            }
        }
    }
    return makeError(ErrorCode::InvalidArgument,
                     data::message(ALMANOR_TEXT("almanor::reference",
                                                "the table %1 has no column \"%2\" (named by "
                                                "\"%3\" of the map %4)"),
                                   {table.name, heading, key, source}));
}

// A row may have fewer cells than the heading row; a cell past its end reads as empty instead of
// being out of range.
std::string cellOf(const TableRow& row, std::size_t index) {
    return index < row.cells.size() ? trim(row.cells[index]) : std::string();
}

// `row` is the row's number as shown to the user, not its index in Table::rows; callers pass
// TableRow::number or a row number from the map.
std::string place(const Table& table, std::size_t row, std::size_t column,
                  const std::string& heading) {
    return english(ALMANOR_TEXT("almanor::reference", "%1, row %2, column %3 \"%4\""),
                   {table.name, std::to_string(row), columnLabel(table, column), heading});
}

}  // namespace

// The units row, or a heading text that is a unit alone, gives a column's unit.
data::Status MappedTable::resolveUnits() {
    // The fields are bound by reference, so the result is stored in columns_ itself. The sheets
    // and columns_.fields must be filled before this runs.
    for (auto& [f, c] : columns_.fields) {
        const Sheet& sheet = sheets_[c.sheet];
        std::string text;
        std::size_t row = 0;
        // The units row has precedence; the heading texts are searched only when it is too short
        // for this column or empty there.
        if (c.index < sheet.units.size() && !sheet.units[c.index].empty()) {
            text = sheet.units[c.index];
            row = map_.unitRow;
        } else {
            const auto& texts = sheet.headings[c.index];
            // Text k of a column belongs to heading row headerRows[k], hence the two bounds. With
            // headerRows {1, 2} and the texts "Zinc" and "mg", the match is at k = 1 and a refusal
            // names row 2.
            for (std::size_t k = 0; k < texts.size() && k < map_.headerRows.size(); ++k) {
                if (isUnitWord(texts[k])) {
                    text = texts[k];
                    row = map_.headerRows[k];
                    break;
                }
            }
        }
        // A column with no stated unit keeps what the map gave its field.
        if (text.empty()) {
            continue;
        }
        auto stated = withUnit(f, text, place(sheet.table, row, c.index, c.heading));
        if (!stated) {
            return stated.error();
        }
        f = std::move(*stated);
    }
    return {};
}

data::Status MappedTable::loadLong(const fs::path& folder) {
    if (!map_.longLayout) {
        return {};
    }
    const LongLayout& layout = *map_.longLayout;
    // Only the columns of the food, the nutrient, the value and the unit are kept.
    auto keep = [&](const RowCells& heading) {
        std::vector<bool> kept(heading.size(), false);
        for (const std::string* name :
             {&layout.food, &layout.nutrient, &layout.value, &layout.unit}) {
            // The names are folded just as headed() folds them, so a column that headed() looks
            // for below is among those kept.
            const std::string wanted = data::toUpper(trim(*name));
            for (std::size_t i = 0; i < heading.size(); ++i) {
                // An unnamed unit column gives an empty `wanted`, which would otherwise match
                // every empty heading cell.
                if (!wanted.empty() && data::toUpper(trim(heading[i])) == wanted) {
                    kept[i] = true;
                }
            }
        }
        return kept;
    };
    // The limit 0 has empty rows counted and dropped from the first line on.
    auto t = readCsv(folder / layout.file, keep, 0);
    if (!t) {
        return t.error();
    }
    // The values gathered by collectLong() point at rows of long_, so the table must not be
    // changed once they exist.
    long_ = std::move(*t);
    auto column = [&](const std::string& heading, const char* key,
                      std::size_t& target) -> data::Status {
        auto found = headed(long_, heading, key, map_.source);
        if (!found) {
            return found.error();
        }
        target = *found;
        return {};
    };
    ALMANOR_TRY(column(layout.food, "long.food", longFood_));
    ALMANOR_TRY(column(layout.nutrient, "long.nutrient", longNutrient_));
    ALMANOR_TRY(column(layout.value, "long.value", longValue_));
    // Without a named unit column longUnit_ stays unset, and collectLong() gives each value the
    // unit of its nutrient's field.
    if (!layout.unit.empty()) {
        std::size_t unit = 0;
        ALMANOR_TRY(column(layout.unit, "long.unit", unit));
        longUnit_ = unit;
    }
    if (!layout.unitsFile.empty()) {
        // No line number lies beyond the largest std::size_t, so here empty rows are kept and none
        // is counted.
        auto u = readCsv(folder / layout.unitsFile, {}, static_cast<std::size_t>(-1));
        if (!u) {
            return u.error();
        }
        units_ = std::move(*u);
    }
    return {};
}

// Each nutrient's unit as the table of nutrients gives it.
data::Status MappedTable::resolveLongUnits() {
    if (!map_.longLayout) {
        return {};
    }
    const LongLayout& layout = *map_.longLayout;
    // The map is const, so units are settled in this copy. LongValue::field points into it, so it
    // must not grow or be reassigned after collectLong().
    longFields_ = layout.nutrients;
    // This must come before the loop, which reports the units as finally settled.
    ALMANOR_TRY(unitsOfNutrients());
    for (const auto& f : longFields_) {
        summary_.fields.push_back(
            {f.field, map_.longLayout->nutrient + " " + f.column,
             f.unitScale.identity() ? std::string(unitName(f.unit)) : std::string("IU"), false});
    }
    return {};
}

data::Status MappedTable::unitsOfNutrients() {
    const LongLayout& layout = *map_.longLayout;
    if (layout.unitsFile.empty()) {
        return {};
    }
    auto code = headed(units_, layout.unitsCode, "long.units.code", map_.source);
    if (!code) {
        return code.error();
    }
    auto unit = headed(units_, layout.unitsUnit, "long.units.unit", map_.source);
    if (!unit) {
        return unit.error();
    }
    std::map<std::string, const TableRow*> byCode;
    for (std::size_t r = 1; r < units_.rows.size(); ++r) {
        // Row 0 is the heading. emplace leaves an existing entry alone, so the first row of a
        // repeated code counts.
        byCode.emplace(cellOf(units_.rows[r], *code), &units_.rows[r]);
    }
    for (auto& f : longFields_) {
        auto it = byCode.find(f.column);
        // A nutrient that is not listed, or is listed with an empty unit, is no error: it keeps
        // the unit the map gave.
        if (it == byCode.end()) {
            continue;
        }
        const std::string text = cellOf(*it->second, *unit);
        if (text.empty()) {
            continue;
        }
        auto stated = withUnit(f, text, place(units_, it->second->number, *unit, layout.unitsUnit));
        if (!stated) {
            return stated.error();
        }
        f = std::move(*stated);
    }
    return {};
}

// The values of the long layout, each to its food; when several codes give
// one field, the code the map lists first (in code order) wins.
data::Status MappedTable::collectLong() {
    if (!map_.longLayout) {
        return {};
    }
    const LongLayout& layout = *map_.longLayout;
    std::map<std::string, std::size_t> foodIndex;
    for (std::size_t i = 0; i < foods_.size(); ++i) {
        foodIndex.emplace(foods_[i].code, i);
    }
    std::map<std::string, std::size_t> nutrientIndex;
    for (std::size_t i = 0; i < longFields_.size(); ++i) {
        nutrientIndex.emplace(longFields_[i].column, i);
    }
    // Each field a small number, so that (food, field) is one number.
    std::map<std::string, std::size_t> fieldNumbers;
    std::vector<std::size_t> fieldOf(longFields_.size());
    for (std::size_t i = 0; i < longFields_.size(); ++i) {
        // The size is taken before the insertion, so new fields are numbered 0, 1, 2 and a known
        // field returns its old number. Nutrients for the fields A, B, A get 0, 1, 0, which is how
        // two codes of one field come to compete below.
        fieldOf[i] = fieldNumbers.emplace(longFields_[i].field, fieldNumbers.size()).first->second;
    }
    // (food, field) -> (nutrient index, row number, index in the food's values)
    struct Taken {
        std::uint32_t nutrient;
        std::uint32_t at;
        std::size_t row;
    };
    std::unordered_map<std::size_t, Taken> taken;
    std::set<std::string> unmapped;
    for (std::size_t r = 1; r < long_.rows.size(); ++r) {
        const TableRow& row = long_.rows[r];
        // Rows of a food that is not in foods_ are passed over without a note, so collectFoods()
        // must have run before.
        auto food = foodIndex.find(cellOf(row, longFood_));
        if (food == foodIndex.end()) {
            continue;
        }
        const std::string code = cellOf(row, longNutrient_);
        auto nutrient = nutrientIndex.find(code);
        if (nutrient == nutrientIndex.end()) {
            // The set makes a code appear once in the summary however many rows carry it; an empty
            // code is not reported.
            if (!code.empty() && unmapped.insert(code).second) {
                summary_.skippedColumns.push_back(
                    english(ALMANOR_TEXT("almanor::reference",
                                         "nutrient \"%1\" (%2, column %3): not in the map's "
                                         "\"long.nutrients\""),
                            {code, long_.name, columnLabel(long_, longNutrient_)}));
            }
            continue;
        }
        const FieldColumn* field = &longFields_[nutrient->second];
        // The field's unit and scale are the default; a unit in the row itself may replace them in
        // this value alone.
        LongValue value{field, field->unit, field->scale, &row};
        if (longUnit_) {
            const std::string unitText = cellOf(row, *longUnit_);
            if (!unitText.empty()) {
                // withUnit() works on a copy, so longFields_ stays as it is. If the map or the
                // table of nutrients gave the unit, the row must state the same one. The check
                // also covers values that lose to another code further down.
                auto stated =
                    withUnit(*field, unitText, place(long_, row.number, *longUnit_, layout.unit));
                if (!stated) {
                    return stated.error();
                }
                value.unit = stated->unit;
                value.scale = stated->scale;
            }
        }
        Food& f = foods_[food->second];
        // The field number is below fieldNumbers.size(), so no two pairs share a key. With 40
        // fields, food 2 and field 5 give 2 * 40 + 5 = 85.
        const std::size_t key = food->second * fieldNumbers.size() + fieldOf[nutrient->second];
        auto it = taken.find(key);
        if (it == taken.end()) {
            // The value's place is kept as an index, because a pointer into longValues would not
            // survive the vector's growth.
            taken.emplace(key, Taken{static_cast<std::uint32_t>(nutrient->second),
                                     static_cast<std::uint32_t>(f.longValues.size()), row.number});
            f.longValues.push_back(value);
            continue;
        }
        if (it->second.nutrient == nutrient->second) {
            return makeError(
                ErrorCode::InvalidArgument,
                data::message(ALMANOR_TEXT("almanor::reference",
                                           "%1: the food \"%2\" has a value of the nutrient "
                                           "\"%3\" in row %4 already"),
                              {place(long_, row.number, longNutrient_, layout.nutrient), f.code,
                               code, std::to_string(it->second.row)}));
        }
        // A lower index is a code listed earlier. If nutrients 0 and 2 give one field, 0 replaces
        // 2 when it comes later, and 2 is dropped when it comes second, so row order has no
        // effect. Overwriting in place keeps the other stored indexes valid.
        if (nutrient->second < it->second.nutrient) {
            f.longValues[it->second.at] = value;
            it->second.nutrient = static_cast<std::uint32_t>(nutrient->second);
            it->second.row = row.number;
        }
    }
    return {};
}

// The codes of the rows that the map's "only" leaves out.
std::set<std::string> MappedTable::excludedCodes() const {
    std::set<std::string> out;
    // Codes left out by the different headings add up, so a food stays only if it passes every
    // condition.
    for (const auto& [heading, wanted] : map_.only) {
        const std::set<std::string> keep(wanted.begin(), wanted.end());
        for (std::size_t s = 0; s < sheets_.size(); ++s) {
            auto column = inSheet(s, heading);
            auto code = inSheet(s, map_.code);
            // A sheet that lacks the condition's column or the code column excludes nothing.
            if (!column || !code) {
                continue;
            }
            for (const TableRow* row : sheets_[s].dataRows) {
                // One failing row is enough to exclude a code, even if another row or sheet with
                // that code passes. A missing cell counts as empty text and fails unless the map
                // lists the empty text.
                if (keep.count(cellOf(*row, *column)) == 0) {
                    out.insert(cellOf(*row, *code));
                }
            }
        }
    }
    return out;
}

}  // namespace almanor::reference
