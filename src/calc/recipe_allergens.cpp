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
    std::string note;
    for (std::size_t x = 0; x < kEdiblePosition; ++x) {
        if (v.notDetermined.test(x)) {
            note.append("\t\t").append(kUnquantifiedHead).append(caption(x)).append("\r\n");
        }
        if (v.estimated.test(x)) {
            note.append("\t\t").append(kEstimateHead).append(caption(x)).append("\r\n");
        }
    }
    if (!note.empty()) {
        unquantifiedList_.append(v.name).append(":\r\n").append(note);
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
