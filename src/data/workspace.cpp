/*
 * Holds the open cursors of one database and gathers their row stores into transactions. The
 * cursors hand rows to store(), which either passes them straight to apply() or, while a
 * transaction runs, keeps them in staged_ until the outermost endTransaction(). Only apply()
 * writes: it puts a batch into one database transaction and then tells the cursors what was
 * stored. stagedIndex_ maps cursor and record to a position in staged_, so whatever removes staged
 * rows or detaches their cursors also has to clear stagedIndexValid_.
 */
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

// The rollback comes first because it calls back into the cursors of unbuffered rows. The cursors
// then go while the rest of the workspace, which they were constructed with, is still alive.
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
    // A table wins over a view of the same name, since the view is looked up only when no table is
    // found.
    const TableDef* table = database_->table(source);
    const ViewDef* view = table == nullptr ? database_->view(source) : nullptr;
    if (table == nullptr && view == nullptr) {
        return makeError(
            ErrorCode::NotFound,
            message(ALMANOR_TEXT("almanor::data", "no table or view %1 in the database"),
                    {std::string(source)}));
    }
    if (view != nullptr) {
        table = database_->table(view->baseTable);
    }
    auto fields = Cursor::fieldsFor(table, view, options);
    if (!fields) {
        return fields.error();
    }
    // The cursor joins cursors_ only once loading and ordering have succeeded. A failure before
    // that destroys it and leaves the alias free for another try.
    std::unique_ptr<Cursor> c(new Cursor(
        *this, name, table != nullptr && view == nullptr ? table->name : std::string(source), table,
        view, std::move(fields->first), fields->second, options));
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
    // The index is keyed by cursor address, and a cursor opened later may get the address of this
    // one. Dropping the index and clearing the pointers keeps old staged rows from being taken for
    // the new cursor's. The rows themselves stay queued, because each carries its own target and
    // values.
    stagedIndexValid_ = false;
    for (auto& write : staged_) {
        if (write.cursor == gone) {
            write.cursor = nullptr;
        }
    }
    cursors_.erase(it);
}

void Workspace::closeAll() {
    stagedIndexValid_ = false;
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
    // Names are folded with toLower here and in parameter(), so both must keep doing it for a
    // lookup to match. Setting a name again replaces its value.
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

std::string Workspace::alias(std::string_view name) const {
    for (const auto& c : cursors_) {
        // A view is matched by its source name, a table by its base table. Cursors are tried in
        // the order they were opened: with recipegroup opened before recipelist, "recipe" gives
        // the alias of recipegroup.
        const std::string& table = c->isView() ? c->source() : c->baseTable();
        if (table.size() >= name.size() &&
            sameName(std::string_view(table).substr(0, name.size()), name)) {
            return c->alias();
        }
    }
    return std::string(name);
}

Result<std::int64_t> Workspace::nextId(std::string_view table) {
    std::string name(table);
    // With nutridat open under the alias "food", "_nutri" becomes "food" here and "nutridat"
    // below. If no open table begins with the rest of the name, that rest is itself used as the
    // table name.
    if (!name.empty() && name[0] == '_') {
        name = alias(name.substr(1));
    }
    // An alias stands for the table open under it.
    if (Cursor* c = cursor(name)) {
        name = c->baseTable();
    }
    return data::nextId(*database_, name);
}

Status Workspace::ensureId(std::string_view table) {
    std::string name(table);
    if (!name.empty() && name[0] == '_') {
        name = alias(name.substr(1));
    }
    Cursor* c = cursor(name);
    if (c == nullptr) {
        return makeError(ErrorCode::NotFound, "no table open as " + name);
    }
    // No current row, or a row that already has an id, counts as success and changes nothing.
    if (c->eof() || c->integer("id") != 0) {
        return {};
    }
    auto id = data::nextId(*database_, c->baseTable());
    if (!id) {
        return id.error();
    }
    return c->replace("id", Value(*id));
}

// ---------------------------------------------------------------- transactions

Status Workspace::beginTransaction() {
    // Only the nesting depth is counted here; the database transaction itself is not opened until
    // apply() runs.
    ++transactionLevel_;
    return {};
}

Status Workspace::endTransaction() {
    if (transactionLevel_ == 0) {
        return makeError(ErrorCode::InvalidArgument, "no transaction to end");
    }
    // Inner ends write nothing. After two begins, the first end takes the level from 2 to 1 and
    // the second one writes the staged rows.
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
    stagedIndexValid_ = false;
    transactionLevel_ = 0;
    return {};
}

void Workspace::rollback() {
    dropStaged();
}

void Workspace::dropStaged() {
    // The rows are moved to a local list so that staged_ is already empty and the level 0 when
    // restoreStored() calls into the cursors. Setting the level to 0 ends all nested levels at
    // once.
    std::vector<Write> dropped = std::move(staged_);
    staged_.clear();
    stagedIndexValid_ = false;
    transactionLevel_ = 0;
    // Changes without buffering count as written; undone, the rows show the store.
    for (const auto& write : dropped) {
        if (write.unbuffered && write.cursor != nullptr) {
            write.cursor->restoreStored(write.row.recno);
        }
    }
}

void Workspace::unstage(const Cursor& cursor, std::optional<std::int64_t> recno) {
    // Erasing shifts the positions of the rows behind, so the index has to be rebuilt before its
    // next use.
    stagedIndexValid_ = false;
    staged_.erase(std::remove_if(staged_.begin(), staged_.end(),
                                 [&](const Write& w) {
                                     return w.cursor == &cursor &&
                                            (!recno || w.row.recno == *recno);
                                 }),
                  staged_.end());
}

Status Workspace::store(std::vector<Write> writes) {
    if (transactionLevel_ == 0) {
        return apply(writes);
    }
    // Refuse a conflict now, as a direct store would; it is checked again
    // when the transaction is written.
    for (const auto& write : writes) {
        if (!write.row.force) {
            ALMANOR_TRY(write.target->checkUnchanged(database_->connection(), write.row));
        }
    }
    // The staged rows by cursor and record, kept from store to store (a
    // transaction of many rows would otherwise index them again each time).
    if (!stagedIndexValid_) {
        stagedIndex_.clear();
        for (std::size_t i = 0; i < staged_.size(); ++i) {
            if (staged_[i].cursor != nullptr) {
                stagedIndex_.emplace(std::make_pair(staged_[i].cursor, staged_[i].row.recno), i);
            }
        }
        stagedIndexValid_ = true;
    }
    // Suppose three rows are staged and record 12 of this cursor is at position 1. Storing records
    // 12 and 15 then overwrites position 1 and appends 15 at position 3, the value of firstAdded.
    // The loop at the end indexes only the appended rows, since a replaced row keeps its position.
    const std::size_t firstAdded = staged_.size();
    for (auto& write : writes) {
        auto it = stagedIndex_.find(std::make_pair(write.cursor, write.row.recno));
        if (it != stagedIndex_.end()) {
            staged_[it->second] = std::move(write);
        } else {
            staged_.push_back(std::move(write));
        }
    }
    for (std::size_t i = firstAdded; i < staged_.size(); ++i) {
        if (staged_[i].cursor != nullptr) {
            stagedIndex_.emplace(std::make_pair(staged_[i].cursor, staged_[i].row.recno), i);
        }
    }
    return {};
}

Status Workspace::apply(std::vector<Write>& writes) {
    if (writes.empty()) {
        return {};
    }
    Connection& conn = database_->connection();
    // The transaction of a new database's creation (Database::beginOnServer)
    // takes the writes in and commits them itself.
    std::optional<Result<Transaction>> tx;
    if (!database_->inCreation()) {
        tx.emplace(Transaction::begin(conn, Transaction::Mode::Exclusive));
        if (!*tx) {
            return tx->error();
        }
    }
    // One slot per write, filled by the row store and handed to the cursor once the batch is
    // through.
    std::vector<std::int64_t> newRecnos(writes.size(), 0);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        ALMANOR_TRY(writes[i].target->write(conn, writes[i].row, newRecnos[i]));
        if (applyHook_) {
            applyHook_(static_cast<int>(i));
        }
    }
    if (tx) {
        ALMANOR_TRY((*tx)->commit());
    }
    // Cursors are settled only after the loop and the commit have succeeded. An early return
    // therefore leaves them unaware of record numbers that were never kept. Rows whose cursor was
    // closed are written all the same but have nothing to settle.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& write = writes[i];
        if (write.cursor != nullptr) {
            write.cursor->settleStored(write.row.recno, write.rowHint, newRecnos[i],
                                       write.row.values, write.row.deleted);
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
