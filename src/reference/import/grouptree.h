// The groups of the reference tree that an import makes, and the group of
// each food, by the map's group column: a top-level group's name, a path of
// group names, or a group code whose prefixes that the map names are the
// levels. Foods without a group go into the top-level group kUngroupedName.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/result.h"
#include "reference/import/import_rows.h"
#include "reference/import/map.h"
#include "reference/import/mappedtable.h"
#include "reference/import/nameshortener.h"

namespace almanor::reference {

class GroupTree {
  public:
    GroupTree(const MappedTable& table, const ImportMap& map, NameShortener& names)
        : table_(table), map_(map), names_(names) {}

    // The id of the food's group, made when it is new; refused
    // (InvalidArgument) when the group cell is not UTF-8.
    data::Result<std::int64_t> place(const MappedTable::Food& food);

    const std::vector<GroupRow>& groups() const { return groups_; }
    std::vector<GroupRow> takeGroups() { return std::move(groups_); }
    // Group codes met that the map does not name, in order.
    const std::set<std::string>& unnamedCodes() const { return unnamed_; }
    // Of those, the codes without a named prefix, each a top-level group named by the code.
    const std::set<std::string>& topLevelCodes() const { return topLevel_; }

  private:
    std::int64_t byName(std::int64_t parent, const std::string& name);
    std::int64_t byPath(const std::string& path, const std::string& where);
    std::int64_t byCode(const std::string& code, const std::string& where);
    std::int64_t ungrouped();
    std::int64_t add(std::int64_t parent, std::string name);

    const MappedTable& table_;
    const ImportMap& map_;
    NameShortener& names_;
    std::vector<GroupRow> groups_;
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> named_;  // (parent, name) -> id
    std::map<std::string, std::int64_t> coded_;                           // group code -> id
    std::set<std::string> unnamed_;
    std::set<std::string> topLevel_;
};

}  // namespace almanor::reference
