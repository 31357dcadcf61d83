/*
 * Keeps a list of row indexes sorted by the chosen key, and its inverse, which maps a row to its
 * position. The set functions only choose the key and drop both; ordered() rebuilds the list when
 * next asked, and positionOf() the inverse. For a seek, probeFor() converts the key, lowerBound()
 * finds the first candidate and matches() tells whether it is a hit. The rows themselves are not
 * held here, so the caller passes them in and must report changes through reposition() or
 * invalidate().
 */
#include "data/orderindex.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "data/text.h"

namespace almanor::data::detail {

namespace {

// Works on unsigned bytes, so those from 0x80 up stay unchanged and sort after ASCII.
unsigned char foldCase(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// "Egg  " and "egg" give 0; "egg" against "eggs" gives -1, as a prefix comes first.
int compareText(std::string_view a, std::string_view b) {
    a = trimBlanksRight(a);
    b = trimBlanksRight(b);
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

int compareDeletion(bool a, bool b) {
    return a == b ? 0 : (a ? -1 : 1);
}

bool isTextType(FieldType type) {
    return type == FieldType::Character || type == FieldType::Memo;
}

}  // namespace

void OrderIndex::setRecordOrder() {
    key_ = OrderKey::Record;
    descending_ = false;
    invalidate();
}

void OrderIndex::setField(std::size_t field, FieldType type, bool descending) {
    key_ = OrderKey::Field;
    field_ = field;
    type_ = type;
    descending_ = descending;
    invalidate();
}

void OrderIndex::setDeletionMark() {
    key_ = OrderKey::DeletionMark;
    descending_ = false;
    invalidate();
}

int OrderIndex::compareKeys(const CursorRow& a, const CursorRow& b) const {
    if (key_ == OrderKey::DeletionMark) {
        return compareDeletion(a.deleted, b.deleted);
    }
    int c = compareValues(a.values[field_], b.values[field_]);
    return descending_ ? -c : c;
}

int OrderIndex::compareToKey(const CursorRow& row, const Value& probe) const {
    if (key_ == OrderKey::DeletionMark) {
        return compareDeletion(row.deleted, std::get<bool>(probe));
    }
    int c = compareValues(row.values[field_], probe);
    return descending_ ? -c : c;
}

// The row index breaks ties, in ascending order even when the keys descend. No two different rows
// compare equal, so std::sort gives one fixed result and reposition() finds exactly one place.
bool OrderIndex::rowBefore(const CursorRows& rows, std::size_t a, std::size_t b) const {
    if (key_ != OrderKey::Record) {
        int c = compareKeys(rows[a], rows[b]);
        if (c != 0) {
            return c < 0;
        }
    }
    return a < b;
}

const std::vector<std::size_t>& OrderIndex::ordered(const CursorRows& rows) const {
    if (orderValid_) {
        return ordered_;
    }
    ordered_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ordered_[i] = i;
    }
    if (key_ == OrderKey::Field && isTextType(type_)) {
        // Text keys folded once into one buffer, so the sort compares bytes.
        std::string folded;
        // Start and length of each key in the buffer. Offsets stay right when the buffer moves as
        // it grows; views taken here would dangle.
        std::vector<std::pair<std::size_t, std::size_t>> spans(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto* text = std::get_if<std::string>(&rows[i].values[field_]);
            std::string_view key = trimBlanksRight(text != nullptr ? std::string_view(*text) : "");
            spans[i] = {folded.size(), key.size()};
            for (char c : key) {
                folded.push_back(static_cast<char>(foldCase(c)));
            }
        }
        auto keyOf = [&](std::size_t row) {
            return std::string_view(folded).substr(spans[row].first, spans[row].second);
        };
        bool descending = descending_;
        std::sort(ordered_.begin(), ordered_.end(), [&](std::size_t a, std::size_t b) {
            // Compares as unsigned bytes with a prefix first, like compareText(). The two must
            // agree, because lowerBound() searches this order with the other one.
            int c = keyOf(a).compare(keyOf(b));
            if (c != 0) {
                return descending ? c > 0 : c < 0;
            }
            return a < b;
        });
    } else if (key_ != OrderKey::Record) {
        std::sort(ordered_.begin(), ordered_.end(),
                  [&](std::size_t a, std::size_t b) { return rowBefore(rows, a, b); });
    }
    orderValid_ = true;
    positionsValid_ = false;
    return ordered_;
}

std::size_t OrderIndex::positionOf(const CursorRows& rows, std::size_t rowIndex) const {
    ordered(rows);
    if (!positionsValid_) {
        positions_.resize(rows.size());
        for (std::size_t p = 0; p < ordered_.size(); ++p) {
            positions_[ordered_[p]] = p;
        }
        positionsValid_ = true;
    }
    return positions_[rowIndex];
}

// Call it after each single key change: the search below needs all the other rows to be in order
// still.
void OrderIndex::reposition(const CursorRows& rows, std::size_t rowIndex) {
    if (!orderValid_) {
        return;
    }
    // Equal sizes mean the row is already listed, so it is taken out and put back. Otherwise only
    // one appended row is accepted, such as 3 listed, 4 rows and rowIndex 3; anything else drops
    // the order.
    if (ordered_.size() == rows.size()) {
        if (key_ == OrderKey::Record) {
            return;  // record order does not depend on values
        }
        // The row's key has already changed, so a binary search could miss its old place; without
        // valid positions the list is scanned.
        auto at = positionsValid_
                      ? ordered_.begin() + static_cast<std::ptrdiff_t>(positions_[rowIndex])
                      : std::find(ordered_.begin(), ordered_.end(), rowIndex);
        ordered_.erase(at);
    } else if (ordered_.size() + 1 != rows.size() || rowIndex + 1 != rows.size()) {
        invalidate();
        return;
    }
    auto place =
        std::lower_bound(ordered_.begin(), ordered_.end(), rowIndex,
                         [&](std::size_t a, std::size_t b) { return rowBefore(rows, a, b); });
    ordered_.insert(place, rowIndex);
    // The rows behind the changed places have shifted, so the inverse is stale.
    positionsValid_ = false;
}

// The deletion mark needs a bool probe, since compareToKey() reads it with std::get<bool>, which
// throws on another type.
Value OrderIndex::probeFor(const Value& key) const {
    if (key_ == OrderKey::DeletionMark) {
        return Value(valueLogical(key));
    }
    switch (type_) {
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

// Descending keys 9, 5, 2 with probe 5 give position 1. When all rows come before the probe, the
// result is the row count, which is not a valid position.
std::size_t OrderIndex::lowerBound(const CursorRows& rows, const Value& probe) const {
    const auto& order = ordered(rows);
    auto it = std::lower_bound(
        order.begin(), order.end(), probe,
        [&](std::size_t row, const Value& k) { return compareToKey(rows[row], k) < 0; });
    return static_cast<std::size_t>(it - order.begin());
}

bool OrderIndex::matches(const CursorRow& row, const Value& probe) const {
    return compareToKey(row, probe) == 0;
}

}  // namespace almanor::data::detail
