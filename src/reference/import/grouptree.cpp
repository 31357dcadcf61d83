/*
 * Turns a food's group cell into a group id and makes missing groups on the way. place reads the
 * cell and lets the map's groupKind choose how its text is understood; new groups end in add,
 * which appends to groups_. named_ and coded_ remember the ids, so later foods with the same text
 * get the same group. A parent is added before its children, so its row comes first.
 */
#include "reference/import/grouptree.h"

#include "reference/import/import_text.h"
#include "reference/import/importer.h"

namespace almanor::reference {

namespace {

constexpr std::size_t kGroupNameWidth = 40;

}  // namespace

data::Result<std::int64_t> GroupTree::place(const MappedTable::Food& food) {
    const auto& group = table_.columns().group;
    std::string text;
    if (group) {
        auto t = table_.textCell(food, *group);
        if (!t) {
            return t.error();
        }
        text = *t;
    }
    if (text.empty()) {
        return ungrouped();
    }
    const MappedTable::Column column = table_.locate(food, *group);
    const TableRow* row = table_.rowOf(food, column);
    // Tells the shortener which cell a name came from; without a row, the food's code stands in.
    const std::string where =
        row != nullptr ? table_.where(column, *row)
                       : english(ALMANOR_TEXT("almanor::reference", "food \"%1\""), {food.code});
    switch (map_.groupKind) {
        case GroupKind::Name: {
            // A names table turns a category number into its name.
            auto named = map_.groupNames.find(text);
            return byName(0, names_.shorten(named != map_.groupNames.end() ? named->second : text,
                                            kGroupNameWidth, where));
        }
        case GroupKind::Path:
            return byPath(text, where);
        case GroupKind::Code:
            return byCode(text, where);
    }
    return ungrouped();
}

std::int64_t GroupTree::add(std::int64_t parent, std::string name) {
    // Ids count from 1, which leaves 0 to mean no parent. They follow the size of groups_, so
    // placing foods after takeGroups would give used ids again.
    const auto id = static_cast<std::int64_t>(groups_.size()) + 1;
    groups_.push_back({id, parent, std::move(name)});
    return id;
}

std::int64_t GroupTree::byName(std::int64_t parent, const std::string& name) {
    auto key = std::make_pair(parent, name);
    auto it = named_.find(key);
    if (it != named_.end()) {
        return it->second;
    }
    const std::int64_t id = add(parent, name);
    named_.emplace(key, id);
    return id;
}

std::int64_t GroupTree::ungrouped() {
    // Through byName, so a top-level group that a cell gives this same name is shared.
    return byName(0, std::string(kUngroupedName));
}

// "Cereals/Flours": a group for each part below the one before.
std::int64_t GroupTree::byPath(const std::string& path, const std::string& where) {
    std::int64_t parent = 0;
    std::size_t start = 0;
    // With separator "/", "Cereals/ /Flours" makes Cereals and Flours below it; the blank part
    // adds no level. An empty separator would never move start on; parseMap refuses it.
    while (start <= path.size()) {
        auto end = path.find(map_.separator, start);
        std::string part = trim(path.substr(start, end == std::string::npos ? end : end - start));
        if (!part.empty()) {
            parent = byName(parent, names_.shorten(part, kGroupNameWidth, where));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + map_.separator.size();
    }
    return parent != 0 ? parent : ungrouped();
}

// "AAR": a group for each prefix the map names ("A", "AA"), each below the
// one before; a code without a named prefix is a group named by the code.
std::int64_t GroupTree::byCode(const std::string& code, const std::string& where) {
    auto known = coded_.find(code);
    if (known != coded_.end()) {
        return known->second;
    }
    std::int64_t parent = 0;
    bool named = false;
    // With "A" and "AA" named, "AAR" makes A as id 1 and AA as id 2 below it, then takes id 2
    // itself. A later "AAB" finds both levels in coded_ and adds nothing.
    for (std::size_t length = 1; length <= code.size(); ++length) {
        std::string prefix = code.substr(0, length);
        auto name = map_.groupNames.find(prefix);
        if (name == map_.groupNames.end()) {
            continue;
        }
        named = true;
        auto level = coded_.find(prefix);
        if (level == coded_.end()) {
            const std::int64_t id =
                add(parent, names_.shorten(trim(name->second), kGroupNameWidth, where));
            level = coded_.emplace(prefix, id).first;
        }
        parent = level->second;
    }
    if (!named) {
        parent = byName(0, names_.shorten(code, kGroupNameWidth, where));
        topLevel_.insert(code);
    }
    // Holds for a code below a named prefix too, so topLevel_ is a subset of unnamed_.
    if (map_.groupNames.count(code) == 0) {
        unnamed_.insert(code);
    }
    coded_.emplace(code, parent);
    return parent;
}

}  // namespace almanor::reference
