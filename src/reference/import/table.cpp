/*
 * Keeps the filled cells of a row in one text buffer with an index of pairs, column and end of
 * text, and adds helpers for column names, byte counts and UTF-8. A cell's text begins where the
 * one before it ends, so cells must be added in ascending column order; both the search and the
 * cutting of texts rest on that.
 */
#include "reference/import/table.h"

#include <algorithm>

namespace almanor::reference {

std::string_view RowCells::view(std::size_t column) const {
    const std::size_t count = stored();
    std::size_t at = 0;
    // As many filled cells as columns means that no column is empty, so the column is also the
    // cell's place in the index. Otherwise a binary search finds it.
    if (count == width_) {
        if (column >= width_) {
            return {};
        }
        at = column;
    } else {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (index_[2 * middle] < column) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low == count || index_[2 * low] != column) {
            return {};
        }
        at = low;
    }
    // With "ab" in column 0 and "c" in column 5 the index is 0, 2, 5, 3. Column 5 is cell 1, whose
    // text runs from 2 to 3. The view points into text_, so adding a cell can invalidate it.
    const std::size_t begin = at == 0 ? 0 : index_[2 * at - 1];
    return std::string_view(text_).substr(begin, index_[2 * at + 1] - begin);
}

void RowCells::add(std::size_t column, std::string_view text) {
    width_ = std::max(width_, static_cast<std::uint32_t>(column + 1));
    if (text.empty()) {
        return;
    }
    text_.append(text);
    index_.push_back(static_cast<std::uint32_t>(column));
    index_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void RowCells::reserve(std::size_t cells, std::size_t bytes) {
    text_.reserve(bytes);
    index_.reserve(2 * cells);
}

void RowCells::shrink() {
    text_.shrink_to_fit();
    index_.shrink_to_fit();
}

std::vector<std::string> RowCells::texts() const {
    std::vector<std::string> all(width_);
    for (std::size_t i = 0; i < stored(); ++i) {
        const std::size_t begin = i == 0 ? 0 : index_[2 * i - 1];
        all[index_[2 * i]] = text_.substr(begin, index_[2 * i + 1] - begin);
    }
    return all;
}

std::string sizeInWords(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kKiB = std::size_t{1} << 10;
    // Only exact multiples take the larger unit: 1572864 bytes give "1536 KiB", and 1536 bytes
    // stay "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    if (bytes >= kKiB && bytes % kKiB == 0) {
        return std::to_string(bytes / kKiB) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// The letters have no zero digit, hence the n - 1 in each step. Index 27 starts with n = 28, which
// gives B and leaves 1, which gives A: "AB".
std::string columnLetters(std::size_t index) {
    std::string letters;
    std::size_t n = index + 1;
    while (n > 0) {
        std::size_t rest = (n - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        n = (n - 1) / 26;
    }
    return letters;
}

std::string columnLabel(const Table& table, std::size_t index) {
    return table.lettered ? columnLetters(index) : std::to_string(index + 1);
}

bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned int code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so there must be more of them than `extra`; this
        // keeps the loop below inside the text.
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233.
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

}  // namespace almanor::reference
