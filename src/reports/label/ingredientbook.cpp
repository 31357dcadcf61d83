/*
 * Reads each ingredient from the data source at most once and keeps what the label needs of it.
 * read() gives an id a position in the index and an entry at that position in facts_; only ids
 * that the source has go on to order_ and positions_, which grow together. facts(i) therefore goes
 * through positions_, since facts_ also holds entries for ids not found.
 */
#include "reports/label/ingredientbook.h"

#include <string_view>

#include "calc/value_text.h"
#include "data/nutrients.h"
#include "data/text.h"

namespace almanor::reports::label {

namespace {

// Positions of the fields read, in the calculation's field order.
const std::array<std::size_t, InputCount>& inputPositions() {
    static const std::array<std::size_t, InputCount> positions = [] {
        std::array<std::size_t, InputCount> p{};
        for (std::size_t i = 0; i < InputCount; ++i) {
            p[i] = static_cast<std::size_t>(data::nutrientPosition(kInputFields[i]));
        }
        return p;
    }();
    return positions;
}

}  // namespace

IngredientBook::IngredientBook(calc::CalcDataSource& source, const calc::Recipe* calculation)
    : source_(source), calculation_(calculation) {
    facts_.reserve(128);
    order_.reserve(128);
    positions_.reserve(128);
}

const IngredientFacts& IngredientBook::read(std::int64_t id) {
    bool added = false;
    // The position offered is the next free place in facts_, so a new id must get its entry there
    // at once, even when the source lacks it. A later read of a missing id then finds that entry
    // and does not list the id twice.
    const std::uint32_t position =
        index_.insert(id, static_cast<std::uint32_t>(facts_.size()), added);
    if (!added) {
        return facts_[position];
    }
    IngredientFacts& f = facts_.emplace_back();
    const calc::IngredientRecord* record = source_.ingredient(id);
    if (record == nullptr) {
        missing_.push_back(id);
        return f;
    }
    f.exists = true;
    f.name = std::string(data::trimBlanks(record->name));
    const auto& positions = inputPositions();
    std::array<std::string_view, InputCount> text;
    for (std::size_t i = 0; i < InputCount; ++i) {
        text[i] = data::trimBlanks(record->values[positions[i]]);
        f.first[i] = text[i].empty() ? '\0' : text[i].front();
    }
    for (const SumSource& s : kSumSources) {
        // A labelling text of "N" counts as none: with lprot "N" and prot "12" the protein sum
        // takes prot, while a labelling "0" is a value and wins.
        f.chosen[s.sum] =
            s.labelling && hasValue(text[*s.labelling]) ? *s.labelling : s.composition;
    }
    // Alcohol has no entry in kSumSources, so its field is set by hand.
    f.chosen[SumAlcohol] = InAlcohol;
    const calc::Recipe::ReadValues read = calculation_ != nullptr
                                              ? calculation_->readValues(source_, id)
                                              : calc::Recipe::ReadValues{};
    for (std::size_t sum = 0; sum < SumCount; ++sum) {
        const Input input = f.chosen[sum];
        const std::size_t field = positions[input];
        // A text without leading blanks reads alike trimmed or as stored.
        if (read.nano != nullptr && text[input].data() == record->values[field].data()) {
            f.nano[sum] = read.nano[field];
            tooLarge_ = tooLarge_ || !read.readable[field];
        } else if (!calc::detail::valueAmountNano(text[input], f.nano[sum])) {
            tooLarge_ = true;
        }
    }
    order_.push_back(id);
    positions_.push_back(position);
    return f;
}

}  // namespace almanor::reports::label
