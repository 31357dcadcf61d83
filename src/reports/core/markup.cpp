/*
 * Turns plain text into HTML in one pass, byte by byte. Both public functions share appendEscaped,
 * and markupHtml adds bold runs and line breaks around it. UTF-8 text comes through intact,
 * because the bytes of its multibyte characters never equal the ASCII ones replaced here.
 */
#include "reports/core/markup.h"

#include <algorithm>
#include <cstddef>

namespace almanor::reports {

namespace {

void appendEscaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
    }
}

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        appendEscaped(out, c);
    }
    return out;
}

std::string markupHtml(std::string_view text) {
    const auto marks = static_cast<std::size_t>(std::count(text.begin(), text.end(), kBoldMark));
    // Rounded down to an even count, so each <b> gets its </b>. In "a^b^c^" there are 3 marks and
    // 2 are paired, giving "a<b>b</b>c^".
    const std::size_t paired = marks - marks % 2;
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t seen = 0;
    bool bold = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kBoldMark && seen < paired) {
            ++seen;
            out += bold ? "</b>" : "<b>";
            bold = !bold;
        } else if (c == '\r') {
            out += "<br/>";
            // The LF of a CR LF pair is skipped, or one line end would give two breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            out += "<br/>";
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

}  // namespace almanor::reports
