// What a calculation notes besides the amounts: the allergen text of the
// recipe and the list of unquantified and estimated values.
#include <algorithm>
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
    for (const IngredientValues* v : pendingNotes_) {
        noteUnquantified(*v);
    }
    pendingNotes_.clear();
}

void Recipe::noteUnquantified(const IngredientValues& v) const {
    // Written in place after the name; taken back when the ingredient has no note.
    const std::size_t start = unquantifiedList_.size();
    unquantifiedList_.append(v.name).append(":\r\n");
    const std::size_t head = unquantifiedList_.size();
    const std::string* lines = nullptr;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        const bool notDetermined = v.kind[x] == detail::kKindNotDetermined;
        if (!notDetermined && !v.estimated[x]) {
            continue;
        }
        if (lines == nullptr) {
            lines = noteLines().data();
        }
        if (notDetermined) {
            unquantifiedList_.append(lines[2 * x]);
        }
        if (v.estimated[x]) {
            unquantifiedList_.append(lines[2 * x + 1]);
        }
    }
    if (unquantifiedList_.size() == head) {
        unquantifiedList_.resize(start);
    }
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
