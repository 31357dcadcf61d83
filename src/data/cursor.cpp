#include "data/cursor.h"

#include <algorithm>
#include <sstream>

#include "data/uselock.h"
#include "data/workspace.h"

namespace almanor::data {

class UseLockHolder {
  public:
    explicit UseLockHolder(UseLock lock) : lock_(std::move(lock)) {}
    UseMode mode() const { return lock_.mode(); }

  private:
    UseLock lock_;
};

namespace {

const Value& blankFor(FieldType type) {
    static const Value text{std::string()};
    static const Value number{0.0};
    static const Value integer{std::int64_t{0}};
    static const Value logical{false};
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return text;
        case FieldType::Numeric:
            return number;
        case FieldType::Integer:
            return integer;
        case FieldType::Logical:
            return logical;
    }
    return text;
}

// Empty as the table engine saw it: a text of nothing but white space counts.
bool isEmptyValue(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return std::all_of(text->begin(), text->end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }
    return isBlank(value);
}

}  // namespace

Cursor::Cursor(Workspace& workspace, std::string alias, std::string source, const TableDef* table,
               const ViewDef* view, const CursorOptions& options)
    : workspace_(workspace),
      alias_(std::move(alias)),
      source_(std::move(source)),
      view_(view),
      fields_(view != nullptr ? view->columns : table->fields),
      buffering_(options.buffering),
      exclusive_(options.exclusive) {
    if (table != nullptr) {
        tags_ = table->tags;
    }
    store_ = std::make_shared<detail::RowStore>(table, view, fields_);
    int id = fieldIndex("id");
    if (id >= 0 && fields_[static_cast<std::size_t>(id)].type == FieldType::Integer) {
        idField_ = id;
    }
}

Cursor::~Cursor() = default;

int Cursor::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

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
    Value parameter(std::int64_t{0});
    if (view_ != nullptr) {
        if (auto given = workspace_.parameter(store_->parameterName())) {
            parameter = std::move(*given);
        }
    }
    return store_->load(workspace_.database().connection(), parameter, rows);
}

Status Cursor::acquireUse() {
    if (lock_) {
        return {};
    }
    // Cursors of one workspace share its use of a table: a table this
    // workspace holds exclusively can be opened again under another alias.
    for (Cursor* other : workspace_.cursors()) {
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
    ALMANOR_TRY(acquireUse());
    std::vector<Row> rows;
    ALMANOR_TRY(loadRows(rows));
    rows_ = std::move(rows);
    lastViewRecno_ = view_ != nullptr ? static_cast<std::int64_t>(rows_.size()) : 0;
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
    ALMANOR_TRY(loadRows(fresh));
    std::optional<std::int64_t> keep;
    if (const Row* row = currentRow()) {
        keep = row->recno;
    }
    // Rows with pending changes keep them and take their place by record
    // number; every other stored row takes the stored state.
    std::vector<Row> pending;
    std::vector<Row> added;
    for (auto& row : rows_) {
        if (row.isNew) {
            added.push_back(std::move(row));
        } else if (row.original) {
            pending.push_back(std::move(row));
        }
    }
    std::sort(pending.begin(), pending.end(),
              [](const Row& a, const Row& b) { return a.recno < b.recno; });
    std::vector<Row> merged;
    merged.reserve(fresh.size() + added.size() + pending.size());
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
    for (auto& row : added) {
        merged.push_back(std::move(row));
    }
    rows_ = std::move(merged);
    invalidateOrder();
    current_.reset();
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
    if (!lock_ || lock_->mode() != UseMode::Exclusive) {
        return makeError(ErrorCode::InUse, "packing " + alias_ + " needs exclusive use");
    }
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
    int field = def != nullptr ? fieldIndex(def->field) : fieldIndex(tag);
    bool deletedTag = def != nullptr && def->field == kDeletedColumn;
    if (field < 0 && !deletedTag) {
        return makeError(ErrorCode::NotFound, "no tag " + std::string(tag) + " for " + alias_);
    }
    order_ = def != nullptr ? def->name : std::string(tag);
    if (deletedTag) {
        index_.setDeletionMark();
    } else {
        auto at = static_cast<std::size_t>(field);
        index_.setField(at, fields_[at].type, def != nullptr && def->descending);
    }
    return {};
}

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

bool Cursor::goRecord(std::int64_t recno) {
    auto index = rowIndexOf(recno, 0);
    if (!index) {
        return false;
    }
    bof_ = false;
    current_ = *index;
    return true;
}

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

bool Cursor::seek(const Value& key) {
    bof_ = false;
    current_.reset();
    if (index_.key() == detail::OrderKey::Record) {
        return false;
    }
    const Value probe = index_.probeFor(key);
    const auto& order = ordered();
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

std::optional<RowView> Cursor::row(std::int64_t recno) const {
    auto lookup = [&]() -> std::optional<std::size_t> {
        auto it = recnoIndex_.find(recno);
        if (it != recnoIndex_.end() && it->second < rows_.size() &&
            rows_[it->second].recno == recno) {
            return it->second;
        }
        return std::nullopt;
    };
    auto index = lookup();
    if (!index) {
        recnoIndex_.clear();
        recnoIndex_.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            recnoIndex_[rows_[i].recno] = i;
        }
        index = lookup();
    }
    if (!index) {
        return std::nullopt;
    }
    return RowView(*this, *index);
}

std::int64_t RowView::recno() const {
    return cursor_->rows_[rowIndex_].recno;
}

bool RowView::deleted() const {
    return cursor_->rows_[rowIndex_].deleted;
}

RowState RowView::state() const {
    const auto& row = cursor_->rows_[rowIndex_];
    if (row.isNew) {
        return RowState::New;
    }
    return row.original ? RowState::Changed : RowState::Unchanged;
}

const Value& RowView::value(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= cursor_->fields_.size()) {
        static const Value none{std::string()};
        return none;
    }
    return cursor_->rows_[rowIndex_].values[static_cast<std::size_t>(field)];
}

const Value& RowView::value(std::string_view field) const {
    return value(cursor_->fieldIndex(field));
}

std::string RowView::text(std::string_view field) const {
    return valueText(value(field));
}

// ---------------------------------------------------------------- the current row

Cursor::Row* Cursor::currentRow() {
    return current_ ? &rows_[*current_] : nullptr;
}

const Cursor::Row* Cursor::currentRow() const {
    return current_ ? &rows_[*current_] : nullptr;
}

std::optional<std::size_t> Cursor::rowIndexOf(std::int64_t recno, std::size_t hint) const {
    if (hint < rows_.size() && rows_[hint].recno == recno) {
        return hint;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].recno == recno) {
            return i;
        }
    }
    return std::nullopt;
}

const Value& Cursor::value(int field) const {
    const Row* row = currentRow();
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size()) {
        static const Value none{std::string()};
        return none;
    }
    auto index = static_cast<std::size_t>(field);
    if (row == nullptr) {
        return blankFor(fields_[index].type);  // at end of file fields read blank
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
    return row != nullptr && row->deleted;
}

void Cursor::markChanged(Row& row) {
    if (!row.original && !row.isNew) {
        row.original = std::make_unique<std::vector<Value>>(row.values);
        row.originalDeleted = row.deleted;
    }
}

void Cursor::settle(Row& row) {
    if (row.original && *row.original == row.values && row.originalDeleted == row.deleted) {
        row.original.reset();
    }
}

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

Status Cursor::replace(int field, Value newValue) {
    Row* row = currentRow();
    if (row == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "no current row in " + alias_);
    }
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size()) {
        return makeError(ErrorCode::NotFound, "no such field in " + alias_);
    }
    auto index = static_cast<std::size_t>(field);
    auto conformed = conformValue(fields_[index], std::move(newValue));
    if (!conformed) {
        return conformed.error();
    }
    if (row->values[index] == *conformed) {
        return {};
    }
    const std::size_t rowIndex = *current_;
    if (!store_->isWritten(index)) {
        // Shown, never stored: the value as read changes with it.
        if (row->original) {
            (*row->original)[index] = *conformed;
        }
        row->values[index] = std::move(*conformed);
        if (index_.dependsOnField(index)) {
            reposition(rowIndex);
        }
        return {};
    }
    Value previous = row->values[index];
    markChanged(*row);
    row->values[index] = std::move(*conformed);
    settle(*row);
    if (index_.dependsOnField(index)) {
        reposition(rowIndex);
    }
    auto stored = autoStore();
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
    return storeRow(*current_, true);
}

Result<std::int64_t> Cursor::newId() {
    if (idField_ < 0) {
        return std::int64_t{0};
    }
    return workspace_.nextid(baseTable());
}

Status Cursor::append() {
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
    Row row;
    row.recno = nextNewRecno_--;
    row.isNew = true;
    row.values.reserve(fields_.size());
    for (const auto& field : fields_) {
        row.values.push_back(blankValue(field.type));
    }
    if (idField_ >= 0) {
        row.values[static_cast<std::size_t>(idField_)] = Value(*id);
    }
    std::optional<std::size_t> previous = current_;
    bool previousBof = bof_;
    rows_.push_back(std::move(row));
    reposition(rows_.size() - 1);
    current_ = rows_.size() - 1;
    bof_ = false;
    auto stored = autoStore();
    if (!stored) {
        rows_.pop_back();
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
    if (row->deleted == deleted) {
        return {};
    }
    const std::size_t rowIndex = *current_;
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
        if (!id) {
            auto next = newId();  // drawn once, before any row changes
            if (!next) {
                return next.error();
            }
            id = *next;
        }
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

Result<bool> Cursor::reuseRow(std::size_t rowIndex, std::int64_t id) {
    std::optional<std::size_t> previous = current_;
    bool previousBof = bof_;
    Row& row = rows_[rowIndex];
    std::vector<Value> before = row.values;
    markChanged(row);
    row.deleted = false;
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
        failed.original.reset();
    } else {
        eraseRow(rowIndex);
    }
    return false;
}

bool Cursor::RecordIsBlank() const {
    const Row* row = currentRow();
    if (row == nullptr) {
        return true;
    }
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
    if (row->isNew) {
        return isBlank(row->values[index]) ? FieldState::NewUnchanged : FieldState::NewChanged;
    }
    if (row->original && (*row->original)[index] != row->values[index]) {
        return FieldState::Changed;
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
    return row->original && row->originalDeleted != row->deleted ? FieldState::Changed
                                                                 : FieldState::Unchanged;
}

const Value& Cursor::oldValue(std::string_view field) const {
    const Row* row = currentRow();
    int index = fieldIndex(field);
    if (row == nullptr || index < 0) {
        static const Value none{std::string()};
        return none;
    }
    auto i = static_cast<std::size_t>(index);
    if (row->isNew) {
        return blankFor(fields_[i].type);
    }
    return row->original ? (*row->original)[i] : row->values[i];
}

bool Cursor::hasPendingChanges() const {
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

void Cursor::revert(bool allRows) {
    std::optional<std::int64_t> keep;
    if (const Row* row = currentRow()) {
        keep = row->recno;
    }
    bool removedNew = false;
    if (allRows) {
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
        row.recno = view_ != nullptr ? ++lastViewRecno_ : newRecno;
        row.isNew = false;
    }
    if (view_ != nullptr && store_->keyIndex() >= 0) {
        row.key = valueInteger(written[static_cast<std::size_t>(store_->keyIndex())]);
    }
    // What was written is now the stored state; later edits stay pending.
    row.original = std::make_unique<std::vector<Value>>(written);
    row.originalDeleted = writtenDeleted;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!store_->isWritten(i)) {
            (*row.original)[i] = row.values[i];
        }
    }
    settle(row);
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
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [this](std::size_t i) { return !rows_[i].isNew && !rows_[i].original; }),
        rows.end());
    if (rows.empty()) {
        return {};
    }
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
        write.target = store_;
        write.cursor = this;
        write.rowHint = rowIndex;
        write.unbuffered = buffering_ == Buffering::None;
        write.row.recno = row.recno;
        write.row.isNew = row.isNew;
        write.row.force = force;
        write.row.key = row.key;
        write.row.values = row.values;
        write.row.deleted = row.deleted;
        if (row.original) {
            write.row.original = *row.original;
            write.row.originalDeleted = row.originalDeleted;
        } else {
            write.row.original = row.values;
            write.row.originalDeleted = row.deleted;
        }
    }
    return workspace_.store(std::move(writes));
}

std::string Cursor::describe() const {
    std::ostringstream out;
    out << alias_ << " (" << (view_ != nullptr ? "view " : "table ") << source_ << ")"
        << " record " << recno() << (eof() ? " [eof]" : "") << ", order "
        << (order_.empty() ? "(record)" : order_) << ", "
        << (buffering_ == Buffering::None ? "unbuffered" : "table buffered") << ", "
        << (exclusive_ ? "exclusive" : "shared") << ", deleted "
        << (showDeleted_ ? "shown" : "hidden") << ", " << rows_.size() << " rows, "
        << pendingCount() << " pending";
    return out.str();
}

}  // namespace almanor::data
