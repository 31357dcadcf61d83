/*
 * Works out energy pairs and a phytosterol sum from the value texts of a row. The row functions
 * pick texts by column and hand them to a rule, which reads them through a Reading, sums exact
 * Decimals and rounds to whole numbers. The Reading gathers the last qualifier and an overflow
 * flag along the way, so every input must be read before the result is written. Each rule starts a
 * fresh Reading, so one result does not mark another.
 */
#include "calc/energy.h"

#include <array>
#include <cstddef>

#include "calc/value_text.h"
#include "data/nutrients.h"

namespace almanor::calc {

namespace {

// The leading number with its sign: a recipe's total is below zero when lines
// of negative quantity outweigh the rest, and is written with a "-". Entered
// value texts never carry one (the entry check refuses it).
std::optional<Decimal> signedLeadingNumber(std::string_view v) {
    const std::size_t first = v.find_first_not_of(' ');
    // The "-" counts as a sign only when something other than a space follows directly; otherwise
    // the whole text goes to leadingNumber.
    if (first != std::string_view::npos && v[first] == '-' && first + 1 < v.size() &&
        v[first + 1] != ' ') {
        const std::optional<Decimal> amount = leadingNumber(v.substr(first + 1));
        return amount ? std::optional<Decimal>(-*amount) : amount;
    }
    return leadingNumber(v);
}

struct EnergyAmounts {
    Decimal kj;
    Decimal kcal;
};

// Running state of the reading rule over several inputs.
struct Reading {
    // The "<" or "(" of the last marked input, or 0 when none had one; it is put around the
    // result.
    char qualifier = 0;
    // Once set it stays set, and write() then gives the overflow text whatever the sum is.
    bool overflow = false;

    Decimal read(std::string_view v) {
        std::optional<Decimal> amount = signedLeadingNumber(v);
        // A text is read as it stands first. Only when that gives zero and the text opens with "<"
        // or "(" is the rest read and the mark remembered, even if the rest is zero as well.
        if (amount && amount->isZero() && !v.empty() && (v.front() == '<' || v.front() == '(')) {
            amount = signedLeadingNumber(v.substr(1));
            qualifier = v.front();
        }
        if (!amount) {
            overflow = true;
            // A zero lets the caller go on reading and summing; the flag keeps that sum from being
            // shown.
            return Decimal();
        }
        return *amount;
    }

    // The texts in order, read one after the other (the last qualifier wins).
    template <std::size_t N>
    std::array<Decimal, N> readAll(const std::array<std::string_view, N>& texts) {
        std::array<Decimal, N> amounts{};
        for (std::size_t i = 0; i < N; ++i) {
            amounts[i] = read(texts[i]);
        }
        return amounts;
    }

    // The texts of the energy pair that `amounts` works out from what was
    // read; the overflow text for both when an input could not be held.
    template <class Amounts>
    EnergyTexts energy(const Amounts& amounts) const {
        // The amounts are not worked out after an overflow, since zeros stand in for the inputs
        // that failed.
        const EnergyAmounts e = overflow ? EnergyAmounts{} : amounts();
        return {write(e.kj, ')'), write(e.kcal, ')')};
    }

    std::string write(Decimal whole, char closeForOther) const {
        if (overflow) {
            return std::string(kOverflowText);
        }
        std::string number = whole.toFixed(0);
        if (qualifier == 0) {
            return number;
        }
        // An amount of 12 becomes "<12>" after a "<", and "(12)" after a "(" when `closeForOther`
        // is ")".
        const char close = qualifier == '<' ? '>' : closeForOther;
        return std::string(1, qualifier) + number + close;
    }
};

// A whole factor leaves the scale as it is, so nothing is rounded. This and sum() are unchecked:
// for amounts within Decimal::kMaxRaw (10^35 raw), the five kJ terms of labelling reach at most
// 108 x 10^35, well below the Int128 limit of about 1.7 x 10^38.
Decimal times(std::int64_t factor, Decimal d) {
    return Decimal::fromRaw(d.raw() * factor);
}

Decimal sum(std::initializer_list<Decimal> terms) {
    Int128 raw = 0;
    for (Decimal t : terms) {
        raw += t.raw();
    }
    return Decimal::fromRaw(raw);
}

Decimal whole(Decimal d) {
    return Decimal::fromRaw(d.roundedInteger() * Decimal::kScale);
}

// A position past the end gives an empty text, and so does a negative one, which turns into a huge
// index.
template <typename Text>
std::string_view at(std::span<const Text> row, int position) {
    const auto p = static_cast<std::size_t>(position);
    return p < row.size() ? std::string_view(row[p]) : std::string_view();
}

template <typename Text>
EnergyTexts energyOfRow(std::span<const Text> row) {
    return energyRule(at(row, data::kProtColumn), at(row, data::kFatColumn),
                      at(row, data::kChoColumn), at(row, data::kAlcoColumn));
}

// Labelling takes protein and carbohydrate from columns of their own, but shares fat and alcohol
// with energyOfRow.
template <typename Text>
EnergyTexts labellingOfRow(std::span<const Text> row) {
    return labellingEnergyRule(at(row, data::kLprotColumn), at(row, data::kFatColumn),
                               at(row, data::kLchoColumn), at(row, data::kAlcoColumn),
                               at(row, data::kAoacfibColumn));
}

template <typename Text>
std::string phytosOfRow(std::span<const Text> row) {
    // The order matters when several inputs are marked, because the last qualifier read wins.
    static constexpr std::array<std::string_view, 6> kFields = {
        "brasphyto", "camphyto", "stigphyto", "bsitphyto", "d5aven", "ocholphyto"};
    std::array<std::string_view, 6> texts{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        texts[i] = at(row, data::nutrientPosition(kFields[i]));
    }
    return phytosterolTotal(texts);
}

}  // namespace

// Rounds once, after the exact sum; rounding each term first could shift the result.
Decimal energyKj(Decimal prot, Decimal fat, Decimal cho, Decimal alco) {
    return whole(sum({times(17, prot), times(37, fat), times(16, cho), times(29, alco)}));
}

Decimal energyKcal(Decimal kj) {
    // 1 kcal = 4.184 kJ; the quotient of whole kJ by 4.184 is never a half.
    Int128 kcal = 0;
    // Starts from kJ already rounded to a whole number: 370 kJ gives 370000 / 4184 = 88.4, so 88
    // kcal.
    mulDivRaw(kj.roundedInteger(), 1000, 4184, kcal);
    return Decimal::fromRaw(kcal * Decimal::kScale);
}

Decimal labellingKj(Decimal lprot, Decimal fat, Decimal lcho, Decimal alco, Decimal fibre) {
    return whole(
        sum({times(17, lprot), times(37, fat), times(17, lcho), times(29, alco), times(8, fibre)}));
}

// Sums kcal factors directly instead of converting the kJ. For 10 of fat alone this gives 90,
// where energyKcal makes 88 of the same 370 kJ.
Decimal labellingKcal(Decimal lprot, Decimal fat, Decimal lcho, Decimal alco, Decimal fibre) {
    return whole(
        sum({times(4, lprot), times(9, fat), times(4, lcho), times(7, alco), times(2, fibre)}));
}

EnergyTexts energyRule(std::string_view prot, std::string_view fat, std::string_view cho,
                       std::string_view alco) {
    Reading r;
    // Read in this order, a "<" on protein gives way to a "(" on fat, and both results are then
    // written in parentheses.
    const auto [p, f, c, a] = r.readAll<4>({prot, fat, cho, alco});
    return r.energy([&] {
        const Decimal kj = energyKj(p, f, c, a);
        return EnergyAmounts{kj, energyKcal(kj)};
    });
}

EnergyTexts labellingEnergyRule(std::string_view lprot, std::string_view fat, std::string_view lcho,
                                std::string_view alco, std::string_view fibre) {
    Reading r;
    const auto [p, f, c, a, b] = r.readAll<5>({lprot, fat, lcho, alco, fibre});
    return r.energy([&] {
        return EnergyAmounts{labellingKj(p, f, c, a, b), labellingKcal(p, f, c, a, b)};
    });
}

std::string phytosterolTotal(const std::array<std::string_view, 6>& phytos) {
    Reading r;
    Int128 raw = 0;
    for (std::string_view v : phytos) {
        // An input that cannot be held adds zero here and makes write() return the overflow text.
        raw += r.read(v).raw();
    }
    return r.write(whole(Decimal::fromRaw(raw)), ')');
}

EnergyTexts energyTexts(std::span<const std::string_view> row) {
    return energyOfRow(row);
}
EnergyTexts energyTexts(std::span<const std::string> row) {
    return energyOfRow(row);
}
EnergyTexts calcLabelValues(std::span<const std::string_view> row) {
    return labellingOfRow(row);
}
EnergyTexts calcLabelValues(std::span<const std::string> row) {
    return labellingOfRow(row);
}
std::string calcTotalPhytosterols(std::span<const std::string_view> row) {
    return phytosOfRow(row);
}
std::string calcTotalPhytosterols(std::span<const std::string> row) {
    return phytosOfRow(row);
}

}  // namespace almanor::calc
