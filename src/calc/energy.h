// Derived values: energy from protein, fat, carbohydrate and alcohol, the
// labelling energy, and the phytosterol total.
//
// The text rules read each input by its leading number; an input whose number
// is 0 and that begins with "(" or "<" is read inside the bracket and passes
// that qualifier on to the result (the last such input wins).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "calc/decimal.h"

namespace almanor::calc {

struct EnergyTexts {
    std::string kj;
    std::string kcal;

    friend bool operator==(const EnergyTexts&, const EnergyTexts&) = default;
};

// Composition-table energy, from numbers: kJ = 17 protein + 37 fat + 16
// carbohydrate + 29 alcohol, rounded to a whole number; kcal = that kJ / 4.184,
// rounded. Inputs must be in Decimal's checked range.
Decimal energyKj(Decimal prot, Decimal fat, Decimal cho, Decimal alco);
Decimal energyKcal(Decimal kj);

// Labelling energy by the label factors per gram: protein and carbohydrate 17 kJ
// / 4 kcal, fat 37 / 9, alcohol 29 / 7, fibre 8 / 2; each rounded to a whole
// number.
Decimal labellingKj(Decimal lprot, Decimal fat, Decimal lcho, Decimal alco, Decimal fibre);
Decimal labellingKcal(Decimal lprot, Decimal fat, Decimal lcho, Decimal alco, Decimal fibre);

// The energy rule over value texts (the ingredient editor's energy boxes).
EnergyTexts energyRule(std::string_view prot, std::string_view fat, std::string_view cho,
                       std::string_view alco);
// The labelling energy rule over value texts.
EnergyTexts labellingEnergyRule(std::string_view lprot, std::string_view fat, std::string_view lcho,
                                std::string_view alco, std::string_view fibre);
// Sum of the six phytosterols (brasphyto, camphyto, stigphyto, bsitphyto,
// d5aven, ocholphyto), whole number, ">" closing a "<" qualifier, ")" any other.
std::string phytosterolTotal(const std::array<std::string_view, 6>& phytos);

// The same over a whole `nutridat` row: value texts by field position in
// data::kNutrientFields order. Positions past the end of the row read as empty.
EnergyTexts energyTexts(std::span<const std::string_view> row);
EnergyTexts energyTexts(std::span<const std::string> row);
EnergyTexts calcLabelValues(std::span<const std::string_view> row);
EnergyTexts calcLabelValues(std::span<const std::string> row);
std::string calcTotalPhytosterols(std::span<const std::string_view> row);
std::string calcTotalPhytosterols(std::span<const std::string> row);

}  // namespace almanor::calc
