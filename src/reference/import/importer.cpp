/*
 * Builds a folder of reference data from one CSV file or workbook, under the rules of an
 * ImportMap. importReference runs fixed steps: Reader loads the sheets, resolves the columns and
 * joins rows by food code; Builder turns them into groups, foods and notes with ids; writeRows
 * inserts these into a database made in a work folder, which is renamed to the target last.
 * Builder reads rows through pointers into Reader's sheets, so the Reader must outlive it, and
 * both report into one ImportSummary. Names or codes that are not UTF-8 stop the import, while an
 * unusable value costs only its cell.
 */
#include "reference/import/importer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <system_error>

#include "data/database.h"
#include "data/datadir.h"
#include "data/filelock.h"
#include "data/nutrients.h"
#include "data/schema.h"
#include "data/value.h"
#include "data/workspace.h"
#include "reference/import/csv.h"
#include "reference/import/tagnames.h"
#include "reference/import/xlsx.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace almanor::reference {

namespace fs = std::filesystem;
using data::ErrorCode;
using data::makeError;

namespace {

// These two widths are counted in UTF-8 characters, not bytes; shorten cuts longer names to them.
constexpr std::size_t kNameWidth = 70;
constexpr std::size_t kGroupNameWidth = 40;
constexpr std::size_t kValueWidth = data::kNutrientValueWidth;
constexpr double kFoodImage = 1;   // a reference food, as it is taken over
constexpr double kGroupImage = 4;  // a group of the reference tree
// Lies in the work folder and is locked for the length of a run; removeStaleWorkFolders tells a
// live run from a dead one by it.
constexpr std::string_view kOwnerLockName = "owner.lck";

// Text of blanks alone gives an empty string, so callers can test for "nothing written" with
// empty() after trimming.
std::string trim(std::string_view t) {
    auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1));
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// ---------------------------------------------------------------- reading

struct Sheet {
    Table table;
    std::vector<std::vector<std::string>> headings;  // by column: its texts in the heading rows
    std::size_t width = 0;                           // cells of the first heading row
    // Points into table.rows, so the rows must not be added to or reordered once this is filled.
    // Moving a Sheet keeps the pointers good; a copy would still point into the original.
    std::vector<const TableRow*> dataRows;
};

// Holds indices instead of pointers, so it stays usable while sheets are added. The heading serves
// the messages and also lets locate find the same column in another sheet.
struct ColumnRef {
    std::size_t sheet = 0;
    std::size_t index = 0;
    std::string heading;  // the first of its heading texts
};

// One food joined over the sheets: `rows` has a slot for each sheet from the start, so it can be
// indexed by ColumnRef::sheet without a range check.
struct Food {
    std::string code;
    std::vector<const TableRow*> rows;  // by sheet; null where the sheet lacks the food
};

// Must be driven in the order load, resolve, collectFoods: resolve needs the headings of the
// sheets, and collectFoods needs the code column that resolve has checked to be in each sheet.
// Afterwards Builder only reads it.
class Reader {
  public:
    Reader(const ImportMap& map, ImportSummary& summary) : map_(map), summary_(summary) {}

    data::Status load(const fs::path& file);
    data::Status resolve();
    data::Status collectFoods();

    std::vector<Sheet> sheets;
    std::vector<ColumnRef> all;                    // every column with a heading
    std::map<std::string, std::size_t> byHeading;  // upper-cased heading -> first such column
    std::vector<Food> foods;

    std::string where(const ColumnRef& c, const TableRow& row) const {
        const Table& t = sheets[c.sheet].table;
        return t.name + ", row " + std::to_string(row.number) + ", column " +
               columnLabel(t, c.index) + " " + inQuotes(c.heading);
    }
    // A food missing from the sheet and a row that ends before the column both read as an empty
    // cell. The text is untrimmed, and a result that is not empty proves that rowOf is not null
    // for the same arguments.
    std::string cell(const Food& food, const ColumnRef& c) const {
        const TableRow* row = food.rows[c.sheet];
        if (row == nullptr || c.index >= row->cells.size()) {
            return {};
        }
        return row->cells[c.index];
    }
    const TableRow* rowOf(const Food& food, const ColumnRef& c) const { return food.rows[c.sheet]; }
    // The column, of the first sheet that holds the food, headed as `c` is:
    // joined sheets repeat the food's name and description, and a food may be
    // missing from the first sheet.
    ColumnRef locate(const Food& food, const ColumnRef& c) const {
        // Example: a food found only in the second sheet, with `c` being "Name" of the first,
        // yields the "Name" column of the second. When no sheet with the food has such a heading,
        // `c` comes back unchanged and its row is null, so callers must allow for that.
        if (food.rows[c.sheet] != nullptr) {
            return c;
        }
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            if (food.rows[s] == nullptr) {
                continue;
            }
            if (auto i = inSheet(s, c.heading)) {
                return ColumnRef{s, *i, c.heading};
            }
        }
        return c;
    }
    // The column of a sheet headed so; nullopt when the sheet has none.
    std::optional<std::size_t> inSheet(std::size_t s, const std::string& heading) const {
        // Compares trimmed text without regard to case, against the text of each heading row, and
        // takes the leftmost match.
        const std::string key = data::toUpper(trim(heading));
        for (std::size_t i = 0; i < sheets[s].headings.size(); ++i) {
            for (const auto& h : sheets[s].headings[i]) {
                if (!h.empty() && data::toUpper(h) == key) {
                    return i;
                }
            }
        }
        return std::nullopt;
    }
    // Finds a column the map asks for by any of its heading texts. On a miss the message names the
    // map's key and lists the known columns, stopping once the list passes 600 bytes.
    data::Result<ColumnRef> column(const std::string& heading, const std::string& key) const {
        auto it = byHeading.find(data::toUpper(trim(heading)));
        if (it == byHeading.end()) {
            std::string known;
            for (const auto& c : all) {
                known += (known.empty() ? "" : ", ") + inQuotes(c.heading);
                if (known.size() > 600) {
                    known += ", ...";
                    break;
                }
            }
            return makeError(ErrorCode::InvalidArgument,
                             "the table " + sheets.front().table.name + " has no column " +
                                 inQuotes(heading) + " (named by \"" + key + "\" of the map " +
                                 map_.source + "); its columns are " + known);
        }
        return all[it->second];
    }

    // Resolved columns of the map.
    ColumnRef code, name;
    std::optional<ColumnRef> group, description, comments;
    std::vector<std::pair<FieldColumn, ColumnRef>> fields;
    std::vector<std::pair<NoteColumn, ColumnRef>> notes;

  private:
    data::Status addSheet(Table table);

    const ImportMap& map_;
    ImportSummary& summary_;
};

// Takes over one table, collects its heading texts by column and picks out its data rows. Nothing
// is added to `sheets` unless the whole table passes the checks.
data::Status Reader::addSheet(Table table) {
    Sheet sheet;
    sheet.table = std::move(table);
    bool first = true;
    for (std::size_t headingRow : map_.headerRows) {
        const TableRow* header = nullptr;
        for (const auto& row : sheet.table.rows) {
            if (row.number == headingRow) {
                header = &row;
            }
        }
        if (header == nullptr) {
            return makeError(ErrorCode::InvalidArgument,
                             "the table " + sheet.table.name + " has no heading row (row " +
                                 std::to_string(headingRow) + ", as the map " + map_.source +
                                 " says)");
        }
        if (first) {
            // Only the first row listed in headerRows sets the width against which data rows are
            // checked; later heading rows may be shorter or longer.
            sheet.width = header->cells.size();
            first = false;
        }
        if (sheet.headings.size() < header->cells.size()) {
            sheet.headings.resize(header->cells.size());
        }
        for (std::size_t i = 0; i < header->cells.size(); ++i) {
            if (!isUtf8(header->cells[i])) {
                return makeError(ErrorCode::InvalidArgument,
                                 sheet.table.name + ", row " + std::to_string(header->number) +
                                     ", column " + columnLabel(sheet.table, i) +
                                     ": the heading is not UTF-8 text; save the table as UTF-8");
            }
            // The texts of one column pile up over the heading rows: "Iron" above "FE" makes a
            // column that can be found by either text. Blank ones are stored too, hence the
            // empty() tests wherever headings are read.
            sheet.headings[i].push_back(trim(header->cells[i]));
        }
    }
    std::size_t firstData = map_.firstDataRow;
    if (firstData == 0) {
        // Without a stated first data row, the data begins right below the lowest heading row:
        // heading rows 1 and 3 give 4. Row 2 is then neither a heading nor data.
        firstData = *std::max_element(map_.headerRows.begin(), map_.headerRows.end()) + 1;
    }
    const std::size_t width = sheet.width;
    for (const auto& row : sheet.table.rows) {
        if (row.number < firstData) {
            continue;
        }
        if (!sheet.table.lettered) {
            // A CSV row must have a cell for every heading; more cells only when empty.
            if (row.cells.size() < width) {
                return makeError(ErrorCode::InvalidArgument,
                                 sheet.table.name + ", row " + std::to_string(row.number) +
                                     ": the row has " + std::to_string(row.cells.size()) +
                                     " cells, the heading row " + std::to_string(width));
            }
            // Surplus cells pass when they hold only blanks, as with delimiters left at the end of
            // a line; text there would belong to no heading, so it is refused.
            for (std::size_t i = width; i < row.cells.size(); ++i) {
                if (!trim(row.cells[i]).empty()) {
                    return makeError(ErrorCode::InvalidArgument,
                                     sheet.table.name + ", row " + std::to_string(row.number) +
                                         ", column " + columnLabel(sheet.table, i) +
                                         ": a cell beyond the last heading (the row has " +
                                         std::to_string(row.cells.size()) +
                                         " cells, the heading row " + std::to_string(width) + ")");
                }
            }
        }
        sheet.dataRows.push_back(&row);
    }
    // Moving the sheet keeps its rows where they are.
    sheets.push_back(std::move(sheet));
    return {};
}

// Chooses the reader by the first bytes of the file, not by its extension, so a workbook under
// another name still opens as one. A zip archive yields the sheets the map names, in that order;
// other content is read as a single CSV table, for which the map's sheet list plays no part.
data::Status Reader::load(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return makeError(ErrorCode::NotFound, "the table " + file.string() + " does not exist");
    }
    // Zeroed first, so a file shorter than eight bytes compares as no match instead of reading
    // unset memory.
    char magic[8] = {};
    {
        std::ifstream in(file, std::ios::binary);
        in.read(magic, sizeof magic);
    }
    sheets.reserve(std::max<std::size_t>(1, map_.sheets.size()));
    // The two signatures with which a zip archive can begin: a first entry, or the end record of
    // an archive without entries.
    if (std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4) ||
        std::string_view(magic, 4) == std::string_view("PK\x05\x06", 4)) {
        auto book = Workbook::open(file);
        if (!book) {
            return book.error();
        }
        std::vector<std::string> wanted = map_.sheets;
        // A map that names no sheet means the first sheet of the workbook.
        if (wanted.empty()) {
            if ((*book)->sheetNames().empty()) {
                return makeError(ErrorCode::InvalidArgument,
                                 "the workbook " + file.string() + " has no sheets");
            }
            wanted.push_back((*book)->sheetNames().front());
        }
        for (const auto& sheetName : wanted) {
            const auto& names = (*book)->sheetNames();
            if (std::find(names.begin(), names.end(), sheetName) == names.end()) {
                std::string list;
                for (const auto& n : names) {
                    list += (list.empty() ? "" : ", ") + inQuotes(n);
                }
                return makeError(ErrorCode::NotFound, "the workbook " + file.string() +
                                                          " has no sheet " + inQuotes(sheetName) +
                                                          " (named by the map " + map_.source +
                                                          "); its sheets are " + list);
            }
            auto t = (*book)->sheet(sheetName);
            if (!t) {
                return t.error();
            }
            ALMANOR_TRY(addSheet(std::move(*t)));
        }
        return {};
    }
    const std::string extension = data::toLower(file.extension().string());
    // The extension matters only here, to give a clearer message than the CSV parser would for a
    // file that is called a workbook but is no zip archive.
    if (extension == ".xlsx" || extension == ".xlsm") {
        return makeError(
            ErrorCode::InvalidArgument,
            "the workbook " + file.string() + " is not an XLSX workbook: it is not a zip archive");
    }
    if (std::string_view(magic, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return makeError(ErrorCode::InvalidArgument,
                         "the table " + file.string() +
                             " is an old binary spreadsheet (XLS); save it as XLSX or CSV");
    }
    CsvOptions csv;
    csv.delimiter = map_.delimiter;
    auto t = readCsvFile(file, csv);
    if (!t) {
        return t.error();
    }
    return addSheet(std::move(*t));
}

// First indexes the headings of the loaded sheets, then binds the map's entries to columns, and
// last offers the columns left over to the heading names. Code and name are required; group,
// description and comments are bound only when the map names them. A heading that the map names
// but the table lacks is an error, not a skipped column.
data::Status Reader::resolve() {
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        std::set<std::string> inThisSheet;
        for (std::size_t i = 0; i < sheets[s].headings.size(); ++i) {
            const auto& texts = sheets[s].headings[i];
            std::string firstText;
            // A column counts as new when at least one of its texts is unknown so far. With "Code,
            // Name, Fat" in one sheet and "Code, Name, Iron" in the next, the second sheet adds
            // only Iron. "Fat" twice in one sheet leaves the second column out and reports it.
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
                if (byHeading.count(key) == 0) {
                    fresh = true;
                }
            }
            if (firstText.empty()) {
                continue;
            }
            if (!fresh) {
                if (repeatsThisSheet) {
                    summary_.skippedColumns.push_back(
                        inQuotes(firstText) + " (" + sheets[s].table.name + ", column " +
                        columnLabel(sheets[s].table, i) + "): a second column of that heading");
                }
                continue;  // joined sheets repeat the food's own columns
            }
            all.push_back(ColumnRef{s, i, firstText});
            for (const auto& h : texts) {
                if (!h.empty()) {
                    // emplace keeps an existing entry, so a text shared by two columns continues
                    // to lead to the earlier one.
                    byHeading.emplace(data::toUpper(h), all.size() - 1);
                }
            }
        }
    }
    auto c = column(map_.code, "code");
    if (!c) {
        return c.error();
    }
    code = *c;
    // The lookup above is satisfied by a single sheet having the code; the join needs it in each
    // of them.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        if (!inSheet(s, map_.code)) {
            return makeError(ErrorCode::InvalidArgument,
                             "the table " + sheets[s].table.name + " has no column " +
                                 inQuotes(map_.code) +
                                 " (the food code, by which sheets are joined)");
        }
    }
    auto n = column(map_.name, "name");
    if (!n) {
        return n.error();
    }
    name = *n;
    // Columns the map has claimed, kept so that they are not offered to the heading names below.
    // It does not stop the map from using one column for two purposes.
    std::set<std::pair<std::size_t, std::size_t>> used = {{code.sheet, code.index},
                                                          {name.sheet, name.index}};
    auto optional = [&](const std::string& heading, const char* key,
                        std::optional<ColumnRef>& target) -> data::Status {
        if (heading.empty()) {
            return {};
        }
        auto r = column(heading, key);
        if (!r) {
            return r.error();
        }
        target = *r;
        used.insert({r->sheet, r->index});
        return {};
    };
    ALMANOR_TRY(optional(map_.groupColumn, "group", group));
    ALMANOR_TRY(optional(map_.description, "description", description));
    ALMANOR_TRY(optional(map_.comments, "comments", comments));
    // Fields that already have a source. The map's own fields enter first, so they win over a
    // column that is recognised by its heading.
    std::set<std::string> mapped;
    for (const auto& f : map_.fields) {
        auto r = column(f.column, "fields." + f.field);
        if (!r) {
            return r.error();
        }
        fields.emplace_back(f, *r);
        used.insert({r->sheet, r->index});
        mapped.insert(f.field);
    }
    for (const auto& note : map_.notes) {
        auto r = column(note.column, "notes." + note.field);
        if (!r) {
            return r.error();
        }
        notes.emplace_back(note, *r);
        used.insert({r->sheet, r->index});
    }
    // The remaining columns, in table order: mapped by a heading, or skipped.
    for (const auto& ref : all) {
        if (used.count({ref.sheet, ref.index}) != 0) {
            continue;
        }
        std::optional<TagnameField> byName;
        std::string heading = ref.heading;
        if (map_.tagnames) {
            // Tries the texts from the top heading row down and keeps the one that matched, so
            // that the summary shows the text that decided the field.
            for (const auto& h : sheets[ref.sheet].headings[ref.index]) {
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
        // A second column for the same field is skipped with its reason instead of overwriting the
        // first.
        if (!mapped.insert(byName->field).second) {
            summary_.skippedColumns.push_back(inQuotes(ref.heading) + " (its field " +
                                              byName->field + " is mapped already)");
            continue;
        }
        fields.emplace_back(FieldColumn{byName->field, heading, byName->unit}, ref);
    }
    for (const auto& [f, ref] : fields) {
        // A field is either listed in the map or was recognised by its heading, never both, since
        // `mapped` kept the two apart. The last member of the entry records which.
        bool listed = std::any_of(map_.fields.begin(), map_.fields.end(),
                                  [&](const FieldColumn& m) { return m.field == f.field; });
        summary_.fields.push_back(
            {f.field, listed ? ref.heading : f.column, std::string(unitName(f.unit)), !listed});
    }
    return {};
}

// Joins the sheets by trimmed food code. Foods keep the order in which their codes first appear,
// sheet after sheet, and that order later decides their ids. Codes are compared exactly, so "a1"
// and "A1" are two foods.
data::Status Reader::collectFoods() {
    std::map<std::string, std::size_t> index;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        // resolve has already refused a sheet without this column, so the fallback to 0 does not
        // come into play after a successful resolve.
        const std::size_t codeIndex = inSheet(s, map_.code).value_or(0);
        ColumnRef ref{s, codeIndex, code.heading};
        std::map<std::string, std::size_t> seenHere;  // code -> row number
        for (const TableRow* row : sheets[s].dataRows) {
            std::string c = codeIndex < row->cells.size() ? trim(row->cells[codeIndex]) : "";
            if (c.empty()) {
                ++summary_.rowsWithoutCode;
                continue;
            }
            if (!isUtf8(c)) {
                return makeError(ErrorCode::InvalidArgument,
                                 where(ref, *row) + ": not UTF-8 text; save the table as UTF-8");
            }
            // Filled anew for each sheet: the same code in two sheets is a join, but twice in one
            // sheet is an error, because a food has only one row slot per sheet.
            auto [it, fresh] = seenHere.emplace(c, row->number);
            if (!fresh) {
                return makeError(ErrorCode::InvalidArgument,
                                 where(ref, *row) + ": the food code " + inQuotes(c) +
                                     " is also the code of row " + std::to_string(it->second));
            }
            auto found = index.find(c);
            // The row slots start as null, which is how cell and locate know that a sheet lacks
            // the food.
            if (found == index.end()) {
                found = index.emplace(c, foods.size()).first;
                foods.push_back(Food{c, std::vector<const TableRow*>(sheets.size(), nullptr)});
            }
            foods[found->second].rows[s] = row;
        }
    }
    return {};
}

// ---------------------------------------------------------------- building

struct GroupRow {
    std::int64_t id;
    // The id of a group earlier in the list, or 0 at the top level. Parents are created before
    // their children, so the rows can be inserted in list order.
    std::int64_t parentId;
    std::string name;
};

struct FoodRow {
    std::int64_t id;
    std::int64_t groupId;
    std::string name;
    // Holds only the fields that have a value; writeRows fills in the rest as empty text.
    std::vector<std::pair<int, std::string>> values;  // field position -> text
};

// foodId is the id given out by build, not the food code of the table.
struct NoteRow {
    std::int64_t foodId;
    std::string acro;
    std::string content;
};

// The complete result in memory. It is finished before anything is written, so errors in the table
// are found before a folder is made.
struct Built {
    std::vector<GroupRow> groups;
    std::vector<FoodRow> foods;
    std::vector<NoteRow> notes;
};

// Gives out the ids and decides what each food becomes. It is meant for a single build, since the
// result is moved out at the end.
class Builder {
  public:
    Builder(const Reader& reader, const ImportMap& map, ImportSummary& summary)
        : r_(reader), map_(map), summary_(summary) {}

    data::Result<Built> build();

  private:
    // Lengths are in characters. The cut text is trimmed again because the cut may fall just after
    // a space. The report shows at most 80 characters: a text of 100 appears as its first 77 and
    // three dots, one of 75 in full.
    std::string shorten(std::string text, std::size_t width, const std::string& where) {
        if (data::utf8Length(text) <= width) {
            return text;
        }
        std::string cut = trim(data::utf8Left(text, width));
        // A group's name is met once per food: reported once.
        if (reportedShort_.insert(text).second) {
            summary_.shortened.push_back(
                {where, data::utf8Length(text) > 80 ? data::utf8Left(text, 77) + "..." : text,
                 "cut to " + std::to_string(width) + " characters"});
        }
        return cut;
    }
    // Finds or makes the group of this name under this parent, so equal names under different
    // parents stay apart. The name arrives already shortened: two long names that agree in their
    // first 40 characters share a group.
    std::int64_t groupFor(std::int64_t parent, const std::string& name) {
        auto key = std::make_pair(parent, name);
        auto it = byName_.find(key);
        if (it != byName_.end()) {
            return it->second;
        }
        std::int64_t id = static_cast<std::int64_t>(built_.groups.size()) + 1;
        built_.groups.push_back({id, parent, name});
        byName_.emplace(key, id);
        return id;
    }
    data::Result<std::optional<std::int64_t>> placeFood(const Food& food);
    // Reads a text that names or describes the food, from whichever sheet has it. The row is
    // dereferenced only when the text is not empty, which proves that it exists.
    data::Result<std::string> textCell(const Food& food, const ColumnRef& column) {
        const ColumnRef c = r_.locate(food, column);
        std::string t = trim(r_.cell(food, c));
        if (!t.empty() && !isUtf8(t)) {
            return makeError(
                ErrorCode::InvalidArgument,
                r_.where(c, *r_.rowOf(food, c)) + ": not UTF-8 text; save the table as UTF-8");
        }
        return t;
    }

    const Reader& r_;
    const ImportMap& map_;
    ImportSummary& summary_;
    Built built_;
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> byName_;
    // Maps a full group code to the group its foods go to. It also holds codes without a name of
    // their own, which then point to a group shared with other codes.
    std::map<std::string, std::int64_t> byCode_;
    std::set<std::string> unnamed_;
    std::set<std::string> reportedShort_;
};

// Gives the group of one food, making groups as needed, so a group exists only once a food needs
// it or one below it. A food without group text goes to the common group for ungrouped foods at
// the top level.
data::Result<std::optional<std::int64_t>> Builder::placeFood(const Food& food) {
    std::string text;
    if (r_.group) {
        auto t = textCell(food, *r_.group);
        if (!t) {
            return t.error();
        }
        text = *t;
    }
    // Names the group cell for messages, or the food code when the food has no row with such a
    // column.
    auto where = [&] {
        if (r_.group) {
            ColumnRef c = r_.locate(food, *r_.group);
            if (r_.rowOf(food, c) != nullptr) {
                return r_.where(c, *r_.rowOf(food, c));
            }
        }
        return std::string("food ") + inQuotes(food.code);
    };
    if (text.empty()) {
        return std::optional<std::int64_t>(groupFor(0, std::string(kUngroupedName)));
    }
    switch (map_.groupKind) {
        case GroupKind::Name:
            return std::optional<std::int64_t>(
                groupFor(0, shorten(text, kGroupNameWidth, where())));
        case GroupKind::Path: {
            std::int64_t parent = 0;
            std::size_t start = 0;
            // Walks down the path with the id of one level as parent of the next: with "/" as
            // separator, "Dairy/Cheese" makes Dairy under 0 and Cheese under Dairy. Empty parts
            // are passed over, so "Dairy//Cheese" ends in the same group. `start` may equal the
            // size after a trailing separator; that last part is empty and ends the loop.
            while (start <= text.size()) {
                auto end = text.find(map_.separator, start);
                std::string part =
                    trim(text.substr(start, end == std::string::npos ? end : end - start));
                if (!part.empty()) {
                    parent = groupFor(parent, shorten(part, kGroupNameWidth, where()));
                }
                if (end == std::string::npos) {
                    break;
                }
                start = end + map_.separator.size();
            }
            return std::optional<std::int64_t>(
                parent != 0 ? parent : groupFor(0, std::string(kUngroupedName)));
        }
        case GroupKind::Code: {
            auto known = byCode_.find(text);
            if (known != byCode_.end()) {
                return std::optional<std::int64_t>(known->second);
            }
            std::int64_t parent = 0;
            bool named = false;
            // Each prefix found in the names table is a level, from the shortest to the longest.
            // With names for "01" and "0102", the code 0102 gives 01 and 0102 below it, while 0103
            // stops at 01 and is noted as a code without a name.
            for (std::size_t len = 1; len <= text.size(); ++len) {
                std::string prefix = text.substr(0, len);
                auto name = map_.groupNames.find(prefix);
                if (name == map_.groupNames.end()) {
                    continue;
                }
                named = true;
                auto level = byCode_.find(prefix);
                if (level == byCode_.end()) {
                    // Ids come from the same count as in groupFor. These groups are kept by code
                    // and not by name, so two codes that carry the same name remain two groups.
                    std::int64_t id = static_cast<std::int64_t>(built_.groups.size()) + 1;
                    built_.groups.push_back(
                        {id, parent, shorten(trim(name->second), kGroupNameWidth, where())});
                    level = byCode_.emplace(prefix, id).first;
                }
                parent = level->second;
            }
            if (!named) {
                // A code the names table does not know: a group named by the code.
                parent = groupFor(0, shorten(text, kGroupNameWidth, where()));
            }
            if (map_.groupNames.count(text) == 0) {
                unnamed_.insert(text);
            }
            // Spares later foods of this code the walk over its prefixes. For a code with its own
            // name the entry exists already and emplace changes nothing.
            byCode_.emplace(text, parent);
            return std::optional<std::int64_t>(parent);
        }
    }
    return std::optional<std::int64_t>();
}

// Makes one FoodRow for each food with a name, along with its group, values and notes. Text that
// is not UTF-8 in a name, group or note ends the build; a value that cannot be converted is
// reported and left blank.
data::Result<Built> Builder::build() {
    for (const Food& food : r_.foods) {
        auto name = textCell(food, r_.name);
        if (!name) {
            return name.error();
        }
        const ColumnRef nameColumn = r_.locate(food, r_.name);
        const TableRow* nameRow = r_.rowOf(food, nameColumn);
        // The name column may be in none of the sheets that hold this food; the row is then null
        // and the food code stands in for the place.
        const std::string nameWhere =
            nameRow != nullptr ? r_.where(nameColumn, *nameRow) : "the food " + inQuotes(food.code);
        // Decided before an id or a group is given out, so a food left out makes no gap in the ids
        // and no empty group.
        if (name->empty()) {
            summary_.rejected.push_back(
                {nameWhere, "",
                 "the food " + inQuotes(food.code) + " has no name; it is left out"});
            continue;
        }
        FoodRow row;
        row.id = static_cast<std::int64_t>(built_.foods.size()) + 1;
        row.name = shorten(*name, kNameWidth, nameWhere);
        auto group = placeFood(food);
        if (!group) {
            return group.error();
        }
        row.groupId = **group;
        for (const auto& [f, ref] : r_.fields) {
            // Read without locate: a field belongs to one column, and a food missing from that
            // sheet simply has no value for it.
            std::string text = r_.cell(food, ref);
            if (text.empty()) {
                continue;
            }
            auto to = fieldUnit(f.field);
            auto value = convertValue(text, f.unit, to.value_or(Unit::None), kValueWidth);
            if (!value.accepted) {
                std::string shown = isUtf8(text) ? text : "(not UTF-8 text)";
                // Long texts are shown as 37 characters and three dots, 40 in all.
                if (data::utf8Length(shown) > 40) {
                    shown = data::utf8Left(shown, 37) + "...";
                }
                summary_.rejected.push_back(
                    {r_.where(ref, *r_.rowOf(food, ref)), shown, value.reason});
                continue;
            }
            // A cell can be accepted and still give no text; it then counts neither as rejected
            // nor as a value.
            if (!value.text.empty()) {
                row.values.emplace_back(data::nutrientPosition(f.field), value.text);
            }
        }
        // Uses row.id, so the notes must be added before the row is moved into the list. A blank
        // cell makes no note.
        auto note = [&](const std::optional<ColumnRef>& ref,
                        const std::string& acro) -> data::Status {
            if (!ref) {
                return {};
            }
            auto t = textCell(food, *ref);
            if (!t) {
                return t.error();
            }
            if (!t->empty()) {
                built_.notes.push_back({row.id, acro, *t});
            }
            return {};
        };
        ALMANOR_TRY(note(r_.description, "DESC"));
        ALMANOR_TRY(note(r_.comments, "COMM"));
        for (const auto& [n, ref] : r_.notes) {
            ALMANOR_TRY(note(ref, n.field));
        }
        built_.foods.push_back(std::move(row));
    }
    // Comes from a set, so the codes are listed once each and in sorted order.
    summary_.unnamedGroupCodes.assign(unnamed_.begin(), unnamed_.end());
    return std::move(built_);
}

// ---------------------------------------------------------------- writing

data::Status writeRows(data::Workspace& ws, const Built& built) {
    data::Database& db = ws.database();
    data::Connection& c = db.connection();
    // Stays empty when the caller's connection is already in a transaction. The rows then join
    // that one, and committing it is left to the caller.
    std::optional<data::Result<data::Transaction>> tx;
    if (!c.inTransaction()) {
        tx.emplace(data::Transaction::begin(c));
        if (!*tx) {
            return tx->error();
        }
    }
    const data::TableDef* nutridat = db.table("nutridat");
    const data::TableDef* foodgroups = db.table("foodgroups");
    const data::TableDef* ndnotes = db.table("ndnotes");
    if (nutridat == nullptr || foodgroups == nullptr || ndnotes == nullptr) {
        return makeError(ErrorCode::NotFound, "the reference database lacks a table");
    }
    // Fits a name to the definition of its column before it is bound; the field is looked up by
    // name and must exist in the table.
    auto conform = [](const data::TableDef* table, const char* field,
                      data::Value value) -> data::Result<data::Value> {
        return data::conformValue(*table->field(field), std::move(value));
    };

    auto groupInsert =
        c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?, ?, ?, ?)");
    if (!groupInsert) {
        return groupInsert.error();
    }
    for (const auto& g : built.groups) {
        auto name = conform(foodgroups, "name", g.name);
        if (!name) {
            return name.error();
        }
        // The statement is prepared once and reused, so it has to be reset before the next row is
        // bound.
        ALMANOR_TRY(groupInsert->reset());
        ALMANOR_TRY(groupInsert->bind(1, g.id));
        // Parent ids and image numbers are bound as floating point, while ids are bound as
        // integers.
        ALMANOR_TRY(groupInsert->bind(2, static_cast<double>(g.parentId)));
        ALMANOR_TRY(groupInsert->bind(3, *name));
        ALMANOR_TRY(groupInsert->bind(4, kGroupImage));
        ALMANOR_TRY(groupInsert->run());
    }

    // Names and parameter marks are built side by side from kNutrientFields, so the column order
    // here is the order in which the values are bound below.
    std::string sql = "INSERT INTO nutridat (id, parentid, name, image";
    std::string marks = "?, ?, ?, ?";
    for (const auto& field : data::kNutrientFields) {
        auto q = data::quoteIdentifier(field.name);
        if (!q) {
            return q.error();
        }
        sql += ", " + *q;
        marks += ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    auto foodInsert = c.prepare(sql);
    if (!foodInsert) {
        return foodInsert.error();
    }
    std::vector<std::string> values(data::kNutrientFields.size());
    for (const auto& f : built.foods) {
        auto name = conform(nutridat, "name", f.name);
        if (!name) {
            return name.error();
        }
        // The buffer is shared by the foods; without clearing it, a field that this food lacks
        // would keep the value of the food before.
        std::fill(values.begin(), values.end(), std::string());
        for (const auto& [position, text] : f.values) {
            values[static_cast<std::size_t>(position)] = text;
        }
        ALMANOR_TRY(foodInsert->reset());
        ALMANOR_TRY(foodInsert->bind(1, f.id));
        ALMANOR_TRY(foodInsert->bind(2, static_cast<double>(f.groupId)));
        ALMANOR_TRY(foodInsert->bind(3, *name));
        ALMANOR_TRY(foodInsert->bind(4, kFoodImage));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Parameters count from 1 and four fixed ones come first, so field 0 is bound as
            // parameter 5. A field without a value is written as empty text, not as null.
            ALMANOR_TRY(foodInsert->bind(static_cast<int>(i) + 5, std::string_view(values[i])));
        }
        ALMANOR_TRY(foodInsert->run());
    }

    auto noteInsert =
        c.prepare("INSERT INTO ndnotes (id, ndid, ndacro, content) VALUES (?, ?, ?, ?)");
    if (!noteInsert) {
        return noteInsert.error();
    }
    std::int64_t noteId = 0;
    for (const auto& n : built.notes) {
        ALMANOR_TRY(noteInsert->reset());
        ALMANOR_TRY(noteInsert->bind(1, ++noteId));
        ALMANOR_TRY(noteInsert->bind(2, n.foodId));
        ALMANOR_TRY(noteInsert->bind(3, std::string_view(n.acro)));
        ALMANOR_TRY(noteInsert->bind(4, std::string_view(n.content)));
        ALMANOR_TRY(noteInsert->run());
    }
    // Commits only what was begun here. Each error above returns before this point.
    if (tx) {
        ALMANOR_TRY((*tx)->commit());
    }
    return {};
}

// Flushes the directory entry after the rename, so that the new name also survives a power failure
// on POSIX systems. It is a best effort: a folder that cannot be opened is passed over, and on
// Windows nothing is done.
void syncFolder(const fs::path& folder) {
#ifndef _WIN32
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

// Removes work folders of earlier runs that ended without finishing.
void removeStaleWorkFolders(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only folders with the import prefix are considered, so other content of the parent
        // folder stays untouched.
        if (name.rfind(kImportWorkPrefix, 0) != 0 || !it->is_directory(ec)) {
            continue;
        }
        auto lock = data::FileLock::open(it->path() / kOwnerLockName);
        if (lock) {
            auto taken = lock->tryLock(0, 1, data::LockKind::Exclusive);
            // A lock that cannot be tried is treated like one that is held, and the folder is
            // kept. Once taken, the lock is closed again before the removal, because Windows does
            // not delete a file that is held open.
            if (!taken || !*taken) {
                continue;  // a run that is still going
            }
            lock->close();
        }
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// Accepts a target that does not exist or is an empty folder. It is called before the table is
// read, to refuse early, and again just before the rename, since the build takes time.
data::Status checkTarget(const fs::path& directory) {
    std::error_code ec;
    auto status = fs::status(directory, ec);
    if (!fs::exists(status)) {
        return {};
    }
    if (!fs::is_directory(status)) {
        return makeError(ErrorCode::AlreadyExists,
                         inQuotes(directory.string()) +
                             " is a file, not a folder; name a new folder for the reference data");
    }
    if (!fs::is_empty(directory, ec)) {
        return makeError(ErrorCode::AlreadyExists,
                         "the folder " + inQuotes(directory.string()) +
                             " is not empty; name a new folder for the reference data");
    }
    return {};
}

}  // namespace

// Reads and checks the table completely before touching the disk, then builds in a work folder
// beside the target. The target appears by a single rename, so a failed run leaves no half-filled
// folder under its name. onStep is told "checked", "built" and "placed" as the stages finish.
data::Result<ImportSummary> importReference(const fs::path& table, const fs::path& directory,
                                            const ImportMap& map, const ImportOptions& options) {
    auto step = [&](std::string_view name) {
        if (options.onStep) {
            options.onStep(name);
        }
    };
    std::error_code ec;
    // Normalising keeps a trailing separator, so a path that ends in one has an empty last part
    // and is refused, as are "." and a root folder.
    const fs::path target = fs::absolute(directory, ec).lexically_normal();
    if (ec || target.filename().empty()) {
        return makeError(ErrorCode::InvalidArgument,
                         "cannot use " + inQuotes(directory.string()) + " as a folder name");
    }
    ALMANOR_TRY(checkTarget(target));

    ImportSummary summary;
    Reader reader(map, summary);
    // Running out of memory while loading is reported as a table that is too large instead of
    // escaping as an exception; the later steps are not covered.
    try {
        ALMANOR_TRY(reader.load(table));
    } catch (const std::bad_alloc&) {
        return makeError(ErrorCode::InvalidArgument,
                         "the table " + table.string() + " is too large to be read in memory");
    }
    ALMANOR_TRY(reader.resolve());
    ALMANOR_TRY(reader.collectFoods());
    Builder builder(reader, map, summary);
    auto built = builder.build();
    if (!built) {
        return built.error();
    }
    summary.foods = built->foods.size();
    summary.groups = built->groups.size();
    summary.notes = built->notes.size();
    step("checked");
    // Without foods nothing is created. The summary is still returned, so the caller can show why
    // each food was left out.
    if (built->foods.empty()) {
        return summary;
    }

    // The work folder goes into the target's own parent so that both are normally on one file
    // system, where a rename needs no copying.
    const fs::path parent = target.parent_path();
    fs::create_directories(parent, ec);
    if (ec) {
        return makeError(ErrorCode::Io, "cannot make the folder " + inQuotes(parent.string()) +
                                            ": " + ec.message());
    }
    removeStaleWorkFolders(parent);
    std::random_device random;
    fs::path work;
    // create_directory returns false without an error when the name is taken, and another pair of
    // random numbers is tried, up to 16 times. A real error ends the search at once.
    for (int attempt = 0; attempt < 16 && work.empty(); ++attempt) {
        fs::path candidate = parent / (std::string(kImportWorkPrefix) + std::to_string(random()) +
                                       "-" + std::to_string(random()));
        if (fs::create_directory(candidate, ec)) {
            work = candidate;
        } else if (ec) {
            return makeError(ErrorCode::Io, "cannot write in the folder " +
                                                inQuotes(parent.string()) + ": " + ec.message());
        }
    }
    if (work.empty()) {
        return makeError(ErrorCode::Io,
                         "cannot make a work folder in " + inQuotes(parent.string()));
    }
    // Held until the work folder is about to be removed, so that another run starting in the same
    // parent does not clear it away as stale.
    auto owner = data::FileLock::open(work / kOwnerLockName);
    if (owner) {
        (void)owner->tryLock(0, 1, data::LockKind::Exclusive);
    }

    // Wrapped in a lambda so that its early returns all lead to the cleanup below, on success as
    // on failure.
    auto status = [&]() -> data::Status {
        data::InitOptions init;
        init.cipher = options.cipher;
        init.schema = &data::referenceSchema();
        // Captures the built rows by reference, which is enough because initDirectory is called
        // within this same scope.
        init.addRows = [&built](data::Workspace& ws) { return writeRows(ws, *built); };
        // A subfolder, so that the owner lock lies beside the data and is not moved into the
        // target with it.
        const fs::path folder = work / "reference";
        ALMANOR_TRY(data::initDirectory(folder, init));
        step("built");
        // Leftovers of the creation that a reference folder does not need.
        fs::remove(folder / data::kLockFileName, ec);
        ALMANOR_TRY(checkTarget(target));
        fs::rename(folder, target, ec);
        if (ec) {
            // The target may have been filled between the check and the rename. POSIX rename
            // replaces an empty folder but refuses one with content, so nothing of the user's is
            // overwritten.
            if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists) {
                return makeError(ErrorCode::AlreadyExists,
                                 "the folder " + inQuotes(target.string()) +
                                     " was filled while the reference data was built; nothing "
                                     "was changed");
            }
            return makeError(ErrorCode::Io, "cannot move the reference data into " +
                                                inQuotes(target.string()) + ": " + ec.message());
        }
        syncFolder(parent);
        step("placed");
        return {};
    }();
    // The lock file lies inside `work`, so it is closed before the folder is deleted. An error in
    // the removal is ignored: by then the outcome of the import is settled.
    if (owner) {
        owner->close();
    }
    fs::remove_all(work, ec);
    if (!status) {
        return status.error();
    }
    summary.written = true;
    return summary;
}

// Prints the totals first and then the details. maxListed limits the skipped columns, the group
// codes and the cell reports, but not the mapped fields, which are printed in full. With a limit
// of 20 and 23 skipped columns, 20 are shown, followed by "... and 3 more".
void printSummary(std::ostream& out, const ImportSummary& s, std::size_t maxListed) {
    out << "Foods: " << s.foods << "\n";
    out << "Groups: " << s.groups << "\n";
    out << "Notes: " << s.notes << "\n";
    out << "Fields mapped: " << s.fields.size() << "\n";
    for (const auto& f : s.fields) {
        out << "  " << f.field << " <- " << inQuotes(f.column);
        if (!f.unit.empty()) {
            out << " (" << f.unit << ")";
        }
        if (f.fromHeading) {
            out << " by its heading";
        }
        out << "\n";
    }
    out << "Columns skipped: " << s.skippedColumns.size() << "\n";
    for (std::size_t i = 0; i < s.skippedColumns.size() && i < maxListed; ++i) {
        out << "  " << s.skippedColumns[i] << "\n";
    }
    if (s.skippedColumns.size() > maxListed) {
        out << "  ... and " << s.skippedColumns.size() - maxListed << " more\n";
    }
    if (s.rowsWithoutCode > 0) {
        out << "Rows without a food code, left out: " << s.rowsWithoutCode << "\n";
    }
    if (!s.unnamedGroupCodes.empty()) {
        out << "Group codes without a name in the map (their foods are in the nearest named "
               "group): ";
        for (std::size_t i = 0; i < s.unnamedGroupCodes.size() && i < maxListed; ++i) {
            out << (i == 0 ? "" : ", ") << s.unnamedGroupCodes[i];
        }
        out << (s.unnamedGroupCodes.size() > maxListed ? ", ..." : "") << "\n";
    }
    auto list = [&](const char* title, const std::vector<CellReport>& cells) {
        out << title << ": " << cells.size() << "\n";
        for (std::size_t i = 0; i < cells.size() && i < maxListed; ++i) {
            out << "  " << cells[i].where;
            // A report without a text, such as that of a food with no name, goes straight from the
            // place to the reason.
            if (!cells[i].text.empty()) {
                out << ": " << inQuotes(cells[i].text);
            }
            out << ": " << cells[i].reason << "\n";
        }
        if (cells.size() > maxListed) {
            out << "  ... and " << cells.size() - maxListed << " more\n";
        }
    };
    // Printed even when the count is 0, so the reader sees that no cell was rejected; shortened
    // names appear only when there are some.
    list("Cells rejected", s.rejected);
    if (!s.shortened.empty()) {
        list("Names shortened", s.shortened);
    }
}

}  // namespace almanor::reference
