// A cursor: one table or parameterised view opened in a workspace under an
// alias, with its rows held in memory, a record pointer, an index order, the
// visibility of deleted rows, and (optionally) buffered changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "data/schema.h"
#include "data/value.h"

namespace almanor::data {

class Workspace;

enum class Buffering {
    None,             // every change is written at once
    OptimisticTable,  // changes stay pending until stored or reverted
};

// What a row's pending changes amount to.
enum class RowState {
    Unchanged,  // as stored
    Changed,    // stored row with pending field changes or a pending deletion
    New,        // appended and not stored yet
};

// Field-level change state, in the table engine's numbering.
enum class FieldState {
    Unchanged = 1,
    Changed = 2,
    NewUnchanged = 3,
    NewChanged = 4,
};

struct CursorOptions {
    bool exclusive = false;
    Buffering buffering = Buffering::OptimisticTable;
    std::string order;  // tag name; "" = record order
};

class Cursor {
  public:
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    const std::string& alias() const { return alias_; }
    const std::string& source() const { return source_; }  // table or view name
    bool isView() const { return view_ != nullptr; }
    // The table that stores this cursor's rows (the view's base table).
    const std::string& baseTable() const;
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // -1 when absent
    Buffering buffering() const { return buffering_; }
    bool exclusive() const { return exclusive_; }

    // ------------------------------------------------------------ order and visibility
    Status setOrder(std::string_view tag);  // "" = record order; keeps the current row
    const std::string& order() const { return order_; }
    void setShowDeleted(bool show);  // keeps the current row if it stays visible
    bool showDeleted() const { return showDeleted_; }

    // ------------------------------------------------------------ navigation
    // Each returns false when it ends at end of file (or before the first row).
    bool goTop();
    bool goBottom();
    bool goRecord(std::int64_t recno);  // by record number, visible or not
    bool skip(int count = 1);
    bool eof() const;
    bool bof() const { return bof_; }
    // Record number of the current row: stored rows count from 1 in the order
    // they were added; new rows are numbered -1, -2, ...; 0 at end of file.
    std::int64_t recno() const;
    // Number of rows visible under the current deletion setting.
    std::size_t visibleCount() const;
    // Exact match on the current tag's field (texts ignore trailing blanks and
    // letter case). Positions on the first match in tag order, else at eof.
    bool seek(const Value& key);
    // The first visible row from the top (or, for continueLocate, after the
    // current row) that satisfies the condition.
    bool locate(const std::function<bool(const Cursor&)>& condition);
    bool continueLocate(const std::function<bool(const Cursor&)>& condition);

    // ------------------------------------------------------------ the current row
    const Value& value(int field) const;
    const Value& value(std::string_view field) const;
    std::string text(std::string_view field) const;
    double number(std::string_view field) const;
    std::int64_t integer(std::string_view field) const;
    bool logical(std::string_view field) const;
    bool deleted() const;  // deletion mark of the current row
    // Writes a field of the current row (text cut to width; a number that does
    // not fit is refused). Without buffering the change is stored at once.
    Status replace(std::string_view field, Value value);
    Status replace(int field, Value value);

    // Appends a blank row and makes it current; a table with an `id` field has
    // its new id at once.
    Status append();
    Status deleteRow();
    Status recall();
    // Reuses a deleted row if there is one (recalls it, blanks every field and
    // gives it a new id) and makes it current; else appends. True when a row
    // was recycled.
    Result<bool> recycle();
    // Every field of the current row from the second on is blank.
    bool RecordIsBlank() const;

    // ------------------------------------------------------------ buffering
    RowState rowState() const;
    FieldState fieldState(std::string_view field) const;
    FieldState fieldState(int field) const;
    const Value& oldValue(std::string_view field) const;  // as read from the store
    bool hasPendingChanges() const;                       // any row
    std::size_t pendingCount() const;
    // Record numbers of all rows with pending changes, in record order.
    std::vector<std::int64_t> pendingRecords() const;
    // Drops pending changes of the current row, or of every row.
    void revert(bool allRows = false);
    // Stores pending changes of the current row, or of every row. With `force`
    // the changed fields overwrite whatever is stored; without it, a row that
    // another user changed since it was read is refused: nothing is written
    // (ErrorCode::Conflict) and the changes stay pending. Inside a workspace
    // transaction the writes are held until the transaction ends.
    Status tableUpdate(bool allRows = false, bool force = false);

    // Re-reads rows without pending changes from the store, so that changes by
    // others become visible. Views are queried again with the workspace's
    // current parameter; a view with pending changes is refused.
    Status requery();

    // A short description for error logs (alias, source, pointer, pending count).
    std::string describe() const;

  private:
    friend class Workspace;

    struct Row {
        std::int64_t recno = 0;  // record number in the store; < 0 for new rows
        bool deleted = false;
        std::vector<Value> values;
        bool isNew = false;
        // Present while the row has pending changes: the values and deletion
        // mark as read from the store.
        std::unique_ptr<std::vector<Value>> original;
        bool originalDeleted = false;
        std::int64_t key = 0;  // view rows: the base table key as read
    };

    Cursor(Workspace& workspace, std::string alias, std::string source, const TableDef* table,
           const ViewDef* view, CursorOptions options);

    Status load();
    Status loadRows(std::vector<Row>& rows);
    Row* currentRow();
    const Row* currentRow() const;
    bool isVisible(const Row& row) const;
    void ensureOrder() const;
    std::size_t positionOf(std::size_t rowIndex) const;
    void invalidateOrder() {
        orderValid_ = false;
        positionsValid_ = false;
    }
    bool moveToVisibleFrom(std::size_t position, int direction);
    void markChanged(Row& row);
    void settle(Row& row);  // drops the original when values equal it again
    int keyFieldIndex() const;
    Status storeRow(std::size_t rowIndex, bool force);
    Status autoStore();

    Workspace& workspace_;
    std::string alias_;
    std::string source_;
    const TableDef* table_ = nullptr;
    const ViewDef* view_ = nullptr;
    std::vector<FieldDef> fields_;
    Buffering buffering_;
    bool exclusive_;
    std::string order_;
    int orderField_ = -1;
    bool orderDescending_ = false;
    bool showDeleted_ = false;

    std::vector<Row> rows_;
    mutable std::vector<std::size_t> ordered_;  // row indexes in tag order
    mutable bool orderValid_ = false;
    mutable std::vector<std::size_t> positions_;  // row index -> index into ordered_
    mutable bool positionsValid_ = false;
    std::optional<std::size_t> current_;  // row index of the current row
    bool bof_ = false;
    std::int64_t nextNewRecno_ = -1;
    std::int64_t dataVersion_ = -1;
    std::unique_ptr<class UseLockHolder> lock_;
};

}  // namespace almanor::data
