// A cursor's changes: writing fields, adding, deleting and recycling rows,
// and the buffer of pending changes with its stores and reverts.
#include <algorithm>

#include "data/cursor.h"
#include "data/workspace.h"

namespace almanor::data {

namespace {

// Empty as the table engine saw it: a text of nothing but white space counts.
bool isEmptyValue(const Value& value) {
    // An empty text counts as empty too, since all_of over no characters is true: " \t" is empty,
    // " 0" is not.
    if (const auto* text = std::get_if<std::string>(&value)) {
        return std::all_of(text->begin(), text->end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }
    return isBlank(value);
}

}  // namespace

// Must run before the row's values or mark are touched. A second call leaves the first snapshot in
// place, so the row is compared with what was read however often it is edited. New rows get no
// snapshot, having no stored state to go back to.
void Cursor::markChanged(Row& row) {
    if (!row.original && !row.isNew) {
        row.original = std::make_unique<std::vector<Value>>(row.values);
        row.originalDeleted = row.deleted;
    }
}

// A field taken from 5 to 7 and back to 5 leaves the row without pending changes. The vectors
// compare by length as well, so a row read with 3 fields and widened to 8 by reuse stays pending
// even if its first 3 values match.
void Cursor::settle(Row& row) {
    if (row.original && *row.original == row.values && row.originalDeleted == row.deleted) {
        row.original.reset();
    }
}

// Moving the whole vector back also restores its length, so a reused row holds just the fields it
// was read with again. A new row has no snapshot and passes through untouched. The order is not
// updated here: the callers invalidate it.
void Cursor::restoreOriginal(Row& row) {
    if (row.original) {
        row.values = std::move(*row.original);
        row.deleted = row.originalDeleted;
        row.original.reset();
    }
}

Status Cursor::replace(std::string_view field, Value value) {
    int index = fieldIndex(field);
    if (index < 0) {
        return makeError(ErrorCode::NotFound, "no field " + std::string(field) + " in " + alias_);
    }
    return replace(index, std::move(value));
}

// The value is conformed, compared, written over a snapshot and then handed to autoStore, with the
// old value put back if that store fails.
Status Cursor::replace(int field, Value newValue) {
    Row* row = currentRow();
    if (row == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "no current row in " + alias_);
    }
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size()) {
        return makeError(ErrorCode::NotFound, "no such field in " + alias_);
    }
    auto index = static_cast<std::size_t>(field);
    // Conforming comes before the comparison, so the check is made on what the row would really
    // hold: "abcd" for a field of width 3 that holds "abc" is no change. A refused value returns
    // before anything is read or altered.
    auto conformed = conformValue(fields_[index], std::move(newValue));
    if (!conformed) {
        return conformed.error();
    }
    const std::size_t rowIndex = *current_;
    if (index >= row->values.size()) {
        // A field the row was not read with: the row is read whole first.
        ALMANOR_TRY(readWholeAt(rowIndex));
        // The row is looked up again by its index instead of keeping a pointer across the read.
        row = &rows_[rowIndex];
    }
    // An equal value takes no snapshot and causes no store.
    if (row->values[index] == *conformed) {
        return {};
    }
    if (!store_->isWritten(index)) {
        // Shown, never stored: the value as read changes with it.
        if (row->original) {
            (*row->original)[index] = *conformed;
        }
        row->values[index] = std::move(*conformed);
        // Such a field can still be the key of the current order, so the row may have to move
        // although nothing becomes pending.
        if (index_.dependsOnField(index)) {
            reposition(rowIndex);
        }
        return {};
    }
    // Kept for the undo below. The snapshot would not do, as it holds the state as read and not
    // the value just before this call.
    Value previous = row->values[index];
    markChanged(*row);
    row->values[index] = std::move(*conformed);
    settle(*row);
    if (index_.dependsOnField(index)) {
        reposition(rowIndex);
    }
    auto stored = autoStore();
    // With buffering, autoStore reports success without writing, so this undo concerns unbuffered
    // cursors. Once the value is back, settle drops the snapshot if nothing else differs, and the
    // row must return to its old place in the order.
    if (!stored) {
        Row& same = rows_[rowIndex];
        same.values[index] = std::move(previous);
        settle(same);
        if (index_.dependsOnField(index)) {
            reposition(rowIndex);
        }
    }
    return stored;
}

Status Cursor::autoStore() {
    if (buffering_ != Buffering::None || !current_) {
        return {};
    }
    // Forced: an unbuffered change overwrites what others stored in that field instead of ending
    // in a conflict. reuseRow needs that check and therefore calls storeRow itself.
    return storeRow(*current_, true);
}

Result<std::int64_t> Cursor::newId() {
    if (idField_ < 0) {
        // A placeholder for tables without an id field: appendWithId tests idField_ as well and
        // does not write it.
        return std::int64_t{0};
    }
    return workspace_.nextId(baseTable());
}

Status Cursor::append() {
    // Checked here as well as in appendWithId, so that a view which takes no rows is refused
    // before an id is drawn.
    if (view_ != nullptr && (store_->keyIndex() < 0 ||
                             !store_->isWritten(static_cast<std::size_t>(store_->keyIndex())))) {
        return makeError(ErrorCode::InvalidArgument,
                         "the view " + alias_ + " does not write its key and takes no new rows");
    }
    // The id first, so that a failure leaves the cursor as it was.
    auto id = newId();
    if (!id) {
        return id.error();
    }
    return appendWithId(*id);
}

// The row is built complete in a local variable first. An unknown field name or a refused value
// therefore returns with the rows and the record pointer as they were, and just the temporary
// record number is used up.
Status Cursor::appendWithId(std::int64_t id,
                            const std::vector<std::pair<std::string, Value>>& fields) {
    if (view_ != nullptr && (store_->keyIndex() < 0 ||
                             !store_->isWritten(static_cast<std::size_t>(store_->keyIndex())))) {
        return makeError(ErrorCode::InvalidArgument,
                         "the view " + alias_ + " does not write its key and takes no new rows");
    }
    Row row;
    row.recno = nextNewRecno_--;
    row.isNew = true;
    row.values.reserve(fields_.size());
    // All fields are filled, also in a projected cursor, so a new row is whole from the start and
    // needs no later read.
    for (const auto& field : fields_) {
        row.values.push_back(blankValue(field.type));
    }
    if (idField_ >= 0) {
        // Set before the given fields, so an id among those replaces this one.
        row.values[static_cast<std::size_t>(idField_)] = Value(id);
    }
    // The fields given go into the new row before it is stored: one store.
    for (const auto& [name, value] : fields) {
        const int field = fieldIndex(name);
        if (field < 0) {
            return makeError(ErrorCode::NotFound, "no field " + name + " in " + alias_);
        }
        auto conformed = conformValue(fields_[static_cast<std::size_t>(field)], value);
        if (!conformed) {
            return conformed.error();
        }
        row.values[static_cast<std::size_t>(field)] = std::move(*conformed);
    }
    // Remembered so that a failed store can put the pointer back where the caller had it.
    std::optional<std::size_t> previous = current_;
    bool previousBof = bof_;
    rows_.push_back(std::move(row));
    // The row has to be the last one in rows_ at this point, which is what reposition expects of
    // an added row.
    reposition(rows_.size() - 1);
    current_ = rows_.size() - 1;
    bof_ = false;
    auto stored = autoStore();
    if (!stored) {
        rows_.pop_back();
        // The order has taken in the new row's index by now and has to be built again without it.
        invalidateOrder();
        current_ = previous;
        bof_ = previousBof;
    }
    return stored;
}

Status Cursor::deleteRow() {
    return setDeletionMark(true);
}

Status Cursor::recall() {
    return setDeletionMark(false);
}

Status Cursor::setDeletionMark(bool deleted) {
    Row* row = currentRow();
    if (row == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "no current row in " + alias_);
    }
    // Deleting a deleted row, or recalling one that is not deleted, succeeds without a store.
    if (row->deleted == deleted) {
        return {};
    }
    const std::size_t rowIndex = *current_;
    // Serves both the change and its undo: setting the mark back makes it equal the snapshot
    // again, so settle drops a snapshot taken for the mark alone. The row is fetched by index on
    // both calls, as a store may lie between them.
    auto mark = [&](bool value) {
        Row& r = rows_[rowIndex];
        markChanged(r);
        r.deleted = value;
        settle(r);
        if (index_.key() == detail::OrderKey::DeletionMark) {
            reposition(rowIndex);
        }
    };
    mark(deleted);
    auto stored = autoStore();
    if (!stored) {
        mark(!deleted);  // an unbuffered change that could not be stored is undone
    }
    return stored;
}

// Rows are searched as they lie in rows_, regardless of the current order and of whether deleted
// rows are shown. The first one that can be taken wins.
Result<bool> Cursor::recycle() {
    if (view_ != nullptr) {
        ALMANOR_TRY(append());
        return false;
    }
    std::optional<std::int64_t> id;
    std::size_t i = 0;
    while (i < rows_.size()) {
        if (!rows_[i].deleted) {
            ++i;
            continue;
        }
        // One id serves all attempts, so rows found taken by others do not use up further numbers.
        if (!id) {
            auto next = newId();  // drawn once, before any row changes
            if (!next) {
                return next.error();
            }
            id = *next;
        }
        // The count tells afterwards whether reuseRow erased the row. With 5 rows and row 2
        // erased, 4 remain and the former row 3 now sits at index 2, so i must stay. If the row is
        // still there, i has to advance or the same row would be tried again.
        std::size_t count = rows_.size();
        auto reused = reuseRow(i, *id);
        if (!reused) {
            return reused.error();
        }
        if (*reused) {
            return true;
        }
        // Another user took that row: it now holds what is stored, or is gone.
        if (rows_.size() == count) {
            ++i;
        }
    }
    ALMANOR_TRY(append());
    return false;
}

// Blanks the row in memory first and makes it current, then, without buffering, tries to store it.
// On failure the row and pointer are put back, and a conflict also brings in the stored state so
// that the caller can go on with the next row.
Result<bool> Cursor::reuseRow(std::size_t rowIndex, std::int64_t id) {
    std::optional<std::size_t> previous = current_;
    bool previousBof = bof_;
    Row& row = rows_[rowIndex];
    std::vector<Value> before = row.values;
    markChanged(row);
    row.deleted = false;
    // Every field, also those the row was not read with.
    row.values.resize(fields_.size());
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        row.values[f] = blankValue(fields_[f].type);
    }
    if (idField_ >= 0) {
        row.values[static_cast<std::size_t>(idField_)] = Value(id);
    }
    settle(row);
    invalidateOrder();
    current_ = rowIndex;
    bof_ = false;
    if (buffering_ != Buffering::None) {
        return true;
    }
    // Written at once, but only over a row that is still the deleted one this
    // cursor read: another user may have reused it meanwhile.
    auto stored = storeRow(rowIndex, false);
    if (stored) {
        return true;
    }
    Row& failed = rows_[rowIndex];
    failed.values = std::move(before);
    failed.deleted = true;
    settle(failed);
    current_ = previous;
    bof_ = previousBof;
    // Just a conflict means that another user was faster. Other failures go to the caller and end
    // the search in recycle.
    if (stored.error().code != ErrorCode::Conflict) {
        return stored.error();
    }
    auto fresh = store_->readStored(workspace_.database().connection(), failed.recno);
    if (!fresh) {
        return fresh.error();
    }
    if (*fresh) {
        failed.values = std::move((*fresh)->values);
        failed.deleted = (*fresh)->deleted;
        // The values now are the stored ones, so a snapshot kept here would make the row look
        // changed.
        failed.original.reset();
    } else {
        eraseRow(rowIndex);
    }
    return false;
}

bool Cursor::recordIsBlank() const {
    const Row* row = currentRow();
    if (row == nullptr) {
        return true;
    }
    // Starts at 1, so an id in the first field does not make the record count as filled. A partly
    // read row is judged by the fields it holds.
    for (std::size_t i = 1; i < row->values.size(); ++i) {
        if (!isEmptyValue(row->values[i])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- buffering

RowState Cursor::rowState() const {
    const Row* row = currentRow();
    if (row == nullptr) {
        return RowState::Unchanged;
    }
    if (row->isNew) {
        return RowState::New;
    }
    return row->original ? RowState::Changed : RowState::Unchanged;
}

FieldState Cursor::fieldState(std::string_view field) const {
    return fieldState(fieldIndex(field));
}

FieldState Cursor::fieldState(int field) const {
    const Row* row = currentRow();
    if (row == nullptr || field < 0 || static_cast<std::size_t>(field) >= fields_.size()) {
        return FieldState::Unchanged;
    }
    auto index = static_cast<std::size_t>(field);
    if (index >= row->values.size()) {
        return FieldState::Unchanged;  // not read, so not changed
    }
    if (row->isNew) {
        // Without a snapshot the value itself decides: a field of a new row that was filled and
        // then blanked again counts as unchanged.
        return isBlank(row->values[index]) ? FieldState::NewUnchanged : FieldState::NewChanged;
    }
    if (row->original &&
        (index >= row->original->size() || (*row->original)[index] != row->values[index])) {
        return FieldState::Changed;  // a reused row writes every field
    }
    return FieldState::Unchanged;
}

FieldState Cursor::deletionState() const {
    const Row* row = currentRow();
    if (row == nullptr) {
        return FieldState::Unchanged;
    }
    if (row->isNew) {
        return row->deleted ? FieldState::NewChanged : FieldState::NewUnchanged;
    }
    // Both tests are needed: originalDeleted means something only while a snapshot exists, and a
    // snapshot may be there for field changes alone.
    return row->original && row->originalDeleted != row->deleted ? FieldState::Changed
                                                                 : FieldState::Unchanged;
}

const Value& Cursor::oldValue(std::string_view field) const {
    const Row* row = currentRow();
    int index = fieldIndex(field);
    if (row == nullptr || index < 0) {
        // Static because a reference is returned and there is no row or field to refer to.
        static const Value none{std::string()};
        return none;
    }
    auto i = static_cast<std::size_t>(index);
    // A row without a snapshot is as stored, so its current values are the old ones.
    const std::vector<Value>& read = row->original ? *row->original : row->values;
    if (row->isNew || i >= read.size()) {
        return detail::blankFor(fields_[i].type);
    }
    return read[i];
}

bool Cursor::hasPendingChanges() const {
    // A row is pending when it is new or has a snapshot. pendingCount, pendingRecords, tableUpdate
    // and storeRow use the same test, so a change to it has to be made in all of them.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& row) { return row.isNew || row.original != nullptr; });
}

std::size_t Cursor::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
        return row.isNew || row.original != nullptr;
    }));
}

std::vector<std::int64_t> Cursor::pendingRecords() const {
    std::vector<std::int64_t> records;
    for (const auto& row : rows_) {
        if (row.isNew || row.original) {
            records.push_back(row.recno);
        }
    }
    return records;
}

// The pointer is remembered by record number, since removing new rows shifts the indexes behind
// them.
void Cursor::revert(bool allRows) {
    std::optional<std::int64_t> keep;
    if (const Row* row = currentRow()) {
        keep = row->recno;
    }
    bool removedNew = false;
    if (allRows) {
        // Staged writes are taken back as well, or the running transaction would still store what
        // is dropped here.
        workspace_.unstage(*this, std::nullopt);
        for (auto& row : rows_) {
            restoreOriginal(row);
        }
        auto newEnd =
            std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.isNew; });
        removedNew = newEnd != rows_.end();
        rows_.erase(newEnd, rows_.end());
    } else if (Row* row = currentRow()) {
        workspace_.unstage(*this, row->recno);
        restoreOriginal(*row);
        if (row->isNew) {
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*current_));
            removedNew = true;
        }
    }
    // Values, marks and row indexes may all have changed, so the order and current_ cannot be
    // kept.
    invalidateOrder();
    current_.reset();
    if (keep && goRecord(*keep)) {
        return;
    }
    if (removedNew) {
        goTop();
    }
}

void Cursor::restoreStored(std::int64_t recno) {
    // Looked up by record number, as rows may have moved since the write was made. A row that is
    // no longer there needs nothing.
    auto index = rowIndexOf(recno, 0);
    if (!index) {
        return;
    }
    Row& row = rows_[*index];
    if (row.isNew) {
        eraseRow(*index);
        return;
    }
    restoreOriginal(row);
    invalidateOrder();
}

// Called with what was written for a row, it makes that the row's new base while edits made since
// the store remain pending. If 5 was written and the field now holds 6, the snapshot becomes 5 and
// the row stays changed.
void Cursor::settleStored(std::int64_t recno, std::size_t hint, std::int64_t newRecno,
                          const std::vector<Value>& written, bool writtenDeleted) {
    auto index = rowIndexOf(recno, hint);
    if (!index) {
        return;  // reverted since it was stored in the transaction
    }
    Row& row = rows_[*index];
    if (row.isNew) {
        if (view_ != nullptr && writtenDeleted) {
            eraseRow(*index);  // it never reached the table
            return;
        }
        // A view counts its own stored rows: after 7 the next one becomes 8, whatever number the
        // table gave it.
        row.recno = view_ != nullptr ? ++lastViewRecno_ : newRecno;
        row.isNew = false;
    }
    if (view_ != nullptr && store_->keyIndex() >= 0) {
        // Later stores carry this key with the row, so it has to follow a key value that was just
        // written.
        row.key = valueInteger(written[static_cast<std::size_t>(store_->keyIndex())]);
    }
    // What was written is now the stored state; later edits stay pending.
    // Fields the row was read whole with after its store keep what was read.
    auto stored = std::make_unique<std::vector<Value>>(written);
    // Has to be read before row.original is replaced below. If 3 fields were written and the row
    // now holds 8, fields 3 to 7 come from here, which keeps an edit made to them since as a
    // pending change.
    const std::vector<Value>& before = row.original ? *row.original : row.values;
    for (std::size_t i = stored->size(); i < row.values.size(); ++i) {
        stored->push_back(i < before.size() ? before[i] : row.values[i]);
    }
    row.original = std::move(stored);
    row.originalDeleted = writtenDeleted;
    // Fields that are not written take their shown value into the snapshot, so they cannot keep
    // the row pending.
    for (std::size_t i = 0; i < row.values.size() && i < row.original->size(); ++i) {
        if (!store_->isWritten(i)) {
            (*row.original)[i] = row.values[i];
        }
    }
    settle(row);
}

Status Cursor::followStored(std::int64_t recno) {
    if (view_ != nullptr) {
        return {};
    }
    auto index = rowIndexOf(recno, 0);
    if (!index || rows_[*index].isNew) {
        return {};
    }
    auto fresh = store_->readStored(workspace_.database().connection(), recno);
    if (!fresh) {
        return fresh.error();
    }
    if (!*fresh) {
        return {};
    }
    const std::vector<Value>& stored = (*fresh)->values;
    Row& row = rows_[*index];
    // A field changed here keeps its pending value over the new base; every
    // other field reads as stored.
    for (std::size_t i = 0; i < row.values.size() && i < stored.size(); ++i) {
        if (row.original && i < row.original->size()) {
            // Decided before the snapshot is overwritten. With 5 read, 7 entered here and 6 now
            // stored, the snapshot becomes 6 and 7 stays pending; a field left at 5 simply reads
            // 6.
            const bool changedHere = (*row.original)[i] != row.values[i];
            (*row.original)[i] = stored[i];
            if (changedHere) {
                continue;
            }
        }
        row.values[i] = stored[i];
    }
    if (row.original) {
        // The mark follows the same rule: it is taken over unless it was changed here, and that
        // must be tested before originalDeleted is renewed.
        if (row.originalDeleted == row.deleted) {
            row.deleted = (*fresh)->deleted;
        }
        row.originalDeleted = (*fresh)->deleted;
        // If the other window stored the very values pending here, nothing differs any more and
        // the row stops being pending.
        settle(row);
    } else {
        row.deleted = (*fresh)->deleted;
    }
    invalidateOrder();
    return {};
}

Status Cursor::tableUpdate(bool allRows, bool force) {
    std::vector<std::size_t> rows;
    if (!allRows) {
        if (current_) {
            rows.push_back(*current_);
        }
    } else {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            rows.push_back(i);
        }
    }
    // Rows without changes are left out, so a call with nothing pending succeeds without reaching
    // the workspace.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [this](std::size_t i) { return !rows_[i].isNew && !rows_[i].original; }),
        rows.end());
    if (rows.empty()) {
        return {};
    }
    // All rows go in one call, so that the workspace can treat them as one store.
    return store(rows, force);
}

Status Cursor::storeRow(std::size_t rowIndex, bool force) {
    const Row& row = rows_[rowIndex];
    if (!row.isNew && !row.original) {
        return {};
    }
    return store({rowIndex}, force);
}

Status Cursor::store(const std::vector<std::size_t>& rows, bool force) {
    std::vector<Workspace::Write> writes;
    writes.reserve(rows.size());
    for (std::size_t rowIndex : rows) {
        const Row& row = rows_[rowIndex];
        Workspace::Write& write = writes.emplace_back();
        // Sharing the store keeps it alive for as long as the write is held.
        write.target = store_;
        write.cursor = this;
        // Only a hint: settleStored finds the row by record number, with this index as the place
        // to look first.
        write.rowHint = rowIndex;
        write.unbuffered = buffering_ == Buffering::None;
        write.row.recno = row.recno;
        write.row.isNew = row.isNew;
        write.row.force = force;
        write.row.key = row.key;
        // Values are copied, so the row can be edited further while the write waits for a
        // transaction to end.
        write.row.values = row.values;
        write.row.deleted = row.deleted;
        if (row.original) {
            write.row.original = *row.original;
            write.row.originalDeleted = row.originalDeleted;
        } else {
            // Reached by new rows alone, as both callers leave out stored rows without a snapshot.
            write.row.original = row.values;
            write.row.originalDeleted = row.deleted;
        }
    }
    return workspace_.store(std::move(writes));
}

Status appendRowWithId(Cursor& cursor, std::int64_t id,
                       const std::vector<std::pair<std::string, Value>>& fields) {
    return cursor.appendWithId(id, fields);
}

Status appendRow(Cursor& cursor, const std::vector<std::pair<std::string, Value>>& fields) {
    // Unlike appendRowWithId, the row is appended first and then filled by replace. Without
    // buffering, three fields can thus mean four stores, and an error at a later field leaves the
    // row with those written so far.
    ALMANOR_TRY(cursor.append());
    for (const auto& [name, value] : fields) {
        ALMANOR_TRY(cursor.replace(name, value));
    }
    return {};
}

}  // namespace almanor::data
