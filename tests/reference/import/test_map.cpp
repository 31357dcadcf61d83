/*
 * Checks how the JSON text of an import map becomes the structure that the importer works from,
 * without touching a table or a database. Two tests parse full maps and look at the resulting
 * members, including defaults and values brought into a common form. The other two go through
 * tables of faulty maps and look for a piece of the message that names the offending key. A map
 * that breaks a rule is refused as a whole, so the importer never sees half of one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/import/map.h"

using namespace almanor::reference;

// The first map sets its options away from their defaults where it can; the short one further down
// shows what applies when they are left out.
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
    ASSERT_EQ(map->fields.size(), 2u);
    EXPECT_EQ(map->fields[0].field, "na");  // keys in JSON object order (sorted)
    // The key was written NA: field names are taken in either case and kept in lower case.
    EXPECT_EQ(map->fields[0].unit, Unit::Gram);
    EXPECT_EQ(map->fields[1].field, "prot");
    // No unit was given for prot, so it gets the unit of the field itself.
    EXPECT_EQ(map->fields[1].unit, Unit::Gram);
    ASSERT_EQ(map->notes.size(), 1u);
    EXPECT_FALSE(map->tagnames);

    // A group given as a bare text is short for a column of group names. Without further keys, row
    // 1 is the heading and columns are also recognised by their tagnames.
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
    // Some cases differ only in kind: lb is no known unit at all, while kJ is known but measures
    // energy and cannot become grams. The keys prot and PROT are distinct in JSON yet name one
    // field, hence given twice. Row numbers start at 1, so a headerRow of 0 is refused.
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
        // The message is read below, which is only allowed once the parse is known to have failed.
        ASSERT_FALSE(map) << c.json;
        // The name passed to parseMap appears in each message, so that a user with several maps
        // knows which one is meant.
        EXPECT_NE(map.error().message.find("the map m.json"), std::string::npos)
            << map.error().message;
        EXPECT_NE(map.error().message.find(c.expected), std::string::npos)
            << c.json << " -> " << map.error().message;
    }
}

TEST(Map, ReadsTheLayoutsAndValueOptions) {
    auto map = parseMap(R"({
        "files": ["a.csv", "b.csv"], "unitRow": 2, "code": "Code", "name": "Name",
        "description": ["Desc", "Source"], "only": {"kind": ["food", "dish"]},
        "fields": {"tryp60": {"column": "Trp", "unit": "g", "scale": "1/60"},
                   "ret": {"column": "Vit A", "unit": "IU"}, "vitd": {"column": "D", "scale": 0.5}},
        "values": {"decimalComma": true, "lessThan": true, "words": {" Traces ": "Tr", "-": ""}},
        "long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v", "unit": "u",
                 "units": {"file": "n.csv", "code": "id", "unit": "unit"},
                 "nutrients": {"1003": "prot", "1114": {"field": "VITD", "unit": "ug"}}}})",
                        "m.json");
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->files, (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(map->unitRow, 2u);
    EXPECT_EQ(map->description, (std::vector<std::string>{"Desc", "Source"}));
    ASSERT_EQ(map->only.size(), 1u);
    EXPECT_EQ(map->only[0].second, (std::vector<std::string>{"food", "dish"}));
    // Sorted by key, the fields come out as ret, tryp60, vitd, not in the order written.
    ASSERT_EQ(map->fields.size(), 3u);
    EXPECT_EQ(map->fields[0].field, "ret");
    // International units are turned into a scale at parsing: 1 IU of vitamin A counts as 0.3
    // microgram, so the unit becomes microgram with a scale of 3/10.
    EXPECT_EQ(map->fields[0].unit, Unit::Microgram);
    EXPECT_EQ(map->fields[0].scale.numerator, 3u);
    EXPECT_EQ(map->fields[0].scale.denominator, 10u);
    EXPECT_EQ(map->fields[1].field, "tryp60");
    // A scale is held as a fraction of whole numbers, so 1/60 loses nothing to rounding. The
    // decimal 0.5 is likewise reduced to 1/2.
    EXPECT_EQ(map->fields[1].scale.denominator, 60u);
    EXPECT_TRUE(map->fields[1].unitGiven);
    EXPECT_EQ(map->fields[2].scale.numerator, 1u);
    EXPECT_EQ(map->fields[2].scale.denominator, 2u);
    // A scale alone does not count as a unit. The flag keeps a unit stated in the map apart from
    // the default of the field, which a table may override with its own.
    EXPECT_FALSE(map->fields[2].unitGiven);
    EXPECT_TRUE(map->values.decimalComma);
    EXPECT_TRUE(map->values.lessThan);
    // Words are stored trimmed and in lower case, so " Traces " is found under "traces". A lookup
    // has to bring the cell text into the same form.
    EXPECT_EQ(map->values.words.at("traces"), "Tr");
    ASSERT_TRUE(map->longLayout);
    EXPECT_EQ(map->longLayout->unitsFile, "n.csv");
    ASSERT_EQ(map->longLayout->nutrients.size(), 2u);
    // For the long layout, column holds the nutrient code from the map rather than a heading.
    EXPECT_EQ(map->longLayout->nutrients[1].column, "1114");
    EXPECT_EQ(map->longLayout->nutrients[1].field, "vitd");
    EXPECT_TRUE(map->longLayout->nutrients[1].unitGiven);
    EXPECT_FALSE(map->longLayout->nutrients[0].unitGiven);
}

// Covers keys nested inside other objects, where the message must give the whole dotted path, such
// as values.words.traces, for the user to find the spot.
TEST(Map, RefusesMalformedLayoutsAndValueOptions) {
    struct Bad {
        const char* json;
        const char* expected;
    };
    // A scale must be a usable positive factor, so 1/0 and -2 are both refused. IU is accepted for
    // vitamins such as ret but not for na. A unitRow of 3 collides with data that starts in row 3.
    const std::vector<Bad> cases = {
        {R"("values": {"words": {"traces": "T"}})", "\"values.words.traces\" must be Tr, N, 0"},
        {R"("values": {"decimalComma": "yes"})", "\"values.decimalComma\" must be true or false"},
        {R"("values": {"comma": true})", "unknown key \"values.comma\""},
        {R"("fields": {"prot": {"column": "P", "scale": "1/0"}})", "\"fields.prot.scale\""},
        {R"("fields": {"prot": {"column": "P", "scale": -2}})", "\"fields.prot.scale\""},
        {R"("fields": {"na": {"column": "P", "unit": "IU"}})", "\"IU\" is not a unit"},
        {R"("firstDataRow": 3, "unitRow": 3)", "\"unitRow\" must come before"},
        {R"("only": ["kind"])", "\"only\" must map columns"},
        {R"("long": {"file": "v.csv", "food": "f", "value": "v", "nutrients": {}})",
         "\"long.nutrient\" is missing"},
        {R"("long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v"})",
         "\"long.nutrients\" must map"},
        {R"("long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v",
            "nutrients": {"1": "protein"}})",
         "\"long.nutrients.1\": protein is not a nutrient field"},
        {R"("long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v",
            "nutrients": {"1": {"field": "prot", "unit": "kcal"}}})",
         "\"long.nutrients.1.unit\": kcal does not convert to g"},
        {R"("long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v",
            "units": {"file": "n.csv", "code": "id"}, "nutrients": {}})",
         "\"long.units.unit\" is missing"},
        {R"("long": {"file": "v.csv", "food": "f", "nutrient": "n", "value": "v", "x": 1,
            "nutrients": {}})",
         "unknown key \"long.x\""},
    };
    for (const auto& c : cases) {
        // Each case is only a fragment. It is set behind a valid code and name, so that the fault
        // under test is the one reported and not a missing required key.
        auto map = parseMap(std::string(R"({"code": "C", "name": "N", )") + c.json + "}", "m.json");
        ASSERT_FALSE(map) << c.json;
        EXPECT_NE(map.error().message.find(c.expected), std::string::npos)
            << c.json << " -> " << map.error().message;
    }
}
