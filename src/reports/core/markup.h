// Texts of the data as report markup: HTML-escaped, the runs between paired
// "^" marks in bold, line breaks kept. Every value a report template receives
// has been through this, so a name or declaration holding "<", "&", quotes or
// an unpaired mark prints as the text it is, never as markup.
#pragma once

#include <string>
#include <string_view>

namespace almanor::reports {

inline constexpr char kBoldMark = '^';

// "&", "<", ">", '"' and "'" as HTML entities.
std::string escapeHtml(std::string_view text);

// The text as HTML: escaped, each pair of marks around a bold run; the last
// mark of an odd number has no partner and stays as text. CR LF, CR and LF
// become <br/>.
std::string markupHtml(std::string_view text);

}  // namespace almanor::reports
