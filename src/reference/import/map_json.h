// The parts of a map's JSON that several keys share: refusals naming the map
// and the key, texts, rows, lists of headings, fields with their units, and
// the objects "values" and "long".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/result.h"
#include "reference/import/map.h"

namespace almanor::reference::map_json {

using nlohmann::json;

// A refusal of the map `source`; the text names it as %1 and `more` as %2 onwards.
data::Error bad(const std::string& source, data::TextSource text,
                std::vector<std::string> more = {});
data::Result<std::string> text(const json& value, const std::string& source,
                               const std::string& key);
data::Result<std::size_t> row(const json& value, const std::string& source, const std::string& key);
// The unit and scale keys of a field's entry ("fields.prot" or "long.nutrients.1003").
data::Status unitAndScale(const json& value, const std::string& source, const std::string& key,
                          FieldColumn& f);
// A list of column headings, or one.
data::Result<std::vector<std::string>> headings(const json& value, const std::string& source,
                                                const std::string& key);
// The field a key of the map names, with its unit.
data::Result<FieldColumn> fieldNamed(const std::string& name, const std::string& source,
                                     const std::string& key);
data::Status parseValues(const json& v, const std::string& source, ImportMap& map);
data::Status parseLong(const json& l, const std::string& source, ImportMap& map);

}  // namespace almanor::reference::map_json
