// Filling a report layout: the values as the mustache library takes them, and
// the rendering that every report and the label share. Every value is report
// markup already (markup.h), so the layout prints it as it is.
#pragma once

#include <kainjow/mustache.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "reports/core/templateerror.h"

namespace almanor::reports::layout {

using Values = kainjow::mustache::data;

// A text as a value: its markup (escaped, bold runs, line breaks).
Values text(std::string_view value);
// A section's switch.
Values flag(bool on);
// An empty list to push items onto.
Values list();
// An object of named values: an item of a list, or the whole context.
Values item(std::initializer_list<std::pair<const char*, Values>> entries);

// The layout `templateText` (the file `templateName`) filled with `values`;
// a fault the template library finds is named by the file.
std::variant<std::string, TemplateError> render(const std::string& templateName,
                                                std::string_view templateText,
                                                const Values& values);

}  // namespace almanor::reports::layout
