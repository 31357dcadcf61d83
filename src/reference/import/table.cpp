/*
 * Names table columns for messages and checks whether bytes are well-formed UTF-8. The functions
 * are independent of each other and keep no state; columnLabel turns to columnLetters only for
 * lettered tables.
 */
#include "reference/import/table.h"

namespace almanor::reference {

std::string columnLetters(std::size_t index) {
    std::string letters;
    // Letters count from 1 with no zero digit, hence the n - 1 in each step. Index 27 gives n =
    // 28: rest 1 is 'B', then n = 1 gives 'A', so "AB".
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

bool isUtf8(const std::string& text) {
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
        // The lead byte and its continuation bytes must all lie before end, or the loop below
        // would read past the text.
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            // For example C0 80 decodes to 0, which needs only one byte, so it is refused.
            return false;
        }
        p += extra + 1;
    }
    return true;
}

}  // namespace almanor::reference
