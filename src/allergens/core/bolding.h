// The bold marks of declaration texts and the automatic marking of allergen
// words, as pure functions of a text (UTF-8) and a word table. No Qt: the
// command-line tool and the benchmarks use them too.
//
// A "^" opens a bold run and the next "^" closes it; a well-formed text holds
// an even number of marks.
#pragma once

#include "data/message.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace almanor::allergens {

inline constexpr char kBoldMark = '^';

// What the formatting table does with a word.
enum class WordAction : int {
    Bold = 0,     // the word becomes "^" word "^"
    Append = 1,   // the text is put after the word, unless it follows already
    Replace = 2,  // the word is replaced by the text
};

struct WordRule {
    WordAction action = WordAction::Bold;
    std::string out;  // trailing blanks already removed; may hold marks
};

// The formatting table, keyed by the word in lower case without surrounding
// blanks (wordKey).
class WordTable {
  public:
    // Adds or replaces a word. A key that can never match a word of a text
    // (empty, or holding a mark or a break character) is ignored: false.
    bool add(std::string_view word, WordAction action, std::string_view out);
    const WordRule* find(std::string_view lowerWord) const;
    std::size_t size() const { return rules_.size(); }
    bool empty() const { return rules_.empty(); }

  private:
    std::unordered_map<std::string, WordRule> rules_;
};

// Blank, comma, brackets, full stop, and the line breaks and tab.
bool isBreak(char c);
// Lower case of ASCII and of the Latin-1 letters (À..Þ), other bytes unchanged.
std::string lowerCase(std::string_view text);
// The key under which the table holds a word: lower case, no surrounding blanks.
std::string wordKey(std::string_view word);
// Why a word cannot go into the table (a translatable text), or an empty
// message when it can.
data::Message wordProblem(std::string_view word);

std::size_t countMarks(std::string_view text);
std::string removeMarks(std::string_view text);
// Whether the text holds an even number of marks.
bool wellFormed(std::string_view text);

// The text with the table applied (the "Auto Allergens" preview). Words are
// runs between break characters; a word is looked up in lower case, then
// without a final "s". Words that already hold a mark, or stand inside a bold
// run, are not marked again; inside a run the table's own marks are left out.
// An appendix that already follows the word (marks aside) is not added again.
// Trailing blanks are removed from the result.
std::string rebuildstring(std::string_view text, const WordTable& table);

// The copy of a text that the preview receives: every line break (CR LF, a
// lone CR or a lone LF) as a CR LF pair, trailing blanks removed, when the
// text holds a line break; otherwise the text unchanged.
std::string previewLineBreaks(std::string_view text);

// The selection of a text, as byte offsets into it (clamped to the text).
struct Selection {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Bold or unbold the selected part: marks inside the selection are removed
// and marks put at its ends so that exactly the selection changes. Without
// tidying.
std::string boldSelection(std::string_view text, Selection selection);
std::string unboldSelection(std::string_view text, Selection selection);
// "^ ^" becomes a blank and "^^" goes, until neither is left.
std::string tidyMarks(std::string_view text);
// The screens' "B" and "u": bold or unbold, then tidy.
std::string boldAndTidy(std::string_view text, Selection selection);
std::string unboldAndTidy(std::string_view text, Selection selection);
// The bold button: the selection enclosed in marks, nothing else changed.
std::string encloseSelection(std::string_view text, Selection selection);

}  // namespace almanor::allergens
