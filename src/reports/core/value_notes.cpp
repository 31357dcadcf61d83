#include "reports/core/value_notes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace almanor::reports {

namespace {

constexpr std::string_view kNoteIndent = "\t\t";
constexpr std::string_view kUnquantifiedHead = "UnQuan: ";
constexpr std::string_view kEstimateHead = "Est: ";

constexpr data::TextSource kNotQuantifiedText =
    ALMANOR_TEXT("almanor::reports", "not quantified: %1 — in %2");
constexpr data::TextSource kEstimatedText =
    ALMANOR_TEXT("almanor::reports", "estimated: %1 — in %2");

// Texts by position, found by a hash of their first and last bytes and their
// length in a table of positions (the list repeats a few captions and names
// many times; a full hash of each would cost more than the rest).
class ViewTable {
  public:
    // The position of `text` (with `tag` as part of the key), added when new.
    std::uint32_t find(std::string_view text, unsigned tag) {
        if (2 * (views_.size() + 1) > slots_.size()) {
            grow();
        }
        std::size_t slot = hashOf(text, tag) & (slots_.size() - 1);
        while (slots_[slot] != kFree) {
            const std::uint32_t at = slots_[slot];
            if (tags_[at] == tag && views_[at] == text) {
                return at;
            }
            slot = (slot + 1) & (slots_.size() - 1);
        }
        slots_[slot] = static_cast<std::uint32_t>(views_.size());
        views_.push_back(text);
        tags_.push_back(tag);
        return slots_[slot];
    }
    const std::vector<std::string_view>& views() const { return views_; }
    const std::vector<unsigned>& tags() const { return tags_; }

  private:
    static constexpr std::uint32_t kFree = 0xffffffffU;

    static std::size_t hashOf(std::string_view text, unsigned tag) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const std::size_t n = text.size() < 8 ? text.size() : 8;
        std::memcpy(&head, text.data(), n);
        std::memcpy(&tail, text.data() + text.size() - n, n);
        // Every bit of the key reaches the low bits the table uses.
        std::uint64_t h = head ^ ((tail << 32U) | (tail >> 32U)) ^
                          (static_cast<std::uint64_t>(text.size()) << 1U) ^ tag;
        h ^= h >> 33U;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33U;
        h *= 0xC4CEB9FE1A85EC53ULL;
        h ^= h >> 33U;
        return static_cast<std::size_t>(h);
    }

    void grow() {
        std::vector<std::uint32_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), kFree);
        for (std::uint32_t at = 0; at < views_.size(); ++at) {
            std::size_t slot = hashOf(views_[at], tags_[at]) & (slots.size() - 1);
            while (slots[slot] != kFree) {
                slot = (slot + 1) & (slots.size() - 1);
            }
            slots[slot] = at;
        }
        slots_ = std::move(slots);
    }

    std::vector<std::uint32_t> slots_;
    std::vector<std::string_view> views_;
    std::vector<unsigned> tags_;
};

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// A caption inside a sentence: each word written as a name ("Total Fat",
// "Vitamin") in lower case, abbreviations and codes as they are ("K1", "NSP",
// "D").
std::string inSentence(const std::string& caption) {
    std::string out = caption;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find(' ', start);
        end = end == std::string::npos ? out.size() : end;
        const bool name = end - start >= 2 && out[start] >= 'A' && out[start] <= 'Z' &&
                          std::all_of(out.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                      out.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](char c) { return c >= 'a' && c <= 'z'; });
        if (name) {
            out[start] = static_cast<char>(out[start] - 'A' + 'a');
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

std::vector<ValueNote> valueNotes(std::string_view list) {
    ViewTable groups;  // by caption, tagged with the kind
    ViewTable names;
    struct Mention {
        std::uint32_t group;
        std::uint32_t name;
    };
    std::vector<Mention> mentions;
    mentions.reserve(list.size() / 16);
    // The ingredient of the lines that follow: its name, the lines before
    // the notes joined (a name with a line break in it), its last ':' gone.
    std::string_view nameStart;
    std::size_t nameEnd = 0;
    bool inName = false;
    std::uint32_t name = 0;
    bool named = false;
    std::size_t blocks = 0;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        end = end == std::string_view::npos ? list.size() : end + 1;
        const std::string_view line = list.substr(at, end - at);
        const bool note = line.starts_with(kNoteIndent);
        std::string_view body = withoutLineEnd(note ? line.substr(kNoteIndent.size()) : line);
        const bool notQuantified = note && body.starts_with(kUnquantifiedHead);
        const bool estimated = note && body.starts_with(kEstimateHead);
        if (notQuantified || estimated) {
            if (inName) {
                std::string_view whole =
                    list.substr(static_cast<std::size_t>(nameStart.data() - list.data()), nameEnd);
                whole = withoutLineEnd(whole);
                if (whole.ends_with(':')) {
                    whole.remove_suffix(1);
                }
                name = names.find(whole, 0);
                named = true;
                ++blocks;
                inName = false;
            }
            body.remove_prefix(notQuantified ? kUnquantifiedHead.size() : kEstimateHead.size());
            if (named && !body.empty()) {
                mentions.push_back({groups.find(body, estimated ? 1U : 0U), name});
            }
        } else if (!inName) {
            nameStart = line;
            nameEnd = line.size();
            inName = true;
        } else {
            nameEnd = static_cast<std::size_t>(line.data() - nameStart.data()) + line.size();
        }
        at = end;
    }
    // Placed by counting: the mentions of each group, in the order met.
    const std::size_t groupCount = groups.views().size();
    std::vector<std::uint32_t> starts(groupCount + 1, 0);
    for (const Mention& m : mentions) {
        ++starts[m.group + 1];
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        starts[g + 1] += starts[g];
    }
    std::vector<std::uint32_t> placed(mentions.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const Mention& m : mentions) {
        placed[next[m.group]++] = m.name;
    }
    // A name repeats in a group only where two ingredients share it (or a
    // block names one caption twice: then the repeat follows at once).
    const bool namesUnique = names.views().size() == blocks;
    std::vector<ValueNote> out;
    out.reserve(groupCount);
    for (const unsigned kind : {0U, 1U}) {
        for (std::size_t g = 0; g < groupCount; ++g) {
            if (groups.tags()[g] != kind) {
                continue;
            }
            ValueNote note;
            note.kind = kind == 0 ? ValueNoteKind::NotQuantified : ValueNoteKind::Estimated;
            note.nutrient = std::string(groups.views()[g]);
            note.ingredients.reserve(starts[g + 1] - starts[g]);
            std::vector<std::uint32_t> seen;
            for (std::uint32_t k = starts[g]; k < starts[g + 1]; ++k) {
                const std::uint32_t n = placed[k];
                if (namesUnique) {
                    if (k > starts[g] && placed[k - 1] == n) {
                        continue;
                    }
                } else {
                    if (std::find(seen.begin(), seen.end(), n) != seen.end()) {
                        continue;
                    }
                    seen.push_back(n);
                }
                note.ingredients.emplace_back(names.views()[n]);
            }
            out.push_back(std::move(note));
        }
    }
    return out;
}

data::Message valueNoteWording(const ValueNote& note) {
    std::size_t size = 0;
    for (const std::string& n : note.ingredients) {
        size += n.size() + 2;
    }
    // Names such as "Wheat flour, white" are set apart by semicolons.
    const bool commas = std::any_of(note.ingredients.begin(), note.ingredients.end(),
                                    [](const std::string& n) { return n.find(',') != n.npos; });
    std::string joined;
    joined.reserve(size);
    for (const std::string& n : note.ingredients) {
        if (!joined.empty()) {
            joined += commas ? "; " : ", ";
        }
        joined += n;
    }
    data::Message wording{
        note.kind == ValueNoteKind::NotQuantified ? kNotQuantifiedText : kEstimatedText, {}};
    wording.arguments.reserve(2);
    wording.arguments.push_back(inSentence(note.nutrient));
    wording.arguments.push_back(std::move(joined));
    return wording;
}

std::string valueNotesText(std::string_view unquantifiedList) {
    std::string out;
    for (const ValueNote& note : valueNotes(unquantifiedList)) {
        if (!out.empty()) {
            out += "\r\n";
        }
        out += valueNoteWording(note).english();
    }
    return out;
}

}  // namespace almanor::reports
