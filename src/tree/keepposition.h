// Small helpers of the tree screens (the ingredient, recipe and reference
// trees and the windows around them) for walking a cursor without losing the
// place the other code of the screen relies on, and for the texts of its rows.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/cursor.h"
#include "data/cursorguard.h"

namespace almanor::ingredients {

// Restores a cursor's order, deleted-row visibility and record pointer when
// it goes out of scope (data::CursorGuard with all three); a cursor that was
// past its last row stays past it. A pointer on a row marked deleted and
// hidden goes past the end unless the tree says `DeletedRow::Kept` (the recipe
// screens).
class KeepPosition : public data::CursorGuard {
  public:
    explicit KeepPosition(data::Cursor& cursor, DeletedRow deletedRow = DeletedRow::PastEnd)
        : CursorGuard(cursor, Restore::PointerOrderAndDeleted, deletedRow) {}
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

// The current row's fields except `id` and `parentid`, in the cursor's order (the
// table's, or for a cursor read with some fields those first); read it whole first.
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
