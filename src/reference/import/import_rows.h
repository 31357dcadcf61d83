// The rows an import writes into the reference folder's tables, as the
// table reader makes them from the foods of a mapped table: groups of the
// reference tree (`foodgroups`), foods with their value texts (`nutridat`)
// and notes on the foods (`ndnotes`).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace almanor::reference {

struct GroupRow {
    std::int64_t id;
    std::int64_t parentId;  // 0: a top-level group
    std::string name;
};

struct FoodRow {
    std::int64_t id;
    std::int64_t groupId;
    std::string name;
    std::string code;  // the food's code in its table
    std::vector<std::pair<int, std::string>> values;  // nutrient field position -> text
};

struct NoteRow {
    std::int64_t foodId;
    std::string acronym;  // "DESC", "COMM" or the nutrient field the note is about
    std::string content;
};

struct ImportRows {
    std::vector<GroupRow> groups;
    std::vector<FoodRow> foods;
    std::vector<NoteRow> notes;
};

}  // namespace almanor::reference
