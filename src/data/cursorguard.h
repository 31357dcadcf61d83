// Puts a cursor back where it was when a piece of code that walks it is done:
// the record pointer, and if asked the index order and the visibility of
// deleted rows. Other code sharing the workspace relies on the place of the
// cursor, so a walk over its rows leaves it as it found it.
#pragma once

#include <cstdint>
#include <string>

#include "data/cursor.h"

namespace almanor::data {

class CursorGuard {
  public:
    // What is put back besides the record pointer.
    enum class Restore {
        Pointer,                 // the record pointer only
        PointerOrderAndDeleted,  // also the order and the deleted-row visibility
    };
    // Where the pointer goes when its row is marked deleted and hidden at the
    // time the place is restored (marked meanwhile, or before).
    enum class DeletedRow {
        Kept,     // it stays on the hidden row (the recipe screens)
        PastEnd,  // it goes past the last row (the ingredient trees)
    };

    // Notes the cursor's place now; the destructor restores it. A pointer that
    // was past the last row, or whose row is gone by then, ends past the last
    // row.
    explicit CursorGuard(Cursor& cursor, Restore restore = Restore::Pointer,
                         DeletedRow deletedRow = DeletedRow::Kept)
        : cursor_(cursor),
          restore_(restore),
          deletedRow_(deletedRow),
          order_(cursor.order()),
          recno_(cursor.recno()),
          atEnd_(cursor.eof()),
          showDeleted_(cursor.showDeleted()) {}
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;
    ~CursorGuard() {
        if (restore_ == Restore::PointerOrderAndDeleted) {
            if (cursor_.showDeleted() != showDeleted_) {
                cursor_.setShowDeleted(showDeleted_);
            }
            if (cursor_.order() != order_) {
                // A tag the cursor had before: setting it again cannot fail.
                (void)cursor_.setOrder(order_);
            }
        }
        if (atEnd_ || !cursor_.goRecord(recno_) ||
            (deletedRow_ == DeletedRow::PastEnd && cursor_.deleted() && !cursor_.showDeleted())) {
            cursor_.goBottom();
            cursor_.skip();
        }
    }

  private:
    Cursor& cursor_;
    Restore restore_;
    DeletedRow deletedRow_;
    std::string order_;
    std::int64_t recno_;
    bool atEnd_;
    bool showDeleted_;
};

}  // namespace almanor::data
