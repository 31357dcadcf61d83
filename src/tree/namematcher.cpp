/*
 * Turns text into a folded form and tests names against the words of a filter. Both sides go
 * through foldForSearch, which decomposes, drops marks and folds case, so that plain substring
 * search is enough afterwards. A NameMatcher folds its filter once and keeps the words; matches
 * folds a name for a single test, while matchesFolded takes a name already folded, so callers can
 * keep that text.
 */
#include "tree/namematcher.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <stdexcept>

namespace almanor::ingredients {

namespace {

const UChar* icuText(std::u16string_view text) {
    return reinterpret_cast<const UChar*>(text.data());
}

// Runs one of ICU's string calls that write into a buffer, growing it when
// the first size was too small.
template <typename Call>
std::u16string intoBuffer(std::size_t guess, Call&& call) {
    // An overflowing call still reports the full length it needs, so the second round has a buffer
    // of the right size. A result that exactly fills the buffer passes too: ICU gives just a
    // warning, and the length, not a terminator, ends the text.
    std::u16string out(guess, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            call(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("text folding failed: ") + u_errorName(status));
        }
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    throw std::runtime_error("text folding failed: the buffer kept growing");
}

bool isBlank(char16_t c) {
    return u_isUWhiteSpace(c) != 0;
}

}  // namespace

std::u16string foldForSearch(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* decompose = unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("text folding failed: ") + u_errorName(status));
    }
    // "Crème" becomes "Cre", U+0300, "me" here; the loop below drops the mark and the last step
    // folds "Creme" to "creme".
    const std::u16string decomposed =
        intoBuffer(text.size() * 2 + 8, [&](UChar* out, int32_t capacity, UErrorCode* error) {
            return unorm2_normalize(decompose, icuText(text), static_cast<int32_t>(text.size()),
                                    out, capacity, error);
        });
    std::u16string bare;
    bare.reserve(decomposed.size());
    for (char16_t c : decomposed) {
        // Marks of the basic planes are all a name holds; a surrogate stays.
        if (u_charType(c) != U_NON_SPACING_MARK) {
            bare.push_back(c);
        }
    }
    return intoBuffer(bare.size() + 8, [&](UChar* out, int32_t capacity, UErrorCode* error) {
        return u_strFoldCase(out, capacity, icuText(bare), static_cast<int32_t>(bare.size()),
                             U_FOLD_CASE_DEFAULT, error);
    });
}

NameMatcher::NameMatcher(std::u16string_view filter) {
    const std::u16string folded = foldForSearch(filter);
    std::size_t at = 0;
    while (at < folded.size()) {
        while (at < folded.size() && isBlank(folded[at])) {
            ++at;
        }
        std::size_t end = at;
        while (end < folded.size() && !isBlank(folded[end])) {
            ++end;
        }
        // Blanks at the end leave end equal to at. Storing an empty word would make isEmpty false
        // for a filter of blanks.
        if (end > at) {
            words_.emplace_back(folded.substr(at, end - at));
        }
        at = end;
    }
}

// Words are sought independently, so "milk milk" is satisfied by a single "milk".
bool NameMatcher::matchesFolded(std::u16string_view folded) const {
    for (const std::u16string& word : words_) {
        if (folded.find(word) == std::u16string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace almanor::ingredients
