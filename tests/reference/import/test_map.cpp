/*
 * Feeds JSON texts to parseMap and checks either the parsed import map or the message of the error
 * it returns. The first test reads a map that sets many keys and then a short one that pins the
 * defaults; the second runs a table of malformed maps through the same call. The texts are held in
 * memory, and m.json is a mere name passed along so that messages can quote it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/import/map.h"

using namespace almanor::reference;

TEST(Map, ReadsEveryKey) {
    auto map = parseMap(R"({
        "sheets": ["One", "Two"], "headerRow": [1, 2], "firstDataRow": 4, "delimiter": ";",
        "code": "Code", "name": "Name", "description": "Desc", "comments": "Comm",
        "group": {"column": "Group", "kind": "code", "names": {"A": "Cereals"}},
        "fields": {"prot": "Protein", "NA": {"column": "Salt", "unit": "g"}},
        "notes": {"na": "Sodium note"}, "tagnames": false})",
                        "m.json");
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->sheets, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(map->headerRows, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(map->firstDataRow, 4u);
    EXPECT_EQ(map->delimiter, ';');
    EXPECT_EQ(map->groupKind, GroupKind::Code);
    EXPECT_EQ(map->groupNames.at("A"), "Cereals");
    // Stops here on a wrong count, since the lines below index both entries. NA sorts before prot
    // because capitals come first in byte order, and it comes out in lower case.
    ASSERT_EQ(map->fields.size(), 2u);
    EXPECT_EQ(map->fields[0].field, "na");  // keys in JSON object order (sorted)
    // The unit given in the map wins over the field's own: fieldUnit reports milligrams for NA.
    // prot has a bare column text and ends up in grams, its own unit.
    EXPECT_EQ(map->fields[0].unit, Unit::Gram);
    EXPECT_EQ(map->fields[1].field, "prot");
    EXPECT_EQ(map->fields[1].unit, Unit::Gram);
    ASSERT_EQ(map->notes.size(), 1u);
    EXPECT_FALSE(map->tagnames);

    // A bare text for the group is its column, with kind Name; without the keys, the heading is
    // row 1 and tagnames is on.
    auto plain = parseMap(R"({"code": "C", "name": "N", "group": "G"})", "m.json");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->groupColumn, "G");
    EXPECT_EQ(plain->groupKind, GroupKind::Name);
    EXPECT_EQ(plain->headerRows, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(plain->tagnames);
}

TEST(Map, RefusesMalformedMapsNamingTheKey) {
    struct Bad {
        const char* json;
        const char* expected;
    };
    // Rows count from 1, so headerRow 0 is refused. lb fails as an unknown unit, kJ as a known one
    // that cannot become grams. prot and PROT collide because case is ignored in field names.
    const std::vector<Bad> cases = {
        {"{", "not valid JSON"},
        {"[]", "not a JSON object"},
        {R"({"name": "N"})", "\"code\""},
        {R"({"code": "C"})", "\"name\""},
        {R"({"code": "C", "name": "N", "colour": 1})", "unknown key \"colour\""},
        {R"({"code": 5, "name": "N"})", "\"code\" must be a text"},
        {R"({"code": "C", "name": "N", "fields": {"protein": "P"}})",
         "protein is not a nutrient field"},
        {R"({"code": "C", "name": "N", "fields": {"prot": {"column": "P", "unit": "lb"}}})",
         "\"lb\" is not a unit"},
        {R"({"code": "C", "name": "N", "fields": {"prot": {"column": "P", "unit": "kJ"}}})",
         "kJ does not convert to g"},
        {R"({"code": "C", "name": "N", "fields": {"prot": "P", "PROT": "Q"}})", "given twice"},
        {R"({"code": "C", "name": "N", "group": {"column": "G", "kind": "tree"}})",
         "\"group.kind\""},
        {R"({"code": "C", "name": "N", "headerRow": 0})", "\"headerRow\" must be a row number"},
        {R"({"code": "C", "name": "N", "headerRow": 3, "firstDataRow": 2})",
         "must come after the heading rows"},
        {R"({"code": "C", "name": "N", "delimiter": "\""})", "\"delimiter\""},
        {R"({"code": "C", "name": "N", "notes": {"xyz": "P"}})", "xyz is not a nutrient field"},
    };
    for (const auto& c : cases) {
        auto map = parseMap(c.json, "m.json");
        ASSERT_FALSE(map) << c.json;
        EXPECT_NE(map.error().message.find("the map m.json"), std::string::npos)
            << map.error().message;
        EXPECT_NE(map.error().message.find(c.expected), std::string::npos)
            << c.json << " -> " << map.error().message;
    }
}
