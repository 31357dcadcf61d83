#include "reports/label/ingredient_list.h"

#include <algorithm>

#include "calc/percentages_allergens.h"
#include "data/text.h"

namespace almanor::reports::label {

namespace {

// The text on one line: each run of line breaks and tabs one blank, trimmed;
// built in `scratch`, which the answer points into.
std::string_view oneLine(std::string_view text, std::string& scratch) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\n' || c == '\t'; })) {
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

namespace {

bool opens(char c) {
    return c == '(' || c == '[';
}
bool closes(char c) {
    return c == ')' || c == ']';
}

// Whether `text` has a comma outside brackets.
bool listsAtTopLevel(std::string_view text) {
    int depth = 0;
    for (const char c : text) {
        if (opens(c)) {
            ++depth;
        } else if (closes(c)) {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == ',' && depth == 0) {
            return true;
        }
    }
    return false;
}

// Where the bracket group that ends `text` opens; npos when the text does
// not end in one.
std::size_t finalGroup(std::string_view text) {
    if (text.empty() || !closes(text.back())) {
        return std::string_view::npos;
    }
    int depth = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (closes(text[i])) {
            ++depth;
        } else if (opens(text[i]) && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// `text` with a bold run left open closed at its end.
void appendClosed(std::string& out, std::string_view text) {
    out += text;
    if (std::count(text.begin(), text.end(), '^') % 2 != 0) {
        out.push_back('^');
    }
}

}  // namespace

bool appendComponentEntry(std::string& out, const ListedComponent& component) {
    const std::size_t start = out.size();
    std::string scratch;
    std::string nameScratch;
    const std::string_view declaration = oneLine(component.declaration, scratch);
    const std::string_view name = oneLine(component.name, nameScratch);
    // " (12%)", " (<1%)", or nothing without a known per cent.
    const auto appendPercent = [&] {
        if (component.overflow) {
            return;
        }
        if (component.percent.isZero()) {
            out += " (<1%)";
            return;
        }
        out += " (";
        out += component.percent.toFixed(0);
        out += "%)";
    };
    out.reserve(out.size() + declaration.size() + name.size() + 16);
    bool namedByComponent = false;
    if (declaration.empty()) {
        appendClosed(out, name);
        appendPercent();
    } else if (listsAtTopLevel(declaration)) {
        namedByComponent = true;
        appendClosed(out, name);
        appendPercent();
        out += " (";
        appendClosed(out, declaration);
        out += ')';
    } else if (const std::size_t open = finalGroup(declaration);
               open != std::string_view::npos &&
               !data::trimBlanks(declaration.substr(0, open)).empty() &&
               listsAtTopLevel(declaration.substr(open + 1, declaration.size() - open - 2))) {
        // "Syrup (sugar, water)": the per cent belongs to the name of the whole.
        out += data::trimBlanksRight(declaration.substr(0, open));
        appendPercent();
        out += ' ';
        appendClosed(out, declaration.substr(open));
    } else {
        appendClosed(out, declaration);
        appendPercent();
    }
    calc::appendAllergenWords(out, start, component.addedAllergens);
    return namedByComponent;
}

ComponentEntry componentEntry(const ListedComponent& component) {
    ComponentEntry entry;
    entry.namedByComponent = appendComponentEntry(entry.text, component);
    return entry;
}

std::string ingredientList(std::span<const ListedComponent> components) {
    std::string out = "Ingredients: ";
    bool first = true;
    for (const ListedComponent& component : components) {
        if (!first) {
            out += ", ";
        }
        first = false;
        appendComponentEntry(out, component);
    }
    return out;
}

}  // namespace almanor::reports::label
