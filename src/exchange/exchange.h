// The exchange document: a whole recipe book, or a part of it, as one JSON
// document (docs/exchange.md, share/exchange/almanor-exchange.schema.json),
// written from a data directory and read back into one, on both engines.
//
// Every group, ingredient, heading, recipe and allergen carries a stable key
// (a random UUID given once and kept in the store's `exchkeys` table), so an
// item is known again after it moved between databases; names and paths stand
// beside the keys for people.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::exchange {

// The largest document an import reads (bytes).
inline constexpr std::uint64_t kMaxDocumentBytes = 512ull * 1024 * 1024;

// What an export writes: the whole book when both lists are empty; otherwise
// the recipes and ingredients named by id with everything their lines need
// (sub-recipes, their ingredients, the allergens assigned to any of them, and
// the groups and headings above them).
struct ExportSelection {
    std::vector<std::int64_t> recipeIds;
    std::vector<std::int64_t> ingredientIds;
    bool whole() const { return recipeIds.empty() && ingredientIds.empty(); }
};

// The document of `selection` as text (UTF-8, ends with a line break). Gives
// stored keys to the items that have none yet (one transaction), so the
// database must be writable. NotFound names an id that is not in the book.
data::Result<std::string> exportDocument(data::Workspace& workspace,
                                         const ExportSelection& selection);

// exportDocument written to `target` through the output rule
// (data::OutputFile): refused for a folder, a device or a file of the data
// directory; an existing file is replaced only by a complete document.
data::Status exportToFile(data::Workspace& workspace, const ExportSelection& selection,
                          const std::filesystem::path& target);

// What an import does with an item that exists in the data directory with
// other contents.
enum class ConflictChoice { Keep, Replace, Copy };

struct ImportOptions {
    // false: the data directory must hold no book (no database yet, or one
    // with no groups, ingredients, headings or recipes); true: the document is
    // merged into the book there.
    bool merge = false;
    // true: the report says what would change, nothing is written.
    bool dryRun = false;
    ConflictChoice onConflict = ConflictChoice::Keep;
    std::uint64_t maxBytes = kMaxDocumentBytes;
    // For a data directory that has no database yet: the new one is made with
    // this cipher (none: a plain file).
    std::optional<data::CipherSettings> cipher;
};

enum class ItemKind { Group, Ingredient, Heading, Recipe, Allergen, FormattingWord };

// New: not in the book, added. Matched: found by key or by path, same
// contents, nothing to do. Conflict: found, other contents; `resolution` says
// what the choice did ("kept", "replaced", "copied").
enum class Outcome { New, Matched, Conflict };

struct ImportItem {
    ItemKind kind = ItemKind::Ingredient;
    Outcome outcome = Outcome::New;
    std::string key;         // the document's key ("" for a formatting word)
    std::string path;        // the item's group or heading path and name, "/" between
    std::string jsonPath;    // where the document holds it ("$.recipes[3]")
    std::string resolution;  // conflicts: "kept", "replaced" or "copied"
    bool matchedByKey = false;
};

struct ImportReport {
    std::vector<ImportItem> items;  // in the document's order, kind by kind
    bool written = false;           // false for a dry run
    int count(Outcome outcome) const;
};

// Reads the document in `file` (at most options.maxBytes) and imports it into
// the data directory `directory` in one transaction: all of it or nothing.
// A directory without a database gets a new one holding the book (made in the
// empty folder, as almanor-cli init makes one; a failed import removes it
// again). Refusals
// (InvalidArgument) name the JSON path of the fault, e.g.
// "$.recipes[12].lines[3].item: no item has the key ...": a document not of
// the format, of a newer structure, with a key twice, a reference to a key it
// does not hold, a value its field cannot hold, over the size limit, a merge
// that would make a recipe include itself. Nothing is written then.
data::Result<ImportReport> importFile(const std::filesystem::path& file,
                                      const std::filesystem::path& directory,
                                      const ImportOptions& options);

// As importFile, with the document given as text.
data::Result<ImportReport> importDocument(const std::string& text,
                                          const std::filesystem::path& directory,
                                          const ImportOptions& options);

// As importDocument, into the database of an open workspace (the program's
// screens; no transaction of the workspace may be running). With
// options.merge false the database must hold no book.
data::Result<ImportReport> importDocument(const std::string& text, data::Workspace& workspace,
                                          const ImportOptions& options);

// The words the report and almanor-cli use: "group", "ingredient", "heading",
// "recipe", "allergen", "formatting word"; "new", "matched", "conflict".
const char* kindName(ItemKind kind);
const char* outcomeName(Outcome outcome);

}  // namespace almanor::exchange
