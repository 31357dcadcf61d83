/*
 * Reads a food table, from a workbook or from CSV files, and joins its rows into foods by food
 * code as the map directs. Control starts in read: load fills sheets_, resolve turns the headings
 * that the map names into positions in columns_, collectFoods gathers the rows of each code in
 * foods_, and collectLong comes last. Foods hold pointers to rows inside sheets_, so a sheet's
 * rows must not change once it is added. Cell texts are fetched per food through locate and cell.
 * A refusal ends the read, while skipped columns and rows without a code are only noted in
 * summary_.
 */
#include "reference/import/mappedtable.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <tuple>

#include "data/schema.h"
#include "reference/import/csv.h"
#include "reference/import/import_text.h"
#include "reference/import/tagnames.h"
#include "reference/import/xlsx.h"

namespace almanor::reference {

namespace fs = std::filesystem;
using data::ErrorCode;
using data::makeError;

namespace {

constexpr std::size_t kMaxListedColumns = 600;  // characters of the list of known columns

// The second signature is that of a zip archive without entries; it goes to the workbook reader as
// well, and not to the CSV reader.
bool isZipArchive(std::string_view magic) {
    return magic.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           magic.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

// Compares the whole view, so the caller must pass exactly eight bytes; a longer or shorter view
// never matches.
bool isOldSpreadsheet(std::string_view magic) {
    return magic == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

}  // namespace

// The order is fixed: resolve needs the headings that load collects, and collectFoods needs the
// code column that resolve has found in every sheet. Running out of memory while loading becomes
// an ordinary refusal that names the table.
data::Status MappedTable::read(const fs::path& file) {
    try {
        ALMANOR_TRY(load(file));
    } catch (const std::bad_alloc&) {
        return makeError(
            ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::reference",
                                       "the table %1 is too large to be read in memory"),
                          {file.string()}));
    }
    ALMANOR_TRY(resolve());
    ALMANOR_TRY(collectFoods());
    return collectLong();
}

// The row must belong to the sheet that column.sheet names, since the table name and the column
// label are taken from that sheet.
std::string MappedTable::where(const Column& column, const TableRow& row) const {
    const Table& t = sheets_[column.sheet].table;
    return english(
        ALMANOR_TEXT("almanor::reference", "%1, row %2, column %3 \"%4\""),
        {t.name, std::to_string(row.number), columnLabel(t, column.index), column.heading});
}

// Gives "" both when the food has no row in that sheet and when its row ends before the column, so
// a caller cannot tell these from an empty cell.
std::string MappedTable::cell(const Food& food, const Column& column) const {
    const TableRow* row = food.rows[column.sheet];
    if (row == nullptr || column.index >= row->cells.size()) {
        return {};
    }
    return row->cells[column.index];
}

// A heading that several sheets share is indexed for the first of them only, and a food may be
// missing there. The same heading is then looked up in the sheets that do have the food: with the
// name column in sheet 0 and a food only in sheet 1, the result is the name column of sheet 1. A
// food that has a row in the first place keeps that column, even if the cell is empty. If nothing
// is found, the column comes back unchanged and cell gives "".
MappedTable::Column MappedTable::locate(const Food& food, const Column& column) const {
    if (food.rows[column.sheet] != nullptr) {
        return column;
    }
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        if (food.rows[s] == nullptr) {
            continue;
        }
        if (auto i = inSheet(s, column.heading)) {
            return Column{s, *i, column.heading};
        }
    }
    return column;
}

data::Result<std::string> MappedTable::textCell(const Food& food, const Column& column) const {
    const Column c = locate(food, column);
    // The cell is read at the located column, and the refusal names that same place. A non-empty
    // text can only come from a row that exists, which the dereference in the message relies on.
    std::string t = trim(cell(food, c));
    if (!t.empty() && !isUtf8(t)) {
        return makeError(ErrorCode::InvalidArgument,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "%1: not UTF-8 text; save the table as UTF-8"),
                                       {where(c, *rowOf(food, c))}));
    }
    return t;
}

// Empty cells leave no separator behind: "a", "" and "b" give "a; b". The order is that of the
// columns in the map, and the first cell that is not UTF-8 refuses the whole text.
data::Result<std::string> MappedTable::joinedText(const Food& food,
                                                  const std::vector<Column>& columns) const {
    std::string out;
    for (const auto& c : columns) {
        auto t = textCell(food, c);
        if (!t) {
            return t.error();
        }
        if (!t->empty()) {
            out += (out.empty() ? "" : "; ") + *t;
        }
    }
    return out;
}

// Makes no length test of its own, unlike cell: the value's row must reach the column longValue_.
std::string MappedTable::longText(const LongValue& value) const {
    return value.row->cells[longValue_];
}

// Quotes the value heading from the map, so longLayout must be set; it is meant for long values
// alone.
std::string MappedTable::whereLong(const LongValue& value) const {
    return english(ALMANOR_TEXT("almanor::reference", "%1, row %2, column %3 \"%4\""),
                   {long_.name, std::to_string(value.row->number), columnLabel(long_, longValue_),
                    map_.longLayout->value});
}

// Compares without regard to case or outer spaces, against every heading text of a column, and the
// leftmost match wins. Blank heading texts are passed over, so an empty heading finds nothing.
std::optional<std::size_t> MappedTable::inSheet(std::size_t sheet,
                                                const std::string& heading) const {
    const std::string key = data::toUpper(trim(heading));
    for (std::size_t i = 0; i < sheets_[sheet].headings.size(); ++i) {
        for (const auto& h : sheets_[sheet].headings[i]) {
            if (!h.empty() && data::toUpper(h) == key) {
                return i;
            }
        }
    }
    return std::nullopt;
}

// Searches the index over all sheets, so indexHeadings must have run. The key is there only for
// the refusal, to say which entry of the map asked for the column.
data::Result<MappedTable::Column> MappedTable::column(const std::string& heading,
                                                      const std::string& key) const {
    auto it = byHeading_.find(data::toUpper(trim(heading)));
    if (it != byHeading_.end()) {
        return all_[it->second];
    }
    std::string known;
    for (const auto& c : all_) {
        known += (known.empty() ? "" : ", ") + inQuotes(c.heading);
        // Tested after a heading is added, so the list may run past the limit by the last heading
        // before it is cut with "...".
        if (known.size() > kMaxListedColumns) {
            known += ", ...";
            break;
        }
    }
    return makeError(ErrorCode::InvalidArgument,
                     data::message(ALMANOR_TEXT("almanor::reference",
                                                "the table %1 has no column \"%2\" (named by "
                                                "\"%3\" of the map %4); its columns are %5"),
                                   {sheets_.front().table.name, heading, key, map_.source, known}));
}

// ---------------------------------------------------------------- loading

data::Status MappedTable::load(const fs::path& file) {
    std::error_code ec;
    // The error_code overloads keep a file system error from throwing; such a path then counts as
    // one that does not exist.
    const bool folder = fs::is_directory(file, ec);
    // A folder is accepted only when the map lists files to look for in it.
    if (!fs::is_regular_file(file, ec) && !(folder && !map_.files.empty())) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the table %1 does not exist"),
                          {file.string()}));
    }
    // The folder in which listed files are looked up, also handed to loadLong.
    const fs::path besides = folder ? file : file.parent_path();
    // With a list of files the table named only points to the folder: it is read only if the list
    // has it too, and the tests for workbooks below are not reached.
    if (!map_.files.empty()) {
        // Files joined by food code, in the folder named or beside the table named.
        sheets_.reserve(map_.files.size());
        for (const auto& name : map_.files) {
            auto t = readCsv(besides / name);
            if (!t) {
                return t.error();
            }
            ALMANOR_TRY(addSheet(std::move(*t)));
        }
        return loadLong(besides);
    }
    // Starts as zeros, so a file shorter than eight bytes leaves zeros at the end and matches
    // neither signature. The inner block closes the stream before the file is opened again.
    char magic[8] = {};
    {
        std::ifstream in(file, std::ios::binary);
        in.read(magic, sizeof magic);
    }
    sheets_.reserve(std::max<std::size_t>(1, map_.sheets.size()));
    const std::string_view start(magic, sizeof magic);
    // The content decides before the extension does, so a workbook named with another extension is
    // still read as a workbook.
    if (isZipArchive(start)) {
        ALMANOR_TRY(loadWorkbook(file));
        return loadLong(besides);
    }
    // A file named as a workbook that is not a zip archive is stopped here; otherwise it would go
    // on to the CSV reader. As this comes before the test for old spreadsheets, an XLS file
    // renamed to .xlsx gets this message.
    const std::string extension = data::toLower(file.extension().string());
    if (extension == ".xlsx" || extension == ".xlsm") {
        return makeError(ErrorCode::InvalidArgument,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "the workbook %1 is not an XLSX workbook: it "
                                                    "is not a zip archive"),
                                       {file.string()}));
    }
    if (isOldSpreadsheet(start)) {
        return makeError(ErrorCode::InvalidArgument,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "the table %1 is an old binary spreadsheet "
                                                    "(XLS); save it as XLSX or CSV"),
                                       {file.string()}));
    }
    auto t = readCsv(file);
    if (!t) {
        return t.error();
    }
    ALMANOR_TRY(addSheet(std::move(*t)));
    return loadLong(besides);
}

data::Result<Table> MappedTable::readCsv(
    const fs::path& file, std::function<std::vector<bool>(const RowCells& first)> keep,
    std::optional<std::size_t> countEmptyRowsAfter) const {
    std::error_code ec;
    // Tested here again because load checks only the path it is given, not the files that the map
    // lists.
    if (!fs::is_regular_file(file, ec)) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the table %1 does not exist"),
                          {file.string()}));
    }
    CsvOptions csv;
    csv.delimiter = map_.delimiter;
    csv.keepColumns = std::move(keep);
    // By default the highest row number that the map gives, so that rows looked up by number are
    // still there as rows. With heading rows 1 and 2, unit row 3 and no first data row this is
    // max(2, 3, 0) = 3. headerRows must not be empty, as the result of max_element is
    // dereferenced.
    csv.countEmptyRowsAfter = countEmptyRowsAfter.value_or(
        std::max({*std::max_element(map_.headerRows.begin(), map_.headerRows.end()), map_.unitRow,
                  map_.firstDataRow}));
    return readCsvFile(file, csv);
}

data::Status MappedTable::loadWorkbook(const fs::path& file) {
    auto book = Workbook::open(file);
    if (!book) {
        return book.error();
    }
    const auto& names = (*book)->sheetNames();
    std::vector<std::string> wanted = map_.sheets;
    // Without a list in the map, the first sheet of the workbook alone is read.
    if (wanted.empty()) {
        if (names.empty()) {
            return makeError(
                ErrorCode::InvalidArgument,
                data::message(ALMANOR_TEXT("almanor::reference", "the workbook %1 has no sheets"),
                              {file.string()}));
        }
        wanted.push_back(names.front());
    }
    // Sheet names must match exactly, case included, unlike headings. Sheets are added in the
    // map's order, which counts later: a heading that several sheets share belongs to the first of
    // them.
    for (const auto& sheetName : wanted) {
        if (std::find(names.begin(), names.end(), sheetName) == names.end()) {
            std::string list;
            for (const auto& n : names) {
                list += (list.empty() ? "" : ", ") + inQuotes(n);
            }
            return makeError(ErrorCode::NotFound,
                             data::message(ALMANOR_TEXT("almanor::reference",
                                                        "the workbook %1 has no sheet \"%2\" "
                                                        "(named by the map %3); its sheets are %4"),
                                           {file.string(), sheetName, map_.source, list}));
        }
        auto t = (*book)->sheet(sheetName);
        if (!t) {
            return t.error();
        }
        ALMANOR_TRY(addSheet(std::move(*t)));
    }
    return {};
}

// Checks one table and prepares it for joining: collects its heading texts and units, finds where
// the data starts and keeps pointers to the data rows. Rows are checked here once, before any code
// is looked at.
data::Status MappedTable::addSheet(Table table) {
    // Copied before the table is moved into the sheet below.
    summary_.formulasWithoutResult.insert(summary_.formulasWithoutResult.end(),
                                          table.formulasWithoutResult.begin(),
                                          table.formulasWithoutResult.end());
    Sheet sheet;
    sheet.table = std::move(table);
    bool first = true;
    // Each heading row adds its text to the columns it covers. With rows 1 and 2 reading "Protein"
    // and "g", the column gets the texts {"Protein", "g"}, and either one names it.
    for (std::size_t headingRow : map_.headerRows) {
        const TableRow* header = nullptr;
        // Found by the row's number, not by its position in the list, since the two need not
        // agree.
        for (const auto& row : sheet.table.rows) {
            if (row.number == headingRow) {
                header = &row;
            }
        }
        if (header == nullptr) {
            return makeError(
                ErrorCode::InvalidArgument,
                data::message(ALMANOR_TEXT("almanor::reference",
                                           "the table %1 has no heading row (row %2, "
                                           "as the map %3 says)"),
                              {sheet.table.name, std::to_string(headingRow), map_.source}));
        }
        // The width that data rows are checked against is that of the first heading row listed in
        // the map, even if another one is longer.
        if (first) {
            sheet.width = header->cells.size();
            first = false;
        }
        // Grows to the longest heading row; a shorter row adds no text to the columns beyond its
        // end, so a position within headings[i] does not tell which row a text came from.
        if (sheet.headings.size() < header->cells.size()) {
            sheet.headings.resize(header->cells.size());
        }
        for (std::size_t i = 0; i < header->cells.size(); ++i) {
            if (!isUtf8(header->cells[i])) {
                return makeError(
                    ErrorCode::InvalidArgument,
                    data::message(ALMANOR_TEXT("almanor::reference",
                                               "%1, row %2, column %3: the heading is not UTF-8 "
                                               "text; save the table as UTF-8"),
                                  {sheet.table.name, std::to_string(header->number),
                                   columnLabel(sheet.table, i)}));
            }
            sheet.headings[i].push_back(trim(header->cells[i]));
        }
    }
    // A unit row that the table does not have is no refusal: units simply stays empty.
    if (map_.unitRow != 0) {
        for (const auto& row : sheet.table.rows) {
            if (row.number == map_.unitRow) {
                sheet.units = row.cells.texts();
                for (auto& u : sheet.units) {
                    u = trim(u);
                }
            }
        }
    }
    std::size_t firstData = map_.firstDataRow;
    // The default is the row after the last heading or unit row: heading rows 1 and 2 with unit
    // row 3 give max(2, 3) + 1 = 4.
    if (firstData == 0) {
        firstData = std::max(*std::max_element(map_.headerRows.begin(), map_.headerRows.end()),
                             map_.unitRow) +
                    1;
    }
    // Counted rows of empty cells are checked in their place among the others.
    std::size_t run = 0;
    // Checks the runs that lie before the row at position `before`. `run` lives outside the
    // lambda, so each call goes on where the last one stopped, and a refusal names the earliest
    // bad row in table order. This relies on the runs being sorted by `before`.
    auto checkCounted = [&](std::size_t before) -> data::Status {
        for (const auto& runs = sheet.table.emptyRows;
             run < runs.size() && runs[run].before <= before; ++run) {
            // Only a run narrower than the headings can fail, as extra cells that are empty are
            // allowed. checkRow is given a row with the run's first number and its width, so the
            // refusal reads like that for any other row.
            if (runs[run].width < sheet.width) {
                TableRow counted;
                counted.number = runs[run].first;
                counted.cells.add(runs[run].width - 1, {});
                ALMANOR_TRY(checkRow(sheet.table, counted, sheet.width));
            }
        }
        return {};
    };
    std::size_t index = 0;
    for (const auto& row : sheet.table.rows) {
        // A run whose `before` is 3 is checked ahead of rows[3]. The call stands above the test
        // for the first data row, so index advances for skipped rows too and stays in step with
        // the list.
        ALMANOR_TRY(checkCounted(index++));
        if (row.number < firstData) {
            continue;
        }
        // Lettered tables may have rows shorter than the headings; cell reads what is missing
        // there as empty.
        if (!sheet.table.lettered) {
            ALMANOR_TRY(checkRow(sheet.table, row, sheet.width));
        }
        // A pointer into sheet.table.rows: adding or removing rows of that table later would leave
        // it dangling.
        sheet.dataRows.push_back(&row);
    }
    // Picks up the runs after the last row, as index now equals the number of rows.
    ALMANOR_TRY(checkCounted(index));
    // Moving the sheet keeps its rows where they are.
    sheets_.push_back(std::move(sheet));
    return {};
}

// A CSV row must have a cell for every heading; more cells only when empty.
data::Status MappedTable::checkRow(const Table& table, const TableRow& row,
                                   std::size_t width) const {
    if (row.cells.size() < width) {
        return makeError(ErrorCode::InvalidArgument,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "%1, row %2: the row has %3 cells, the "
                                                    "heading row %4"),
                                       {table.name, std::to_string(row.number),
                                        std::to_string(row.cells.size()), std::to_string(width)}));
    }
    // With three headings, a row "a,b,c,," has five cells and passes, while "a,b,c,,x" is refused
    // at its fifth column.
    for (std::size_t i = width; i < row.cells.size(); ++i) {
        if (!trim(row.cells[i]).empty()) {
            return makeError(
                ErrorCode::InvalidArgument,
                data::message(ALMANOR_TEXT("almanor::reference",
                                           "%1, row %2, column %3: a cell beyond the last heading "
                                           "(the row has %4 cells, the heading row %5)"),
                              {table.name, std::to_string(row.number), columnLabel(table, i),
                               std::to_string(row.cells.size()), std::to_string(width)}));
        }
    }
    return {};
}

// ---------------------------------------------------------------- columns

// Every column by each of its heading texts; joined sheets repeat the food's
// own columns, which are taken from the first sheet that has them.
void MappedTable::indexHeadings() {
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        // Tells a heading repeated within one sheet, which is reported as skipped, from one
        // repeated across joined sheets, which is expected and dropped without a note.
        std::set<std::string> inThisSheet;
        for (std::size_t i = 0; i < sheets_[s].headings.size(); ++i) {
            const auto& texts = sheets_[s].headings[i];
            std::string firstText;
            bool fresh = false;
            bool repeatsThisSheet = false;
            for (const auto& h : texts) {
                if (h.empty()) {
                    continue;
                }
                if (firstText.empty()) {
                    firstText = h;
                }
                auto key = data::toUpper(h);
                if (!inThisSheet.insert(key).second) {
                    repeatsThisSheet = true;
                }
                // One text not seen before is enough to keep the column, even if its other texts
                // are taken.
                if (byHeading_.count(key) == 0) {
                    fresh = true;
                }
            }
            if (firstText.empty()) {
                continue;
            }
            if (!fresh) {
                if (repeatsThisSheet) {
                    summary_.skippedColumns.push_back(english(
                        ALMANOR_TEXT("almanor::reference",
                                     "\"%1\" (%2, column %3): a second column of that heading"),
                        {firstText, sheets_[s].table.name, columnLabel(sheets_[s].table, i)}));
                }
                continue;
            }
            all_.push_back(Column{s, i, firstText});
            // emplace leaves an existing entry alone, so a shared text keeps naming the earlier
            // column. With the texts {"Protein", "g"} and {"Fat", "g"}, "g" names the protein
            // column, and the fat column is reached by "Fat".
            for (const auto& h : texts) {
                if (!h.empty()) {
                    byHeading_.emplace(data::toUpper(h), all_.size() - 1);
                }
            }
        }
    }
}

// Takes the columns that the map names first, then offers the rest to mapByHeadings, and settles
// units only when the list of fields is complete.
data::Status MappedTable::resolve() {
    indexHeadings();
    // Positions as (sheet, index) of columns the map has claimed. Claiming one twice is no error,
    // so one column may serve several keys.
    std::set<std::pair<std::size_t, std::size_t>> used;
    // The column so headed, marked as taken.
    auto take = [&](const std::string& heading, const std::string& key) -> data::Result<Column> {
        auto found = column(heading, key);
        if (found) {
            used.insert({found->sheet, found->index});
        }
        return found;
    };
    auto code = take(map_.code, "code");
    if (!code) {
        return code.error();
    }
    columns_.code = *code;
    // The lookup above proves the code column for one sheet only, but joining needs it in each;
    // collectFoods relies on this check.
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        if (!inSheet(s, map_.code)) {
            return makeError(ErrorCode::InvalidArgument,
                             data::message(ALMANOR_TEXT("almanor::reference",
                                                        "the table %1 has no column \"%2\" (the "
                                                        "food code, by which sheets are joined)"),
                                           {sheets_[s].table.name, map_.code}));
        }
    }
    auto name = take(map_.name, "name");
    if (!name) {
        return name.error();
    }
    columns_.name = *name;
    // An empty heading means that the map does not give the key, and target stays unset. A heading
    // that is given must exist.
    auto optional = [&](const std::string& heading, const char* key,
                        std::optional<Column>& target) -> data::Status {
        if (heading.empty()) {
            return {};
        }
        auto found = take(heading, key);
        if (!found) {
            return found.error();
        }
        target = *found;
        return {};
    };
    ALMANOR_TRY(optional(map_.groupColumn, "group", columns_.group));
    for (auto [headings, key, target] :
         {std::tuple{&map_.description, "description", &columns_.description},
          std::tuple{&map_.comments, "comments", &columns_.comments}}) {
        for (const auto& heading : *headings) {
            auto found = take(heading, key);
            if (!found) {
                return found.error();
            }
            target->push_back(*found);
        }
    }
    // The columns are not kept here; taking them refuses a heading that does not exist and stops
    // mapByHeadings from mapping them or listing them as skipped.
    for (const auto& [heading, wanted] : map_.only) {
        auto found = take(heading, "only." + heading);
        if (!found) {
            return found.error();
        }
    }
    // Fields that have a column already, so that a heading cannot map the same field a second
    // time.
    std::set<std::string> mapped;
    for (const auto& f : map_.fields) {
        auto found = take(f.column, "fields." + f.field);
        if (!found) {
            return found.error();
        }
        columns_.fields.emplace_back(f, *found);
        mapped.insert(f.field);
    }
    for (const auto& note : map_.notes) {
        auto found = take(note.column, "notes." + note.field);
        if (!found) {
            return found.error();
        }
        columns_.notes.emplace_back(note, *found);
    }
    // Must follow the last take, or a column that the map uses could be mapped by its heading as
    // well.
    mapByHeadings(used, mapped);
    ALMANOR_TRY(resolveUnits());
    for (const auto& [f, ref] : columns_.fields) {
        // A field from the map is reported with the column's first heading text, one found by
        // heading with the text that matched, which may stand in another heading row.
        bool listed = std::any_of(map_.fields.begin(), map_.fields.end(),
                                  [&](const FieldColumn& m) { return m.field == f.field; });
        summary_.fields.push_back(
            {f.field, listed ? ref.heading : f.column, std::string(unitName(f.unit)), !listed});
    }
    return resolveLongUnits();
}

// The columns not taken yet, in table order: mapped by a heading, or skipped.
void MappedTable::mapByHeadings(std::set<std::pair<std::size_t, std::size_t>>& used,
                                std::set<std::string>& mapped) {
    for (const auto& ref : all_) {
        if (used.count({ref.sheet, ref.index}) != 0) {
            continue;
        }
        std::optional<TagnameField> byName;
        std::string heading = ref.heading;
        // Tries the column's texts from the first heading row on, and the first that names a field
        // wins. With tagnames off none is tried, and every column left over is listed as skipped.
        if (map_.tagnames) {
            for (const auto& h : sheets_[ref.sheet].headings[ref.index]) {
                if (!h.empty() && (byName = fieldForHeading(h))) {
                    heading = h;
                    break;
                }
            }
        }
        if (!byName) {
            summary_.skippedColumns.push_back(inQuotes(ref.heading));
            continue;
        }
        // insert fails if the map or an earlier column already has the field, so the first column
        // in table order is kept and later ones are reported.
        if (!mapped.insert(byName->field).second) {
            summary_.skippedColumns.push_back(english(
                ALMANOR_TEXT("almanor::reference", "\"%1\" (its field %2 is mapped already)"),
                {ref.heading, byName->field}));
            continue;
        }
        FieldColumn f;
        f.field = byName->field;
        f.column = heading;
        f.unit = byName->unit;
        f.scale = byName->scale;
        // True only if the heading itself states the unit; otherwise the unit is just the one that
        // came with the field.
        f.unitGiven = byName->stated;
        columns_.fields.emplace_back(std::move(f), ref);
    }
}

// ---------------------------------------------------------------- foods

data::Status MappedTable::collectFoods() {
    const std::set<std::string> excluded = excludedCodes();
    // From a code to its position in foods_; positions stay valid while the vector grows, which
    // pointers to its elements would not.
    std::map<std::string, std::size_t> index;
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        // The fallback 0 is not reached, because resolve has refused any sheet without the code
        // column.
        const std::size_t codeIndex = inSheet(s, map_.code).value_or(0);
        // columns_.code points at one sheet only, so refusals need a column with this sheet's own
        // position.
        const Column ref{s, codeIndex, columns_.code.heading};
        std::map<std::string, std::size_t> seenHere;  // code -> row number
        // Counted rows are empty and so have no code; they are added to the same total as the rows
        // skipped below.
        for (const EmptyRows& counted : sheets_[s].table.emptyRows) {
            summary_.rowsWithoutCode += counted.count;
        }
        for (const TableRow* row : sheets_[s].dataRows) {
            // A row that ends before the code column counts as one without a code. Codes are
            // trimmed but keep their case, so "a1" and "A1" are two foods.
            std::string c = codeIndex < row->cells.size() ? trim(row->cells[codeIndex]) : "";
            if (c.empty()) {
                ++summary_.rowsWithoutCode;
                continue;
            }
            if (!isUtf8(c)) {
                return makeError(
                    ErrorCode::InvalidArgument,
                    data::message(ALMANOR_TEXT("almanor::reference",
                                               "%1: not UTF-8 text; save the table as UTF-8"),
                                  {where(ref, *row)}));
            }
            // Stands before the test for duplicates, so a code that is left out may occur more
            // than once in a sheet.
            if (excluded.count(c) != 0) {
                continue;
            }
            // Starts empty for each sheet: the same code in another sheet is the join, but twice
            // in one sheet is refused, as it would be unclear which row holds the food.
            auto [it, fresh] = seenHere.emplace(c, row->number);
            if (!fresh) {
                return makeError(ErrorCode::InvalidArgument,
                                 data::message(ALMANOR_TEXT("almanor::reference",
                                                            "%1: the food code \"%2\" is also the "
                                                            "code of row %3"),
                                               {where(ref, *row), c, std::to_string(it->second)}));
            }
            auto found = index.find(c);
            if (found == index.end()) {
                found = index.emplace(c, foods_.size()).first;
                // One slot per sheet, null until that sheet's row is met. A code in both of two
                // sheets ends with both slots set, and one found only in the second keeps null in
                // the first, which cell and locate allow for.
                foods_.push_back(
                    Food{c, std::vector<const TableRow*>(sheets_.size(), nullptr), {}});
            }
            foods_[found->second].rows[s] = row;
        }
    }
    return {};
}

}  // namespace almanor::reference
