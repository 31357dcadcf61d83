// The record of the lines one calculation visited: one row per visit, kept
// compact so that a sub-recipe used on many paths is held once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "calc/data_source.h"
#include "calc/decimal.h"

namespace almanor::calc {

// A line visited by the last calcValues.
struct TempListRow {
    RecipeLine line;
    // The line's quantity in grams for an ingredient; for a sub-recipe line the
    // sub-recipe's own weight, before the line's factor.
    Decimal compWeight;
};

// The lines visited by the last calcValues, one row per visit in the order
// visited (a sub-recipe's lines, then the line that used it). Kept compact: a
// sub-recipe that every path walks alike is kept once, as a segment of rows,
// and each use refers to it, so memory follows the distinct lines, not the
// paths. Reading it gives every row of every visit, in order.
class VisitRecord {
  public:
    using Count = std::uint64_t;  // rows; saturates at its largest value

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TempListRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const TempListRow*;
        using reference = const TempListRow&;

        const_iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.stack_ == b.stack_;
        }

      private:
        friend class VisitRecord;
        struct Frame {
            std::size_t segment = 0;
            std::size_t entry = 0;
            friend bool operator==(const Frame&, const Frame&) = default;
        };
        void descend();
        const VisitRecord* record_ = nullptr;
        std::vector<Frame> stack_;  // empty at the end
    };

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The row at a position, found by counting through the segments.
    const TempListRow& operator[](std::size_t index) const;
    const TempListRow& front() const { return (*this)[0]; }
    const TempListRow& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const;
    const_iterator end() const { return {}; }

    // Building, for the calculation.
    static constexpr std::size_t kNoSegment = static_cast<std::size_t>(-1);
    void clear();
    std::size_t newSegment();
    // Appends a row to a segment, after the rows of `child` (a sub-recipe's
    // segment, or kNoSegment); returns the row's index in rows().
    std::size_t append(std::size_t segment, TempListRow row, std::size_t child);
    std::size_t rowsIn(std::size_t segment) const { return segments_[segment].entries.size(); }
    // The distinct rows, each kept once.
    const std::vector<TempListRow>& rows() const { return rows_; }
    // Calls visit(row index) for each kept row in the order of its first visit,
    // walking each segment once.
    template <class Visit>
    void forEachFirstVisit(Visit&& visit) const {
        std::vector<bool> seen(segmentCount_, false);
        firstVisits(0, seen, visit);
    }

  private:
    struct Entry {
        std::size_t row = 0;
        std::size_t child = kNoSegment;
    };
    struct Segment {
        std::vector<Entry> entries;
        Count count = 0;
    };
    template <class Visit>
    void firstVisits(std::size_t segment, std::vector<bool>& seen, Visit& visit) const {
        seen[segment] = true;
        for (const Entry& e : segments_[segment].entries) {
            if (e.child != kNoSegment && !seen[e.child]) {
                firstVisits(e.child, seen, visit);
            }
            visit(e.row);
        }
    }

    std::vector<TempListRow> rows_;
    // Segment 0 holds the loaded recipe's lines. The first segmentCount_ are
    // in use; the rest keep their memory for the next calculation.
    std::vector<Segment> segments_;
    std::size_t segmentCount_ = 0;
};

}  // namespace almanor::calc
