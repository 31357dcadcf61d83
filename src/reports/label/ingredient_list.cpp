#include "reports/label/ingredient_list.h"

#include <algorithm>

#include "data/text.h"

namespace almanor::reports::label {

namespace {

// The text on one line: each run of line breaks and tabs one blank, trimmed.
std::string oneLine(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
        space = false;
        out.push_back(c);
    }
    return std::string(data::trimBlanks(out));
}

}  // namespace

std::string joinNames(const std::vector<std::string_view>& names) {
    std::size_t size = 0;
    for (const std::string_view name : names) {
        size += name.size() + 5;  // and what comes before it, at most " and "
    }
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += i + 1 == names.size() ? " and " : ", ";
        }
        out += names[i];
    }
    return out;
}

std::string ingredientList(const std::vector<calc::TempWeightRow>& rows) {
    std::string out = "Ingredients: ";
    bool first = true;
    for (const calc::TempWeightRow& row : rows) {
        std::string text = oneLine(row.declare);
        if (text.empty()) {
            text = oneLine(row.name);
        }
        if (std::count(text.begin(), text.end(), '^') % 2 != 0) {
            text.push_back('^');
        }
        if (!row.overflow) {
            text += row.percent.isZero() ? " (<1%)" : " (" + row.percent.toFixed(0) + "%)";
        }
        if (!first) {
            out += ", ";
        }
        first = false;
        out += text;
    }
    return out;
}

}  // namespace almanor::reports::label
