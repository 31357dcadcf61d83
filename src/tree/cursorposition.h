// Small helpers of the tree screens (the ingredient, recipe and reference
// trees and the windows around them) for walking a cursor without losing the
// place the other code of the screen relies on, and for the texts of its rows.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/cursor.h"

namespace almanor::ingredients {

// Restores a cursor's order, deleted-row visibility and record pointer when
// it goes out of scope; a cursor that was past its last row stays past it.
class KeepPosition {
  public:
    // What becomes of a pointer whose row is marked deleted (meanwhile or
    // before) and hidden when the position is restored.
    enum class DeletedRow {
        PastEnd,  // the pointer goes past the end (the ingredient trees)
        Kept,     // the pointer stays on the hidden row (the recipe screens)
    };

    explicit KeepPosition(data::Cursor& cursor, DeletedRow deletedRow = DeletedRow::PastEnd)
        : cursor_(cursor),
          order_(cursor.order()),
          recno_(cursor.recno()),
          atEnd_(cursor.eof()),
          showDeleted_(cursor.showDeleted()),
          deletedRow_(deletedRow) {}
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;
    ~KeepPosition() {
        if (cursor_.showDeleted() != showDeleted_) {
            cursor_.setShowDeleted(showDeleted_);
        }
        if (cursor_.order() != order_) {
            (void)cursor_.setOrder(order_);  // a tag the cursor had before
        }
        if (atEnd_ || !cursor_.goRecord(recno_) ||
            (deletedRow_ == DeletedRow::PastEnd && cursor_.deleted() && !cursor_.showDeleted())) {
            cursor_.goBottom();
            cursor_.skip();
        }
    }

  private:
    data::Cursor& cursor_;
    std::string order_;
    std::int64_t recno_;
    bool atEnd_;
    bool showDeleted_;
    DeletedRow deletedRow_;
};

// Calls `onRow` for every visible row, in the cursor's order.
template <typename OnRow>
void forEachRow(data::Cursor& cursor, OnRow&& onRow) {
    for (bool more = cursor.goTop(); more && !cursor.eof(); more = cursor.skip()) {
        onRow(cursor);
    }
}

// Positions the cursor on the row with the `id`: a seek when the cursor is in
// `id` order, else a search. False when there is no such visible row.
inline bool findById(data::Cursor& cursor, std::int64_t id) {
    if (cursor.order() == "id") {
        return cursor.seek(data::Value(id));
    }
    return cursor.locate([id](const data::Cursor& c) { return c.integer("id") == id; });
}

// The current row's fields except `id` and `parentid`, in the table's order.
inline std::vector<std::pair<std::string, data::Value>> fieldsWithoutKeys(
    const data::Cursor& cursor) {
    std::vector<std::pair<std::string, data::Value>> record;
    for (const data::FieldDef& field : cursor.fields()) {
        if (field.name != "id" && field.name != "parentid") {
            record.emplace_back(field.name, cursor.value(field.name));
        }
    }
    return record;
}

// A stored name as shown: without trailing blanks.
inline QString withoutTrailingBlanks(const QString& name) {
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isSpace()) {
        --end;
    }
    return name.left(end);
}
inline QString withoutTrailingBlanks(const std::string& name) {
    return withoutTrailingBlanks(QString::fromStdString(name));
}

// The length of a name as the width of a field counts it.
inline int characterCount(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

}  // namespace almanor::ingredients
