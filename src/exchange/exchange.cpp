/*
 * Moves a recipe book between a data directory and the text of an exchange document. An export
 * reads the stored book, saves keys for items that had none, narrows the book to the selection and
 * hands it to writeDocument. An import parses the text before it touches the directory, lets
 * MergePlan::make decide what happens to each item, and gives the plan to writePlan unless it is a
 * dry run. Both forms of importDocument meet in importInto; the directory form first opens or
 * creates the database.
 */
#include "exchange/exchange.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data/database.h"
#include "data/datadir.h"
#include "data/keys.h"
#include "data/output_target.h"
#include "data/server_config.h"
#include "data/workspace.h"
#include "exchange/book_store.h"
#include "exchange/book_writes.h"
#include "exchange/document.h"
#include "exchange/mergeplan.h"

namespace almanor::exchange {

namespace fs = std::filesystem;
using data::Result;
using data::Status;

namespace {

// Saves the given keys in a transaction of its own, so none may be running when it is called. With
// an empty list it returns before a transaction begins.
Status storeNewKeys(data::Workspace& ws, const std::vector<StoredKey>& keys) {
    if (keys.empty()) {
        return {};
    }
    ALMANOR_TRY(ws.beginTransaction());
    Status status = storeKeys(ws, keys);
    if (status) {
        status = ws.endTransaction();
    }
    // Reached with a failure from storeKeys as well as one from endTransaction. The status
    // returned is that first failure; what rollback does is not reported.
    if (!status) {
        ws.rollback();
    }
    return status;
}

// The part of the book the selection names, with everything its items need.
Result<Book> selected(const Book& book, const ExportSelection& selection) {
    const BookIndex index(book);
    std::set<std::int64_t> recipes, ingredients, allergens, groups, headings;
    std::vector<std::int64_t> pending;
    // Ids chosen by the caller are checked before anything is collected, so one unknown id refuses
    // the whole export instead of leaving an item out silently.
    for (std::int64_t id : selection.recipeIds) {
        if (index.recipes.count(id) == 0) {
            return data::makeError(
                data::ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::exchange", "no recipe has the id %1"),
                              {std::to_string(id)}));
        }
        pending.push_back(id);
    }
    for (std::int64_t id : selection.ingredientIds) {
        if (index.ingredients.count(id) == 0) {
            return data::makeError(
                data::ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::exchange", "no ingredient has the id %1"),
                              {std::to_string(id)}));
        }
        ingredients.insert(id);
    }
    // Follows sub-recipes to any depth. The insert into recipes marks a recipe as visited, so one
    // that is used twice is expanded once, and recipes that include each other cannot keep the
    // loop running. If recipe 5 uses recipe 7 and ingredient 2, and recipe 7 uses ingredient 3,
    // recipes ends as 5 and 7, and ingredients gains 2 and 3.
    while (!pending.empty()) {
        const std::int64_t id = pending.back();
        pending.pop_back();
        if (!recipes.insert(id).second) {
            continue;
        }
        for (const auto& line : book.recipes[index.recipes.at(id)].lines) {
            if (line.itemIsRecipe) {
                pending.push_back(line.itemId);
            } else {
                ingredients.insert(line.itemId);
            }
        }
    }
    // Adds a node and those above it to out, ending at id 0, at a node already in out or at one
    // missing from the index. Ending at a known node loses nothing, since its ancestors were
    // followed when it was added; it also ends a walk through parents that form a circle.
    auto ancestors = [](const std::vector<TreeNode>& nodes,
                        const std::map<std::int64_t, std::size_t>& nodeIndex, std::int64_t id,
                        std::set<std::int64_t>& out) {
        while (id != 0 && out.insert(id).second) {
            auto it = nodeIndex.find(id);
            if (it == nodeIndex.end()) {
                break;
            }
            id = nodes[it->second].parentId;
        }
    };
    Book part;
    // The structure and the formatting words belong to the book as a whole, so a part carries them
    // unfiltered.
    part.structure = book.structure;
    part.formatting = book.formatting;
    // Walking the lists of the book, not the id sets, keeps the order of the book. Ingredients and
    // recipes must come before the other kinds, because these two loops fill the allergen, group
    // and heading sets that the later loops filter by.
    for (const auto& item : book.ingredients) {
        if (ingredients.count(item.id) != 0) {
            part.ingredients.push_back(item);
            allergens.insert(item.allergenIds.begin(), item.allergenIds.end());
            ancestors(book.groups, index.groups, item.parentId, groups);
        }
    }
    for (const auto& recipe : book.recipes) {
        if (recipes.count(recipe.id) != 0) {
            part.recipes.push_back(recipe);
            allergens.insert(recipe.allergenIds.begin(), recipe.allergenIds.end());
            ancestors(book.headings, index.headings, recipe.parentId, headings);
        }
    }
    for (const auto& group : book.groups) {
        if (groups.count(group.id) != 0) {
            part.groups.push_back(group);
        }
    }
    for (const auto& heading : book.headings) {
        if (headings.count(heading.id) != 0) {
            part.headings.push_back(heading);
        }
    }
    for (const auto& allergen : book.allergens) {
        if (allergens.count(allergen.id) != 0) {
            part.allergens.push_back(allergen);
        }
    }
    return part;
}

// The highest id of each table in the book: a dry run numbers new items past it.
std::int64_t highestId(const Book& book, const std::string& table) {
    // Starting at 0 makes the first new number 1 when the table has no items.
    std::int64_t top = 0;
    auto scan = [&top](const auto& items) {
        for (const auto& item : items) {
            top = std::max(top, item.id);
        }
    };
    if (table == "foodgroups") {
        scan(book.groups);
    } else if (table == "nutridat") {
        scan(book.ingredients);
    } else if (table == "recipegroup") {
        // Headings and recipes are rows of one table and share its ids. With headings up to 12 and
        // recipes up to 40 the result must be 40, or a new heading would get the number of a
        // recipe.
        scan(book.headings);
        scan(book.recipes);
    } else if (table == "allergens") {
        scan(book.allergens);
    }
    return top;
}

Result<ImportReport> importInto(const Book& doc, data::Workspace& ws,
                                const ImportOptions& options) {
    std::vector<StoredKey> unstored;
    // Unlike exportDocument, this does not save the new keys at once. They go to the plan, where a
    // stored item found by path can take the key of the document instead.
    auto stored = readStoredBook(ws, unstored);
    if (!stored) {
        return stored.error();
    }
    // Tested for a dry run too, so that it is refused wherever the real import would be.
    if (!options.merge && !stored->holdsNoItems()) {
        return data::makeError(
            data::ErrorCode::AlreadyExists,
            data::message(ALMANOR_TEXT("almanor::exchange",
                                       "the data directory %1 holds a book already; merge the "
                                       "document into it instead"),
                          {ws.database().directory().string()}));
    }
    auto firstNewId = [&](const std::string& table, std::int64_t count) -> Result<std::int64_t> {
        if (options.dryRun) {
            // This ignores count and gives the same number on every call, which works because
            // MergePlan::make asks at most once per table.
            return highestId(*stored, table) + 1;
        }
        return data::reserveIds(ws.database(), table, count);
    };
    auto plan = MergePlan::make(doc, *stored, unstored, options, firstNewId);
    if (!plan) {
        return plan.error();
    }
    ImportReport report;
    // The report is moved out here, so the plan that writePlan receives no longer holds it.
    report.items = std::move(plan->report);
    if (!options.dryRun) {
        ALMANOR_TRY(writePlan(ws, doc, *stored, *plan));
        report.written = true;
    }
    return report;
}

// Either file is enough: a directory that has just the server configuration is opened as it is,
// not set up anew. The error_code overloads report failure without throwing.
bool holdsDatabase(const fs::path& directory) {
    std::error_code ec;
    return fs::exists(directory / data::kDatabaseFileName, ec) ||
           fs::exists(directory / data::kServerConfigFileName, ec);
}

Result<std::string> readText(const fs::path& file, std::uint64_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    std::ifstream stream(file, std::ios::binary);
    // The error must be tested before the size: when file_size fails it returns the largest
    // possible number, and a missing file would be reported as too large.
    if (ec || !stream) {
        return data::makeError(
            data::ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::exchange", "cannot read the document %1"),
                          {file.string()}));
    }
    if (size > maxBytes) {
        return data::makeError(
            data::ErrorCode::InvalidArgument,
            data::message(
                ALMANOR_TEXT("almanor::exchange", "the document is refused at %1: %2"),
                {"$", "the document is larger than " + std::to_string(maxBytes) + " bytes"}));
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace

int ImportReport::count(Outcome outcome) const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const ImportItem& item) {
        return item.outcome == outcome;
    }));
}

Result<std::string> exportDocument(data::Workspace& ws, const ExportSelection& selection) {
    std::vector<StoredKey> newKeys;
    auto book = readStoredBook(ws, newKeys);
    if (!book) {
        return book.error();
    }
    // Saved before any text is made. Otherwise a document could carry keys the database does not
    // know, and its items would not be found by key when it comes back. Keys of items outside the
    // selection are saved as well.
    ALMANOR_TRY(storeNewKeys(ws, newKeys));
    if (selection.whole()) {
        return writeDocument(*book);
    }
    auto part = selected(*book, selection);
    if (!part) {
        return part.error();
    }
    return writeDocument(*part);
}

Status exportToFile(data::Workspace& ws, const ExportSelection& selection, const fs::path& target) {
    // The target is examined before the export runs, so a refused target leaves no new keys in the
    // database.
    auto output = data::OutputFile::begin(target, {ws.database().directory()});
    if (!output) {
        return output.error();
    }
    auto text = exportDocument(ws, selection);
    if (!text) {
        return text.error();
    }
    {
        std::ofstream stream(output->temporary(), std::ios::binary | std::ios::trunc);
        stream.write(text->data(), static_cast<std::streamsize>(text->size()));
        // Closing flushes the buffer, so the test below also catches a disk that fills up at the
        // last moment. On failure the function returns before commit.
        stream.close();
        if (!stream) {
            return data::makeError(
                data::ErrorCode::Io,
                data::message(ALMANOR_TEXT("almanor::exchange", "cannot write %1"),
                              {output->temporary().string()}));
        }
    }
    return output->commit();
}

Result<ImportReport> importDocument(const std::string& text, data::Workspace& ws,
                                    const ImportOptions& options) {
    auto doc = readDocument(text, options.maxBytes);
    if (!doc) {
        return doc.error();
    }
    return importInto(*doc, ws, options);
}

Result<ImportReport> importDocument(const std::string& text, const fs::path& directory,
                                    const ImportOptions& options) {
    // Parsing comes first, so a document that is refused creates no database and opens none.
    auto doc = readDocument(text, options.maxBytes);
    if (!doc) {
        return doc.error();
    }
    if (holdsDatabase(directory)) {
        auto ws = data::Workspace::open(directory, options.cipher);
        if (!ws) {
            return ws.error();
        }
        return importInto(*doc, **ws, options);
    }
    if (options.dryRun) {
        // What a new data directory would get: its own allergens and words
        // are those of every new one, so they are compared in memory.
        ImportOptions fresh = options;
        fresh.merge = false;
        auto plan = MergePlan::make(*doc, Book{}, {}, fresh,
                                    [](const std::string&, std::int64_t) -> Result<std::int64_t> {
                                        // Any number will do: the report is complete before ids
                                        // are drawn, and its items hold no id.
                                        return std::int64_t{1};
                                    });
        if (!plan) {
            return plan.error();
        }
        ImportReport report;
        report.items = std::move(plan->report);
        return report;
    }
    data::InitOptions init;
    init.cipher = options.cipher;
    ALMANOR_TRY(data::initDirectory(directory, init));
    // The workspace lives inside this lambda, so it is destroyed before the clean-up below removes
    // the files it had open.
    auto imported = [&]() -> Result<ImportReport> {
        auto ws = data::Workspace::open(directory, options.cipher);
        if (!ws) {
            return ws.error();
        }
        ImportOptions into = options;
        // A caller may ask for a merge into a folder without a database. The new one holds no book
        // yet, so the import runs as a first one, and the document wins over the allergens and
        // words that are there from the start.
        into.merge = false;
        return importInto(*doc, **ws, into);
    }();
    if (!imported) {
        // The folder was empty: what the import made goes again.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(directory, ec)) {
            fs::remove_all(entry.path(), ec);
        }
    }
    return imported;
}

Result<ImportReport> importFile(const fs::path& file, const fs::path& directory,
                                const ImportOptions& options) {
    // The limit is applied twice: here to the size of the file, before it is loaded, and again by
    // readDocument to the text.
    auto text = readText(file, options.maxBytes);
    if (!text) {
        return text.error();
    }
    return importDocument(*text, directory, options);
}

const char* kindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::Group:
            return "group";
        case ItemKind::Ingredient:
            return "ingredient";
        case ItemKind::Heading:
            return "heading";
        case ItemKind::Recipe:
            return "recipe";
        case ItemKind::Allergen:
            return "allergen";
        case ItemKind::FormattingWord:
            return "formatting word";
    }
    return "item";
}

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::New:
            return "new";
        case Outcome::Matched:
            return "matched";
        case Outcome::Conflict:
            return "conflict";
    }
    return "";
}

}  // namespace almanor::exchange
