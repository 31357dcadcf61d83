// The rows an import writes into the reference folder's tables, as the
// table reader makes them from the foods of a mapped table: groups of the
// reference tree (`foodgroups`), foods with their value texts (`nutridat`)
// and notes on the foods (`ndnotes`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace almanor::reference {

struct GroupRow {
    std::int64_t id;
    std::int64_t parentId;  // 0: a top-level group
    std::string name;
};

// A food's value texts by nutrient field position, side by side in one buffer
// (a table of 30,000 foods holds millions of them).
class ValueTexts {
  public:
    void emplace_back(int position, std::string_view text) {
        text_.append(text);
        positions_.push_back(position);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    std::size_t size() const { return positions_.size(); }
    bool empty() const { return positions_.empty(); }
    std::pair<int, std::string_view> operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return {positions_[i], std::string_view(text_).substr(begin, ends_[i] - begin)};
    }
    // Gives back the room that growing left over.
    void shrink() {
        text_.shrink_to_fit();
        positions_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

    class Iterator {
      public:
        Iterator(const ValueTexts& texts, std::size_t at) : texts_(&texts), at_(at) {}
        std::pair<int, std::string_view> operator*() const { return (*texts_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        const ValueTexts* texts_;
        std::size_t at_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

  private:
    std::string text_;
    std::vector<int> positions_;
    std::vector<std::uint32_t> ends_;
};

struct FoodRow {
    std::int64_t id;
    std::int64_t groupId;
    std::string name;
    std::string code;   // the food's code in its table
    ValueTexts values;  // nutrient field position -> text
};

struct NoteRow {
    std::int64_t foodId;
    std::string acronym;  // "DESC", "COMM" or the nutrient field the note is about
    std::string content;
};

struct ImportRows {
    std::vector<GroupRow> groups;
    std::vector<FoodRow> foods;
    std::vector<NoteRow> notes;
};

}  // namespace almanor::reference
