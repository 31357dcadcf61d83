/*
 * Holds the rows of a table or view in memory and moves a pointer over them. load() takes use of
 * the table, reads through the row store and goes to the top; requery() reads again but keeps a
 * table's changed rows. The pointer current_ is an index into rows_, not a place in the sort
 * order, and when empty it means end of file. Navigation translates between the two with ordered()
 * and positionOf(), so code that changes rows_ must also drop the order and correct current_.
 * Fields that a row was not read with give blanks until readWhole() fetches them.
 */
#include "data/cursor.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "data/uselock.h"
#include "data/workspace.h"

namespace almanor::data {

// Lets several cursors share one lock through a shared_ptr, so the table stays in use until the
// last of them lets go.
class UseLockHolder {
  public:
    explicit UseLockHolder(UseLock lock) : lock_(std::move(lock)) {}
    UseMode mode() const { return lock_.mode(); }

  private:
    UseLock lock_;
};

Cursor::Cursor(Workspace& workspace, std::string alias, std::string source, const TableDef* table,
               const ViewDef* view, std::vector<FieldDef> fields, std::size_t readCount,
               const CursorOptions& options)
    : workspace_(workspace),
      alias_(std::move(alias)),
      source_(std::move(source)),
      view_(view),
      fields_(std::move(fields)),
      readCount_(readCount),
      buffering_(options.buffering),
      exclusive_(options.exclusive) {
    if (table != nullptr) {
        tags_ = table->tags;
    }
    // Built from the member fields_, because the parameter `fields` has been moved from by now.
    store_ = std::make_shared<detail::RowStore>(table, view, fields_, readCount_);
    int id = fieldIndex("id");
    // Only an integer "id" serves as the id field; with another type idField_ keeps its initial
    // value.
    if (id >= 0 && fields_[static_cast<std::size_t>(id)].type == FieldType::Integer) {
        idField_ = id;
    }
}

Cursor::~Cursor() = default;

// Puts the fields to be read in front, in table order, and returns their number. A table with id,
// name, image, notes and the option list {notes, id} gives id, notes, name, image and the count 2.
// An empty list reads them all. When there is no view, `table` must not be null.
Result<std::pair<std::vector<FieldDef>, std::size_t>> Cursor::fieldsFor(
    const TableDef* table, const ViewDef* view, const CursorOptions& options) {
    std::vector<FieldDef> all = view != nullptr ? view->columns : table->fields;
    if (options.fields.empty()) {
        const std::size_t count = all.size();
        return std::make_pair(std::move(all), count);
    }
    if (view != nullptr) {
        return makeError(ErrorCode::InvalidArgument,
                         "the view " + view->name + " is read with all its columns");
    }
    // Checked up front: the copying below would just leave an unknown name out, without an error.
    for (const std::string& name : options.fields) {
        if (table->field(name) == nullptr) {
            return makeError(ErrorCode::NotFound, "no field " + name + " in " + table->name);
        }
    }
    auto listed = [&options](const FieldDef& field) {
        return std::any_of(
            options.fields.begin(), options.fields.end(),
            [&field](const std::string& name) { return sameName(name, field.name); });
    };
    std::vector<FieldDef> ordered;
    ordered.reserve(all.size());
    std::copy_if(all.begin(), all.end(), std::back_inserter(ordered), listed);
    const std::size_t count = ordered.size();
    std::copy_if(all.begin(), all.end(), std::back_inserter(ordered),
                 [&listed](const FieldDef& field) { return !listed(field); });
    return std::make_pair(std::move(ordered), count);
}

int Cursor::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Asking for the mode already in force succeeds even with pending changes; a real switch needs a
// buffer without them.
Status Cursor::setBuffering(Buffering buffering) {
    if (buffering == buffering_) {
        return {};
    }
    if (hasPendingChanges()) {
        return makeError(ErrorCode::InvalidArgument,
                         "the buffer of " + alias_ + " holds changes that are not stored");
    }
    buffering_ = buffering;
    return {};
}

// ---------------------------------------------------------------- loading

Status Cursor::loadRows(std::vector<Row>& rows) {
    rows.reserve(rows_.size());
    // A view whose parameter has not been given is read with 0.
    Value parameter(std::int64_t{0});
    if (view_ != nullptr) {
        if (auto given = workspace_.parameter(store_->parameterName())) {
            parameter = std::move(*given);
        }
    }
    return store_->load(workspace_.database().connection(), parameter, rows);
}

Status Cursor::acquireUse() {
    // A lock once taken is kept, so requery() and pack() can load again without giving up the
    // table in between.
    if (lock_) {
        return {};
    }
    // Cursors of one workspace share its use of a table: a table this
    // workspace holds exclusively can be opened again under another alias.
    for (Cursor* other : workspace_.cursors()) {
        // Only an exclusive use is shared this way. The cursor that takes it over also has the
        // exclusive mode that pack() tests, whatever its own exclusive_ says.
        if (other != this && other->lock_ && other->lock_->mode() == UseMode::Exclusive &&
            sameName(other->baseTable(), baseTable())) {
            lock_ = other->lock_;
            return {};
        }
    }
    auto lock = UseLock::acquire(workspace_.database().directory(), baseTable(),
                                 exclusive_ ? UseMode::Exclusive : UseMode::Shared);
    if (!lock) {
        return lock.error();
    }
    lock_ = std::make_shared<UseLockHolder>(std::move(*lock));
    return {};
}

Status Cursor::load() {
    // This replaces all rows, pending changes included, which is why requery() and pack() refuse
    // before they call it. Reading into a local list first keeps the old rows when the read fails.
    ALMANOR_TRY(acquireUse());
    std::vector<Row> rows;
    ALMANOR_TRY(loadRows(rows));
    rows_ = std::move(rows);
    // For a view this is the row count, 12 after loading 12 rows; for a table it stays 0.
    lastViewRecno_ = view_ != nullptr ? static_cast<std::int64_t>(rows_.size()) : 0;
    // The order and the pointer refer to places in the old list, so both are dropped before
    // goTop() looks for a row.
    invalidateOrder();
    current_.reset();
    goTop();
    return {};
}

Status Cursor::requery() {
    if (view_ != nullptr) {
        if (hasPendingChanges()) {
            return makeError(ErrorCode::InvalidArgument,
                             "the view " + alias_ + " has pending changes");
        }
        return load();
    }
    std::vector<Row> fresh;
    // Read before anything is moved out of rows_, so a failed read leaves the cursor as it was.
    ALMANOR_TRY(loadRows(fresh));
    // The place is remembered by record number, since the merge can give the row another index.
    std::optional<std::int64_t> keep;
    if (const Row* row = currentRow()) {
        keep = row->recno;
    }
    // Rows with pending changes keep them and take their place by record
    // number; every other stored row takes the stored state.
    std::vector<Row> pending;
    std::vector<Row> added;
    std::vector<std::int64_t> whole;
    for (auto& row : rows_) {
        if (row.isNew) {
            added.push_back(std::move(row));
        } else if (row.original) {
            pending.push_back(std::move(row));
        } else if (isProjected() && holdsEveryField(row)) {
            // An unchanged row gives way to its fresh copy, which holds only the projected fields.
            // Its number is noted so that the other fields can be read again below.
            whole.push_back(row.recno);
        }
    }
    std::sort(pending.begin(), pending.end(),
              [](const Row& a, const Row& b) { return a.recno < b.recno; });
    std::vector<Row> merged;
    merged.reserve(fresh.size() + added.size() + pending.size());
    // Merges two lists that must both ascend by record number. Pending 3 and 7 against fresh 1, 3,
    // 5 give 1, 3, 5, 7, where 3 and 7 are the pending copies.
    auto next = pending.begin();
    for (auto& row : fresh) {
        while (next != pending.end() && next->recno < row.recno) {
            merged.push_back(std::move(*next++));  // gone from the table
        }
        if (next != pending.end() && next->recno == row.recno) {
            merged.push_back(std::move(*next++));
        } else {
            merged.push_back(std::move(row));
        }
    }
    for (; next != pending.end(); ++next) {
        merged.push_back(std::move(*next));
    }
    // New rows go last, in the order they had among themselves.
    for (auto& row : added) {
        merged.push_back(std::move(row));
    }
    rows_ = std::move(merged);
    invalidateOrder();
    current_.reset();
    // Rows that were read whole are read whole again.
    for (std::int64_t recno : whole) {
        // A row that has left the table in the meantime is not found and is skipped.
        if (auto index = rowIndexOf(recno, 0); index && !holdsEveryField(rows_[*index])) {
            ALMANOR_TRY(readWholeAt(*index));
        }
    }
    // goRecord() also lands on hidden rows, hence the second test: if the row has since been
    // marked deleted and such rows are hidden, the pointer goes to the top instead.
    if (keep && goRecord(*keep) && isVisible(rows_[*current_])) {
        return {};
    }
    goTop();
    return {};
}

Status Cursor::pack() {
    if (view_ != nullptr) {
        return makeError(ErrorCode::InvalidArgument, "the view " + alias_ + " cannot be packed");
    }
    // Tests the mode of the lock held, so a cursor that shares another cursor's exclusive use may
    // pack too.
    if (!lock_ || lock_->mode() != UseMode::Exclusive) {
        return makeError(ErrorCode::InUse, "packing " + alias_ + " needs exclusive use");
    }
    // The load() at the end would throw pending rows away, so they are refused here, as is an open
    // transaction.
    if (hasPendingChanges() || workspace_.inTransaction()) {
        return makeError(ErrorCode::InvalidArgument,
                         "the buffer of " + alias_ + " holds changes that are not stored");
    }
    ALMANOR_TRY(store_->removeDeleted(workspace_.database().connection()));
    return load();
}

// ---------------------------------------------------------------- order

Status Cursor::setOrder(std::string_view tag) {
    if (tag.empty()) {
        order_.clear();
        index_.setRecordOrder();
        return {};
    }
    const TagDef* def = nullptr;
    for (const auto& each : tags_) {
        if (sameName(each.name, tag)) {
            def = &each;
            break;
        }
    }
    // A name that is not a tag may still be a field, which then sorts ascending. The deletion mark
    // is tested apart, so it is accepted even when fieldIndex() does not find its column.
    int field = def != nullptr ? fieldIndex(def->field) : fieldIndex(tag);
    bool deletedTag = def != nullptr && def->field == kDeletedColumn;
    if (field < 0 && !deletedTag) {
        return makeError(ErrorCode::NotFound, "no tag " + std::string(tag) + " for " + alias_);
    }
    // Rows hold no value for a field that was not read, so there would be nothing to sort by.
    if (!deletedTag && !isRead(field)) {
        return makeError(
            ErrorCode::InvalidArgument,
            "the tag " + std::string(tag) + " of " + alias_ + " is on a field it does not read");
    }
    // All tests are passed by now, so a refused tag leaves the old order in force. The pointer
    // stays on its row, because it does not depend on the order.
    order_ = def != nullptr ? def->name : std::string(tag);
    if (deletedTag) {
        index_.setDeletionMark();
    } else {
        auto at = static_cast<std::size_t>(field);
        index_.setField(at, fields_[at].type, def != nullptr && def->descending);
    }
    return {};
}

// Keeps the pointer on its row. With the pointer at 5, erasing row 2 moves it to 4, erasing row 5
// gives end of file, and erasing row 8 leaves it alone.
void Cursor::eraseRow(std::size_t rowIndex) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(rowIndex));
    if (current_) {
        if (*current_ == rowIndex) {
            current_.reset();
        } else if (*current_ > rowIndex) {
            --*current_;
        }
    }
    invalidateOrder();
}

// Hiding deleted rows can hide the current one. The pointer then moves to the next visible row in
// the order, or to end of file when none follows.
void Cursor::setShowDeleted(bool show) {
    showDeleted_ = show;
    if (current_ && !isVisible(rows_[*current_])) {
        std::size_t from = positionOf(*current_);
        if (!moveToVisibleFrom(from, 1)) {
            current_.reset();
        }
    }
}

bool Cursor::isVisible(const Row& row) const {
    return showDeleted_ || !row.deleted;
}

// ---------------------------------------------------------------- navigation

bool Cursor::moveToVisibleFrom(std::size_t position, int direction) {
    // `position` counts in the sort order, not in rows_. current_ is set only when a visible row
    // is found; otherwise the caller decides what becomes of it.
    const auto& order = ordered();
    auto size = order.size();
    std::size_t p = position;
    while (p < size) {
        std::size_t row = order[p];
        if (isVisible(rows_[row])) {
            current_ = row;
            return true;
        }
        if (direction < 0) {
            // p is unsigned and would wrap round to a huge number below 0, so the backward walk
            // ends here.
            if (p == 0) {
                break;
            }
            --p;
        } else {
            ++p;
        }
    }
    return false;
}

bool Cursor::goTop() {
    current_.reset();
    bool found = !ordered().empty() && moveToVisibleFrom(0, 1);
    // Without a visible row the cursor is at the beginning and at the end of file at once.
    bof_ = !found;
    return found;
}

bool Cursor::goBottom() {
    current_.reset();
    const std::size_t size = ordered().size();
    bool found = size != 0 && moveToVisibleFrom(size - 1, -1);
    bof_ = !found;
    return found;
}

// Goes to a record even when it is deleted and hidden. An unknown number leaves the pointer where
// it was.
bool Cursor::goRecord(std::int64_t recno) {
    auto index = rowIndexOf(recno, 0);
    if (!index) {
        return false;
    }
    bof_ = false;
    current_ = *index;
    return true;
}

// Counts visible rows only. Skipping 0 stays on the current row, and running forward past the last
// visible row gives end of file.
bool Cursor::skip(int count) {
    bof_ = false;
    const auto& order = ordered();
    if (count >= 0) {
        if (!current_) {
            return false;
        }
        std::size_t p = positionOf(*current_);
        for (int n = 0; n < count; ++n) {
            bool found = false;
            // With records 1, 2 (hidden) and 3 in this order, one step from 1 lands on 3.
            for (std::size_t q = p + 1; q < order.size(); ++q) {
                if (isVisible(rows_[order[q]])) {
                    p = q;
                    found = true;
                    break;
                }
            }
            if (!found) {
                current_.reset();
                return false;
            }
        }
        current_ = order[p];
        return true;
    }
    // Backwards; from end of file the last row is the first step. Running
    // past the first row leaves the pointer on it with bof() true.
    std::size_t p = current_ ? positionOf(*current_) : order.size();
    // Counts up towards 0, so `count` is not negated, which would overflow for the smallest int.
    for (std::int64_t n = count; n < 0; ++n) {
        bool found = false;
        while (p > 0) {
            --p;
            if (isVisible(rows_[order[p]])) {
                found = true;
                break;
            }
        }
        if (!found) {
            goTop();
            // Set after goTop(), which clears the flag when it finds a row.
            bof_ = true;
            return false;
        }
    }
    current_ = order[p];
    return true;
}

bool Cursor::eof() const {
    return !current_.has_value();
}

std::int64_t Cursor::recno() const {
    const Row* row = currentRow();
    return row != nullptr ? row->recno : 0;
}

std::size_t Cursor::visibleCount() const {
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [this](const Row& row) { return isVisible(row); }));
}

// Goes to the first visible row with this key in the current order. The pointer is cleared first,
// so a miss leaves it at end of file, as does a seek in record order, which has no key to compare.
bool Cursor::seek(const Value& key) {
    bof_ = false;
    current_.reset();
    if (index_.key() == detail::OrderKey::Record) {
        return false;
    }
    const Value probe = index_.probeFor(key);
    const auto& order = ordered();
    // With the keys 3, 5 (hidden), 5, 8, a search for 5 starts at the second place, passes over
    // the hidden row and stops at the third. A search for 4 starts at the second place too, finds
    // no match there and gives up.
    for (std::size_t p = index_.lowerBound(rows_, probe); p < order.size(); ++p) {
        const Row& row = rows_[order[p]];
        if (!index_.matches(row, probe)) {
            break;
        }
        if (isVisible(row)) {
            current_ = order[p];
            return true;
        }
    }
    return false;
}

// The condition is called while the cursor stands on the row to be tested. Without a match the
// pointer is left at end of file.
bool Cursor::locate(const std::function<bool(const Cursor&)>& condition) {
    if (!goTop()) {
        return false;
    }
    do {
        if (condition(*this)) {
            return true;
        }
    } while (skip(1));
    return false;
}

// Begins with the row after the current one, so repeated calls go from match to match.
bool Cursor::continueLocate(const std::function<bool(const Cursor&)>& condition) {
    while (skip(1)) {
        if (condition(*this)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- reading aside

std::vector<std::int64_t> Cursor::visibleRecords() const {
    const auto& order = ordered();
    std::vector<std::int64_t> records;
    records.reserve(order.size());
    for (std::size_t index : order) {
        if (isVisible(rows_[index])) {
            records.push_back(rows_[index].recno);
        }
    }
    return records;
}

// Reads a row aside without moving the pointer. The result refers to the row by its index, so it
// must not be used after rows have been erased or reloaded. The hint rows_.size() is out of range
// and so means no hint.
std::optional<RowView> Cursor::row(std::int64_t recno) const {
    auto index = rowIndexOf(recno, rows_.size());
    if (!index) {
        return std::nullopt;
    }
    return RowView(*this, *index);
}

bool Cursor::isWhole(std::int64_t recno) const {
    auto index = rowIndexOf(recno, rows_.size());
    return index && holdsEveryField(rows_[*index]);
}

Status Cursor::readWhole(std::int64_t recno) {
    auto index = rowIndexOf(recno, rows_.size());
    if (!index) {
        return makeError(ErrorCode::NotFound,
                         "no record " + std::to_string(recno) + " in " + alias_);
    }
    return readWholeAt(*index);
}

Status Cursor::readWholeAt(std::size_t rowIndex) {
    if (holdsEveryField(rows_[rowIndex])) {
        return {};
    }
    const std::int64_t recno = rows_[rowIndex].recno;
    auto stored = store_->readStored(workspace_.database().connection(), recno);
    if (!stored) {
        return stored.error();
    }
    // The row in memory may have outlived the stored one, in which case its other fields can no
    // longer be had.
    if (!*stored) {
        return makeError(ErrorCode::Conflict, "record " + std::to_string(recno) + " of " +
                                                  baseTable() + " is no longer in the table");
    }
    Row& row = rows_[rowIndex];
    std::vector<Value>& read = (*stored)->values;
    // Only the fields behind the held ones are added: with 2 of 5 held, the values at 2, 3 and 4
    // come from the table. The first 2 stay, as they may carry pending changes. This needs the
    // stored values to be in the order of fields_.
    const std::size_t held = row.values.size();
    row.values.reserve(fields_.size());
    row.values.insert(row.values.end(),
                      std::make_move_iterator(read.begin() + static_cast<std::ptrdiff_t>(held)),
                      std::make_move_iterator(read.end()));
    // The original values of a changed row grow by the same fields with the same values, so these
    // do not look changed. They are copied from row.values, since those in `read` have been moved
    // from.
    if (row.original && row.original->size() < fields_.size()) {
        const std::size_t from = row.original->size();
        row.original->insert(row.original->end(),
                             row.values.begin() + static_cast<std::ptrdiff_t>(from),
                             row.values.end());
    }
    return {};
}

std::int64_t RowView::recno() const {
    return cursor_->rows_[rowIndex_].recno;
}

bool RowView::deleted() const {
    return cursor_->rows_[rowIndex_].deleted;
}

RowState RowView::state() const {
    const auto& row = cursor_->rows_[rowIndex_];
    // Tested first, so a new row reports New whether or not it has original values.
    if (row.isNew) {
        return RowState::New;
    }
    return row.original ? RowState::Changed : RowState::Unchanged;
}

const Value& RowView::value(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= cursor_->fields_.size()) {
        // Static because a reference is returned and must outlive the call. The -1 that
        // fieldIndex() gives for an unknown name ends up here and reads as an empty text.
        static const Value none{std::string()};
        return none;
    }
    const auto index = static_cast<std::size_t>(field);
    const auto& values = cursor_->rows_[rowIndex_].values;
    if (index >= values.size()) {
        return detail::blankFor(cursor_->fields_[index].type);  // not read
    }
    return values[index];
}

const Value& RowView::value(std::string_view field) const {
    return value(cursor_->fieldIndex(field));
}

std::string RowView::text(std::string_view field) const {
    return valueText(value(field));
}

// ---------------------------------------------------------------- the current row

Cursor::Row* Cursor::currentRow() {
    // Points into rows_, so the result must not be kept across a change to that list.
    return current_ ? &rows_[*current_] : nullptr;
}

const Cursor::Row* Cursor::currentRow() const {
    return current_ ? &rows_[*current_] : nullptr;
}

std::optional<std::size_t> Cursor::rowIndexOf(std::int64_t recno, std::size_t hint) const {
    // A right hint saves the lookup; a wrong one does no harm, because the record number is
    // compared.
    if (hint < rows_.size() && rows_[hint].recno == recno) {
        return hint;
    }
    // Record numbers are unique: a position found in the index holds the
    // row while it still has that number; else the index is built anew.
    auto lookup = [&]() -> std::optional<std::size_t> {
        auto it = recnoIndex_.find(recno);
        if (it != recnoIndex_.end() && it->second < rows_.size() &&
            rows_[it->second].recno == recno) {
            return it->second;
        }
        return std::nullopt;
    };
    auto index = lookup();
    // The index is not kept up when rows_ changes, so a miss may just mean that it is stale. It is
    // rebuilt and asked once more; a number that no row has therefore costs a full pass with each
    // call.
    if (!index) {
        recnoIndex_.clear();
        recnoIndex_.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            recnoIndex_[rows_[i].recno] = i;
        }
        index = lookup();
    }
    return index;
}

const Value& Cursor::value(int field) const {
    const Row* row = currentRow();
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size()) {
        static const Value none{std::string()};
        return none;
    }
    auto index = static_cast<std::size_t>(field);
    // A projected row holds fewer values than there are fields, so the index is checked against
    // the row as well as against fields_.
    if (row == nullptr || index >= row->values.size()) {
        // At end of file fields read blank, as do those the row was not read with.
        return detail::blankFor(fields_[index].type);
    }
    return row->values[index];
}

const Value& Cursor::value(std::string_view field) const {
    return value(fieldIndex(field));
}

std::string Cursor::text(std::string_view field) const {
    return valueText(value(field));
}

double Cursor::number(std::string_view field) const {
    return valueNumber(value(field));
}

std::int64_t Cursor::integer(std::string_view field) const {
    return valueInteger(value(field));
}

bool Cursor::logical(std::string_view field) const {
    return valueLogical(value(field));
}

bool Cursor::deleted() const {
    const Row* row = currentRow();
    // False at end of file.
    return row != nullptr && row->deleted;
}

std::string Cursor::describe() const {
    std::ostringstream out;
    // At end of file the record number shows as 0. The words "exclusive" and "shared" follow the
    // option the cursor was opened with, not the lock it holds.
    out << alias_ << " (" << (view_ != nullptr ? "view " : "table ") << source_ << ")"
        << " record " << recno() << (eof() ? " [eof]" : "") << ", order "
        << (order_.empty() ? "(record)" : order_) << ", "
        << (buffering_ == Buffering::None ? "unbuffered" : "table buffered") << ", "
        << (exclusive_ ? "exclusive" : "shared") << ", deleted "
        << (showDeleted_ ? "shown" : "hidden") << ", " << rows_.size() << " rows, ";
    if (isProjected()) {
        out << "read with " << readCount_ << " of " << fields_.size() << " fields, ";
    }
    out << pendingCount() << " pending";
    return out.str();
}

}  // namespace almanor::data
