#include "reports/label/ingredient_list.h"

#include <algorithm>

#include "data/text.h"

namespace almanor::reports::label {

namespace {

// The text on one line: each run of line breaks and tabs one blank, trimmed;
// built in `scratch`, which the answer points into.
std::string_view oneLine(std::string_view text, std::string& scratch) {
    if (text.find_first_of("\r\n\t") == std::string_view::npos) {
        return data::trimBlanks(text);
    }
    scratch.clear();
    bool space = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !scratch.empty() && scratch.back() != ' ') {
            scratch.push_back(' ');
        }
        space = false;
        scratch.push_back(c);
    }
    return data::trimBlanks(scratch);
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
    std::size_t size = out.size();
    for (const calc::TempWeightRow& row : rows) {
        size += std::max(row.declare.size(), row.name.size()) + 16;
    }
    out.reserve(size);
    std::string scratch;
    bool first = true;
    for (const calc::TempWeightRow& row : rows) {
        std::string_view text = oneLine(row.declare, scratch);
        if (text.empty()) {
            text = oneLine(row.name, scratch);
        }
        if (!first) {
            out += ", ";
        }
        first = false;
        out += text;
        if (std::count(text.begin(), text.end(), '^') % 2 != 0) {
            out.push_back('^');
        }
        if (!row.overflow) {
            if (row.percent.isZero()) {
                out += " (<1%)";
            } else {
                out += " (";
                out += row.percent.toFixed(0);
                out += "%)";
            }
        }
    }
    return out;
}

}  // namespace almanor::reports::label
