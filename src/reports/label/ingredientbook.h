// Each ingredient of a recipe read once, as the label needs it: its name, the
// first character of each value it reads (all the warnings need of a text),
// which value each sum takes, and that value per 100 g at 9 places.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/data_source.h"
#include "calc/idindex.h"
#include "calc/recipe.h"
#include "reports/label/label_fields.h"

namespace almanor::reports::label {

struct IngredientFacts {
    bool exists = false;
    std::string name;
    // First character of each trimmed value text ('\0' for an empty one).
    std::array<char, InputCount> first{};
    std::array<Input, SumCount> chosen{};
    // The chosen value per 100 g at 9 places, as the calculation reads it.
    std::array<std::uint64_t, SumCount> nano{};
};

// The ingredients in the order first met.
class IngredientBook {
  public:
    // With `calculation`, the values that its last calculation read from the
    // same source are taken as it read them, not read again.
    explicit IngredientBook(calc::CalcDataSource& source,
                            const calc::Recipe* calculation = nullptr);

    // The facts of ingredient `id`, read on first use; `exists` is false for
    // an id the source does not have (it is listed in missing()). The
    // reference holds until the next read.
    const IngredientFacts& read(std::int64_t id);

    const std::vector<std::int64_t>& order() const { return order_; }
    // The facts of order()[i].
    const IngredientFacts& facts(std::size_t i) const { return facts_[positions_[i]]; }
    const std::vector<std::int64_t>& missing() const { return missing_; }
    // A value was too large to be read.
    bool tooLarge() const { return tooLarge_; }

  private:
    calc::CalcDataSource& source_;
    const calc::Recipe* calculation_;
    // Positions in facts_ of the ids read (one not there too, not existing).
    calc::IdIndex index_;
    std::vector<IngredientFacts> facts_;
    std::vector<std::uint32_t> positions_;  // of order()
    std::vector<std::int64_t> order_;
    std::vector<std::int64_t> missing_;
    bool tooLarge_ = false;
};

}  // namespace almanor::reports::label
