// The reads of a recipe's closure: the stored rows one recipe's calculation,
// label and report need, each read by its id (a recipe's lines by the recipe,
// an item's allergen links by the item), never a whole table. Live rows only;
// where damaged data holds an id twice, the first in record order, as a seek
// of the table's index finds it. The statements are prepared once per reader
// and kept; every read binds its id. Values are read with the field types of
// the database's own catalog, so they are what a cursor of the table holds
// (a field the catalog lacks reads blank).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/nutrients.h"
#include "data/result.h"
#include "data/sql.h"
#include "data/value.h"

namespace almanor::data {

class Database;

class RecipeClosureReads {
  public:
    // The fields read of each table, in this order.
    // nutridat: every field of kNutrientFields, then name, shortdec, fulldec.
    static constexpr std::size_t kIngredientName = kNutridatFieldCount;
    // recipegroup: name, shortdec, fulldec, image, servings, prodtype.
    enum RecipeField : std::size_t { Name, Shortdec, Fulldec, Image, Servings, Prodtype };
    // recipelist: id, recipeid, quan, portion, itemid, itemisrecipe, expandthis.
    enum LineField : std::size_t { Id, RecipeId, Quan, Portion, ItemId, ItemIsRecipe, ExpandThis };

    struct Link {
        std::int64_t allergen = 0;
        bool itemIsRecipe = false;
    };
    struct Unit {
        std::string acro;  // as stored
        std::string unit;
    };

    explicit RecipeClosureReads(Database& database);
    ~RecipeClosureReads();
    RecipeClosureReads(const RecipeClosureReads&) = delete;
    RecipeClosureReads& operator=(const RecipeClosureReads&) = delete;

    // The `nutridat` row of an id (false when there is none): its values in
    // the order above.
    Result<bool> ingredient(std::int64_t id, std::vector<Value>& values);
    // The `recipegroup` row of an id (false when there is none).
    Result<bool> recipe(std::int64_t id, std::vector<Value>& values);
    // The `recipelist` rows of a recipe in record order, each a set of values
    // in the order above. Replaces the contents of `rows`.
    Status lines(std::int64_t recipeId, std::vector<std::vector<Value>>& rows);
    // The `alookup` rows of an item id (ingredient or recipe) in record order.
    Status links(std::int64_t itemId, std::vector<Link>& out);
    // The `name` of the `allergens` row of an id; nullopt when there is none.
    Result<std::optional<std::string>> allergenName(std::int64_t id);
    // Every `nlookup` row's `acro` and `unit` in record order (a small table).
    Status units(std::vector<Unit>& out);

    // Runs `reads` (reads of this reader) as one read of the store: the rows
    // as one moment left them, the database's lock taken once. Inside a
    // transaction of the connection they are simply part of it.
    Status together(const std::function<Status()>& reads);

  private:
    struct Read;
    // The read of `fields` of `table` by `keyField`, prepared on first use.
    Result<Read*> prepared(std::unique_ptr<Read>& read, std::string_view table,
                           std::string_view keyField, const std::vector<std::string_view>& fields,
                           bool firstOnly);
    // The first row (in record order) of `table` whose `id` is `id`, into
    // `values`; false when there is none.
    Result<bool> firstRow(std::unique_ptr<Read>& slot, std::string_view table,
                          const std::vector<std::string_view>& fields, std::int64_t id,
                          std::vector<Value>& values);
    // Each row of `table` whose `keyField` is `key` (none: every row), in
    // record order, its values given to `onRow`.
    Status everyRow(std::unique_ptr<Read>& slot, std::string_view table, std::string_view keyField,
                    const std::vector<std::string_view>& fields, std::optional<std::int64_t> key,
                    const std::function<void(std::vector<Value>&)>& onRow);

    Database& database_;
    std::unique_ptr<Read> ingredient_;
    std::unique_ptr<Read> recipe_;
    std::unique_ptr<Read> lines_;
    std::unique_ptr<Read> links_;
    std::unique_ptr<Read> allergen_;
    std::unique_ptr<Read> units_;
};

}  // namespace almanor::data
