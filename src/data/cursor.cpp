#include "data/cursor.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "data/uselock.h"
#include "data/workspace.h"

namespace almanor::data {

class UseLockHolder {
  public:
    explicit UseLockHolder(UseLock lock) : lock_(std::move(lock)) {}

  private:
    UseLock lock_;
};

namespace {

// Texts compare without regard to ASCII letter case or trailing blanks, as
// the index tags of the table engine did.
std::string_view rightTrimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

int compareText(std::string_view a, std::string_view b) {
    a = rightTrimmed(a);
    b = rightTrimmed(b);
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return 0;
}

int compareValues(const Value& a, const Value& b) {
    if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
        return compareText(valueText(a), valueText(b));
    }
    double x = valueNumber(a);
    double y = valueNumber(b);
    if (x < y) {
        return -1;
    }
    return x > y ? 1 : 0;
}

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

}  // namespace

Cursor::Cursor(Workspace& workspace, std::string alias, std::string source, const TableDef* table,
               const ViewDef* view, CursorOptions options)
    : workspace_(workspace),
      alias_(std::move(alias)),
      source_(std::move(source)),
      table_(table),
      view_(view),
      fields_(view != nullptr ? view->columns : table->fields),
      buffering_(options.buffering),
      exclusive_(options.exclusive) {}

Cursor::~Cursor() = default;

const std::string& Cursor::baseTable() const {
    return view_ != nullptr ? view_->baseTable : table_->name;
}

int Cursor::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Cursor::keyFieldIndex() const {
    return view_ != nullptr ? fieldIndex(view_->keyField) : fieldIndex("id");
}

// ---------------------------------------------------------------- loading

Status Cursor::loadRows(std::vector<Row>& rows) {
    Connection& c = workspace_.database().connection();
    if (view_ != nullptr) {
        auto stmt = c.prepare(view_->selectSql);
        if (!stmt) {
            return stmt.error();
        }
        auto param = workspace_.parameter(view_->parameter);
        ALMANOR_TRY(stmt->bind(":" + view_->parameter, param ? *param : Value(std::int64_t{0})));
        int key = keyFieldIndex();
        std::int64_t recno = 0;
        while (true) {
            auto more = stmt->step();
            if (!more) {
                return more.error();
            }
            if (!*more) {
                break;
            }
            Row row;
            row.recno = ++recno;
            row.values.reserve(fields_.size());
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                row.values.push_back(stmt->columnValue(static_cast<int>(i), fields_[i].type));
            }
            row.key = key >= 0 ? valueInteger(row.values[static_cast<std::size_t>(key)]) : 0;
            rows.push_back(std::move(row));
        }
        return {};
    }
    auto tableName = quoteIdentifier(table_->name);
    if (!tableName) {
        return tableName.error();
    }
    std::string sql = "SELECT " + std::string(kRecnoColumn) + ", " + std::string(kDeletedColumn);
    for (const auto& field : fields_) {
        auto name = quoteIdentifier(field.name);
        if (!name) {
            return name.error();
        }
        sql += ", " + *name;
    }
    sql += " FROM " + *tableName + " ORDER BY " + std::string(kRecnoColumn);
    auto stmt = c.prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    while (true) {
        auto more = stmt->step();
        if (!more) {
            return more.error();
        }
        if (!*more) {
            break;
        }
        Row row;
        row.recno = stmt->columnInt64(0);
        row.deleted = stmt->columnInt64(1) != 0;
        row.values.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            row.values.push_back(stmt->columnValue(static_cast<int>(i) + 2, fields_[i].type));
        }
        rows.push_back(std::move(row));
    }
    return {};
}

Status Cursor::load() {
    if (!lock_) {
        auto lock = UseLock::acquire(workspace_.database().directory(), baseTable(),
                                     exclusive_ ? UseMode::Exclusive : UseMode::Shared);
        if (!lock) {
            return lock.error();
        }
        lock_ = std::make_unique<UseLockHolder>(std::move(*lock));
    }
    std::vector<Row> rows;
    ALMANOR_TRY(loadRows(rows));
    rows_ = std::move(rows);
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
    // Rows with pending changes keep them; every other row takes the stored state.
    std::vector<Row> merged;
    merged.reserve(fresh.size() + 8);
    std::size_t old = 0;
    for (auto& row : fresh) {
        while (old < rows_.size() && !rows_[old].isNew && rows_[old].recno < row.recno) {
            ++old;
        }
        if (old < rows_.size() && rows_[old].recno == row.recno && rows_[old].original) {
            merged.push_back(std::move(rows_[old]));
        } else {
            merged.push_back(std::move(row));
        }
    }
    for (auto& row : rows_) {
        if (row.isNew) {
            merged.push_back(std::move(row));
        }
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

// ---------------------------------------------------------------- order

Status Cursor::setOrder(std::string_view tag) {
    std::optional<std::size_t> keep = current_;
    if (tag.empty()) {
        order_.clear();
        orderField_ = -1;
        orderDescending_ = false;
    } else {
        const TagDef* def = table_ != nullptr ? table_->tag(tag) : nullptr;
        int field = def != nullptr ? fieldIndex(def->field) : fieldIndex(tag);
        bool deletedTag = def != nullptr && def->field == kDeletedColumn;
        if (field < 0 && !deletedTag) {
            return makeError(ErrorCode::NotFound, "no tag " + std::string(tag) + " for " + alias_);
        }
        order_ = def != nullptr ? def->name : std::string(tag);
        orderField_ = deletedTag ? -2 : field;
        orderDescending_ = def != nullptr && def->descending;
    }
    invalidateOrder();
    current_ = keep;
    return {};
}

void Cursor::ensureOrder() const {
    if (orderValid_) {
        return;
    }
    ordered_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ordered_[i] = i;
    }
    if (orderField_ == -2) {
        std::stable_sort(ordered_.begin(), ordered_.end(), [this](std::size_t a, std::size_t b) {
            return rows_[a].deleted && !rows_[b].deleted;
        });
    } else if (orderField_ >= 0) {
        auto field = static_cast<std::size_t>(orderField_);
        bool descending = orderDescending_;
        std::stable_sort(ordered_.begin(), ordered_.end(), [&](std::size_t a, std::size_t b) {
            int c = compareValues(rows_[a].values[field], rows_[b].values[field]);
            return descending ? c > 0 : c < 0;
        });
    }
    orderValid_ = true;
}

std::size_t Cursor::positionOf(std::size_t rowIndex) const {
    ensureOrder();
    if (positions_.size() != rows_.size() || !positionsValid_) {
        positions_.resize(rows_.size());
        for (std::size_t p = 0; p < ordered_.size(); ++p) {
            positions_[ordered_[p]] = p;
        }
        positionsValid_ = true;
    }
    return positions_[rowIndex];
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
    ensureOrder();
    auto size = ordered_.size();
    std::size_t p = position;
    while (p < size) {
        std::size_t row = ordered_[p];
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
    bof_ = false;
    current_.reset();
    ensureOrder();
    if (ordered_.empty()) {
        return false;
    }
    return moveToVisibleFrom(0, 1);
}

bool Cursor::goBottom() {
    bof_ = false;
    current_.reset();
    ensureOrder();
    if (ordered_.empty()) {
        return false;
    }
    return moveToVisibleFrom(ordered_.size() - 1, -1);
}

bool Cursor::goRecord(std::int64_t recno) {
    bof_ = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].recno == recno) {
            current_ = i;
            return true;
        }
    }
    return false;
}

bool Cursor::skip(int count) {
    bof_ = false;
    ensureOrder();
    if (count >= 0) {
        if (!current_) {
            return false;
        }
        std::size_t p = positionOf(*current_);
        for (int n = 0; n < count; ++n) {
            bool found = false;
            for (std::size_t q = p + 1; q < ordered_.size(); ++q) {
                if (isVisible(rows_[ordered_[q]])) {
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
        current_ = ordered_[p];
        return true;
    }
    // Backwards; from end of file the last row is the first step.
    std::size_t p = current_ ? positionOf(*current_) : ordered_.size();
    for (int n = 0; n < -count; ++n) {
        bool found = false;
        while (p > 0) {
            --p;
            if (isVisible(rows_[ordered_[p]])) {
                found = true;
                break;
            }
        }
        if (!found) {
            bof_ = true;
            goTop();
            bof_ = true;
            return false;
        }
    }
    current_ = ordered_[p];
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
    if (orderField_ < 0) {
        return false;
    }
    ensureOrder();
    auto field = static_cast<std::size_t>(orderField_);
    bool descending = orderDescending_;
    auto it = std::lower_bound(ordered_.begin(), ordered_.end(), key,
                               [&](std::size_t row, const Value& k) {
                                   int c = compareValues(rows_[row].values[field], k);
                                   return descending ? c > 0 : c < 0;
                               });
    for (; it != ordered_.end(); ++it) {
        const Row& row = rows_[*it];
        if (compareValues(row.values[field], key) != 0) {
            break;
        }
        if (isVisible(row)) {
            current_ = *it;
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

// ---------------------------------------------------------------- the current row

Cursor::Row* Cursor::currentRow() {
    return current_ ? &rows_[*current_] : nullptr;
}

const Cursor::Row* Cursor::currentRow() const {
    return current_ ? &rows_[*current_] : nullptr;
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

Status Cursor::replace(std::string_view field, Value newValue) {
    int index = fieldIndex(field);
    if (index < 0) {
        return makeError(ErrorCode::NotFound, "no field " + std::string(field) + " in " + alias_);
    }
    return replace(index, std::move(newValue));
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
    markChanged(*row);
    row->values[index] = std::move(*conformed);
    settle(*row);
    if (field == orderField_) {
        invalidateOrder();
    }
    return autoStore();
}

Status Cursor::autoStore() {
    if (buffering_ != Buffering::None || !current_) {
        return {};
    }
    return storeRow(*current_, true);
}

Status Cursor::append() {
    Row row;
    row.recno = nextNewRecno_--;
    row.isNew = true;
    row.values.reserve(fields_.size());
    for (const auto& field : fields_) {
        row.values.push_back(blankValue(field.type));
    }
    rows_.push_back(std::move(row));
    invalidateOrder();
    current_ = rows_.size() - 1;
    bof_ = false;
    int id = fieldIndex("id");
    if (id >= 0 && fields_[static_cast<std::size_t>(id)].type == FieldType::Integer) {
        auto next = workspace_.nextid(baseTable());
        if (!next) {
            rows_.pop_back();
            current_.reset();
            return next.error();
        }
        rows_.back().values[static_cast<std::size_t>(id)] = Value(*next);
    }
    return autoStore();
}

Status Cursor::deleteRow() {
    Row* row = currentRow();
    if (row == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "no current row in " + alias_);
    }
    if (row->deleted) {
        return {};
    }
    markChanged(*row);
    row->deleted = true;
    settle(*row);
    if (orderField_ == -2) {
        invalidateOrder();
    }
    return autoStore();
}

Status Cursor::recall() {
    Row* row = currentRow();
    if (row == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "no current row in " + alias_);
    }
    if (!row->deleted) {
        return {};
    }
    markChanged(*row);
    row->deleted = false;
    settle(*row);
    if (orderField_ == -2) {
        invalidateOrder();
    }
    return autoStore();
}

Result<bool> Cursor::recycle() {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].deleted) {
            found = i;
            break;
        }
    }
    if (!found) {
        ALMANOR_TRY(append());
        return false;
    }
    current_ = *found;
    bof_ = false;
    Row& row = rows_[*found];
    markChanged(row);
    row.deleted = false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        row.values[i] = blankValue(fields_[i].type);
    }
    invalidateOrder();
    int id = fieldIndex("id");
    if (id >= 0 && fields_[static_cast<std::size_t>(id)].type == FieldType::Integer) {
        auto next = workspace_.nextid(baseTable());
        if (!next) {
            return next.error();
        }
        row.values[static_cast<std::size_t>(id)] = Value(*next);
    }
    settle(row);
    ALMANOR_TRY(autoStore());
    return true;
}

bool Cursor::RecordIsBlank() const {
    const Row* row = currentRow();
    if (row == nullptr) {
        return true;
    }
    for (std::size_t i = 1; i < row->values.size(); ++i) {
        if (!isBlank(row->values[i])) {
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
    return pendingCount() > 0;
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
    auto revertRow = [](Row& row) {
        if (row.original) {
            row.values = std::move(*row.original);
            row.deleted = row.originalDeleted;
            row.original.reset();
        }
    };
    std::optional<std::int64_t> keep;
    if (const Row* row = currentRow()) {
        keep = row->recno;
    }
    bool removedNew = false;
    if (allRows) {
        for (auto& row : rows_) {
            revertRow(row);
        }
        auto newEnd =
            std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.isNew; });
        removedNew = newEnd != rows_.end();
        rows_.erase(newEnd, rows_.end());
    } else if (Row* row = currentRow()) {
        revertRow(*row);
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
    return workspace_.store(*this, rows, force);
}

Status Cursor::storeRow(std::size_t rowIndex, bool force) {
    const Row& row = rows_[rowIndex];
    if (!row.isNew && !row.original) {
        return {};
    }
    return workspace_.store(*this, {rowIndex}, force);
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
