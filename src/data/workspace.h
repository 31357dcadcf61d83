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
    // Opening an alias that is already open is refused.
    Result<Cursor*> use(std::string_view source, std::string_view alias = {},
                        CursorOptions options = {});
    void close(std::string_view alias);
    void closeAll();
    Cursor* cursor(std::string_view alias) const;
    std::vector<Cursor*> cursors() const;  // in the order they were opened

    // View parameters (the calling screen's variables, e.g. `theid`).
    void setParameter(std::string_view name, Value value);
    std::optional<Value> parameter(std::string_view name) const;

    // Transactions over every cursor of the workspace. Stores made while a
    // transaction runs are written when it ends, all together or not at all.
    // A rollback keeps every cursor's pending changes.
    Status beginTransaction();
    Status endTransaction();
    void rollback();
    bool inTransaction() const { return transactionLevel_ > 0; }

    // The alias of the first cursor whose table name begins with `name`, or
    // `name` itself when there is none.
    std::string GetAlias(std::string_view name) const;
    // The next free id of a table, or of the table open under an alias;
    // "_" + a name stands for the table found by GetAlias(name).
    Result<std::int64_t> nextid(std::string_view table);
    // Gives the current row of the table (alias) an id when it has none.
    Status SetId(std::string_view table);

    // A textual dump for error reports: every cursor, its record pointer,
    // order, settings and pending-change count.
    std::string describe() const;

    // Test hook: called after each row write while a store is applied.
    void setApplyHookForTesting(std::function<void(int)> hook) { applyHook_ = std::move(hook); }

  private:
    friend class Cursor;

    struct Write {
        enum class Kind { Insert, Update, Delete, Recall };
        Cursor* cursor = nullptr;
        std::int64_t recno = 0;  // the row, by its record number when stored
        bool force = false;
        std::vector<Value> values;  // the row's values when it was stored
        bool deleted = false;       // the row's deletion mark when it was stored
    };

    // Writes a set of row stores in one database transaction; on any failure
    // nothing is written. Successful writes settle their rows.
    Status apply(std::vector<Write>& writes);
    Status applyOne(Write& write, std::int64_t& newRecno);
    Status checkConflict(const Write& write);
    void settleWrite(const Write& write, std::int64_t newRecno);
    // Queues (in a transaction) or applies, all or nothing, the store of rows.
    Status store(Cursor& cursor, const std::vector<std::size_t>& rows, bool force);

    std::unique_ptr<Database> database_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::map<std::string, Value> parameters_;
    int transactionLevel_ = 0;
    std::vector<Write> staged_;
    std::function<void(int)> applyHook_;
};

}  // namespace almanor::data
