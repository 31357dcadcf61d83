// The index order of a cursor's rows: by record number, by a field of the
// row (an index tag, ascending or descending) or by the deletion mark.
// Rows with equal keys follow record order. Texts compare without regard to
// ASCII letter case or trailing blanks, as the table engine's tags did.
#pragma once

#include <cstddef>
#include <vector>

#include "data/cursorrow.h"
#include "data/value.h"

namespace almanor::data::detail {

enum class OrderKey {
    Record,        // the order the rows were added in
    Field,         // a field of the row
    DeletionMark,  // deleted rows first
};

class OrderIndex {
  public:
    void setRecordOrder();
    void setField(std::size_t field, FieldType type, bool descending);
    void setDeletionMark();

    OrderKey key() const { return key_; }
    // Whether a change of the field moves rows in this order.
    bool dependsOnField(std::size_t field) const {
        return key_ == OrderKey::Field && field_ == field;
    }

    // Forgets the order; it is built again when next asked for.
    void invalidate() {
        orderValid_ = false;
        positionsValid_ = false;
    }
    // Row indexes in order (built when stale).
    const std::vector<std::size_t>& ordered(const CursorRows& rows) const;
    // Where a row stands in that order.
    std::size_t positionOf(const CursorRows& rows, std::size_t rowIndex) const;
    // Moves one row to its place after its key changed (or after it was added
    // as the last row), without sorting again.
    void reposition(const CursorRows& rows, std::size_t rowIndex);

    // A seek key as the ordering field holds its values.
    Value probeFor(const Value& key) const;
    // The first position whose row is not before `probe` (from probeFor).
    std::size_t lowerBound(const CursorRows& rows, const Value& probe) const;
    // Whether the row's key equals `probe`.
    bool matches(const CursorRow& row, const Value& probe) const;

  private:
    int compareKeys(const CursorRow& a, const CursorRow& b) const;
    int compareToKey(const CursorRow& row, const Value& probe) const;
    bool rowBefore(const CursorRows& rows, std::size_t a, std::size_t b) const;

    OrderKey key_ = OrderKey::Record;
    std::size_t field_ = 0;  // with OrderKey::Field
    FieldType type_ = FieldType::Character;
    bool descending_ = false;

    mutable std::vector<std::size_t> ordered_;  // row indexes in order
    mutable bool orderValid_ = false;
    mutable std::vector<std::size_t> positions_;  // row index -> index into ordered_
    mutable bool positionsValid_ = false;
};

}  // namespace almanor::data::detail
