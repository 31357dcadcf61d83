// What an import does with each item of a document, worked out against the
// book of the data directory before anything is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/result.h"
#include "exchange/book.h"
#include "exchange/book_store.h"
#include "exchange/exchange.h"

namespace almanor::exchange {

// What is written for one item of the document.
enum class Write {
    None,     // matched, or a conflict kept: the stored item stays
    Insert,   // new, or a conflict copied: a new row
    Replace,  // a conflict replaced: the stored row takes the document's contents
};

// The plan of one kind of item: per document item (in document order) the
// write and the id it has in the data directory (a new one for an insert).
struct KindPlan {
    std::vector<Write> writes;
    std::vector<std::int64_t> targetIds;
    std::vector<std::string> targetKeys;  // the key stored for the item
    std::int64_t inserts() const;
};

class MergePlan {
  public:
    // Matches the document's items with the stored book's (by key, else by
    // path) and decides each. Inserted items get ids from `firstNewId`, a
    // function giving the first id of a block per table and count; a dry
    // run hands out numbers no stored item has. Refuses (InvalidArgument,
    // naming the JSON path) a plan under which a recipe would include itself.
    // `unstoredKeys` are the keys reading the stored book gave items that had
    // none stored.
    static data::Result<MergePlan> make(
        const Book& document, const Book& stored, const std::vector<StoredKey>& unstoredKeys,
        const ImportOptions& options,
        const std::function<data::Result<std::int64_t>(const std::string& table,
                                                       std::int64_t count)>& firstNewId);

    KindPlan groups, ingredients, headings, recipes, allergens;
    // The formatting words: per document word its write; `replaceAllWords`
    // when the table takes the document's words as they are (an import into
    // a data directory without a book).
    std::vector<Write> words;
    bool replaceAllWords = false;
    std::vector<StoredKey> keys;  // keys to store
    std::vector<ImportItem> report;
};

}  // namespace almanor::exchange
