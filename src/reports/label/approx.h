// A fixed-point figure of the fast pass with the bound on its error, and what
// the label asks of it: whether every decision about the figure falls as it
// would on the exact value, and its value as an exact fraction.
#pragma once

#include <optional>

#include "calc/rational.h"
#include "reports/label/label_rules.h"

namespace almanor::reports::label {

struct Approx {
    calc::Int128 raw = 0;  // 13 places
    double error = 0;      // bound, in units of the last place
};

// Every decision about a figure (thresholds, ranges, rounding halves at up to
// two places, per cents of reference intakes, front-of-pack limits) falls on
// a multiple of 5 x 10^-5. A figure whose bound keeps it off every such point
// is decided alike by its exact value.
bool decidedAlike(const Approx& a);

// A 13-place fixed-point value as an exact fraction.
Exact exactOf(calc::Int128 raw);

// amount x mul / div at 13 places, with its bound; false when it does not fit.
bool scaled(const Approx& a, calc::Int128 mul, calc::Int128 div, Approx& out);

// An exact value at 13 places, when it has one.
std::optional<calc::Int128> fixedPoint(const Exact& x);

}  // namespace almanor::reports::label
