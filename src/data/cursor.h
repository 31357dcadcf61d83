// A cursor: one table or parameterised view opened in a workspace under an
// alias, with its rows held in memory, a record pointer, an index order, the
// visibility of deleted rows, and (optionally) buffered changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/cursorrow.h"
#include "data/orderindex.h"
#include "data/result.h"
#include "data/rowstore.h"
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
    constexpr CursorOptions(bool exclusiveUse = false,
                            Buffering bufferingMode = Buffering::OptimisticTable,
                            std::string_view orderTag = {},
                            std::vector<std::string> readFields = {})
        : exclusive(exclusiveUse),
          buffering(bufferingMode),
          order(orderTag),
          fields(std::move(readFields)) {}

    bool exclusive = false;
    Buffering buffering = Buffering::OptimisticTable;
    std::string order;  // tag name; "" = record order
    // The fields a table's rows are read with; empty: every field. A row
    // holds only these until it is read whole (Cursor::readWhole), which
    // writing one of its other fields does first; a new or reused row holds
    // every field. The tag of the order must be one of them.
    std::vector<std::string> fields;

    // Shared use, every change written at once, record order.
    static CursorOptions unbuffered() { return CursorOptions{false, Buffering::None, ""}; }
};

class Cursor;

// One row of a cursor read without moving its record pointer. Valid until
// the cursor next changes (a write, a navigation that loads, a requery).
class RowView {
  public:
    std::int64_t recno() const;
    bool deleted() const;
    RowState state() const;
    const Value& value(int field) const;
    const Value& value(std::string_view field) const;
    std::string text(std::string_view field) const;

  private:
    friend class Cursor;
    RowView(const Cursor& cursor, std::size_t rowIndex) : cursor_(&cursor), rowIndex_(rowIndex) {}
    const Cursor* cursor_;
    std::size_t rowIndex_;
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
    const std::string& baseTable() const { return store_->table(); }
    // Every field of the table or view. A cursor that reads its rows with
    // some fields only (CursorOptions::fields) has those first, in the
    // table's order, then the others.
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // -1 when absent
    // Whether the rows are read with some of the fields only.
    bool isProjected() const { return readCount_ < fields_.size(); }
    // Whether the field is read with every row.
    bool isRead(int field) const {
        return field >= 0 && static_cast<std::size_t>(field) < readCount_;
    }
    Buffering buffering() const { return buffering_; }
    bool exclusive() const { return exclusive_; }

    // Switching buffering is refused while rows have pending changes.
    Status setBuffering(Buffering buffering);

    // ------------------------------------------------------------ order and visibility
    // "" = record order; keeps the current row. Rows with equal keys follow
    // record order, in descending tags too. The `deleted` tag puts deleted
    // rows first.
    Status setOrder(std::string_view tag);
    const std::string& order() const { return order_; }
    void setShowDeleted(bool show);  // keeps the current row if it stays visible
    bool showDeleted() const { return showDeleted_; }

    // ------------------------------------------------------------ navigation
    // Each returns false when it ends at end of file (or before the first row).
    // With no visible row, goTop and goBottom leave both eof() and bof() true.
    bool goTop();
    bool goBottom();
    bool goRecord(std::int64_t recno);  // by record number, visible or not
    bool skip(int count = 1);
    bool eof() const;
    bool bof() const { return bof_; }
    // Record number of the current row: stored rows count from 1 in the order
    // they were added (a view's rows in the order read, then those it stored);
    // new rows are numbered -1, -2, ...; 0 at end of file.
    std::int64_t recno() const;
    // Number of rows visible under the current deletion setting.
    std::size_t visibleCount() const;
    // Exact match on the current tag's field (texts ignore trailing blanks and
    // letter case); the key is taken as the field's type, so "12" finds id 12.
    // On the `deleted` tag the key is the deletion mark. Positions on the first
    // visible match in tag order, else at eof.
    bool seek(const Value& key);
    // The first visible row from the top (or, for continueLocate, after the
    // current row) that satisfies the condition.
    bool locate(const std::function<bool(const Cursor&)>& condition);
    bool continueLocate(const std::function<bool(const Cursor&)>& condition);

    // ------------------------------------------------------------ reading aside
    // For views of the rows (a list or tree model) that must not move the
    // record pointer, which every screen sharing the workspace also uses.
    // Record numbers of the visible rows, in the current order.
    std::vector<std::int64_t> visibleRecords() const;
    // The row with that record number, visible or not; none when there is no
    // such row.
    std::optional<RowView> row(std::int64_t recno) const;
    // Whether the row holds every field (always, unless the cursor is
    // projected); false when there is no such row. A field the row does not
    // hold reads blank.
    bool isWhole(std::int64_t recno) const;
    // Reads the other fields of a stored row, so that it holds every field;
    // nothing when it does already. Pending changes stay; the fields read
    // now are what the row's lost-update check compares them with. Leaves
    // the record pointer alone. A row that is gone from the table is refused.
    Status readWhole(std::int64_t recno);

    // ------------------------------------------------------------ the current row
    const Value& value(int field) const;
    const Value& value(std::string_view field) const;
    std::string text(std::string_view field) const;
    double number(std::string_view field) const;
    std::int64_t integer(std::string_view field) const;
    bool logical(std::string_view field) const;
    bool deleted() const;  // deletion mark of the current row
    // Writes a field of the current row (text cut to width; a number that does
    // not fit is refused). Without buffering the change is stored at once; if
    // that fails the row keeps its stored value. A view column that is never
    // written to the base table (recipeedit's `name`) changes without becoming
    // a pending change.
    Status replace(std::string_view field, Value value);
    Status replace(int field, Value value);

    // Appends a blank row and makes it current; a table with an `id` field has
    // its new id at once. A view takes new rows only when its key is written.
    Status append();
    // As append, with an id the caller drew from the table's allocation
    // beforehand (reserveIds, keys.h) and the new row's fields (name, value)
    // filled in before it is stored once: for writes of many rows at once.
    Status appendWithId(std::int64_t id,
                        const std::vector<std::pair<std::string, Value>>& fields = {});
    Status deleteRow();
    Status recall();
    // Reuses a deleted row if there is one (recalls it, blanks every field and
    // gives it a new id) and makes it current; else appends. True when a row
    // was recycled. Without buffering, a row that another user has reused
    // meanwhile is left alone and the next one is tried. Views only append.
    Result<bool> recycle();
    // Every field of the current row from the second on is blank (0, false,
    // or a text of nothing but blanks), of those it holds; true at end of
    // file.
    bool recordIsBlank() const;

    // ------------------------------------------------------------ buffering
    RowState rowState() const;
    FieldState fieldState(std::string_view field) const;
    FieldState fieldState(int field) const;
    // The change state of the current row's deletion mark: Changed when it
    // differs from the stored one; for new rows NewChanged when deleted.
    FieldState deletionState() const;
    const Value& oldValue(std::string_view field) const;  // as read from the store
    bool hasPendingChanges() const;                       // any row
    std::size_t pendingCount() const;
    // Record numbers of all rows with pending changes, in the cursor's row
    // order (stored rows as read, then rows added here).
    std::vector<std::int64_t> pendingRecords() const;
    // Drops pending changes of the current row, or of every row; a row stored
    // in the running workspace transaction is taken out of it. A reverted new
    // row is removed (the pointer then goes to the top).
    void revert(bool allRows = false);
    // Stores pending changes of the current row, or of every row. With `force`
    // the changed fields overwrite whatever is stored; without it, a row that
    // another user changed since it was read in what this store changes (a
    // field it writes anew, the deletion mark) is refused: nothing is written
    // (ErrorCode::Conflict) and the changes stay pending; changes by others
    // to the row's other fields stay beside the store's. A row that is no
    // longer in the table is refused either way. Inside a workspace
    // transaction the writes are held until the transaction ends. A new view
    // row deleted before its store never reaches the table and leaves the
    // cursor; a new table row is written with its deletion mark.
    Status tableUpdate(bool allRows = false, bool force = false);

    // Re-reads rows without pending changes from the store, so that changes by
    // others become visible; rows with pending changes (new ones too) keep
    // them, also when the row has gone from the table. The record pointer
    // stays on its row while that is visible, else goes to the top. Views are
    // queried again with the workspace's current parameter; a view with
    // pending changes is refused.
    Status requery();

    // Takes what is stored now of one table row that another window of the
    // program wrote (and announced): a row without pending changes reads as
    // stored, a changed one takes it as what its pending changes are checked
    // against, its changes staying. The fields the row holds only; nothing
    // for views, new rows, rows not in the cursor or gone from the table (a
    // requery shows those). Leaves the record pointer alone.
    Status followStored(std::int64_t recno);

    // Removes the table's deleted rows for good; the other rows keep their
    // record numbers. Needs exclusive use, no pending changes and no running
    // workspace transaction.
    Status pack();

    // A short description for error logs (alias, source, pointer, pending count).
    std::string describe() const;

  private:
    friend class Workspace;
    friend class RowView;

    using Row = detail::CursorRow;

    // `fields`: the cursor's fields, those read with every row first
    // (`readCount` of them).
    Cursor(Workspace& workspace, std::string alias, std::string source, const TableDef* table,
           const ViewDef* view, std::vector<FieldDef> fields, std::size_t readCount,
           const CursorOptions& options);
    // The fields of the table or view in the cursor's order, those of
    // `options.fields` first; how many those are.
    static Result<std::pair<std::vector<FieldDef>, std::size_t>> fieldsFor(
        const TableDef* table, const ViewDef* view, const CursorOptions& options);

    Status acquireUse();
    Status load();
    Status loadRows(std::vector<Row>& rows);
    Row* currentRow();
    const Row* currentRow() const;
    std::optional<std::size_t> rowIndexOf(std::int64_t recno, std::size_t hint) const;
    bool isVisible(const Row& row) const;
    bool holdsEveryField(const Row& row) const { return row.values.size() == fields_.size(); }
    // Reads the other fields of the stored row at the index (see readWhole).
    Status readWholeAt(std::size_t rowIndex);

    const std::vector<std::size_t>& ordered() const { return index_.ordered(rows_); }
    std::size_t positionOf(std::size_t rowIndex) const {
        return index_.positionOf(rows_, rowIndex);
    }
    void invalidateOrder() { index_.invalidate(); }
    // Moves one row to its place after its key changed (or after it was added
    // as the last row), without sorting again.
    void reposition(std::size_t rowIndex) { index_.reposition(rows_, rowIndex); }
    void eraseRow(std::size_t rowIndex);
    bool moveToVisibleFrom(std::size_t position, int direction);

    void markChanged(Row& row);
    void settle(Row& row);  // drops the original when values equal it again
    void restoreOriginal(Row& row);
    // Puts a row back to what is stored (a new row is removed); used when a
    // write without buffering fails or its transaction is rolled back.
    void restoreStored(std::int64_t recno);
    void settleStored(std::int64_t recno, std::size_t hint, std::int64_t newRecno,
                      const std::vector<Value>& written, bool writtenDeleted);
    Result<std::int64_t> newId();
    // Recalls and blanks a deleted row under a new id. False when, without
    // buffering, another user had reused it (the row then shows the store).
    Result<bool> reuseRow(std::size_t rowIndex, std::int64_t id);
    Status storeRow(std::size_t rowIndex, bool force);
    // Hands the rows' stores to the workspace, which writes or stages them.
    Status store(const std::vector<std::size_t>& rows, bool force);
    Status autoStore();
    Status setDeletionMark(bool deleted);

    Workspace& workspace_;
    std::string alias_;
    std::string source_;
    const ViewDef* view_ = nullptr;  // from the build's schema, never freed
    std::vector<TagDef> tags_;       // copied: the catalog may be reloaded
    std::vector<FieldDef> fields_;
    std::size_t readCount_ = 0;  // the fields read with every row, the first ones
    std::shared_ptr<const detail::RowStore> store_;  // where the rows are read and written
    int idField_ = -1;  // integer `id` field, drawn from nextId on append
    Buffering buffering_;
    bool exclusive_;
    std::string order_;
    detail::OrderIndex index_;  // the rows in the order of order_
    bool showDeleted_ = false;

    std::vector<Row> rows_;
    std::optional<std::size_t> current_;  // row index of the current row
    bool bof_ = false;
    std::int64_t nextNewRecno_ = -1;
    std::int64_t lastViewRecno_ = 0;  // views number their stored rows 1, 2, ...
    std::shared_ptr<class UseLockHolder> lock_;
    // Record number -> row index for row(); checked on use, rebuilt when stale.
    mutable std::unordered_map<std::int64_t, std::size_t> recnoIndex_;
};

// Appends a row to the cursor and writes the fields given (name, value).
Status appendRow(Cursor& cursor, const std::vector<std::pair<std::string, Value>>& fields);
// As appendRow, the row's id drawn beforehand (Cursor::appendWithId).
Status appendRowWithId(Cursor& cursor, std::int64_t id,
                       const std::vector<std::pair<std::string, Value>>& fields);

}  // namespace almanor::data
