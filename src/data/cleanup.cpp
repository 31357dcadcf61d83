#include "data/cleanup.h"

#include <map>
#include <set>

#include "data/archive.h"
#include "data/keys.h"

namespace almanor::data {

namespace {

std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

struct Row {
    std::int64_t recno = 0;
    std::string name;
};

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
// top; 0 when there is none.
Result<std::int64_t> orphansHeading(Connection& c, std::string_view table, bool headingOnly) {
    auto all = c.prepare("SELECT id, parentid, name, image FROM " + std::string(table) +
                         " WHERE _deleted = 0 ORDER BY id, _recno");
    if (!all) {
        return all.error();
    }
    std::map<std::int64_t, std::int64_t> parentOf;
    std::vector<std::int64_t> candidates;
    ALMANOR_TRY(all->forEachRow([&](Statement& s) {
        const std::int64_t id = s.columnInt64(0);
        parentOf.emplace(id, static_cast<std::int64_t>(s.columnDouble(1)));
        const bool recipe = static_cast<std::int64_t>(s.columnDouble(3)) == 2;
        if (s.columnText(2).rfind(kOrphansName, 0) == 0 && !(headingOnly && recipe)) {
            candidates.push_back(id);
        }
    }));
    for (std::int64_t id : candidates) {
        std::set<std::int64_t> visited;
        std::int64_t at = id;
        bool reachesTop = false;
        while (visited.insert(at).second) {
            auto parent = parentOf.find(at);
            if (parent == parentOf.end()) {
                break;
            }
            if (parent->second == 0) {
                reachesTop = true;
                break;
            }
            at = parent->second;
        }
        if (reachesTop) {
            return id;
        }
    }
    return std::int64_t{0};
}

Status runWithInt(Connection& c, std::string_view sql, std::int64_t a, std::int64_t b) {
    auto stmt = c.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    ALMANOR_TRY(stmt->bind(1, a));
    ALMANOR_TRY(stmt->bind(2, b));
    return stmt->run();
}

constexpr std::string_view kFoodGroupOrphans =
    "SELECT f._recno, f.name FROM foodgroups f WHERE f._deleted = 0 AND f.parentid <> 0 AND NOT "
    "EXISTS (SELECT 1 FROM foodgroups p WHERE p._deleted = 0 AND p.id = f.parentid) "
    "ORDER BY f.id, f._recno";
constexpr std::string_view kIngredientOrphans =
    "SELECT n._recno, n.name FROM nutridat n WHERE n._deleted = 0 AND NOT EXISTS (SELECT 1 FROM "
    "foodgroups p WHERE p._deleted = 0 AND p.id = n.parentid) ORDER BY n.id, n._recno";
constexpr std::string_view kRecipeOrphans =
    "SELECT r._recno, r.name FROM recipegroup r WHERE r._deleted = 0 AND r.parentid <> 0 AND NOT "
    "EXISTS (SELECT 1 FROM recipegroup p WHERE p._deleted = 0 AND p.id = r.parentid) "
    "ORDER BY r.id, r._recno";
constexpr std::string_view kMissingRecipeLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND NOT EXISTS (SELECT 1 FROM "
    "recipegroup r WHERE r._deleted = 0 AND r.id = l.recipeid) ORDER BY l.id, l._recno";
constexpr std::string_view kMissingSubRecipeLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND l.itemisrecipe <> 0 AND NOT "
    "EXISTS (SELECT 1 FROM recipegroup r WHERE r._deleted = 0 AND r.id = l.itemid) "
    "ORDER BY l.id, l._recno";
constexpr std::string_view kMissingIngredientLines =
    "SELECT l._recno, '' FROM recipelist l WHERE l._deleted = 0 AND l.itemisrecipe = 0 AND NOT "
    "EXISTS (SELECT 1 FROM nutridat n WHERE n._deleted = 0 AND n.id = l.itemid) "
    "ORDER BY l.id, l._recno";

}  // namespace

struct Cleanup::Found {
    OrphanReport report;
    std::vector<std::int64_t> foodGroupRecnos;
    std::vector<std::int64_t> ingredientRecnos;
    std::vector<std::int64_t> recipeRecnos;
    std::set<std::int64_t> lineRecnos;
};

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

Result<Cleanup::Found> Cleanup::find() {
    Connection& c = db_->connection();
    Found found;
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
    auto found = find();
    if (!found) {
        return found.error();
    }
    return std::move(found->report);
}

Result<CleanupResult> Cleanup::run() {
    Connection& c = db_->connection();
    auto found = find();
    if (!found) {
        return found.error();
    }
    CleanupResult result;
    result.found = found->report;

    // Headings and their ids are settled before the transaction: id
    // allocation commits at once.
    std::int64_t foodGroup = 0;
    bool newFoodGroup = false;
    if (found->report.ingredientOrphans()) {
        auto heading = orphansHeading(c, "foodgroups", false);
        if (!heading) {
            return heading.error();
        }
        foodGroup = *heading;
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
    if (found->report.recipeOrphans()) {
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

    auto transaction = Transaction::begin(c, Transaction::Mode::Immediate);
    if (!transaction) {
        return transaction.error();
    }
    if (newFoodGroup) {
        ALMANOR_TRY(runWithInt(c,
                               "INSERT INTO foodgroups (id, parentid, name, image) VALUES "
                               "(?, ?, 'Orphans', 4)",
                               foodGroup, 0));
    }
    for (std::int64_t recno : found->foodGroupRecnos) {
        ALMANOR_TRY(
            runWithInt(c, "UPDATE foodgroups SET parentid = ? WHERE _recno = ?", foodGroup, recno));
    }
    for (std::int64_t recno : found->ingredientRecnos) {
        ALMANOR_TRY(
            runWithInt(c, "UPDATE nutridat SET parentid = ? WHERE _recno = ?", foodGroup, recno));
    }
    if (newRecipeGroup) {
        // A heading (image 1): the recipe tree's picture for headings.
        ALMANOR_TRY(runWithInt(c,
                               "INSERT INTO recipegroup (id, parentid, name, image) VALUES "
                               "(?, ?, 'Orphans', 1)",
                               recipeGroup, 0));
    }
    for (std::int64_t recno : found->recipeRecnos) {
        ALMANOR_TRY(runWithInt(c, "UPDATE recipegroup SET parentid = ? WHERE _recno = ?",
                               recipeGroup, recno));
    }
    for (std::int64_t recno : found->lineRecnos) {
        auto stmt = c.prepare("DELETE FROM recipelist WHERE _recno = ?");
        if (!stmt) {
            return stmt.error();
        }
        ALMANOR_TRY(stmt->bind(1, recno));
        ALMANOR_TRY(stmt->run());
    }
    for (auto table : kCleanupTables) {
        ALMANOR_TRY(c.exec("DELETE FROM " + std::string(table) + " WHERE _deleted <> 0"));
        result.removedRows += c.changes();
    }
    ALMANOR_TRY(transaction->commit());

    result.compacted = static_cast<bool>(c.compact());
    return result;
}

}  // namespace almanor::data
