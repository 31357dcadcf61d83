// What a calculation notes besides the amounts: the allergen text of the
// recipe and the list of unquantified and estimated values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "calc/messages.h"
#include "calc/recipe.h"
#include "data/text.h"

namespace almanor::calc {

const std::vector<std::string>& Recipe::noteLines() const {
    if (noteLines_.empty()) {
        noteLines_.reserve(2 * kEdiblePosition);
        for (std::size_t x = 0; x < kEdiblePosition; ++x) {
            const std::string caption = source_.fieldCaption(data::kNutrientFields[x].name);
            for (const std::string_view head : {kUnquantifiedHead, kEstimateHead}) {
                noteLines_.push_back(
                    std::string("\t\t").append(head).append(caption).append("\r\n"));
            }
        }
    }
    return noteLines_;
}

void Recipe::writeNotes() const {
    for (IngredientValues* v : pendingNotes_) {
        noteUnquantified(*v);
    }
    pendingNotes_.clear();
}

void Recipe::noteUnquantified(IngredientValues& v) const {
    // The notes as bits first, without a branch per field.
    NoteWords notes{};
    for (std::size_t w = 0; w < notes.size(); ++w) {
        // A word at a time, held in a register: 32 fields to a word.
        std::uint64_t word = 0;
        const std::size_t end = std::min(kEdiblePosition, (w + 1) * 32);
        for (std::size_t x = w * 32; x < end; ++x) {
            const std::size_t bit = 2 * (x - w * 32);
            word |= static_cast<std::uint64_t>(v.kind[x] == detail::kKindNotDetermined) << bit;
            word |= static_cast<std::uint64_t>(v.estimated[x]) << (bit + 1);
        }
        notes[w] = word;
    }
    if (std::all_of(notes.begin(), notes.end(), [](std::uint64_t w) { return w == 0; })) {
        return;
    }
    if (notes != v.noteBits || v.name != v.noteName || v.noteBlock.empty()) {
        // The name, then a line per bit.
        const std::vector<std::string>& lines = noteLines();
        v.noteBlock.assign(v.name).append(":\r\n");
        for (std::size_t w = 0; w < notes.size(); ++w) {
            for (std::uint64_t bits = notes[w]; bits != 0; bits &= bits - 1) {
                v.noteBlock.append(lines[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))]);
            }
        }
        v.noteBits = notes;
        v.noteName = v.name;
    }
    unquantifiedList_.append(v.noteBlock);
}

void Recipe::buildAllergens() {
    std::vector<std::int64_t> ids = allergenIds_;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (std::int64_t id : ids) {
        if (std::optional<std::string> name = source_.allergenName(id)) {
            names.emplace_back(data::trimBlanks(*name));
        }
    }
    // Character-code order (std::string compares as unsigned char).
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    allergenText_.clear();
    for (const std::string& name : names) {
        if (!allergenText_.empty()) {
            allergenText_.append(", ");
        }
        allergenText_.append(name);
    }
}

}  // namespace almanor::calc
