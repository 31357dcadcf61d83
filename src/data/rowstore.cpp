/*
 * Loads the rows of a table or view into cursor rows and writes changed rows back, with SQL built
 * from the field list. A table's rows are found by record number, a view's by their key in the
 * base table. write() first has checkUnchanged compare the stored row with what was read, unless
 * forced, and then inserts or updates. The two are separate statements, so the comparison holds
 * for the write only within a transaction of the caller. Field indices are shared throughout:
 * values, originals, quoted names and the written flags all follow fields_.
 */
#include "data/rowstore.h"

#include "data/sql.h"

namespace almanor::data::detail {

namespace {

// A column as the field holds it, NULL reading blank as Statement::columnValue
// does, without asking the column's type first (each call locks the
// connection, and loading a table makes one per field and row).
Value readField(const Statement& stmt, int column, FieldType type) {
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return stmt.columnText(column);
        case FieldType::Numeric:
            return stmt.columnDouble(column);
        case FieldType::Integer:
            return stmt.columnInt64(column);
        // Any number other than 0 counts as true.
        case FieldType::Logical:
            return stmt.columnInt64(column) != 0;
    }
    return stmt.columnText(column);
}

// Field i comes from column `first` + i. load() passes 0 for a view and 2 for a table, whose
// record number and deletion mark come first; readStored() passes 1. Fields from `count` on get no
// entry, so row.values can be shorter than the field list.
void readFields(const Statement& stmt, int first, const std::vector<FieldDef>& fields,
                std::size_t count, CursorRow& row) {
    row.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        row.values.push_back(readField(stmt, static_cast<int>(i) + first, fields[i].type));
    }
}

std::int64_t mark(bool deleted) {
    return deleted ? 1 : 0;
}

// A view's record number is just a position in the loaded rows, so the key is added to identify
// the stored row: "record 7 of items (key 42) was changed by another user".
Error changedByOther(const std::string& table, bool view, std::int64_t recno, std::int64_t key,
                     const char* why) {
    return makeError(ErrorCode::Conflict, "record " + std::to_string(recno) + " of " + table +
                                              (view ? " (key " + std::to_string(key) + ")" : "") +
                                              " " + why);
}

}  // namespace

// The quoted names of the statements.
struct RowStore::Names {
    std::string table;
    std::string key;                   // views: the base table key
    // In a view, columns that are not written keep an empty name here, so SQL for a view may use
    // only the indices in written_.
    std::vector<std::string> columns;  // by field index; every field for tables
};

// Either `table` or `view` must be given; `table` may be null only with a view. The view is kept
// as a pointer and must outlive the store. `readCount` is the number of leading fields that load()
// reads from a table.
RowStore::RowStore(const TableDef* table, const ViewDef* view, std::vector<FieldDef> fields,
                   std::size_t readCount)
    : table_(view != nullptr ? view->baseTable : table->name),
      view_(view),
      fields_(std::move(fields)),
      readCount_(readCount) {
    // isWritten_ answers by index what written_ lists in field order, so both must be filled
    // together. For a view of id, name and total with only name updatable, written_ is {1} and
    // isWritten_ is {false, true, false}.
    isWritten_.assign(fields_.size(), false);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A view writes its updatable columns that the base table has.
        bool written =
            view == nullptr || (view->isUpdatable(fields_[i].name) &&
                                (table == nullptr || table->field(fields_[i].name) != nullptr));
        if (written) {
            written_.push_back(i);
            isWritten_[i] = true;
        }
    }
    if (view != nullptr) {
        keyField_ = view->keyField;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (sameName(fields_[i].name, keyField_)) {
                keyIndex_ = static_cast<int>(i);
                break;
            }
        }
    }
}

const std::string& RowStore::parameterName() const {
    // A static, because the function returns a reference and a table has no parameter name to
    // refer to.
    static const std::string none;
    return view_ != nullptr ? view_->parameter : none;
}

// Quotes the names on the first call and returns the kept set afterwards. The store owns what the
// pointer refers to.
Result<const RowStore::Names*> RowStore::names() const {
    if (names_) {
        return names_.get();
    }
    auto made = std::make_shared<Names>();
    Names& names = *made;
    auto table = quoteIdentifier(table_);
    if (!table) {
        return table.error();
    }
    names.table = std::move(*table);
    if (view_ != nullptr) {
        auto key = quoteIdentifier(keyField_);
        if (!key) {
            return key.error();
        }
        names.key = std::move(*key);
    }
    names.columns.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Such a column may not exist in the base table. Skipping it leaves its entry empty
        // without shifting the indices of the others.
        if (view_ != nullptr && !isWritten_[i]) {
            continue;
        }
        auto name = quoteIdentifier(fields_[i].name);
        if (!name) {
            return name.error();
        }
        names.columns[i] = std::move(*name);
    }
    // Kept only once complete, so a name that cannot be quoted fails again on the next call
    // instead of leaving half a set.
    names_ = std::move(made);
    return names_.get();
}

// Appends to `rows` without clearing them, and a failure part way leaves the rows read so far.
Status RowStore::load(Connection& connection, const Value& parameter, CursorRows& rows) const {
    if (view_ != nullptr) {
        auto stmt = connection.prepare(view_->selectSql);
        if (!stmt) {
            return stmt.error();
        }
        // The view's definition holds the parameter name without the colon that SQL puts before
        // it.
        ALMANOR_TRY(stmt->bind(":" + view_->parameter, parameter));
        // View rows are numbered 1, 2, 3 in the order the SELECT gives them. These numbers mean
        // nothing to the base table, so each row also takes along its key.
        std::int64_t recno = 0;
        return stmt->forEachRow([&](const Statement& row) {
            CursorRow& read = rows.emplace_back();
            read.recno = ++recno;
            readFields(row, 0, fields_, fields_.size(), read);
            // Taken from the values as loaded; a view without its key among the columns gets key
            // 0.
            read.key =
                keyIndex_ >= 0 ? valueInteger(read.values[static_cast<std::size_t>(keyIndex_)]) : 0;
        });
    }
    auto names = this->names();
    if (!names) {
        return names.error();
    }
    std::string sql = "SELECT " + std::string(kRecnoColumn) + ", " + std::string(kDeletedColumn);
    // With a readCount_ of 3 the statement has five columns: record number, deletion mark and
    // three fields. The remaining fields are not loaded, and readStored() fetches the full row.
    for (std::size_t i = 0; i < readCount_; ++i) {
        sql += ", " + (*names)->columns[i];
    }
    sql += " FROM " + (*names)->table + " ORDER BY " + std::string(kRecnoColumn);
    auto stmt = connection.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    return stmt->forEachRow([&](const Statement& row) {
        CursorRow& read = rows.emplace_back();
        read.recno = row.columnInt64(0);
        read.deleted = row.columnInt64(1) != 0;
        readFields(row, 2, fields_, readCount_, read);
    });
}

// Meant for tables, since a view has empty column names and record numbers that are only
// positions. A row marked deleted is still returned, with its mark; nullopt means that no such
// record exists.
Result<std::optional<CursorRow>> RowStore::readStored(Connection& connection,
                                                      std::int64_t recno) const {
    auto names = this->names();
    if (!names) {
        return names.error();
    }
    std::string sql = "SELECT " + std::string(kDeletedColumn);
    for (const auto& column : (*names)->columns) {
        sql += ", " + column;
    }
    sql += " FROM " + (*names)->table + " WHERE " + std::string(kRecnoColumn) + " = ?";
    auto stmt = connection.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    ALMANOR_TRY(stmt->bind(1, recno));
    auto found = stmt->step();
    if (!found) {
        return found.error();
    }
    if (!*found) {
        return std::optional<CursorRow>();
    }
    CursorRow row;
    row.recno = recno;
    row.deleted = stmt->columnInt64(0) != 0;
    readFields(*stmt, 1, fields_, fields_.size(), row);
    return std::optional<CursorRow>(std::move(row));
}

// Compares just the fields about to change. If a row was read as {A, 5} and is now {A, 6}, only
// the second field is checked: a stored {B, 5} passes, while {A, 7} is a conflict.
Status RowStore::checkUnchanged(Connection& connection, const RowWrite& write) const {
    if (write.isNew) {
        return {};
    }
    auto names = this->names();
    if (!names) {
        return names.error();
    }
    const bool view = view_ != nullptr;
    // The fields this store changes, of those the row was read with (the
    // deletion mark always): another user's change to other fields of the
    // row stays beside this one.
    std::vector<std::size_t> compared;
    for (std::size_t i : written_) {
        // A field beyond the originals was never read, so there is nothing to compare it with;
        // write() stores it all the same.
        if (i < write.original.size() && i < write.values.size() &&
            write.original[i] != write.values[i]) {
            compared.push_back(i);
        }
    }
    std::string sql = "SELECT " + std::string(kDeletedColumn);
    for (std::size_t i : compared) {
        sql += ", " + (*names)->columns[i];
    }
    sql += " FROM " + (*names)->table + " WHERE ";
    if (view) {
        // The mark is part of the search because the base table may hold a deleted row with the
        // same key as a live one. A view row whose mark has changed is therefore reported as
        // removed.
        sql += (*names)->key + " = ? AND " + std::string(kDeletedColumn) + " = ?";
    } else {
        sql += std::string(kRecnoColumn) + " = ?";
    }
    auto stmt = connection.prepareKept(sql);
    if (!stmt) {
        return stmt.error();
    }
    if (view) {
        ALMANOR_TRY((*stmt)->bind(1, write.key));
        ALMANOR_TRY((*stmt)->bind(2, mark(write.originalDeleted)));
    } else {
        ALMANOR_TRY((*stmt)->bind(1, write.recno));
    }
    auto found = (*stmt)->step();
    if (!found) {
        return found.error();
    }
    if (!*found) {
        return changedByOther(table_, view, write.recno, write.key, "was removed by another user");
    }
    // Decides for tables only; a view's query has already selected by the mark.
    if (((*stmt)->columnInt64(0) != 0) != write.originalDeleted) {
        return changedByOther(table_, view, write.recno, write.key, "was changed by another user");
    }
    // Column 0 is the deletion mark; the compared fields follow in the order in which the SELECT
    // listed them.
    int column = 1;
    for (std::size_t i : compared) {
        Value stored = (*stmt)->columnValue(column++, fields_[i].type);
        if (stored != write.original[i]) {
            return changedByOther(table_, view, write.recno, write.key,
                                  "was changed by another user");
        }
    }
    return {};
}

// Sets `newRecno` only when a row is inserted; after an update it keeps its old value.
Status RowStore::write(Connection& connection, const RowWrite& write,
                       std::int64_t& newRecno) const {
    auto names = this->names();
    if (!names) {
        return names.error();
    }
    // Force skips the comparison with the stored row, but an update still fails if the row no
    // longer exists.
    if (!write.force) {
        ALMANOR_TRY(checkUnchanged(connection, write));
    }
    const bool view = view_ != nullptr;

    if (write.isNew) {
        if (write.deleted && view) {
            return {};  // a new view row deleted again never reaches the table
        }
        std::string sql = "INSERT INTO " + (*names)->table + " (" + std::string(kDeletedColumn);
        std::string marks = "?";
        std::vector<std::size_t> inserted;  // every field of a new row (the table's blank
                                            // stands for any it might lack)
        for (std::size_t i : written_) {
            if (i < write.values.size()) {
                inserted.push_back(i);
                sql += ", " + (*names)->columns[i];
                marks += ", ?";
            }
        }
        sql += ") VALUES (" + marks + ")";
        auto stmt = connection.prepareKept(sql);
        if (!stmt) {
            return stmt.error();
        }
        ALMANOR_TRY((*stmt)->bind(1, mark(write.deleted)));
        // Parameter 1 is the deletion mark. With `inserted` {0, 2}, field 0 is bound to 2 and
        // field 2 to 3, matching the column list above.
        int index = 2;
        for (std::size_t i : inserted) {
            ALMANOR_TRY((*stmt)->bind(index++, write.values[i]));
        }
        auto id = (*stmt)->insertReturningId();
        if (!id) {
            return id.error();
        }
        newRecno = *id;
        return {};
    }

    // A stored row: write the deletion mark and the fields that changed,
    // and those it holds beyond what it was read with.
    std::vector<std::size_t> changed;
    // With two originals and three values, fields 0 and 1 are written only if they differ, and
    // field 2 in any case, provided they are in written_.
    for (std::size_t i : written_) {
        if (i < write.values.size() &&
            (i >= write.original.size() || write.original[i] != write.values[i])) {
            changed.push_back(i);
        }
    }
    bool deletionChanged = write.originalDeleted != write.deleted;
    // Besides saving a write, this avoids an UPDATE with an empty SET list, which is not valid
    // SQL.
    if (changed.empty() && !deletionChanged) {
        return {};
    }
    std::string sql = "UPDATE " + (*names)->table + " SET ";
    bool first = true;
    if (deletionChanged) {
        sql += std::string(kDeletedColumn) + " = ?";
        first = false;
    }
    for (std::size_t i : changed) {
        sql += (first ? "" : ", ") + (*names)->columns[i] + " = ?";
        first = false;
    }
    if (view) {
        sql += " WHERE " + (*names)->key + " = ?";
        // A forced write has to reach the row even if its mark was changed meanwhile, so only the
        // key is used to find it.
        if (!write.force) {
            sql += " AND " + std::string(kDeletedColumn) + " = ?";
        }
    } else {
        sql += " WHERE " + std::string(kRecnoColumn) + " = ?";
    }
    auto stmt = connection.prepareKept(sql);
    if (!stmt) {
        return stmt.error();
    }
    // Binding must follow the order of the SQL text: new mark, changed fields, key or record
    // number, original mark. For an unforced view write of two fields with the mark unchanged, the
    // fields take 1 and 2, the key 3 and the original mark 4.
    int index = 1;
    if (deletionChanged) {
        ALMANOR_TRY((*stmt)->bind(index++, mark(write.deleted)));
    }
    for (std::size_t i : changed) {
        ALMANOR_TRY((*stmt)->bind(index++, write.values[i]));
    }
    ALMANOR_TRY((*stmt)->bind(index++, view ? write.key : write.recno));
    if (view && !write.force) {
        ALMANOR_TRY((*stmt)->bind(index, mark(write.originalDeleted)));
    }
    ALMANOR_TRY((*stmt)->run());
    // SQLite counts the rows an UPDATE matched, even when the new values equal the old ones, so 0
    // means that the WHERE clause found no row.
    if (connection.changes() == 0) {
        // Forced or not, a row that is gone cannot take the change.
        return changedByOther(table_, view, write.recno, write.key, "is no longer in the table");
    }
    return {};
}

// Deletes the marked rows for good. For a view this covers the whole base table, including rows
// the view's SELECT would not return. The table name is quoted here directly, as no column names
// are needed.
Status RowStore::removeDeleted(Connection& connection) const {
    auto table = quoteIdentifier(table_);
    if (!table) {
        return table.error();
    }
    auto stmt = connection.prepare("DELETE FROM " + *table + " WHERE " +
                                   std::string(kDeletedColumn) + " <> 0");
    if (!stmt) {
        return stmt.error();
    }
    return stmt->run();
}

}  // namespace almanor::data::detail
