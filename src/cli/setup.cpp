/*
 * Creates data directories, with sample rows on request, and describes existing ones.
 * initDirectory translates the options and leaves the creation to data::initDirectory, which gets
 * writeSampleRows as a callback. That callback writes groups, ingredients, headings, recipes and
 * recipe lines through cursors, linking allergens as it goes. describeDirectory is independent of
 * this: it opens the database and counts the live and the deleted rows of each table.
 */
#include "cli/setup.h"

#include <map>

#include "cli/commands.h"
#include "cli/sample_data.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/nutrients.h"
#include "data/workspace.h"

namespace almanor::cli {

using data::Buffering;
using data::CursorOptions;
using data::ErrorCode;
using data::Status;
using data::Value;

namespace {

// The one set of cursor options for the sample tables: no buffering, so addRow needs no separate
// step to save its rows.
CursorOptions direct() {
    return CursorOptions{false, Buffering::None, ""};
}

// Writes one row of fields into an unbuffered cursor.
Status addRow(data::Cursor& cursor, const std::vector<std::pair<std::string, Value>>& fields) {
    // append() makes the new row the current one and the replace() calls then fill it field by
    // field. An error stops at that field, with the row already appended.
    ALMANOR_TRY(cursor.append());
    for (const auto& [name, value] : fields) {
        ALMANOR_TRY(cursor.replace(name, value));
    }
    return {};
}

// Widens an int id to std::int64_t so that it becomes an integer Value; other numbers below are
// passed as doubles.
Value integer(std::int64_t n) {
    return Value(n);
}

Status writeSampleRows(data::Workspace& ws) {
    // The sample names its allergens, while alookup stores ids. The allergens table must therefore
    // be filled before this function runs.
    std::map<std::string, std::int64_t> allergenIds;
    {
        data::Cursor* allergens = ws.cursor("allergens");
        for (bool more = allergens->goTop(); more; more = allergens->skip()) {
            allergenIds[allergens->text("name")] = allergens->integer("id");
        }
    }
    auto links = ws.use("alookup", "", direct());
    if (!links) {
        return links.error();
    }
    auto link = [&](const std::string& allergen, int itemId, bool isRecipe) -> Status {
        auto it = allergenIds.find(allergen);
        if (it == allergenIds.end()) {
            // An unknown name is an error and not skipped, because the sample recipe or ingredient
            // would otherwise lack an allergen without notice.
            return data::makeError(ErrorCode::NotFound, "sample allergen " + allergen);
        }
        // Ingredients and recipes are numbered separately, so itemid alone is ambiguous:
        // ingredient 7 and recipe 7 differ only in itemisrecipe.
        return addRow(**links, {{"allergen", integer(it->second)},
                                {"itemid", integer(itemId)},
                                {"itemisrecipe", isRecipe}});
    };

    auto groups = ws.use("foodgroups", "", direct());
    if (!groups) {
        return groups.error();
    }
    // The image value goes by the kind of row: 5 for these groups, 3 for ingredients, 1 for
    // headings and 2 for recipes.
    for (const auto& group : sample::groups()) {
        ALMANOR_TRY(addRow(**groups, {{"id", integer(group.id)},
                                      {"parentid", static_cast<double>(group.parentId)},
                                      {"name", group.name},
                                      {"image", 5.0}}));
    }
    auto ingredients = ws.use("nutridat", "", direct());
    if (!ingredients) {
        return ingredients.error();
    }
    for (const auto& item : sample::ingredients()) {
        std::vector<std::pair<std::string, Value>> fields = {
            {"id", integer(item.id)},    {"parentid", static_cast<double>(item.groupId)},
            {"name", item.name},         {"image", 3.0},
            {"shortdec", item.shortdec}, {"fulldec", item.fulldec}};
        // The nutrient values stay texts, and each field name must be a column of nutridat, or
        // replace() has nothing to write to.
        for (const auto& [field, text] : item.values) {
            fields.emplace_back(field, text);
        }
        ALMANOR_TRY(addRow(**ingredients, fields));
        for (const auto& allergen : item.allergens) {
            ALMANOR_TRY(link(allergen, item.id, false));
        }
    }
    // This cursor serves both loops below, as headings and recipes are rows of the same table.
    auto recipes = ws.use("recipegroup", "", direct());
    if (!recipes) {
        return recipes.error();
    }
    for (const auto& heading : sample::recipeHeadings()) {
        // Headings are stored with one leading blank so that they sort first.
        ALMANOR_TRY(addRow(**recipes, {{"id", integer(heading.id)},
                                       {"parentid", integer(heading.parentId)},
                                       {"name", " " + heading.name},
                                       {"image", 1.0}}));
    }
    auto lines = ws.use("recipelist", "", direct());
    if (!lines) {
        return lines.error();
    }
    // A recipe's row goes in before its allergen links and lines, which refer to it by recipe.id.
    for (const auto& recipe : sample::recipes()) {
        ALMANOR_TRY(addRow(**recipes, {{"id", integer(recipe.id)},
                                       {"parentid", integer(recipe.headingId)},
                                       {"name", recipe.name},
                                       {"image", 2.0},
                                       {"servings", static_cast<double>(recipe.servings)},
                                       {"servtext", recipe.servText},
                                       {"prodtype", static_cast<double>(recipe.prodType)},
                                       {"shortdec", recipe.shortdec},
                                       {"fulldec", recipe.fulldec}}));
        for (const auto& allergen : recipe.allergens) {
            ALMANOR_TRY(link(allergen, recipe.id, true));
        }
        for (const auto& line : recipe.lines) {
            ALMANOR_TRY(addRow(**lines, {{"recipeid", integer(recipe.id)},
                                         {"itemid", integer(line.itemId)},
                                         {"itemisrecipe", line.itemIsRecipe},
                                         {"quan", line.quan},
                                         {"portion", line.portion},
                                         {"expandthis", line.expandThis}}));
        }
    }
    return {};
}

}  // namespace

Status initDirectory(const std::filesystem::path& directory, const InitOptions& options) {
    data::InitOptions init;
    init.cipher = options.cipher;
    // Without sample neither the callback nor the marker file is set, so a directory with sample
    // rows is also one that gets the marker.
    if (options.sample) {
        init.addRows = writeSampleRows;
        init.files.emplace_back(std::string(kSampleMarkerFile),
                                "Almanor sample data: not for production use.\n");
    }
    return data::initDirectory(directory, init);
}

data::Result<DirectoryInfo> describeDirectory(const std::filesystem::path& directory,
                                              const std::optional<data::CipherSettings>& cipher) {
    // A missing folder is reported here, before the database is opened.
    ALMANOR_TRY(requireFolder(directory));
    auto db = data::Database::open(directory, cipher);
    if (!db) {
        return db.error();
    }
    DirectoryInfo info;
    auto comment = (*db)->comment();
    if (!comment) {
        return comment.error();
    }
    info.version = *comment;
    auto kind = (*db)->kind();
    if (!kind) {
        return kind.error();
    }
    info.kind = *kind;
    info.encrypted = (*db)->encrypted();
    info.cipherVersion = data::cipherEngineVersion();
    for (const auto& name : (*db)->tableNames()) {
        // A table name cannot be bound as a statement parameter, so it is quoted and joined into
        // the SQL text.
        auto quoted = data::quoteIdentifier(name);
        if (!quoted) {
            return quoted.error();
        }
        // Each comparison gives 1 or 0, so the sums are counts: _deleted values 0, 0 and 1 give 2
        // live and 1 deleted. For an empty table sum() is NULL, which coalesce turns into 0.
        auto stmt = (*db)->connection().prepare(
            "SELECT coalesce(sum(_deleted = 0), 0), "
            "coalesce(sum(_deleted <> 0), 0) FROM " +
            *quoted);
        if (!stmt) {
            return stmt.error();
        }
        // An aggregate without GROUP BY yields one row even for an empty table, so only an error
        // needs testing.
        auto row = stmt->step();
        if (!row) {
            return row.error();
        }
        info.tables.push_back({name, stmt->columnInt64(0), stmt->columnInt64(1)});
    }
    return info;
}

}  // namespace almanor::cli
