// Values by id for one calculation, kept for the next: clearing forgets the
// ids but keeps each value's memory (its vectors and strings), and a value
// stays where it is while the table grows, so references to it hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/idindex.h"

namespace almanor::calc {

template <class T>
class IdTable {
  public:
    void clear() {
        index_.clear();
        used_ = 0;
    }
    std::size_t size() const { return used_; }

    // The value of `id`, or nullptr.
    T* find(std::int64_t id) const {
        const std::uint32_t position = index_.find(id);
        return position == IdIndex::kAbsent ? nullptr : values_[position].get();
    }

    // The value of `id`. One it had not: `added` is set and the value is one
    // used before (the caller resets what it needs) or a new one.
    T& get(std::int64_t id, bool& added) {
        const std::uint32_t position = index_.insert(id, static_cast<std::uint32_t>(used_), added);
        if (!added) {
            return *values_[position];
        }
        if (used_ == values_.size()) {
            values_.push_back(std::make_unique<T>());
        }
        return *values_[used_++];
    }

  private:
    IdIndex index_;
    std::vector<std::unique_ptr<T>> values_;
    std::size_t used_ = 0;
};

}  // namespace almanor::calc
