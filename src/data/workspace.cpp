#include "data/workspace.h"

#include <algorithm>
#include <sstream>

#include "data/keys.h"

namespace almanor::data {

Result<std::unique_ptr<Workspace>> Workspace::open(const std::filesystem::path& directory,
                                                   const std::optional<CipherSettings>& cipher) {
    auto db = Database::open(directory, cipher);
    if (!db) {
        return db.error();
    }
    return std::make_unique<Workspace>(std::move(*db));
}

Workspace::Workspace(std::unique_ptr<Database> database) : database_(std::move(database)) {}

Workspace::~Workspace() {
    rollback();
    cursors_.clear();
}

Result<Cursor*> Workspace::use(std::string_view source, std::string_view alias,
                               CursorOptions options) {
    std::string name = alias.empty() ? std::string(source) : std::string(alias);
    if (cursor(name) != nullptr) {
        return makeError(ErrorCode::AlreadyExists, "alias " + name + " is already in use");
    }
    const TableDef* table = database_->table(source);
    const ViewDef* view = table == nullptr ? database_->view(source) : nullptr;
    if (table == nullptr && view == nullptr) {
        return makeError(ErrorCode::NotFound,
                         "no table or view " + std::string(source) + " in the database");
    }
    if (view != nullptr) {
        table = database_->table(view->baseTable);
    }
    std::unique_ptr<Cursor> c(new Cursor(
        *this, name, table != nullptr && view == nullptr ? table->name : std::string(source), table,
        view, options));
    ALMANOR_TRY(c->load());
    if (!options.order.empty()) {
        ALMANOR_TRY(c->setOrder(options.order));
        c->goTop();
    }
    cursors_.push_back(std::move(c));
    return cursors_.back().get();
}

void Workspace::close(std::string_view alias) {
    auto it = std::find_if(cursors_.begin(), cursors_.end(),
                           [&](const auto& c) { return sameName(c->alias(), alias); });
    if (it == cursors_.end()) {
        return;
    }
    Cursor* gone = it->get();
    staged_.erase(std::remove_if(staged_.begin(), staged_.end(),
                                 [&](const Write& w) { return w.cursor == gone; }),
                  staged_.end());
    cursors_.erase(it);
}

void Workspace::closeAll() {
    staged_.clear();
    cursors_.clear();
}

Cursor* Workspace::cursor(std::string_view alias) const {
    for (const auto& c : cursors_) {
        if (sameName(c->alias(), alias)) {
            return c.get();
        }
    }
    return nullptr;
}

std::vector<Cursor*> Workspace::cursors() const {
    std::vector<Cursor*> list;
    list.reserve(cursors_.size());
    for (const auto& c : cursors_) {
        list.push_back(c.get());
    }
    return list;
}

void Workspace::setParameter(std::string_view name, Value value) {
    parameters_[toLower(name)] = std::move(value);
}

std::optional<Value> Workspace::parameter(std::string_view name) const {
    auto it = parameters_.find(toLower(name));
    if (it == parameters_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// ---------------------------------------------------------------- ids

std::string Workspace::GetAlias(std::string_view name) const {
    for (const auto& c : cursors_) {
        const std::string& table = c->isView() ? c->source() : c->baseTable();
        if (table.size() >= name.size() &&
            sameName(std::string_view(table).substr(0, name.size()), name)) {
            return c->alias();
        }
    }
    return std::string(name);
}

Result<std::int64_t> Workspace::nextid(std::string_view table) {
    std::string name(table);
    if (!name.empty() && name[0] == '_') {
        name = GetAlias(name.substr(1));
    }
    // An alias stands for the table open under it.
    if (Cursor* c = cursor(name)) {
        name = c->baseTable();
    }
    return data::nextid(*database_, name);
}

Status Workspace::SetId(std::string_view table) {
    std::string name(table);
    if (!name.empty() && name[0] == '_') {
        name = GetAlias(name.substr(1));
    }
    Cursor* c = cursor(name);
    if (c == nullptr) {
        return makeError(ErrorCode::NotFound, "no table open as " + name);
    }
    if (c->eof() || c->integer("id") != 0) {
        return {};
    }
    auto id = data::nextid(*database_, c->baseTable());
    if (!id) {
        return id.error();
    }
    return c->replace("id", Value(*id));
}

// ---------------------------------------------------------------- transactions

Status Workspace::beginTransaction() {
    ++transactionLevel_;
    return {};
}

Status Workspace::endTransaction() {
    if (transactionLevel_ == 0) {
        return makeError(ErrorCode::InvalidArgument, "no transaction to end");
    }
    if (transactionLevel_ > 1) {
        --transactionLevel_;
        return {};
    }
    auto status = apply(staged_);
    if (!status) {
        // All or nothing: the transaction is over, the changes stay pending.
        staged_.clear();
        transactionLevel_ = 0;
        return status;
    }
    staged_.clear();
    transactionLevel_ = 0;
    return {};
}

void Workspace::rollback() {
    staged_.clear();
    transactionLevel_ = 0;
}

Status Workspace::store(Cursor& cursor, const std::vector<std::size_t>& rows, bool force) {
    std::vector<Write> writes;
    writes.reserve(rows.size());
    for (std::size_t rowIndex : rows) {
        const Cursor::Row& row = cursor.rows_[rowIndex];
        Write write;
        write.cursor = &cursor;
        write.recno = row.recno;
        write.force = force;
        write.values = row.values;
        write.deleted = row.deleted;
        writes.push_back(std::move(write));
    }
    if (transactionLevel_ == 0) {
        return apply(writes);
    }
    // Refuse a conflict now, as a direct store would; it is checked again
    // when the transaction is written.
    if (!force) {
        for (const auto& write : writes) {
            ALMANOR_TRY(checkConflict(write));
        }
    }
    for (auto& write : writes) {
        auto it = std::find_if(staged_.begin(), staged_.end(), [&](const Write& w) {
            return w.cursor == &cursor && w.recno == write.recno;
        });
        if (it != staged_.end()) {
            *it = std::move(write);
        } else {
            staged_.push_back(std::move(write));
        }
    }
    return {};
}

Status Workspace::checkConflict(const Write& write) {
    Cursor& c = *write.cursor;
    Cursor::Row* row = nullptr;
    for (auto& r : c.rows_) {
        if (r.recno == write.recno) {
            row = &r;
            break;
        }
    }
    if (row == nullptr || row->isNew || !row->original) {
        return {};
    }
    const TableDef* table = database_->table(c.baseTable());
    if (table == nullptr) {
        return makeError(ErrorCode::NotFound, "no table " + c.baseTable());
    }
    auto tableName = quoteIdentifier(table->name);
    if (!tableName) {
        return tableName.error();
    }
    // Compare what is stored now with what this row read.
    std::vector<std::size_t> columns;
    std::string sql = "SELECT " + std::string(kDeletedColumn);
    for (std::size_t i = 0; i < c.fields_.size(); ++i) {
        if (c.isView() && table->field(c.fields_[i].name) == nullptr) {
            continue;
        }
        if (c.isView() && !c.view_->isUpdatable(c.fields_[i].name)) {
            continue;
        }
        auto name = quoteIdentifier(c.fields_[i].name);
        if (!name) {
            return name.error();
        }
        sql += ", " + *name;
        columns.push_back(i);
    }
    sql += " FROM " + *tableName + " WHERE ";
    if (c.isView()) {
        auto key = quoteIdentifier(c.view_->keyField);
        if (!key) {
            return key.error();
        }
        sql += *key + " = ? AND " + std::string(kDeletedColumn) + " = 0";
    } else {
        sql += std::string(kRecnoColumn) + " = ?";
    }
    auto stmt = database_->connection().prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    ALMANOR_TRY(stmt->bind(1, c.isView() ? row->key : row->recno));
    auto found = stmt->step();
    if (!found) {
        return found.error();
    }
    auto conflict = [&](const std::string& why) {
        return makeError(ErrorCode::Conflict,
                         "record " + std::to_string(row->recno) + " of " + c.alias() + " " + why);
    };
    if (!*found) {
        return conflict("was removed by another user");
    }
    if (!c.isView() && (stmt->columnInt64(0) != 0) != row->originalDeleted) {
        return conflict("was changed by another user");
    }
    for (std::size_t k = 0; k < columns.size(); ++k) {
        std::size_t i = columns[k];
        Value stored = stmt->columnValue(static_cast<int>(k) + 1, c.fields_[i].type);
        if (stored != (*row->original)[i]) {
            return conflict("was changed by another user");
        }
    }
    return {};
}

Status Workspace::applyOne(Write& write, std::int64_t& newRecno) {
    Cursor& c = *write.cursor;
    Cursor::Row* row = nullptr;
    for (auto& r : c.rows_) {
        if (r.recno == write.recno) {
            row = &r;
            break;
        }
    }
    if (row == nullptr) {
        return {};  // reverted since it was stored in the transaction
    }
    const TableDef* table = database_->table(c.baseTable());
    if (table == nullptr) {
        return makeError(ErrorCode::NotFound, "no table " + c.baseTable());
    }
    auto tableName = quoteIdentifier(table->name);
    if (!tableName) {
        return tableName.error();
    }
    if (!write.force) {
        ALMANOR_TRY(checkConflict(write));
    }
    Connection& conn = database_->connection();

    // Columns this cursor writes to its table.
    std::vector<std::size_t> writable;
    for (std::size_t i = 0; i < c.fields_.size(); ++i) {
        if (c.isView()) {
            if (!c.view_->isUpdatable(c.fields_[i].name) ||
                table->field(c.fields_[i].name) == nullptr) {
                continue;
            }
        }
        writable.push_back(i);
    }

    if (row->isNew) {
        if (write.deleted && c.isView()) {
            return {};  // a new view row deleted again never reaches the table
        }
        std::string sql = "INSERT INTO " + *tableName + " (" + std::string(kDeletedColumn);
        std::string marks = "?";
        for (std::size_t i : writable) {
            auto name = quoteIdentifier(c.fields_[i].name);
            if (!name) {
                return name.error();
            }
            sql += ", " + *name;
            marks += ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        auto stmt = conn.prepare(sql);
        if (!stmt) {
            return stmt.error();
        }
        ALMANOR_TRY(stmt->bind(1, std::int64_t{write.deleted ? 1 : 0}));
        int index = 2;
        for (std::size_t i : writable) {
            ALMANOR_TRY(stmt->bind(index++, write.values[i]));
        }
        ALMANOR_TRY(stmt->run());
        newRecno = conn.lastInsertRowId();
        return {};
    }

    // A stored row: write the deletion mark and the fields that changed (all
    // of them when not forced, since the row was checked as a whole).
    std::vector<std::size_t> changed;
    for (std::size_t i : writable) {
        if (!row->original || (*row->original)[i] != write.values[i]) {
            changed.push_back(i);
        }
    }
    bool deletionChanged = !row->original || row->originalDeleted != write.deleted;
    if (changed.empty() && !deletionChanged) {
        return {};
    }
    std::string sql = "UPDATE " + *tableName + " SET ";
    bool first = true;
    if (deletionChanged) {
        sql += std::string(kDeletedColumn) + " = ?";
        first = false;
    }
    for (std::size_t i : changed) {
        auto name = quoteIdentifier(c.fields_[i].name);
        if (!name) {
            return name.error();
        }
        sql += (first ? "" : ", ") + *name + " = ?";
        first = false;
    }
    if (c.isView()) {
        auto key = quoteIdentifier(c.view_->keyField);
        if (!key) {
            return key.error();
        }
        sql += " WHERE " + *key + " = ? AND " + std::string(kDeletedColumn) + " = 0";
    } else {
        sql += " WHERE " + std::string(kRecnoColumn) + " = ?";
    }
    auto stmt = conn.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    int index = 1;
    if (deletionChanged) {
        ALMANOR_TRY(stmt->bind(index++, std::int64_t{write.deleted ? 1 : 0}));
    }
    for (std::size_t i : changed) {
        ALMANOR_TRY(stmt->bind(index++, write.values[i]));
    }
    ALMANOR_TRY(stmt->bind(index, c.isView() ? row->key : row->recno));
    ALMANOR_TRY(stmt->run());
    if (conn.changes() == 0 && !write.force) {
        return makeError(ErrorCode::Conflict, "record " + std::to_string(row->recno) + " of " +
                                                  c.alias() + " was removed by another user");
    }
    return {};
}

void Workspace::settleWrite(const Write& write, std::int64_t newRecno) {
    Cursor& c = *write.cursor;
    for (std::size_t i = 0; i < c.rows_.size(); ++i) {
        Cursor::Row& row = c.rows_[i];
        if (row.recno != write.recno) {
            continue;
        }
        if (row.isNew && !c.isView()) {
            row.recno = newRecno;
        }
        row.isNew = false;
        if (c.isView()) {
            int key = c.keyFieldIndex();
            row.key = key >= 0 ? valueInteger(write.values[static_cast<std::size_t>(key)]) : 0;
        }
        // What was written is now the stored state; later edits stay pending.
        row.original.reset();
        if (row.values != write.values || row.deleted != write.deleted) {
            row.original = std::make_unique<std::vector<Value>>(write.values);
            row.originalDeleted = write.deleted;
        }
        c.invalidateOrder();
        return;
    }
}

Status Workspace::apply(std::vector<Write>& writes) {
    if (writes.empty()) {
        return {};
    }
    Connection& conn = database_->connection();
    auto tx = Transaction::begin(conn, Transaction::Mode::Immediate);
    if (!tx) {
        return tx.error();
    }
    std::vector<std::int64_t> newRecnos(writes.size(), 0);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        ALMANOR_TRY(applyOne(writes[i], newRecnos[i]));
        if (applyHook_) {
            applyHook_(static_cast<int>(i));
        }
    }
    ALMANOR_TRY(tx->commit());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        settleWrite(writes[i], newRecnos[i]);
    }
    return {};
}

std::string Workspace::describe() const {
    std::ostringstream out;
    out << "Workspace on " << database_->directory().string()
        << (database_->encrypted() ? " (encrypted)" : " (plain)")
        << (transactionLevel_ > 0 ? ", in transaction" : "") << "\n";
    for (const auto& c : cursors_) {
        out << "  " << c->describe() << "\n";
    }
    return out.str();
}

}  // namespace almanor::data
