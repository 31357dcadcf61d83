// Names cut to the width of their field, each cut reported once in the
// import summary (a group's name is met once for every food in it).
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "reference/import/importsummary.h"

namespace almanor::reference {

class NameShortener {
  public:
    explicit NameShortener(ImportSummary& summary) : summary_(summary) {}

    // The name as it fits `width` characters, blanks trimmed after a cut;
    // `where` names its cell in the report.
    std::string shorten(std::string text, std::size_t width, const std::string& where);

  private:
    ImportSummary& summary_;
    std::set<std::string> reported_;
};

}  // namespace almanor::reference
