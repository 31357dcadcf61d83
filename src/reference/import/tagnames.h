// INFOODS component identifiers (tagnames) of the nutrients that `nutridat`
// keeps, with the unit in which tables usually publish them. A column headed by
// a tagname (optionally followed by its unit: "NA (mg)", "ENERC[kcal]") maps to
// its field without being listed in the map; so does a column headed by a field
// name of the catalogue itself ("prot", "KCALS"). A heading "Caption; TAG"
// names the field of its tagname.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "reference/import/values.h"

namespace almanor::reference {

struct TagnameField {
    std::string field;
    Unit unit;
    Scale scale;          // tryptophan (TRP) is stored divided by 60
    bool stated = false;  // the heading states the unit
};

// The field and unit a column heading names; nullopt when it names none.
std::optional<TagnameField> fieldForHeading(std::string_view heading);

}  // namespace almanor::reference
