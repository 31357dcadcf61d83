// What a calculation notes besides the amounts: the allergen text of the
// recipe and the list of unquantified and estimated values.
#include <algorithm>

#include "calc/messages.h"
#include "calc/recipe.h"
#include "data/text.h"

namespace almanor::calc {

const std::string& Recipe::caption(std::size_t position) {
    if (captions_.empty()) {
        captions_.reserve(kFieldCount);
        for (const auto& field : data::kNutrientFields) {
            captions_.push_back(source_.fieldCaption(field.name));
        }
    }
    return captions_[position];
}

void Recipe::noteUnquantified(const IngredientValues& v) {
    // Written in place after the name; taken back when the ingredient has no note.
    const std::size_t start = unquantifiedList_.size();
    unquantifiedList_.append(v.name).append(":\r\n");
    const std::size_t head = unquantifiedList_.size();
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        if (v.kind[x] == detail::kKindNotDetermined) {
            unquantifiedList_.append("\t\t")
                .append(kUnquantifiedHead)
                .append(caption(x))
                .append("\r\n");
        }
        if (v.estimated[x]) {
            unquantifiedList_.append("\t\t")
                .append(kEstimateHead)
                .append(caption(x))
                .append("\r\n");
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
