/*
 * Trims, quotes and words texts for the import, each function on its own and without shared state.
 */
#include "reference/import/import_text.h"

namespace almanor::reference {

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    // Empty or all blanks: substr would throw if it started at npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string english(data::TextSource text, std::initializer_list<std::string> arguments) {
    return data::message(text, arguments).english();
}

}  // namespace almanor::reference
