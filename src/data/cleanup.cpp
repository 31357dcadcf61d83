/*
 * Finds rows in the tree tables whose parent or referenced row is gone, and repairs them. open()
 * takes the table locks before it opens the database and checks that the tables exist. find() runs
 * six searches and stores record numbers beside a readable report, stamped with the database's
 * change mark. findOrphans() keeps that result; run() takes it over while the mark still matches,
 * and otherwise searches anew. run() then settles the heading rows, applies the repairs by record
 * number in one transaction and compacts the file after the commit.
 */
#include "data/cleanup.h"

#include <initializer_list>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/archive.h"
#include "data/keys.h"

namespace almanor::data {

namespace {

// Only blanks at the end go, not tabs or other white space; a text of nothing but blanks becomes
// empty.
std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The shape the orphan searches return: record number first, name second.
struct Row {
    std::int64_t recno = 0;
    std::string name;
};

// Reads a whole search into memory before anything acts on it, so the later updates do not change
// a table that is still being read. The query must give the record number in column 0 and the name
// in column 1.
Result<std::vector<Row>> orphanRows(Connection& c, std::string_view sql) {
    auto stmt = c.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    std::vector<Row> rows;
    ALMANOR_TRY(stmt->forEachRow([&](Statement& s) {
        rows.push_back({s.columnInt64(0), trimRight(s.columnText(1))});
    }));
    return rows;
}

// The first live row, in id order, whose name begins with "Orphans", that is
// a heading (`headingOnly`: not a recipe) and whose parent chain reaches the
// top; 0 when there is none. Each row's chain is followed once: what a walk
// learns holds for every row it passed.
Result<std::int64_t> orphansHeading(Connection& c, std::string_view table, bool headingOnly) {
    auto all = c.prepare("SELECT id, parentid, name, image FROM " + std::string(table) +
                         " WHERE _deleted = 0 ORDER BY id, _recno");
    if (!all) {
        return all.error();
    }
    std::unordered_map<std::int64_t, std::int64_t> parentOf;
    std::vector<std::int64_t> candidates;
    ALMANOR_TRY(all->forEachRow([&](Statement& s) {
        const std::int64_t id = s.columnInt64(0);
        // emplace keeps the first parent seen for an id, so where ids repeat the row with the
        // lowest record number decides.
        parentOf.emplace(id, static_cast<std::int64_t>(s.columnDouble(1)));
        const bool recipe = static_cast<std::int64_t>(s.columnDouble(3)) == 2;
        // rfind from position 0 tests the beginning only: "Orphans 2" matches, "Old Orphans" does
        // not, and neither does "orphans", since letter case counts.
        if (s.columnText(2).rfind(kOrphansName, 0) == 0 && !(headingOnly && recipe)) {
            candidates.push_back(id);
        }
    }));
    // Answers shared between candidates. With 7 under 3 and 3 at the top, the walk from 7 records
    // true for both, so a later candidate below 3 stops there at once.
    std::unordered_map<std::int64_t, bool> reachesTop;
    std::vector<std::int64_t> path;
    std::unordered_set<std::int64_t> onPath;
    for (std::int64_t id : candidates) {
        path.clear();
        onPath.clear();
        bool reached = false;
        // A candidate in a cycle or below a missing row is passed over, because rows moved under
        // it would still not hang from the top.
        for (std::int64_t at = id;;) {
            if (auto known = reachesTop.find(at); known != reachesTop.end()) {
                reached = known->second;
                break;
            }
            if (!onPath.insert(at).second) {
                break;  // a cycle
            }
            auto parent = parentOf.find(at);
            if (parent == parentOf.end()) {
                break;  // a missing row
            }
            path.push_back(at);
            if (parent->second == 0) {
                reached = true;
                break;
            }
            at = parent->second;
        }
        // The outcome goes to the whole path, failures too. The id of a missing row was not put on
        // the path, so it gets no entry.
        for (std::int64_t passed : path) {
            reachesTop.emplace(passed, reached);
        }
        // Candidates are in id order, so the first one to reach the top has the lowest id.
        if (reached) {
            return id;
        }
    }
    return std::int64_t{0};
}

// One statement for many rows: prepared once, bound and run for each.
class RowChange {
  public:
    static Result<RowChange> prepare(Connection& c, std::string_view sql) {
        auto stmt = c.prepare(sql);
        if (!stmt) {
            return stmt.error();
        }
        return RowChange(std::move(*stmt));
    }
    // Binds the values to the parameters in the order given, starting at 1, and runs the
    // statement. The reset has to come first: SQLite refuses to bind a statement that has been
    // stepped and not reset.
    Status run(std::initializer_list<std::int64_t> values) {
        ALMANOR_TRY(stmt_.reset());
        int index = 0;
        for (std::int64_t value : values) {
            ALMANOR_TRY(stmt_.bind(++index, value));
        }
        return stmt_.run();
    }

  private:
    explicit RowChange(Statement stmt) : stmt_(std::move(stmt)) {}
    Statement stmt_;
};

// Each search takes the live ids of the parent (or item) table once and looks
// every searched row up among them. Ids are never null, so "NOT IN" means
// what "NOT EXISTS" would. A correlated probe per searched row would fetch a
// row of the probed table each time (for its deletion mark), and would even
// go through the index of the deletion mark when the engine picks that one,
// visiting every live row for each row searched.
constexpr std::string_view kFoodGroupOrphans =
    "SELECT f._recno, f.name FROM foodgroups f WHERE f._deleted = 0 AND f.parentid <> 0 AND "
    "f.parentid NOT IN (SELECT p.id FROM foodgroups p WHERE p._deleted = 0) "
    "ORDER BY f.id, f._recno";
// There is no exception for parent 0 here: an ingredient with parent 0 counts as an orphan unless
// a live food group has that id.
constexpr std::string_view kIngredientOrphans =
    "SELECT n._recno, n.name FROM nutridat n WHERE n._deleted = 0 AND n.parentid NOT IN "
    "(SELECT p.id FROM foodgroups p WHERE p._deleted = 0) ORDER BY n.id, n._recno";
// Parent 0 is the top, not a missing row. Only the upper end of a broken branch is found: if row 5
// names the missing parent 9 and row 6 names 5, only 5 is listed. Row 6 still has a live parent
// and moves along with it.
constexpr std::string_view kRecipeOrphans =
    "SELECT r._recno, r.name FROM recipegroup r WHERE r._deleted = 0 AND r.parentid <> 0 AND "
    "r.parentid NOT IN (SELECT p.id FROM recipegroup p WHERE p._deleted = 0) "
    "ORDER BY r.id, r._recno";
// The empty text fills the name column that orphanRows() reads; recipe lines are only counted and
// deleted.
constexpr std::string_view kMissingRecipeLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND l.recipeid NOT IN "
    "(SELECT r.id FROM recipegroup r WHERE r._deleted = 0) ORDER BY l.id, l._recno";
// itemisrecipe decides which table itemid refers to: recipegroup when it is not 0, nutridat when
// it is 0, as in the next search. Without this test a valid ingredient id would be looked up among
// the recipes.
constexpr std::string_view kMissingSubRecipeLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND l.itemisrecipe <> 0 AND "
    "l.itemid NOT IN (SELECT r.id FROM recipegroup r WHERE r._deleted = 0) "
    "ORDER BY l.id, l._recno";
constexpr std::string_view kMissingIngredientLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND l.itemisrecipe = 0 AND "
    "l.itemid NOT IN (SELECT n.id FROM nutridat n WHERE n._deleted = 0) "
    "ORDER BY l.id, l._recno";

}  // namespace

struct Cleanup::Found {
    std::int64_t changeMark = 0;  // the database's change mark when the search began
    OrphanReport report;
    // Record numbers rather than ids, so that a repair changes the very row that was found even
    // where ids repeat.
    std::vector<std::int64_t> foodGroupRecnos;
    std::vector<std::int64_t> ingredientRecnos;
    std::vector<std::int64_t> recipeRecnos;
    // A set, because one line can fail two searches. A line whose recipe and ingredient are both
    // missing adds 1 to each of the two counts in the report but is deleted once.
    std::set<std::int64_t> lineRecnos;
};

// Sections without names and counts of 0 leave no trace, while the line "Checking Recipe Items" is
// written even when nothing is wrong. Headings and counts pass through the wording; the names are
// added as they are.
std::string OrphanReport::text(const MessageWording& wording) const {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    auto section = [&](TextSource heading, const std::vector<std::string>& names) {
        if (names.empty()) {
            return;
        }
        line(wording(message(heading)));
        for (const auto& name : names) {
            line("\t" + name);
        }
    };
    auto count = [&](TextSource text, int number) {
        if (number > 0) {
            line("\t" + wording(message(text, {std::to_string(number)})));
        }
    };
    section(ALMANOR_TEXT("almanor::data", "The following FoodGroups have no parent:"), foodGroups);
    section(ALMANOR_TEXT("almanor::data", "The following Ingredients have no parent:"),
            ingredients);
    section(ALMANOR_TEXT("almanor::data", "The following Recipes have no parent:"), recipes);
    line(wording(message(ALMANOR_TEXT("almanor::data", "Checking Recipe Items"))));
    count(ALMANOR_TEXT("almanor::data", "%1 non-existent Recipes"), missingRecipes);
    count(ALMANOR_TEXT("almanor::data", "%1 non-existent Constituent Recipes"), missingSubRecipes);
    count(ALMANOR_TEXT("almanor::data", "%1 non-existent Constituent Ingredients"),
          missingIngredients);
    if (!ingredientOrphans() && !recipeOrphans() && !lineOrphans()) {
        line(wording(message(ALMANOR_TEXT("almanor::data", "No problems detected"))));
    }
    return out;
}

// An early return destroys the half-built object, and with it the locks taken so far, so a failed
// open does not keep some of the tables held.
Result<std::unique_ptr<Cleanup>> Cleanup::open(const std::filesystem::path& directory,
                                               const std::optional<CipherSettings>& cipher) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        const std::string quoted = "\"" + directory.string() + "\"";
        return makeError(
            ErrorCode::NotFound,
            std::filesystem::exists(directory, ec)
                ? message(ALMANOR_TEXT("almanor::data", "%1 is a file, not a folder"), {quoted})
                : message(ALMANOR_TEXT("almanor::data", "the folder %1 does not exist"), {quoted}));
    }
    // Done before the tables are held: completing a restore needs the whole
    // database to itself.
    ALMANOR_TRY(completeInterruptedRestore(directory));
    auto cleanup = std::unique_ptr<Cleanup>(new Cleanup());
    for (auto table : kCleanupTables) {
        auto lock = UseLock::acquire(directory, table, UseMode::Exclusive);
        if (!lock) {
            return lock.error();
        }
        cleanup->locks_.push_back(std::move(*lock));
    }
    auto db = Database::open(directory, cipher);
    if (!db) {
        return db.error();
    }
    ALMANOR_TRY(requireDataDirectory(**db));
    // Checked here so that the searches and deletes can name these tables without testing again.
    for (auto table : kCleanupTables) {
        if (!(*db)->hasTable(table)) {
            return makeError(ErrorCode::NotFound,
                             message(ALMANOR_TEXT("almanor::data", "the database has no table %1"),
                                     {std::string(table)}));
        }
    }
    cleanup->db_ = std::move(*db);
    return cleanup;
}

Cleanup::Cleanup() = default;

// Defined here because unique_ptr needs the complete type Found to destroy it. Members are
// destroyed in reverse order of declaration, so the database goes before the locks that guard its
// tables.
Cleanup::~Cleanup() = default;

Result<Cleanup::Found> Cleanup::find() {
    Connection& c = db_->connection();
    Found found;
    // The mark is taken before the first search. A change made while the searches run then leaves
    // an older mark in the result, and takeFound() will not reuse it.
    auto mark = c.changeMark();
    if (!mark) {
        return mark.error();
    }
    found.changeMark = *mark;
    // A null `recnos` means that the rows are recipe lines, whose numbers go into the shared set.
    // Names and count are filled only where the caller gives a place for them.
    auto collect = [&](std::string_view sql, std::vector<std::string>* names,
                       std::vector<std::int64_t>* recnos, int* count) -> Status {
        auto rows = orphanRows(c, sql);
        if (!rows) {
            return rows.error();
        }
        for (auto& row : *rows) {
            if (names != nullptr) {
                names->push_back(row.name);
            }
            if (recnos != nullptr) {
                recnos->push_back(row.recno);
            } else {
                found.lineRecnos.insert(row.recno);
            }
        }
        if (count != nullptr) {
            *count = static_cast<int>(rows->size());
        }
        return {};
    };
    ALMANOR_TRY(
        collect(kFoodGroupOrphans, &found.report.foodGroups, &found.foodGroupRecnos, nullptr));
    ALMANOR_TRY(
        collect(kIngredientOrphans, &found.report.ingredients, &found.ingredientRecnos, nullptr));
    ALMANOR_TRY(collect(kRecipeOrphans, &found.report.recipes, &found.recipeRecnos, nullptr));
    ALMANOR_TRY(collect(kMissingRecipeLines, nullptr, nullptr, &found.report.missingRecipes));
    ALMANOR_TRY(collect(kMissingSubRecipeLines, nullptr, nullptr, &found.report.missingSubRecipes));
    ALMANOR_TRY(
        collect(kMissingIngredientLines, nullptr, nullptr, &found.report.missingIngredients));
    return found;
}

Result<OrphanReport> Cleanup::findOrphans() {
    // Dropped first, so that a failed search does not leave an older result for run().
    kept_.reset();
    auto found = find();
    if (!found) {
        return found.error();
    }
    kept_ = std::make_unique<Found>(std::move(*found));
    return kept_->report;
}

Result<std::unique_ptr<Cleanup::Found>> Cleanup::takeFound() {
    // Moved out, so a kept search serves one run() at most; after the repairs it would describe
    // rows that have already been changed.
    std::unique_ptr<Found> kept = std::move(kept_);
    auto mark = db_->connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    if (kept && kept->changeMark == *mark) {
        return kept;
    }
    auto found = find();
    if (!found) {
        return found.error();
    }
    return std::make_unique<Found>(std::move(*found));
}

Result<CleanupResult> Cleanup::run() {
    Connection& c = db_->connection();
    auto found = takeFound();
    if (!found) {
        return found.error();
    }
    CleanupResult result;
    result.found = (*found)->report;

    // Headings and their ids are settled before the transaction: id
    // allocation commits at once.
    std::int64_t foodGroup = 0;
    bool newFoodGroup = false;
    if ((*found)->report.ingredientOrphans()) {
        // With false, a live row of any image may serve as heading. The recipe tree below passes
        // true, because a recipe whose name begins with "Orphans" must not become a parent.
        auto heading = orphansHeading(c, "foodgroups", false);
        if (!heading) {
            return heading.error();
        }
        foodGroup = *heading;
        // 0 means that no usable heading exists. Only the id is taken now; the row itself is
        // inserted inside the transaction.
        if (foodGroup == 0) {
            auto id = nextId(*db_, "foodgroups");
            if (!id) {
                return id.error();
            }
            foodGroup = *id;
            newFoodGroup = true;
        }
    }
    std::int64_t recipeGroup = 0;
    bool newRecipeGroup = false;
    if ((*found)->report.recipeOrphans()) {
        auto heading = orphansHeading(c, "recipegroup", true);
        if (!heading) {
            return heading.error();
        }
        recipeGroup = *heading;
        if (recipeGroup == 0) {
            auto id = nextId(*db_, "recipegroup");
            if (!id) {
                return id.error();
            }
            recipeGroup = *id;
            newRecipeGroup = true;
        }
    }

    auto transaction = Transaction::begin(c, Transaction::Mode::Exclusive);
    if (!transaction) {
        return transaction.error();
    }
    const Found& repairs = **found;
    // Puts the listed rows under one parent. The test for an empty list also covers the case where
    // no heading was needed: the parent is then still 0, and nothing may be moved to the top.
    auto moveUnder = [&](std::string_view sql, std::int64_t parent,
                         const std::vector<std::int64_t>& recnos) -> Status {
        if (recnos.empty()) {
            return {};
        }
        auto update = RowChange::prepare(c, sql);
        if (!update) {
            return update.error();
        }
        for (std::int64_t recno : recnos) {
            ALMANOR_TRY(update->run({parent, recno}));
        }
        return {};
    };
    // The heading goes to the top (parent 0) in the same transaction as the moves, so a failure
    // does not leave an empty "Orphans" behind.
    if (newFoodGroup) {
        auto insert = RowChange::prepare(c,
                                         "INSERT INTO foodgroups (id, parentid, name, image) "
                                         "VALUES (?, ?, 'Orphans', 4)");
        if (!insert) {
            return insert.error();
        }
        ALMANOR_TRY(insert->run({foodGroup, 0}));
    }
    ALMANOR_TRY(moveUnder("UPDATE foodgroups SET parentid = ? WHERE _recno = ?", foodGroup,
                          repairs.foodGroupRecnos));
    ALMANOR_TRY(moveUnder("UPDATE nutridat SET parentid = ? WHERE _recno = ?", foodGroup,
                          repairs.ingredientRecnos));
    if (newRecipeGroup) {
        // A heading (image 1): the recipe tree's picture for headings.
        auto insert = RowChange::prepare(c,
                                         "INSERT INTO recipegroup (id, parentid, name, image) "
                                         "VALUES (?, ?, 'Orphans', 1)");
        if (!insert) {
            return insert.error();
        }
        ALMANOR_TRY(insert->run({recipeGroup, 0}));
    }
    ALMANOR_TRY(moveUnder("UPDATE recipegroup SET parentid = ? WHERE _recno = ?", recipeGroup,
                          repairs.recipeRecnos));
    if (!repairs.lineRecnos.empty()) {
        // Orphaned lines are deleted outright, not marked first, so they are not part of
        // removedRows, which counts what the next loop removes.
        auto remove = RowChange::prepare(c, "DELETE FROM recipelist WHERE _recno = ?");
        if (!remove) {
            return remove.error();
        }
        for (std::int64_t recno : repairs.lineRecnos) {
            ALMANOR_TRY(remove->run({recno}));
        }
    }
    for (auto table : kCleanupTables) {
        ALMANOR_TRY(c.exec("DELETE FROM " + std::string(table) + " WHERE _deleted <> 0"));
        // Read after each delete, because the count belongs to the statement just run. With 3
        // marked rows in one table and 2 in another, the sum is 5.
        result.removedRows += c.changes();
    }
    ALMANOR_TRY(transaction->commit());

    // Compaction follows the commit: if it fails, the repairs stay stored and run() still
    // succeeds, with `compacted` false.
    result.compacted = static_cast<bool>(c.compact());
    return result;
}

}  // namespace almanor::data
