// Small text helpers of the import: blanks trimmed off cells and headings,
// texts quoted as messages show them, and the English wording of a message.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "data/message.h"

namespace almanor::reference {

// The text without blanks (space, tab, CR, LF) at either end.
std::string trim(std::string_view text);

// The text in double quotes, as messages name headings, sheets and folders.
std::string inQuotes(const std::string& text);

// A translatable text worded in English with its arguments.
std::string english(data::TextSource text, std::initializer_list<std::string> arguments = {});

}  // namespace almanor::reference
