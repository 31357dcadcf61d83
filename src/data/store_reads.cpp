/*
 * Answers fixed questions about stored rows with SQL kept here, and adds rows in bulk. The
 * single-id reads of the recipe graph go through keptIds and keptText, which use statements the
 * connection keeps prepared; the list reads go through readRows, which prepares its SQL on each
 * call and turns every row into a value with a small reader. Where an older structure may lack a
 * table or field, some reads ask the loaded catalogue before preparing SQL that names it. A failed
 * read returns its error and never a partial list. appendRows is the one writer and runs
 * appendTable for each table inside a single transaction.
 */
#include "data/store_reads.h"

#include <optional>
#include <utility>

#include "data/database.h"
#include "data/sql.h"
#include "data/text.h"

namespace almanor::data {

namespace {

// The recipe graph is walked line by line: its reads are kept prepared.
constexpr std::string_view kRecipeUsersSql =
    "SELECT l.recipeid FROM recipelist l JOIN recipegroup g ON g.id = l.recipeid AND "
    "+g._deleted = 0 WHERE +l._deleted = 0 AND l.itemisrecipe <> 0 AND l.itemid = ?1 "
    "ORDER BY l._recno";
// The join is on the line's item, so here the child must be live, while the query above requires
// the using recipe to be live. Neither query checks that the recipe passed as ?1 is itself live.
constexpr std::string_view kChildRecipesSql =
    "SELECT l.itemid FROM recipelist l JOIN recipegroup g ON g.id = l.itemid AND "
    "+g._deleted = 0 WHERE +l._deleted = 0 AND l.itemisrecipe <> 0 AND l.recipeid = ?1 "
    "ORDER BY l._recno";
// A line whose itemisrecipe is NULL satisfies neither `= 0` here nor `<> 0` above, so it appears
// in neither child list.
constexpr std::string_view kChildIngredientsSql =
    "SELECT l.itemid FROM recipelist l WHERE +l._deleted = 0 AND "
    "l.itemisrecipe = 0 AND l.recipeid = ?1 ORDER BY l._recno";
// If several live rows share an id, the one with the lowest record number gives the name. In
// SQLite the unary plus keeps the `_deleted` term from being used to choose an index, which leaves
// the search to the id.
constexpr std::string_view kRecipeNameSql =
    "SELECT name FROM recipegroup WHERE id = ?1 AND +_deleted = 0 ORDER BY _recno LIMIT 1";
constexpr std::string_view kIngredientNameSql =
    "SELECT name FROM nutridat WHERE id = ?1 AND +_deleted = 0 ORDER BY _recno LIMIT 1";

// The first column of every row that a kept read over one id returns.
Result<std::vector<std::int64_t>> keptIds(Database& database, std::string_view sql,
                                          std::int64_t id) {
    auto statement = database.connection().prepareKept(sql);
    if (!statement) {
        return statement.error();
    }
    ALMANOR_TRY((*statement)->bind(1, id));
    std::vector<std::int64_t> ids;
    ALMANOR_TRY(
        (*statement)->forEachRow([&ids](Statement& row) { ids.push_back(row.columnInt64(0)); }));
    return ids;
}

// The first column of the first row that a kept read over one id returns.
Result<std::optional<std::string>> keptText(Database& database, std::string_view sql,
                                            std::int64_t id) {
    auto statement = database.connection().prepareKept(sql);
    if (!statement) {
        return statement.error();
    }
    ALMANOR_TRY((*statement)->bind(1, id));
    auto row = (*statement)->step();
    if (!row) {
        return row.error();
    }
    // A missing row is not an error: the caller gets an empty optional, which stays distinct from
    // a live row whose name is empty.
    if (!*row) {
        return std::optional<std::string>();
    }
    return std::optional<std::string>((*statement)->columnText(0));
}

// The rows a read (over one id, or none) returns, each made by `read`.
template <typename Row, typename Read>
Result<std::vector<Row>> readRows(Database& database, std::string_view sql,
                                  std::optional<std::int64_t> id, Read read) {
    auto statement = database.connection().prepare(sql);
    if (!statement) {
        return statement.error();
    }
    // `id` must be given exactly when the SQL contains ?1, because this is the only place where a
    // parameter is bound.
    if (id) {
        ALMANOR_TRY(statement->bind(1, *id));
    }
    std::vector<Row> rows;
    ALMANOR_TRY(statement->forEachRow([&](Statement& row) { rows.push_back(read(row)); }));
    return rows;
}

// Depends on the column order of the SQL: the id first, then the text, which is a name or, for
// foodCodes, a code.
IdName idName(Statement& row) {
    return {row.columnInt64(0), row.columnText(1)};
}

// Reads both columns as 64-bit integers; the queries that use it cast parentid to BIGINT so that
// the second column arrives as one.
IdParent idParent(Statement& row) {
    return {row.columnInt64(0), row.columnInt64(1)};
}

}  // namespace

Result<std::vector<std::int64_t>> recipeUsers(Database& database, std::int64_t recipeId) {
    return keptIds(database, kRecipeUsersSql, recipeId);
}

Result<std::vector<std::int64_t>> childRecipes(Database& database, std::int64_t recipeId) {
    return keptIds(database, kChildRecipesSql, recipeId);
}

Result<std::vector<std::int64_t>> childIngredients(Database& database, std::int64_t recipeId) {
    return keptIds(database, kChildIngredientsSql, recipeId);
}

Result<std::optional<std::string>> recipeName(Database& database, std::int64_t id) {
    return keptText(database, kRecipeNameSql, id);
}

Result<std::optional<std::string>> ingredientName(Database& database, std::int64_t id) {
    return keptText(database, kIngredientNameSql, id);
}

// DISTINCT folds a recipe that has the ingredient on three lines into one row. The two sort keys
// are also the two selected columns, so sorting cannot bring the duplicates back.
Result<std::vector<IdName>> ingredientUses(Database& database, std::int64_t ingredientId) {
    return readRows<IdName>(
        database,
        "SELECT DISTINCT g.id, g.name FROM recipelist l JOIN recipegroup g ON g.id = l.recipeid "
        "AND +g._deleted = 0 WHERE +l._deleted = 0 AND l.itemid = ?1 AND l.itemisrecipe = 0 "
        "ORDER BY g.name, g.id",
        ingredientId, idName);
}

// Uses the same join and conditions as ingredientUses, so it is true exactly when that list would
// not be empty, but LIMIT 1 lets it stop at the first match.
Result<bool> ingredientUsed(Database& database, std::int64_t ingredientId) {
    auto statement = database.connection().prepare(
        "SELECT 1 FROM recipelist l JOIN recipegroup g ON g.id = l.recipeid AND +g._deleted = 0 "
        "WHERE +l._deleted = 0 AND l.itemid = ?1 AND l.itemisrecipe = 0 LIMIT 1");
    if (!statement) {
        return statement.error();
    }
    ALMANOR_TRY(statement->bind(1, ingredientId));
    // The step's result is the answer: true when a row came, false when there was none, and an
    // error is passed on as it is.
    return statement->step();
}

Result<std::vector<IdName>> ingredientNames(Database& database) {
    return readRows<IdName>(database,
                            "SELECT id, name FROM nutridat WHERE +_deleted = 0 ORDER BY _recno",
                            std::nullopt, idName);
}

Result<std::vector<IdName>> recipeNames(Database& database) {
    return readRows<IdName>(database,
                            "SELECT id, name FROM recipegroup WHERE +_deleted = 0 ORDER BY _recno",
                            std::nullopt, idName);
}

Result<std::vector<IdParent>> groupParents(Database& database) {
    return readRows<IdParent>(database,
                              "SELECT id, CAST(parentid AS BIGINT) FROM foodgroups WHERE "
                              "+_deleted = 0 ORDER BY _recno",
                              std::nullopt, idParent);
}

Result<std::vector<IdParent>> ingredientParents(Database& database) {
    return readRows<IdParent>(database,
                              "SELECT id, CAST(parentid AS BIGINT) FROM nutridat WHERE "
                              "+_deleted = 0 ORDER BY _recno",
                              std::nullopt, idParent);
}

// The two variants split the live rows without overlap or gap. COALESCE matters for that: with
// image NULL, `image <> 2` would be NULL and the row would be in neither list, whereas 0 <> 2 puts
// it among the headings.
Result<std::vector<IdParent>> recipeParents(Database& database, bool recipes) {
    return readRows<IdParent>(database,
                              recipes
                                  ? "SELECT id, CAST(parentid AS BIGINT) FROM recipegroup WHERE "
                                    "+_deleted = 0 AND image = 2 ORDER BY _recno"
                                  : "SELECT id, CAST(parentid AS BIGINT) FROM recipegroup WHERE "
                                    "+_deleted = 0 AND COALESCE(image, 0) <> 2 ORDER BY _recno",
                              std::nullopt, idParent);
}

// The itemisrecipe test is needed because links of recipes and ingredients share alookup, where an
// equal itemid can mean either. A link to a deleted allergen drops out through the join, and two
// live links to one allergen give its name twice.
Result<std::vector<std::string>> ingredientAllergenNames(Database& database,
                                                         std::int64_t ingredientId) {
    return readRows<std::string>(
        database,
        "SELECT a.name FROM alookup l JOIN allergens a ON a.id = l.allergen AND +a._deleted = 0 "
        "WHERE +l._deleted = 0 AND l.itemid = ?1 AND l.itemisrecipe = 0 ORDER BY l._recno",
        ingredientId, [](Statement& row) { return row.columnText(0); });
}

Result<std::vector<AllergenNames>> allergenUsNames(Database& database) {
    const TableDef* allergens = database.table("allergens");
    if (allergens == nullptr) {
        return std::vector<AllergenNames>();
    }
    // Naming a column the table lacks would make the prepare fail. The literal NULL keeps three
    // columns in either case, so one reader serves both structures.
    const std::string_view sql =
        allergens->field("usname") != nullptr
            ? "SELECT id, name, usname FROM allergens WHERE +_deleted = 0 ORDER BY _recno"
            : "SELECT id, name, NULL FROM allergens WHERE +_deleted = 0 ORDER BY _recno";
    return readRows<AllergenNames>(database, sql, std::nullopt, [](Statement& row) {
        // Unlike ingredientAllergenNames, this trims both names, so "Milk   " becomes "Milk".
        // trimBlanksRight only returns a view, hence the copy into a string.
        return AllergenNames{row.columnInt64(0), std::string(trimBlanksRight(row.columnText(1))),
                             std::string(trimBlanksRight(row.columnText(2)))};
    });
}

Result<std::vector<FoodNote>> foodNotes(Database& database, std::int64_t foodId) {
    if (!database.hasTable("ndnotes")) {
        return std::vector<FoodNote>();
    }
    // The name comes from a scalar subquery and not from a join, so a note without a matching
    // nutrient is still returned, and one matching two nutrients is returned once. Trimming both
    // sides lets codes match whatever padding each table uses.
    const std::string_view sql =
        database.hasTable("nlookup")
            ? "SELECT n.ndacro, n.content, (SELECT l.name FROM nlookup l WHERE +l._deleted = 0 "
              "AND rtrim(l.acro) = rtrim(n.ndacro) ORDER BY l._recno LIMIT 1) "
              "FROM ndnotes n WHERE +n._deleted = 0 AND n.ndid = ?1 ORDER BY n._recno"
            : "SELECT n.ndacro, n.content, NULL FROM ndnotes n WHERE +n._deleted = 0 AND "
              "n.ndid = ?1 ORDER BY n._recno";
    return readRows<FoodNote>(database, sql, foodId, [](Statement& row) {
        return FoodNote{row.columnText(0), row.columnText(1), row.columnText(2)};
    });
}

Result<std::vector<IdName>> foodCodes(Database& database, std::optional<std::int64_t> foodId) {
    const TableDef* foods = database.table("nutridat");
    if (foods == nullptr || foods->field("foodcode") == nullptr) {
        return std::vector<IdName>();
    }
    // The choice of SQL and the binding in readRows test the same optional, so ?1 is present
    // exactly when a value is bound. A food whose code is NULL fails the comparison and is left
    // out.
    return readRows<IdName>(database,
                            foodId ? "SELECT id, rtrim(foodcode) FROM nutridat WHERE +_deleted = 0 "
                                     "AND id = ?1 AND rtrim(foodcode) <> '' ORDER BY _recno"
                                   : "SELECT id, rtrim(foodcode) FROM nutridat WHERE +_deleted = 0 "
                                     "AND rtrim(foodcode) <> '' ORDER BY _recno",
                            foodId, idName);
}

Result<std::vector<TableCount>> tableCounts(Database& database) {
    std::vector<TableCount> counts;
    for (const std::string& name : database.tableNames()) {
        auto quoted = quoteIdentifier(name);
        if (!quoted) {
            return quoted.error();
        }
        // A table name cannot be a bound parameter, so it is quoted into the text. sum over no
        // rows is NULL, and coalesce turns that into 0: an empty table counts 0 and 0, one with
        // three live rows and one deleted counts 3 and 1.
        auto statement = database.connection().prepare(
            "SELECT coalesce(sum(CASE WHEN _deleted = 0 THEN 1 ELSE 0 END), 0),"
            " coalesce(sum(CASE WHEN _deleted <> 0 THEN 1 ELSE 0 END), 0) FROM " +
            *quoted);
        if (!statement) {
            return statement.error();
        }
        // An aggregate without GROUP BY gives exactly one row, even for an empty table, so only
        // the error needs testing.
        auto row = statement->step();
        if (!row) {
            return row.error();
        }
        counts.push_back({name, statement->columnInt64(0), statement->columnInt64(1)});
    }
    return counts;
}

namespace {

// Builds one INSERT with a mark per field, for two fields `(a, b) VALUES (?, ?)` with the names
// quoted, and runs it for each row. `_recno` and `_deleted` are not added to the field list, so
// the table itself supplies them.
Status appendTable(Connection& connection, const NewRows& rows) {
    auto table = quoteIdentifier(rows.table);
    if (!table) {
        return table.error();
    }
    std::string sql = "INSERT INTO " + *table + " (";
    std::string marks;
    for (std::size_t i = 0; i < rows.fields.size(); ++i) {
        auto field = quoteIdentifier(rows.fields[i]);
        if (!field) {
            return field.error();
        }
        sql += (i == 0 ? "" : ", ") + *field;
        marks += i == 0 ? "?" : ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    auto insert = connection.prepare(sql);
    if (!insert) {
        return insert.error();
    }
    // One vector serves all rows, so a value that `fill` does not overwrite carries over from the
    // row before.
    std::vector<Value> values(rows.fields.size());
    for (std::size_t row = 0; row < rows.count; ++row) {
        ALMANOR_TRY(rows.fill(row, values));
        // The statement has already run for the previous row and must be reset before new values
        // can be bound.
        ALMANOR_TRY(insert->reset());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Parameters count from 1 and the vector from 0, so values[0] goes to position 1.
            ALMANOR_TRY(insert->bind(static_cast<int>(i) + 1, values[i]));
        }
        ALMANOR_TRY(insert->run());
    }
    return {};
}

}  // namespace

Status appendRows(Database& database, const std::vector<NewRows>& tables) {
    Connection& connection = database.connection();
    // Stays empty when the caller already has a transaction open. In that case nothing here
    // commits or rolls back: after an error the rows added so far are still pending, and the
    // caller must end its transaction accordingly.
    std::optional<Result<Transaction>> transaction;
    if (!connection.inTransaction()) {
        transaction.emplace(Transaction::begin(connection));
        if (!*transaction) {
            return transaction->error();
        }
    }
    for (const NewRows& rows : tables) {
        ALMANOR_TRY(appendTable(connection, rows));
    }
    // Reached only when every table was written; an earlier error returns without committing.
    if (transaction) {
        ALMANOR_TRY((*transaction)->commit());
    }
    return {};
}

}  // namespace almanor::data
