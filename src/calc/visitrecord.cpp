/*
 * Keeps visited lines as rows grouped into segments, where an entry may point to a child segment
 * whose rows come before its own row, and reads them back as if each use had been written out.
 * Segment 0, made by clear(), must exist before the first append, since size(), indexing and
 * iteration start there. A child segment must be complete before it is passed to append(), because
 * its count is added to the parent's at that moment and not updated later.
 */
#include "calc/visitrecord.h"

#include <limits>
#include <stdexcept>

namespace almanor::calc {

void VisitRecord::clear() {
    rows_.clear();
    segmentCount_ = 0;
    static_cast<void>(newSegment());
}

std::size_t VisitRecord::newSegment() {
    if (segmentCount_ == segments_.size()) {
        segments_.emplace_back();
    } else {
        Segment& s = segments_[segmentCount_];
        s.entries.clear();
        s.count = 0;
    }
    return segmentCount_++;
}

std::size_t VisitRecord::append(std::size_t segment, TempListRow row, std::size_t child) {
    rows_.push_back(std::move(row));
    Count added = 1;
    // A child counting 3 rows makes this entry count 4, its rows plus the line itself. A sum too
    // large for Count is held at the maximum instead of wrapping to a small number.
    if (child != kNoSegment && __builtin_add_overflow(added, segments_[child].count, &added)) {
        added = std::numeric_limits<Count>::max();
    }
    Segment& s = segments_[segment];
    s.entries.push_back(Entry{rows_.size() - 1, child});
    if (__builtin_add_overflow(s.count, added, &s.count)) {
        s.count = std::numeric_limits<Count>::max();
    }
    return rows_.size() - 1;
}

std::size_t VisitRecord::size() const {
    if (segmentCount_ == 0) {
        return 0;
    }
    const Count count = segments_.front().count;
    return count > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                           : static_cast<std::size_t>(count);
}

const TempListRow& VisitRecord::operator[](std::size_t index) const {
    // Counts down the rows still to pass. With one plain entry, then one whose child has 2 rows,
    // index 3 becomes 2 after the first entry and 0 after the child, so it gives the second
    // entry's own row.
    Count i = index;
    std::size_t segment = 0;
    for (;;) {
        const Segment& s = segments_[segment];
        std::size_t next = kNoSegment;
        for (const Entry& e : s.entries) {
            if (e.child != kNoSegment) {
                const Count inside = segments_[e.child].count;
                if (i < inside) {
                    next = e.child;
                    break;
                }
                i -= inside;
            }
            if (i == 0) {
                return rows_[e.row];
            }
            --i;
        }
        if (next == kNoSegment) {
            throw std::out_of_range("TempList row beyond its rows");
        }
        segment = next;
    }
}

VisitRecord::const_iterator VisitRecord::begin() const {
    const_iterator it;
    it.record_ = this;
    if (!empty()) {
        it.stack_.push_back({0, 0});
        it.descend();
    }
    return it;
}

const TempListRow& VisitRecord::const_iterator::operator*() const {
    const Frame& top = stack_.back();
    return record_->rows_[record_->segments_[top.segment].entries[top.entry].row];
}

// Goes down to the first row of the current entry: its sub-recipe's first
// row, if it has rows.
void VisitRecord::const_iterator::descend() {
    for (;;) {
        const Frame& top = stack_.back();
        const Entry& e = record_->segments_[top.segment].entries[top.entry];
        if (e.child == kNoSegment || record_->segments_[e.child].count == 0) {
            return;
        }
        stack_.push_back({e.child, 0});
    }
}

VisitRecord::const_iterator& VisitRecord::const_iterator::operator++() {
    Frame& top = stack_.back();
    ++top.entry;
    if (top.entry == record_->segments_[top.segment].entries.size()) {
        // No descend() here: the child's rows have just been given. Popping the last frame empties
        // the stack, which makes the iterator equal to end().
        stack_.pop_back();  // the entry that used this segment is the next row
        return *this;
    }
    descend();
    return *this;
}

}  // namespace almanor::calc
