// The figures of a label as `almanor-cli label` writes them in JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "reports/label/label_rules.h"

namespace almanor::cli {

// An exact value as JSON: its decimal text (exact, or rounded at 13 places
// when it does not end there) and the nearest number.
inline nlohmann::ordered_json exactValue(const reports::label::Exact& x) {
    return nlohmann::ordered_json{{"exact", reports::label::decimalText(x, 13)},
                                  {"value", x.get_d()}};
}

// A figure as shown with the exact value it rounds.
inline nlohmann::ordered_json figureJson(const reports::label::Figure& f) {
    nlohmann::ordered_json j{{"shown", f.shown}};
    j.update(exactValue(f.exact));
    return j;
}

}  // namespace almanor::cli
