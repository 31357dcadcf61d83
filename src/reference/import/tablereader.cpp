/*
 * Turns a mapped table into import rows, one food at a time: name, code, group, values and then
 * notes. Cells that cannot be taken and codes that are cut go to the summary and the import
 * continues, while errors returned by the table or the groups end it. The rows, the names and
 * groups met so far and the marks of filled fields are kept in the reader across foods.
 */
#include "reference/import/tablereader.h"

#include <algorithm>
#include <string_view>

#include "data/nutrients.h"
#include "data/schema.h"
#include "data/value.h"
#include "reference/import/import_text.h"
#include "reference/import/values.h"

namespace almanor::reference {

namespace {

constexpr std::size_t kNameWidth = 70;
constexpr std::size_t kValueWidth = data::kNutrientValueWidth;
constexpr auto kCodeWidth = static_cast<std::size_t>(data::kReferenceFoodCodeWidth);
constexpr std::size_t kShownCellWidth = 40;  // characters of a rejected cell the report shows

// A rejected cell's text as the report shows it.
std::string shownCell(const std::string& text) {
    // Text that is not UTF-8 is replaced before its characters are counted and cut.
    std::string shown =
        isUtf8(text) ? text : english(ALMANOR_TEXT("almanor::reference", "(not UTF-8 text)"));
    if (data::utf8Length(shown) > kShownCellWidth) {
        shown = data::utf8Left(shown, kShownCellWidth - 3) + "...";
    }
    return shown;
}

}  // namespace

// The groups and their code lists are taken after the last food has been placed. The rows are
// moved out at the end, so the reader does not keep them for a second call.
data::Result<ImportRows> TableReader::read(const std::filesystem::path& file) {
    ALMANOR_TRY(table_.read(file));
    for (const auto& food : table_.foods()) {
        ALMANOR_TRY(readFood(food));
    }
    rows_.groups = groups_.takeGroups();
    summary_.unnamedGroupCodes.assign(groups_.unnamedCodes().begin(), groups_.unnamedCodes().end());
    summary_.topLevelGroupCodes.assign(groups_.topLevelCodes().begin(),
                                       groups_.topLevelCodes().end());
    return std::move(rows_);
}

// A food without a name returns before it is given an id, a group or notes, so nothing else refers
// to it. The row itself is added last, when all its parts have been read.
data::Status TableReader::readFood(const MappedTable::Food& food) {
    const MappedTable::Columns& columns = table_.columns();
    auto name = table_.textCell(food, columns.name);
    if (!name) {
        return name.error();
    }
    // The place of the name is worked out even for an empty one, because the rejection has to
    // point to it. If no row is found, the food's code names the place instead.
    const MappedTable::Column nameColumn = table_.locate(food, columns.name);
    const TableRow* nameRow = table_.rowOf(food, nameColumn);
    const std::string nameWhere =
        nameRow != nullptr
            ? table_.where(nameColumn, *nameRow)
            : english(ALMANOR_TEXT("almanor::reference", "the food \"%1\""), {food.code});
    if (name->empty()) {
        summary_.rejected.push_back(cellReport(
            nameWhere, "",
            data::message(
                ALMANOR_TEXT("almanor::reference", "the food \"%1\" has no name; it is left out"),
                {food.code})));
        return {};
    }
    FoodRow row;
    // Counts the foods kept so far, so ids run 1, 2, 3 without gaps where foods were left out. The
    // notes use this id before the row is added.
    row.id = static_cast<std::int64_t>(rows_.foods.size()) + 1;
    row.name = names_.foodName(*name, food.code, kNameWidth, nameWhere);
    row.code = food.code;
    if (data::utf8Length(row.code) > kCodeWidth) {
        // The code is kept as far as its field holds it; the name keeps it whole.
        const MappedTable::Column codeColumn = table_.locate(food, columns.code);
        const TableRow* codeRow = table_.rowOf(food, codeColumn);
        summary_.shortenedCodes.push_back(
            cellReport(codeRow != nullptr ? table_.where(codeColumn, *codeRow) : nameWhere,
                       shownCell(row.code),
                       data::message(ALMANOR_TEXT("almanor::reference", "cut to %1 characters"),
                                     {std::to_string(kCodeWidth)})));
        row.code = data::utf8Left(row.code, kCodeWidth);
    }
    auto group = groups_.place(food);
    if (!group) {
        return group.error();
    }
    row.groupId = *group;
    readValues(food, row);
    row.values.shrink();
    ALMANOR_TRY(readNotes(food, row));
    rows_.foods.push_back(std::move(row));
    return {};
}

// Looks up position and unit once for each column and keeps them under the column's address, so
// the FieldColumn objects must stay where they are while the reader works. A field without a unit
// gets Unit::None.
const TableReader::FieldTarget& TableReader::target(const FieldColumn& field) {
    auto it = targets_.find(&field);
    if (it == targets_.end()) {
        FieldTarget t;
        t.position = data::nutrientPosition(field.field);
        t.unit = fieldUnit(field.field).value_or(Unit::None);
        it = targets_.emplace(&field, t).first;
    }
    return it->second;
}

// The food's values converted to their fields' units; a value that cannot be
// taken is reported and its field left empty.
void TableReader::readValues(const MappedTable::Food& food, FoodRow& row) {
    const ImportMap& map = table_.map();
    // Positions filled for this food are marked with its number.
    ++foodMark_;
    // The first usable value of a field wins, and columns are tried before long values. An empty,
    // rejected or blank result sets no mark, so a later source can still fill the field. The place
    // is passed as a function because its wording is needed only for a rejection.
    auto take = [&](const FieldColumn& f, Unit from, Scale scale, std::string_view text,
                    const auto& where) {
        if (text.empty()) {
            return;
        }
        const FieldTarget& to = target(f);
        const auto position = static_cast<std::size_t>(std::max(to.position, 0));
        if (position >= filled_.size()) {
            filled_.resize(position + 1, 0);
        }
        if (filled_[position] == foodMark_) {
            return;
        }
        auto value = convertValue(text, from, to.unit, kValueWidth, scale, map.values);
        if (!value.accepted) {
            summary_.rejected.push_back(
                cellReport(where(), shownCell(std::string(text)), value.wording));
            return;
        }
        if (!value.text.empty()) {
            filled_[position] = foodMark_;
            row.values.emplace_back(to.position, value.text);
        }
    };
    for (const auto& [f, column] : table_.columns().fields) {
        const TableRow* cells = table_.rowOf(food, column);
        // A missing row gives an empty text, on which `take` returns before it calls the function
        // that dereferences `cells`.
        take(f, f.unit, f.scale, cells != nullptr ? cells->cells.view(column.index) : "",
             [&] { return table_.where(column, *cells); });
    }
    for (const auto& value : food.longValues) {
        take(*value.field, value.unit, value.scale, table_.longText(value),
             [&] { return table_.whereLong(value); });
    }
}

// The food's description, comments and notes on its nutrients.
data::Status TableReader::readNotes(const MappedTable::Food& food, const FoodRow& row) {
    const MappedTable::Columns& columns = table_.columns();
    // Joins the texts of the given columns into one note under the food's id; if nothing remains,
    // no note is made.
    auto note = [&](const std::vector<MappedTable::Column>& joined,
                    const std::string& acronym) -> data::Status {
        auto t = table_.joinedText(food, joined);
        if (!t) {
            return t.error();
        }
        if (!t->empty()) {
            rows_.notes.push_back({row.id, acronym, *t});
        }
        return {};
    };
    ALMANOR_TRY(note(columns.description, "DESC"));
    ALMANOR_TRY(note(columns.comments, "COMM"));
    for (const auto& [n, column] : columns.notes) {
        // Each nutrient's note has a single column and carries the field's name as its acronym,
        // where the joined notes above carry "DESC" and "COMM".
        ALMANOR_TRY(note({column}, n.field));
    }
    return {};
}

}  // namespace almanor::reference
