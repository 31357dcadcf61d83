// Names made fit for their fields: control characters (a line break, a tab,
// a NUL) made blanks, cut to the width of the field, each change reported
// once in the import summary (a group's name is met once for every food in
// it); foods' names that a cut makes the same as another's are told apart by
// the food's code.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "reference/import/importsummary.h"

namespace almanor::reference {

class NameShortener {
  public:
    explicit NameShortener(ImportSummary& summary) : summary_(summary) {}

    // The name as it fits `width` characters, control characters made
    // blanks, blanks trimmed after a cut; `where` names its cell in the report.
    std::string shorten(std::string text, std::size_t width, const std::string& where);

    // A food's name as `shorten` makes it; when the cut makes it the name of a
    // food before, it ends in the food's code instead ("... (12-345)").
    std::string foodName(std::string text, const std::string& code, std::size_t width,
                         const std::string& where);

  private:
    std::string withoutControls(std::string text, const std::string& where);

    ImportSummary& summary_;
    std::set<std::string> reported_;
    std::set<std::string> cleanedReported_;
    std::set<std::string> foodNames_;  // the names foods were given so far
};

}  // namespace almanor::reference
