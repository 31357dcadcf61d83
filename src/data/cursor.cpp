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

// Texts compare without regard to ASCII letter case or trailing blanks, as
// the index tags of the table engine did.
std::string_view rightTrimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

unsigned char foldCase(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

int compareText(std::string_view a, std::string_view b) {
    a = rightTrimmed(a);
    b = rightTrimmed(b);
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = foldCase(a[i]);
        unsigned char y = foldCase(b[i]);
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
    const auto* x = std::get_if<std::string>(&a);
    const auto* y = std::get_if<std::string>(&b);
    if (x != nullptr && y != nullptr) {
        return compareText(*x, *y);
    }
    if (x != nullptr || y != nullptr) {
        return compareText(valueText(a), valueText(b));
    }
    double m = valueNumber(a);
    double n = valueNumber(b);
    if (m < n) {
        return -1;
    }
    return m > n ? 1 : 0;
}

// A column as the field holds it, NULL reading blank as Statement::columnValue
// does, without asking the column's type first (each call locks the
// connection, and loading a table makes one per field and row).
Value readField(const Statement& stmt, int column, FieldType type) {
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return stmt.columnText(column);
        case FieldType::Numeric:
            return stmt.columnDouble(column);
        case FieldType::Integer:
            return stmt.columnInt64(column);
        case FieldType::Logical:
            return stmt.columnInt64(column) != 0;
    }
    return stmt.columnText(column);
}

// A seek key as the ordering field holds its values.
Value keyOfType(FieldType type, const Value& key) {
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return valueText(key);
        case FieldType::Logical:
            return valueLogical(key);
        case FieldType::Numeric:
        case FieldType::Integer:
            break;
    }
    return valueNumber(key);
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
    auto target = std::make_shared<detail::WriteTarget>();
    target->table = view != nullptr ? view->baseTable : table->name;
    target->view = view != nullptr;
    target->fields = fields_;
    target->isWritten.assign(fields_.size(), false);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A view writes its updatable columns that the base table has.
        bool written =
            view == nullptr || (view->isUpdatable(fields_[i].name) &&
                                (table == nullptr || table->field(fields_[i].name) != nullptr));
        if (written) {
            target->written.push_back(i);
            target->isWritten[i] = true;
        }
    }
    if (view != nullptr) {
        target->keyField = view->keyField;
        target->keyIndex = fieldIndex(view->keyField);
    }
    target_ = std::move(target);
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
    Connection& c = workspace_.database().connection();
    rows.reserve(rows_.size());
    if (view_ != nullptr) {
        auto stmt = c.prepare(view_->selectSql);
        if (!stmt) {
            return stmt.error();
        }
        auto param = workspace_.parameter(view_->parameter);
        ALMANOR_TRY(stmt->bind(":" + view_->parameter, param ? *param : Value(std::int64_t{0})));
        int key = target_->keyIndex;
        std::int64_t recno = 0;
        while (true) {
            auto more = stmt->step();
            if (!more) {
                return more.error();
            }
            if (!*more) {
                break;
            }
            Row& row = rows.emplace_back();
            row.recno = ++recno;
            row.values.reserve(fields_.size());
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                row.values.push_back(readField(*stmt, static_cast<int>(i), fields_[i].type));
            }
            row.key = key >= 0 ? valueInteger(row.values[static_cast<std::size_t>(key)]) : 0;
        }
        return {};
    }
    auto tableName = quoteIdentifier(target_->table);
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
        Row& row = rows.emplace_back();
        row.recno = stmt->columnInt64(0);
        row.deleted = stmt->columnInt64(1) != 0;
        row.values.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            row.values.push_back(readField(*stmt, static_cast<int>(i) + 2, fields_[i].type));
        }
    }
    return {};
}

Result<std::optional<Cursor::Row>> Cursor::readStoredRow(std::int64_t recno) {
    auto tableName = quoteIdentifier(target_->table);
    if (!tableName) {
        return tableName.error();
    }
    std::string sql = "SELECT " + std::string(kDeletedColumn);
    for (const auto& field : fields_) {
        auto name = quoteIdentifier(field.name);
        if (!name) {
            return name.error();
        }
        sql += ", " + *name;
    }
    sql += " FROM " + *tableName + " WHERE " + std::string(kRecnoColumn) + " = ?";
    auto stmt = workspace_.database().connection().prepare(sql);
    if (!stmt) {
        return stmt.error();
    }
    ALMANOR_TRY(stmt->bind(1, recno));
    auto found = stmt->step();
    if (!found) {
        return found.error();
    }
    if (!*found) {
        return std::optional<Row>();
    }
    Row row;
    row.recno = recno;
    row.deleted = stmt->columnInt64(0) != 0;
    row.values.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        row.values.push_back(readField(*stmt, static_cast<int>(i) + 1, fields_[i].type));
    }
    return std::optional<Row>(std::move(row));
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
    auto tableName = quoteIdentifier(target_->table);
    if (!tableName) {
        return tableName.error();
    }
    Connection& c = workspace_.database().connection();
    auto stmt =
        c.prepare("DELETE FROM " + *tableName + " WHERE " + std::string(kDeletedColumn) + " <> 0");
    if (!stmt) {
        return stmt.error();
    }
    ALMANOR_TRY(stmt->run());
    return load();
}

// ---------------------------------------------------------------- order

Status Cursor::setOrder(std::string_view tag) {
    if (tag.empty()) {
        order_.clear();
        orderField_ = -1;
        orderDescending_ = false;
        invalidateOrder();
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
    orderField_ = deletedTag ? -2 : field;
    orderDescending_ = def != nullptr && def->descending;
    invalidateOrder();
    return {};
}

int Cursor::compareKeys(const Row& a, const Row& b) const {
    if (orderField_ == -2) {
        return a.deleted == b.deleted ? 0 : (a.deleted ? -1 : 1);
    }
    auto field = static_cast<std::size_t>(orderField_);
    int c = compareValues(a.values[field], b.values[field]);
    return orderDescending_ ? -c : c;
}

int Cursor::compareToKey(const Row& row, const Value& key) const {
    if (orderField_ == -2) {
        bool deleted = std::get<bool>(key);
        return row.deleted == deleted ? 0 : (row.deleted ? -1 : 1);
    }
    int c = compareValues(row.values[static_cast<std::size_t>(orderField_)], key);
    return orderDescending_ ? -c : c;
}

bool Cursor::rowBefore(std::size_t a, std::size_t b) const {
    if (orderField_ != -1) {
        int c = compareKeys(rows_[a], rows_[b]);
        if (c != 0) {
            return c < 0;
        }
    }
    return a < b;
}

void Cursor::ensureOrder() const {
    if (orderValid_) {
        return;
    }
    ordered_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ordered_[i] = i;
    }
    if (orderField_ >= 0 &&
        (fields_[static_cast<std::size_t>(orderField_)].type == FieldType::Character ||
         fields_[static_cast<std::size_t>(orderField_)].type == FieldType::Memo)) {
        // Text keys folded once into one buffer, so the sort compares bytes.
        auto field = static_cast<std::size_t>(orderField_);
        std::string folded;
        std::vector<std::pair<std::size_t, std::size_t>> spans(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const auto* text = std::get_if<std::string>(&rows_[i].values[field]);
            std::string_view key = rightTrimmed(text != nullptr ? std::string_view(*text) : "");
            spans[i] = {folded.size(), key.size()};
            for (char c : key) {
                folded.push_back(static_cast<char>(foldCase(c)));
            }
        }
        auto keyOf = [&](std::size_t row) {
            return std::string_view(folded).substr(spans[row].first, spans[row].second);
        };
        bool descending = orderDescending_;
        std::sort(ordered_.begin(), ordered_.end(), [&](std::size_t a, std::size_t b) {
            int c = keyOf(a).compare(keyOf(b));
            if (c != 0) {
                return descending ? c > 0 : c < 0;
            }
            return a < b;
        });
    } else if (orderField_ != -1) {
        std::sort(ordered_.begin(), ordered_.end(),
                  [this](std::size_t a, std::size_t b) { return rowBefore(a, b); });
    }
    orderValid_ = true;
    positionsValid_ = false;
}

void Cursor::ensurePositions() const {
    ensureOrder();
    if (positionsValid_) {
        return;
    }
    positions_.resize(rows_.size());
    for (std::size_t p = 0; p < ordered_.size(); ++p) {
        positions_[ordered_[p]] = p;
    }
    positionsValid_ = true;
}

std::size_t Cursor::positionOf(std::size_t rowIndex) const {
    ensurePositions();
    return positions_[rowIndex];
}

void Cursor::reposition(std::size_t rowIndex) {
    if (!orderValid_) {
        return;
    }
    if (ordered_.size() == rows_.size()) {
        if (orderField_ == -1) {
            return;  // record order does not depend on values
        }
        auto at = positionsValid_
                      ? ordered_.begin() + static_cast<std::ptrdiff_t>(positions_[rowIndex])
                      : std::find(ordered_.begin(), ordered_.end(), rowIndex);
        ordered_.erase(at);
    } else if (ordered_.size() + 1 != rows_.size() || rowIndex + 1 != rows_.size()) {
        invalidateOrder();
        return;
    }
    auto place = std::lower_bound(ordered_.begin(), ordered_.end(), rowIndex,
                                  [this](std::size_t a, std::size_t b) { return rowBefore(a, b); });
    ordered_.insert(place, rowIndex);
    positionsValid_ = false;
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
    current_.reset();
    ensureOrder();
    bool found = !ordered_.empty() && moveToVisibleFrom(0, 1);
    bof_ = !found;
    return found;
}

bool Cursor::goBottom() {
    current_.reset();
    ensureOrder();
    bool found = !ordered_.empty() && moveToVisibleFrom(ordered_.size() - 1, -1);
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
    // Backwards; from end of file the last row is the first step. Running
    // past the first row leaves the pointer on it with bof() true.
    std::size_t p = current_ ? positionOf(*current_) : ordered_.size();
    for (std::int64_t n = count; n < 0; ++n) {
        bool found = false;
        while (p > 0) {
            --p;
            if (isVisible(rows_[ordered_[p]])) {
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
    if (orderField_ == -1) {
        return false;
    }
    ensureOrder();
    Value probe = orderField_ == -2
                      ? Value(valueLogical(key))
                      : keyOfType(fields_[static_cast<std::size_t>(orderField_)].type, key);
    auto it = std::lower_bound(
        ordered_.begin(), ordered_.end(), probe,
        [this](std::size_t row, const Value& k) { return compareToKey(rows_[row], k) < 0; });
    for (; it != ordered_.end(); ++it) {
        const Row& row = rows_[*it];
        if (compareToKey(row, probe) != 0) {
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

// ---------------------------------------------------------------- reading aside

std::vector<std::int64_t> Cursor::visibleRecords() const {
    ensureOrder();
    std::vector<std::int64_t> records;
    records.reserve(ordered_.size());
    for (std::size_t index : ordered_) {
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
    if (!target_->isWritten[index]) {
        // Shown, never stored: the value as read changes with it.
        if (row->original) {
            (*row->original)[index] = *conformed;
        }
        row->values[index] = std::move(*conformed);
        if (field == orderField_) {
            reposition(rowIndex);
        }
        return {};
    }
    Value previous = row->values[index];
    markChanged(*row);
    row->values[index] = std::move(*conformed);
    settle(*row);
    if (field == orderField_) {
        reposition(rowIndex);
    }
    auto stored = autoStore();
    if (!stored) {
        Row& same = rows_[rowIndex];
        same.values[index] = std::move(previous);
        settle(same);
        if (field == orderField_) {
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
    if (view_ != nullptr && (target_->keyIndex < 0 ||
                             !target_->isWritten[static_cast<std::size_t>(target_->keyIndex)])) {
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
        if (orderField_ == -2) {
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
    auto fresh = readStoredRow(failed.recno);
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
    if (view_ != nullptr && target_->keyIndex >= 0) {
        row.key = valueInteger(written[static_cast<std::size_t>(target_->keyIndex)]);
    }
    // What was written is now the stored state; later edits stay pending.
    row.original = std::make_unique<std::vector<Value>>(written);
    row.originalDeleted = writtenDeleted;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!target_->isWritten[i]) {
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
