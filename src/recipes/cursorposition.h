// Small helpers of the recipe screens for walking a cursor without losing
// the place the other code of the screen relies on.
#pragma once

#include <QString>

#include <string>

#include "data/cursor.h"

namespace almanor::recipes {

// Restores a cursor's order, deleted-row visibility and record pointer when
// it goes out of scope; a cursor that was past its last row stays past it.
class KeepPosition {
  public:
    explicit KeepPosition(data::Cursor& cursor)
        : cursor_(cursor),
          order_(cursor.order()),
          recno_(cursor.recno()),
          atEnd_(cursor.eof()),
          showDeleted_(cursor.showDeleted()) {}
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;
    ~KeepPosition() {
        if (cursor_.showDeleted() != showDeleted_) {
            cursor_.setShowDeleted(showDeleted_);
        }
        if (cursor_.order() != order_) {
            (void)cursor_.setOrder(order_);  // a tag the cursor had before
        }
        if (atEnd_ || !cursor_.goRecord(recno_)) {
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
};

// Calls `onRow` for every visible row, in the cursor's order.
template <typename OnRow>
void forEachRow(data::Cursor& cursor, OnRow&& onRow) {
    for (bool more = cursor.goTop(); more && !cursor.eof(); more = cursor.skip()) {
        onRow(cursor);
    }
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

inline int characterCount(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

}  // namespace almanor::recipes
