/*
 * Works on texts in which pairs of "^" enclose the bold parts, so a place is bold when an odd
 * number of marks precedes it. rebuildstring() applies a WordTable to a whole text word by word,
 * while the selection functions set or clear bold for a byte range. The table and the text scan
 * share isBreak() and lowerCase(), which is what makes stored words and scanned words match.
 * Tidying is a separate step that removes marks without effect.
 */
#include "allergens/core/bolding.h"

#include <algorithm>

namespace almanor::allergens {

namespace {

// Takes off blanks only, not tabs or line breaks. The result points into the caller's text.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

void dropTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
}

// Whether `input` from `pos` begins with `appendix`, the marks of both left
// out of the comparison (letter case counts).
bool followsAlready(std::string_view input, std::size_t pos, std::string_view appendix) {
    std::size_t a = 0;
    for (;;) {
        while (a < appendix.size() && appendix[a] == kBoldMark) {
            ++a;
        }
        // An appendix that is empty or holds only marks ends here at once and counts as present.
        if (a == appendix.size()) {
            return true;
        }
        while (pos < input.size() && input[pos] == kBoldMark) {
            ++pos;
        }
        if (pos == input.size() || input[pos] != appendix[a]) {
            return false;
        }
        ++pos;
        ++a;
    }
}

struct Parts {
    std::string_view lead, sel, trail;
};

// Positions past the end are clamped, as substr() would throw: start 12 in a 5-byte text gives
// start 5 and length 0.
Parts split(std::string_view text, Selection selection) {
    const std::size_t start = std::min(selection.start, text.size());
    const std::size_t length = std::min(selection.length, text.size() - start);
    return {text.substr(0, start), text.substr(start, length), text.substr(start + length)};
}

// Adds a mark at an edge only where the state outside differs from the wanted one. Clearing bold
// on "c" in "a ^b c^ d" finds one mark on either side, so both edges are bold and the result is "a
// ^b ^c^^ d"; tidyMarks() makes that "a ^b ^c d". Counting the marks behind the selection gives
// its state only if the marks of the text are paired.
std::string marked(std::string_view text, Selection selection, bool bold) {
    const Parts parts = split(text, selection);
    const bool startsBold = countMarks(parts.lead) % 2 == 1;
    const bool endsBold = countMarks(parts.trail) % 2 == 1;
    std::string result;
    result.reserve(text.size() + 2);
    result += parts.lead;
    if (startsBold != bold) {
        result += kBoldMark;
    }
    result += removeMarks(parts.sel);
    if (endsBold != bold) {
        result += kBoldMark;
    }
    result += parts.trail;
    return result;
}

// `what` must not be empty, or the search would never advance. Text put in is not searched again,
// so matches that arise from a replacement need another call.
bool replaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::string result;
    bool changed = false;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        result += with;
        from = at + what.size();
        changed = true;
    }
    if (changed) {
        result.append(text, from, std::string::npos);
        text = std::move(result);
    }
    return changed;
}

}  // namespace

// All breaks are ASCII, so a cut never falls inside a UTF-8 character. A hyphen is no break:
// "soya-milk" is one word.
bool isBreak(char c) {
    switch (c) {
        case ' ':
        case ',':
        case '(':
        case ')':
        case '.':
        case '[':
        case ']':
        case '\r':
        case '\n':
        case '\t':
            return true;
        default:
            return false;
    }
}

// Covers ASCII and the accented capitals that UTF-8 writes with the lead byte C3; "É" (C3 89)
// becomes "é" (C3 A9). Other bytes stay, and the length never changes.
std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const auto c = static_cast<unsigned char>(result[i]);
        if (c >= 'A' && c <= 'Z') {
            result[i] = static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < result.size()) {
            // U+00C0..U+00DE are the capitals of U+00E0..U+00FE, except U+00D7.
            const auto next = static_cast<unsigned char>(result[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                result[i + 1] = static_cast<char>(next + 0x20);
            }
            ++i;
        }
    }
    return result;
}

std::string wordKey(std::string_view word) {
    return lowerCase(trimBlanks(word));
}

// An empty message means the word can be used. Words with breaks or marks are refused because
// rebuildstring() splits at breaks and looks up only words without marks, so they could never
// match.
data::Message wordProblem(std::string_view word) {
    const std::string_view trimmed = trimBlanks(word);
    if (trimmed.empty()) {
        return data::message(ALMANOR_TEXT("almanor::allergens", "The word is empty."));
    }
    if (trimmed.find(kBoldMark) != std::string_view::npos) {
        return data::message(
            ALMANOR_TEXT("almanor::allergens", "A word cannot hold the bold mark \"^\"."));
    }
    if (std::any_of(trimmed.begin(), trimmed.end(), isBreak)) {
        return data::message(
            ALMANOR_TEXT("almanor::allergens",
                         "A word cannot hold a blank, a tab, a line break or any of , ( ) . [ ]"));
    }
    return {};
}

// Trailing blanks of the output are dropped but leading ones kept, since an appended " (cows)"
// needs its blank.
bool WordTable::add(std::string_view word, WordAction action, std::string_view out) {
    if (!wordProblem(word).empty()) {
        return false;
    }
    std::string_view text = out;
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // An output with an unpaired mark would turn the rest of a text bold.
    WordRule rule{action, wellFormed(text) ? std::string(text) : removeMarks(text)};
    // "Milk" and "milk" share one key, and the later rule replaces the earlier.
    rules_.insert_or_assign(wordKey(word), std::move(rule));
    return true;
}

// The word must already be in lower case. Null means there is no rule.
const WordRule* WordTable::find(std::string_view lowerWord) const {
    auto it = rules_.find(std::string(lowerWord));
    return it == rules_.end() ? nullptr : &it->second;
}

std::size_t countMarks(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), kBoldMark));
}

std::string removeMarks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != kBoldMark) {
            result += c;
        }
    }
    return result;
}

bool wellFormed(std::string_view text) {
    return countMarks(text) % 2 == 0;
}

// With the rules milk: bold and egg: append " (hen)", "milk, eggs" becomes "^milk^, eggs (hen)".
// Breaks are copied as they are.
std::string rebuildstring(std::string_view text, const WordTable& table) {
    std::string input;
    input.reserve(text.size() + 1);
    input += text;
    input += ' ';  // ends the last word

    std::string output;
    output.reserve(input.size() + input.size() / 4);
    bool inBold = false;  // an odd number of marks came before the word
    std::string lower;
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (!isBreak(c)) {
            continue;
        }
        // Two breaks in a row enclose no word.
        if (i > wordStart) {
            const std::string_view word(input.data() + wordStart, i - wordStart);
            const std::size_t marks = countMarks(word);
            const WordRule* rule = nullptr;
            // A word that carries marks is copied unchanged, so "^milk^" does not gain a second
            // pair when the text is rebuilt again.
            if (marks == 0 && !table.empty()) {
                lower = lowerCase(word);
                rule = table.find(lower);
                // A plural falls back to its singular: "eggs" uses the rule for "egg" unless it
                // has its own. The length test keeps a lone "s" from becoming an empty word.
                if (rule == nullptr && lower.size() > 1 && lower.back() == 's') {
                    lower.pop_back();
                    rule = table.find(lower);
                }
            }
            if (rule == nullptr) {
                output += word;
            } else {
                switch (rule->action) {
                    case WordAction::Bold:
                        if (!inBold) {
                            output += kBoldMark;
                        }
                        output += word;
                        if (!inBold) {
                            output += kBoldMark;
                        }
                        break;
                    case WordAction::Append: {
                        output += word;
                        // Inside a bold run, a pair of marks in the output would end the bold and
                        // start it again, so they are left out.
                        const std::string appendix = inBold ? removeMarks(rule->out) : rule->out;
                        // Position i is the break after the word, where an earlier append would
                        // begin. Without this test, each rebuild would add " (hen)" once more.
                        if (!followsAlready(input, i, appendix)) {
                            output += appendix;
                        }
                        break;
                    }
                    case WordAction::Replace:
                        output += inBold ? removeMarks(rule->out) : rule->out;
                        break;
                }
            }
            // "^milk" opens or closes a run, while "^milk^" leaves the state as it was.
            if (marks % 2 == 1) {
                inBold = !inBold;
            }
        }
        output += c;
        wordStart = i + 1;
    }
    // Removes the blank added to end the last word, along with any the text itself ended in.
    dropTrailingBlanks(output);
    return output;
}

std::string previewLineBreaks(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size() + text.size() / 8 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result += "\r\n";
            // A CR LF pair is one break; a lone CR or LF also becomes CR LF.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result += c;
        }
    }
    dropTrailingBlanks(result);
    return result;
}

std::string boldSelection(std::string_view text, Selection selection) {
    return marked(text, selection, true);
}

std::string unboldSelection(std::string_view text, Selection selection) {
    return marked(text, selection, false);
}

// One pass may not be enough: "^^ ^^" first becomes "^ ^" and in the next round " ". Both
// replacements take out two marks, so paired marks stay paired.
std::string tidyMarks(std::string_view text) {
    std::string result(text);
    bool changed = true;
    while (changed) {
        // Each replacement shortens the text, so this ends.
        changed = replaceAll(result, "^ ^", " ");
        // replaceAll() stands before the "||" so that it runs even when the first replacement
        // already changed something.
        changed = replaceAll(result, "^^", "") || changed;
    }
    return result;
}

std::string boldAndTidy(std::string_view text, Selection selection) {
    return tidyMarks(boldSelection(text, selection));
}

std::string unboldAndTidy(std::string_view text, Selection selection) {
    return tidyMarks(unboldSelection(text, selection));
}

// Ignores marks already in or around the selection, unlike boldSelection(): "milk" in "^raw milk^"
// gives "^raw ^milk^^", which turns it plain.
std::string encloseSelection(std::string_view text, Selection selection) {
    const Parts parts = split(text, selection);
    std::string result;
    result.reserve(text.size() + 2);
    result += parts.lead;
    result += kBoldMark;
    result += parts.sel;
    result += kBoldMark;
    result += parts.trail;
    return result;
}

}  // namespace almanor::allergens
