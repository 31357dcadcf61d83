// The value fields a label reads of each ingredient, and the sums it makes of
// them: the declared amounts as the label takes them, each from a labelling
// value where the ingredient has one and from its composition value where it
// has not.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "reports/label/label_rules.h"

namespace almanor::reports::label {

// The value fields a label reads, per ingredient.
enum Input : std::size_t {
    InProtein,
    InLabelProtein,
    InFat,
    InSaturates,
    InCarbohydrate,
    InLabelCarbohydrate,
    InSugars,
    InLabelSugars,
    InFibre,
    InAlcohol,
    InSodium,
    InputCount
};
inline constexpr std::array<std::string_view, InputCount> kInputFields = {
    "prot", "lprot", "fat", "satfod", "cho", "lcho", "totsug", "ltotsug", "aoacfib", "alco", "na"};

// What the label sums: the declared amounts as the label takes them.
enum Sum : std::size_t {
    SumFat,
    SumSaturates,
    SumCarbohydrate,
    SumSugars,
    SumProtein,
    SumFibre,
    SumAlcohol,
    SumSodium,
    SumCount
};

// The text a declared sum takes from an ingredient: a labelling value where
// the ingredient has one, else its composition value.
struct SumSource {
    Sum sum;
    Input composition;
    std::optional<Input> labelling;
    Nutrient nutrient;
};
inline constexpr std::array<SumSource, 7> kSumSources = {{
    {SumFat, InFat, std::nullopt, Nutrient::Fat},
    {SumSaturates, InSaturates, std::nullopt, Nutrient::Saturates},
    {SumCarbohydrate, InCarbohydrate, InLabelCarbohydrate, Nutrient::Carbohydrate},
    {SumSugars, InSugars, InLabelSugars, Nutrient::Sugars},
    {SumFibre, InFibre, std::nullopt, Nutrient::Fibre},
    {SumProtein, InProtein, InLabelProtein, Nutrient::Protein},
    {SumSodium, InSodium, std::nullopt, Nutrient::Salt},
}};

// A value text that holds a value: not empty and not "N" (not determined).
inline bool hasValue(std::string_view text) {
    return !text.empty() && text.front() != 'N';
}
// The same from the text's first character ('\0' for an empty text).
inline bool hasValue(char first) {
    return first != '\0' && first != 'N';
}

}  // namespace almanor::reports::label
