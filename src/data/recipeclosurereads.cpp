/*
 * Builds one SELECT for each table read, keeps it in a slot of its own and runs it again with a
 * new id bound. The public reads hand a slot, a table name and a static field list to firstRow or
 * everyRow. Both get the statement from prepared(), bind the key, step it and have readRow turn
 * the columns into Values in the order of the list. A slot belongs to one table, key and field
 * list for good, since a filled slot is returned without looking at the other arguments.
 */
#include "data/recipeclosurereads.h"

#include "data/database.h"
#include "data/schema.h"

namespace almanor::data {

// One prepared read: its statement and, for each value it gives, the field's
// type (nullopt: the catalog lacks the field, which reads blank).
struct RecipeClosureReads::Read {
    Statement statement;
    std::vector<std::optional<FieldType>> types;
    std::vector<int> columns;  // the statement's column of each value, -1 when absent

    // Gives one value for each requested field, found in the catalog or not, so that callers can
    // index by position. Clearing first also makes a vector usable again after a caller has moved
    // its contents away.
    void readRow(std::vector<Value>& values) const {
        values.clear();
        values.reserve(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            // A column of -1 goes with an empty type, so it never reaches columnValue.
            values.push_back(types[i] ? statement.columnValue(columns[i], *types[i])
                                      : Value(std::string()));
        }
    }
};

namespace {

// Leaves the statement reset on every way out, so that no read holds the
// database after it.
class ResetAfter {
  public:
    // Holds only a reference: the statement must outlive the guard, which it does as part of the
    // Read its slot owns.
    explicit ResetAfter(Statement& statement) : statement_(statement) {}
    ResetAfter(const ResetAfter&) = delete;
    ResetAfter& operator=(const ResetAfter&) = delete;
    ~ResetAfter() { (void)statement_.reset(); }

  private:
    Statement& statement_;
};

// The nutrient names go first, because kIngredientName expects "name" directly behind the last of
// them.
std::vector<std::string_view> ingredientFields() {
    std::vector<std::string_view> fields;
    for (const auto& field : kNutrientFields) {
        fields.push_back(field.name);
    }
    fields.insert(fields.end(), {"name", "shortdec", "fulldec"});
    return fields;
}

}  // namespace

RecipeClosureReads::RecipeClosureReads(Database& database) : database_(database) {}

// Defined here, where Read is complete, as the unique_ptr members need that to delete it.
RecipeClosureReads::~RecipeClosureReads() = default;

// The slot is filled only after everything has succeeded, so a failed call leaves it empty and the
// next call tries again. The pointer returned stays owned by the slot.
Result<RecipeClosureReads::Read*> RecipeClosureReads::prepared(
    std::unique_ptr<Read>& read, std::string_view table, std::string_view keyField,
    const std::vector<std::string_view>& fields, bool firstOnly) {
    if (read) {
        return read.get();
    }
    const TableDef* def = database_.table(table);
    if (def == nullptr) {
        return makeError(ErrorCode::NotFound, "the database has no table " + std::string(table));
    }
    auto made = std::make_unique<Read>();
    std::string sql = "SELECT " + std::string(kRecnoColumn);
    // Column 0 is the record number, so values start at 1. If the second of three fields is
    // missing from the catalog, the columns are 1, -1, 2.
    int column = 1;
    for (std::string_view name : fields) {
        const FieldDef* field = def->field(name);
        if (field == nullptr) {
            made->types.emplace_back();
            made->columns.push_back(-1);
            continue;
        }
        auto quoted = quoteIdentifier(field->name);
        if (!quoted) {
            return quoted.error();
        }
        sql += ", " + *quoted;
        made->types.emplace_back(field->type);
        made->columns.push_back(column++);
    }
    auto quotedTable = quoteIdentifier(def->name);
    if (!quotedTable) {
        return quotedTable.error();
    }
    // The deletion mark is tested row by row ("+"), never through its index,
    // so that the key's index finds the rows.
    sql += " FROM " + *quotedTable + " WHERE +" + std::string(kDeletedColumn) + " = 0";
    if (!keyField.empty()) {
        // A missing key field is an error, while a missing value field merely reads blank: without
        // the key condition the statement would return rows of other ids.
        const FieldDef* key = def->field(keyField);
        if (key == nullptr) {
            return makeError(ErrorCode::NotFound,
                             "the table " + def->name + " has no field " + std::string(keyField));
        }
        auto quotedKey = quoteIdentifier(key->name);
        if (!quotedKey) {
            return quotedKey.error();
        }
        sql += " AND " + *quotedKey + " = ?1";
    }
    // The order settles which row wins when an id occurs twice: with LIMIT 1 it is the one with
    // the lowest record number.
    sql += " ORDER BY " + std::string(kRecnoColumn);
    if (firstOnly) {
        sql += " LIMIT 1";
    }
    auto statement = database_.connection().prepare(sql);
    if (!statement) {
        return statement.error();
    }
    made->statement = std::move(*statement);
    read = std::move(made);
    return read.get();
}

Status RecipeClosureReads::together(const std::function<Status()>& reads) {
    Connection& connection = database_.connection();
    // SQLite refuses a BEGIN inside an open transaction, so the reads run directly in that one.
    if (connection.inTransaction()) {
        return reads();
    }
    auto read = Transaction::begin(connection, Transaction::Mode::Deferred);
    if (!read) {
        return read.error();
    }
    // A failed read returns here, before the commit.
    ALMANOR_TRY(reads());
    return read->commit();
}

// Gives true with `values` filled, false with `values` left as they were, or an error. Callers
// must test the result before using the values.
Result<bool> RecipeClosureReads::firstRow(std::unique_ptr<Read>& slot, std::string_view table,
                                          const std::vector<std::string_view>& fields,
                                          std::int64_t id, std::vector<Value>& values) {
    auto read = prepared(slot, table, "id", fields, true);
    if (!read) {
        return read.error();
    }
    Statement& statement = (*read)->statement;
    // Set up before the bind, so that a failed bind or step also ends in a reset.
    const ResetAfter reset(statement);
    ALMANOR_TRY(statement.bind(1, id));
    auto row = statement.step();
    if (!row) {
        return row.error();
    }
    if (*row) {
        (*read)->readRow(values);
    }
    return *row;
}

// `key` and `keyField` go together. A key field without a key would leave ?1 unbound, which SQLite
// treats as NULL, and no row would match.
Status RecipeClosureReads::everyRow(std::unique_ptr<Read>& slot, std::string_view table,
                                    std::string_view keyField,
                                    const std::vector<std::string_view>& fields,
                                    std::optional<std::int64_t> key,
                                    const std::function<void(std::vector<Value>&)>& onRow) {
    auto read = prepared(slot, table, keyField, fields, false);
    if (!read) {
        return read.error();
    }
    Statement& statement = (*read)->statement;
    const ResetAfter reset(statement);
    if (key) {
        ALMANOR_TRY(statement.bind(1, *key));
    }
    // One vector serves all rows; onRow may move from it, as readRow refills it each time.
    std::vector<Value> values;
    return statement.forEachRow([&](const Statement&) {
        (*read)->readRow(values);
        onRow(values);
    });
}

Result<bool> RecipeClosureReads::ingredient(std::int64_t id, std::vector<Value>& values) {
    static const std::vector<std::string_view> fields = ingredientFields();
    return firstRow(ingredient_, "nutridat", fields, id, values);
}

Result<bool> RecipeClosureReads::recipe(std::int64_t id, std::vector<Value>& values) {
    // The order must stay that of RecipeField: Servings is 4, and "servings" stands at index 4.
    static const std::vector<std::string_view> fields = {"name",  "shortdec", "fulldec",
                                                         "image", "servings", "prodtype"};
    return firstRow(recipe_, "recipegroup", fields, id, values);
}

Status RecipeClosureReads::lines(std::int64_t recipeId, std::vector<std::vector<Value>>& rows) {
    // The order must stay that of LineField: ItemId is 4, and "itemid" stands at index 4.
    static const std::vector<std::string_view> fields = {
        "id", "recipeid", "quan", "portion", "itemid", "itemisrecipe", "expandthis"};
    // Cleared before the read, so a read that fails part way leaves just the rows gathered up to
    // then.
    rows.clear();
    return everyRow(lines_, "recipelist", "recipeid", fields, recipeId,
                    [&](std::vector<Value>& values) { rows.push_back(std::move(values)); });
}

Status RecipeClosureReads::links(std::int64_t itemId, std::vector<Link>& out) {
    static const std::vector<std::string_view> fields = {"allergen", "itemisrecipe"};
    out.clear();
    return everyRow(links_, "alookup", "itemid", fields, itemId, [&](std::vector<Value>& values) {
        out.push_back({valueInteger(values[0]), valueLogical(values[1])});
    });
}

Result<std::optional<std::string>> RecipeClosureReads::allergenName(std::int64_t id) {
    static const std::vector<std::string_view> fields = {"name"};
    std::vector<Value> values;
    auto found = firstRow(allergen_, "allergens", fields, id, values);
    if (!found) {
        return found.error();
    }
    // Keeps a missing row (nullopt) apart from a row whose name is blank (an optional that holds a
    // value).
    return *found ? std::optional<std::string>(valueText(values[0])) : std::nullopt;
}

Status RecipeClosureReads::units(std::vector<Unit>& out) {
    static const std::vector<std::string_view> fields = {"acro", "unit"};
    out.clear();
    // With no key field and no key the statement has no parameter and gives every live row.
    return everyRow(units_, "nlookup", {}, fields, std::nullopt, [&](std::vector<Value>& values) {
        out.push_back({valueText(values[0]), valueText(values[1])});
    });
}

}  // namespace almanor::data
