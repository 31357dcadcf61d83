// The stored rows of one write target (a table, or a view's base table) as
// cursors read and write them. Every statement on a cursor's rows lives here,
// in the embedded engine's dialect, so that the cursor and the workspace above
// it never write SQL and another engine can later take this place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/cursorrow.h"
#include "data/result.h"
#include "data/schema.h"
#include "data/value.h"

namespace almanor::data {

class Connection;

namespace detail {

// One row's store: complete in itself, so that a transaction can write it
// after its cursor was closed.
struct RowWrite {
    std::int64_t recno = 0;  // the row's record number in the cursor when stored
    std::int64_t key = 0;    // views: the base table key as read
    bool isNew = false;
    bool force = false;  // overwrite whatever is stored
    // The row's values when it was stored: the first fields of the cursor's
    // order, those the row holds (every field, or those it was read with).
    std::vector<Value> values;
    bool deleted = false;  // the row's deletion mark when it was stored
    // Stored rows: the values as read, perhaps fewer than `values` (a reused
    // row holds every field after being read with some): the fields beyond
    // them are written whatever is stored.
    std::vector<Value> original;
    bool originalDeleted = false;
};

class RowStore {
  public:
    // `fields` are the cursor's: the table's fields or the view's columns,
    // the first `readCount` of them read with every row. `table` is the
    // table written (for a view its base table, if any).
    RowStore(const TableDef* table, const ViewDef* view, std::vector<FieldDef> fields,
             std::size_t readCount);

    const std::string& table() const { return table_; }
    bool isView() const { return view_ != nullptr; }
    // Views: the base table key and its index among the cursor's fields (-1).
    int keyIndex() const { return keyIndex_; }
    // The name of the parameter a view selects by ("" for tables).
    const std::string& parameterName() const;
    const std::vector<FieldDef>& fields() const { return fields_; }
    bool isWritten(std::size_t field) const { return isWritten_[field]; }

    // Every stored row: a table's in record order with its record numbers,
    // deletion marks and the fields read with every row; a view's for the
    // parameter value, numbered 1, 2, ...
    Status load(Connection& connection, const Value& parameter, CursorRows& rows) const;
    // One stored table row by record number, with every field; none when it
    // is gone.
    Result<std::optional<CursorRow>> readStored(Connection& connection, std::int64_t recno) const;
    // Refuses (ErrorCode::Conflict) a stored row that another user removed
    // since it was read, or changed in what this store changes: its deletion
    // mark, or a field (a view's column it writes) whose value the write
    // changes from the one read. Changes to the row's other fields are no
    // conflict.
    Status checkUnchanged(Connection& connection, const RowWrite& write) const;
    // Writes one row (checking it first unless forced): a new row is
    // inserted, `newRecno` taking its record number; a stored one gets its
    // changed fields and deletion mark.
    Status write(Connection& connection, const RowWrite& write, std::int64_t& newRecno) const;
    // Removes the rows marked deleted for good.
    Status removeDeleted(Connection& connection) const;

  private:
    struct Names;
    // Quoted once, on first use: the fields never change.
    Result<const Names*> names() const;

    std::string table_;
    const ViewDef* view_ = nullptr;  // from the build's schema, never freed
    std::string keyField_;
    int keyIndex_ = -1;
    std::vector<FieldDef> fields_;
    std::size_t readCount_ = 0;
    std::vector<std::size_t> written_;  // indexes of the fields written
    std::vector<bool> isWritten_;       // by field index
    mutable std::shared_ptr<const Names> names_;
};

}  // namespace detail
}  // namespace almanor::data
