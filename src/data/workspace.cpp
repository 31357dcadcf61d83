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
                               const CursorOptions& options) {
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
    for (auto& write : staged_) {
        if (write.cursor == gone) {
            write.cursor = nullptr;
        }
    }
    cursors_.erase(it);
}

void Workspace::closeAll() {
    for (auto& write : staged_) {
        write.cursor = nullptr;
    }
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
        // All or nothing: the transaction is over, buffered changes stay pending.
        dropStaged();
        return status;
    }
    staged_.clear();
    transactionLevel_ = 0;
    return {};
}

void Workspace::rollback() {
    dropStaged();
}

void Workspace::dropStaged() {
    std::vector<Write> dropped = std::move(staged_);
    staged_.clear();
    transactionLevel_ = 0;
    // Changes without buffering count as written; undone, the rows show the store.
    for (const auto& write : dropped) {
        if (write.unbuffered && write.cursor != nullptr) {
            write.cursor->restoreStored(write.recno);
        }
    }
}

void Workspace::unstage(const Cursor& cursor, std::optional<std::int64_t> recno) {
    staged_.erase(std::remove_if(staged_.begin(), staged_.end(),
                                 [&](const Write& w) {
                                     return w.cursor == &cursor && (!recno || w.recno == *recno);
                                 }),
                  staged_.end());
}

Status Workspace::store(Cursor& cursor, const std::vector<std::size_t>& rows, bool force) {
    std::vector<Write> writes;
    writes.reserve(rows.size());
    for (std::size_t rowIndex : rows) {
        const Cursor::Row& row = cursor.rows_[rowIndex];
        Write& write = writes.emplace_back();
        write.target = cursor.target_;
        write.cursor = &cursor;
        write.recno = row.recno;
        write.rowHint = rowIndex;
        write.isNew = row.isNew;
        write.force = force;
        write.unbuffered = cursor.buffering() == Buffering::None;
        write.key = row.key;
        write.values = row.values;
        write.deleted = row.deleted;
        if (row.original) {
            write.original = *row.original;
            write.originalDeleted = row.originalDeleted;
        } else {
            write.original = row.values;
            write.originalDeleted = row.deleted;
        }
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
    std::map<std::pair<const Cursor*, std::int64_t>, std::size_t> known;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        if (staged_[i].cursor != nullptr) {
            known.emplace(std::make_pair(staged_[i].cursor, staged_[i].recno), i);
        }
    }
    for (auto& write : writes) {
        auto it = known.find(std::make_pair(write.cursor, write.recno));
        if (it != known.end()) {
            staged_[it->second] = std::move(write);
        } else {
            staged_.push_back(std::move(write));
        }
    }
    return {};
}

namespace {

// The quoted names of a row store's statements.
struct WriteSql {
    std::string table;
    std::string key;                   // views: the base table key
    std::vector<std::string> columns;  // by field index; "" for fields not written
};

Result<WriteSql> writeSql(const detail::WriteTarget& target) {
    WriteSql sql;
    auto table = quoteIdentifier(target.table);
    if (!table) {
        return table.error();
    }
    sql.table = std::move(*table);
    if (target.view) {
        auto key = quoteIdentifier(target.keyField);
        if (!key) {
            return key.error();
        }
        sql.key = std::move(*key);
    }
    sql.columns.resize(target.fields.size());
    for (std::size_t i : target.written) {
        auto name = quoteIdentifier(target.fields[i].name);
        if (!name) {
            return name.error();
        }
        sql.columns[i] = std::move(*name);
    }
    return sql;
}

Error changedByOther(const detail::WriteTarget& target, std::int64_t recno, std::int64_t key,
                     const char* why) {
    return makeError(ErrorCode::Conflict,
                     "record " + std::to_string(recno) + " of " + target.table +
                         (target.view ? " (key " + std::to_string(key) + ")" : "") + " " + why);
}

}  // namespace

Status Workspace::checkConflict(const Write& write) {
    if (write.isNew) {
        return {};
    }
    const detail::WriteTarget& target = *write.target;
    auto names = writeSql(target);
    if (!names) {
        return names.error();
    }
    // Compare what is stored now with what the row read: a table row as a
    // whole, a view row by the columns it writes.
    std::string sql = "SELECT " + std::string(kDeletedColumn);
    for (std::size_t i : target.written) {
        sql += ", " + names->columns[i];
    }
    sql += " FROM " + names->table + " WHERE ";
    if (target.view) {
        sql += names->key + " = ? AND " + std::string(kDeletedColumn) + " = ?";
    } else {
        sql += std::string(kRecnoColumn) + " = ?";
    }
    auto stmt = database_->connection().prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    if (target.view) {
        ALMANOR_TRY(stmt->bind(1, write.key));
        ALMANOR_TRY(stmt->bind(2, std::int64_t{write.originalDeleted ? 1 : 0}));
    } else {
        ALMANOR_TRY(stmt->bind(1, write.recno));
    }
    auto found = stmt->step();
    if (!found) {
        return found.error();
    }
    if (!*found) {
        return changedByOther(target, write.recno, write.key, "was removed by another user");
    }
    if ((stmt->columnInt64(0) != 0) != write.originalDeleted) {
        return changedByOther(target, write.recno, write.key, "was changed by another user");
    }
    int column = 1;
    for (std::size_t i : target.written) {
        Value stored = stmt->columnValue(column++, target.fields[i].type);
        if (stored != write.original[i]) {
            return changedByOther(target, write.recno, write.key, "was changed by another user");
        }
    }
    return {};
}

Status Workspace::applyOne(const Write& write, std::int64_t& newRecno) {
    const detail::WriteTarget& target = *write.target;
    auto names = writeSql(target);
    if (!names) {
        return names.error();
    }
    if (!write.force) {
        ALMANOR_TRY(checkConflict(write));
    }
    Connection& conn = database_->connection();

    if (write.isNew) {
        if (write.deleted && target.view) {
            return {};  // a new view row deleted again never reaches the table
        }
        std::string sql = "INSERT INTO " + names->table + " (" + std::string(kDeletedColumn);
        std::string marks = "?";
        for (std::size_t i : target.written) {
            sql += ", " + names->columns[i];
            marks += ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        auto stmt = conn.prepare(sql);
        if (!stmt) {
            return stmt.error();
        }
        ALMANOR_TRY(stmt->bind(1, std::int64_t{write.deleted ? 1 : 0}));
        int index = 2;
        for (std::size_t i : target.written) {
            ALMANOR_TRY(stmt->bind(index++, write.values[i]));
        }
        ALMANOR_TRY(stmt->run());
        newRecno = conn.lastInsertRowId();
        return {};
    }

    // A stored row: write the deletion mark and the fields that changed.
    std::vector<std::size_t> changed;
    for (std::size_t i : target.written) {
        if (write.original[i] != write.values[i]) {
            changed.push_back(i);
        }
    }
    bool deletionChanged = write.originalDeleted != write.deleted;
    if (changed.empty() && !deletionChanged) {
        return {};
    }
    std::string sql = "UPDATE " + names->table + " SET ";
    bool first = true;
    if (deletionChanged) {
        sql += std::string(kDeletedColumn) + " = ?";
        first = false;
    }
    for (std::size_t i : changed) {
        sql += (first ? "" : ", ") + names->columns[i] + " = ?";
        first = false;
    }
    if (target.view) {
        sql += " WHERE " + names->key + " = ?";
        if (!write.force) {
            sql += " AND " + std::string(kDeletedColumn) + " = ?";
        }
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
    ALMANOR_TRY(stmt->bind(index++, target.view ? write.key : write.recno));
    if (target.view && !write.force) {
        ALMANOR_TRY(stmt->bind(index, std::int64_t{write.originalDeleted ? 1 : 0}));
    }
    ALMANOR_TRY(stmt->run());
    if (conn.changes() == 0) {
        // Forced or not, a row that is gone cannot take the change.
        return changedByOther(target, write.recno, write.key, "is no longer in the table");
    }
    return {};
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
        const Write& write = writes[i];
        if (write.cursor != nullptr) {
            write.cursor->settleStored(write.recno, write.rowHint, newRecnos[i], write.values,
                                       write.deleted);
        }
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
