// A data workspace: the set of cursors a screen works with, over its own
// connection to a data directory's database, with transactions over them.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/database.h"
#include "data/result.h"

namespace almanor::data {

class Workspace {
  public:
    // Opens the directory's database in a new private workspace.
    static Result<std::unique_ptr<Workspace>> open(const std::filesystem::path& directory,
                                                   const std::optional<CipherSettings>& cipher);
    // A workspace over an already opened database (takes ownership).
    explicit Workspace(std::unique_ptr<Database> database);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace();

    Database& database() { return *database_; }
    const Database& database() const { return *database_; }

    // Opens a table or view under an alias (the source name when empty).
    // Opening an alias that is already open is refused. A table that this
    // workspace already uses exclusively opens again under another alias.
    Result<Cursor*> use(std::string_view source, std::string_view alias = {},
                        const CursorOptions& options = {});
    // Closing drops the cursor's pending changes; its stores already made in
    // the running transaction stay part of it.
    void close(std::string_view alias);
    void closeAll();
    Cursor* cursor(std::string_view alias) const;
    std::vector<Cursor*> cursors() const;  // in the order they were opened

    // View parameters (the calling screen's variables, e.g. `theid`).
    void setParameter(std::string_view name, Value value);
    std::optional<Value> parameter(std::string_view name) const;

    // Transactions over every cursor of the workspace. Stores made while a
    // transaction runs are checked at once and written when it ends, all
    // together or not at all; a row stored twice is written as last stored.
    // A rollback, or an end that fails, keeps every buffered cursor's pending
    // changes; rows of unbuffered cursors go back to what is stored.
    Status beginTransaction();
    Status endTransaction();
    void rollback();
    bool inTransaction() const { return transactionLevel_ > 0; }

    // The alias of the first cursor whose table name begins with `name`, or
    // `name` itself when there is none.
    std::string alias(std::string_view name) const;
    // The next free id of a table, or of the table open under an alias;
    // "_" + a name stands for the table found by alias(name).
    Result<std::int64_t> nextId(std::string_view table);
    // Gives the current row of the table (alias) an id when it has none.
    Status ensureId(std::string_view table);

    // A textual dump for error reports: every cursor, its record pointer,
    // order, settings and pending-change count.
    std::string describe() const;

    // Test hook: called after each row write while a store is applied.
    void setApplyHookForTesting(std::function<void(int)> hook) { applyHook_ = std::move(hook); }

  private:
    friend class Cursor;

    // One row's store as the workspace stages and applies it; the row itself
    // is complete, so that a transaction can write it after its cursor was
    // closed.
    struct Write {
        std::shared_ptr<const detail::RowStore> target;
        Cursor* cursor = nullptr;  // null once the cursor is closed
        std::size_t rowHint = 0;   // the row's index in the cursor, to find it again quickly
        bool unbuffered = false;
        detail::RowWrite row;
    };

    // Writes a set of row stores in one database transaction; on any failure
    // nothing is written. Successful writes settle their rows.
    Status apply(std::vector<Write>& writes);
    // Queues (in a transaction) or applies, all or nothing, a cursor's stores.
    Status store(std::vector<Write> writes);
    // Takes a cursor's row (every row when none) out of the running transaction.
    void unstage(const Cursor& cursor, std::optional<std::int64_t> recno);
    // Ends the transaction without writing: unbuffered rows show the store again.
    void dropStaged();

    std::unique_ptr<Database> database_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::map<std::string, Value> parameters_;
    int transactionLevel_ = 0;
    std::vector<Write> staged_;
    // staged_'s positions by cursor and record; rebuilt when not valid.
    std::map<std::pair<const Cursor*, std::int64_t>, std::size_t> stagedIndex_;
    bool stagedIndexValid_ = false;
    std::function<void(int)> applyHook_;
};

}  // namespace almanor::data
