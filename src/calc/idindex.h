// Positions of ids, for the tables one calculation fills: an open-addressing
// table that keeps its memory when cleared, so that a recalculation of the
// same recipe finds its ids again without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace almanor::calc {

class IdIndex {
  public:
    static constexpr std::uint32_t kAbsent = static_cast<std::uint32_t>(-1);

    // Forgets every id; the memory stays.
    void clear() {
        if (++generation_ == 0) {
            for (Slot& s : slots_) {
                s.generation = 0;
            }
            generation_ = 1;
        }
        size_ = 0;
    }
    std::size_t size() const { return size_; }

    // The position given to `id`, or kAbsent.
    std::uint32_t find(std::int64_t id) const {
        if (slots_.empty()) {
            return kAbsent;
        }
        for (std::size_t i = start(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) {
                return kAbsent;
            }
            if (s.id == id) {
                return s.position;
            }
        }
    }

    // The position of `id`; one that has none gets `next` (and `added` is set).
    std::uint32_t insert(std::int64_t id, std::uint32_t next, bool& added) {
        if ((size_ + 1) * 2 > slots_.size()) {
            grow();
        }
        for (std::size_t i = start(id);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.generation != generation_) {
                s = Slot{id, next, generation_};
                ++size_;
                added = true;
                return next;
            }
            if (s.id == id) {
                added = false;
                return s.position;
            }
        }
    }

  private:
    struct Slot {
        std::int64_t id = 0;
        std::uint32_t position = 0;
        std::uint32_t generation = 0;  // the slot is taken when it equals generation_
    };

    std::size_t start(std::int64_t id) const {
        // Fibonacci hashing: neighbouring ids spread over the table.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >>
                                        32) &
               mask_;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        const std::uint32_t generation = generation_;
        generation_ = 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.generation == generation) {
                bool added = false;
                insert(s.id, s.position, added);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    std::uint32_t generation_ = 1;
};

}  // namespace almanor::calc
