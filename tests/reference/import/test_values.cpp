#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/import/tagnames.h"
#include "reference/import/values.h"

using namespace almanor::reference;

TEST(Values, KeepsPublishedTextsAndConvertsTheirNumbers) {
    struct Case {
        std::string cell;
        Unit from, to;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"12.5", Unit::Gram, Unit::Gram, "12.5"},
        {" 12.50 ", Unit::Gram, Unit::Gram, "12.50"},
        {"", Unit::Gram, Unit::Milligram, ""},
        {"   ", Unit::Gram, Unit::Milligram, ""},
        {"N", Unit::Gram, Unit::Milligram, "N"},
        {"Tr", Unit::Milligram, Unit::Gram, "Tr"},
        {"(2.5)", Unit::Gram, Unit::Gram, "(2.5)"},
        {"<0.1>", Unit::Gram, Unit::Gram, "<0.1>"},
        {"1.5", Unit::Gram, Unit::Milligram, "1500"},
        {"(0.25)", Unit::Gram, Unit::Milligram, "(250)"},
        {"125", Unit::Milligram, Unit::Gram, "0.125"},
        {"5", Unit::Microgram, Unit::Milligram, "0.005"},
        {"0.005", Unit::Gram, Unit::Milligram, "5"},
        {"120", Unit::Milligram, Unit::Microgram, "120000"},
        {"0.120", Unit::Milligram, Unit::Gram, "0.000120"},
        {"100", Unit::KiloCalorie, Unit::KiloJoule, "418"},
        {"341", Unit::KiloCalorie, Unit::KiloJoule, "1427"},
        {"1449", Unit::KiloJoule, Unit::KiloCalorie, "346"},
        {"(2.5)", Unit::KiloCalorie, Unit::KiloJoule, "(10.5)"},
        {"45", Unit::None, Unit::None, "45"},
    };
    for (const auto& c : cases) {
        auto r = convertValue(c.cell, c.from, c.to, 10);
        EXPECT_TRUE(r.accepted) << c.cell << ": " << r.reason;
        EXPECT_EQ(r.text, c.stored) << c.cell;
    }
}

TEST(Values, RefusesWhatIsNotAValueText) {
    for (const std::string& cell : std::vector<std::string>{
             "abc", "1,5", "-3", "1.2.3", "(2.5", "2.5)", "<0.1", "tr", "n/a", "1e", "e3", "1e3.5",
             "-1e3", "1e-999", ".", "()", "12345678901", std::string(10000, '1')}) {
        auto r = convertValue(cell, Unit::Gram, Unit::Gram, 10);
        EXPECT_FALSE(r.accepted) << cell;
        EXPECT_TRUE(r.text.empty()) << cell;
        EXPECT_FALSE(r.reason.empty()) << cell;
    }
    auto tooWide = convertValue("12345.6", Unit::Gram, Unit::Microgram, 10);
    EXPECT_FALSE(tooWide.accepted);
    EXPECT_NE(tooWide.reason.find("once converted to ug"), std::string::npos) << tooWide.reason;
}

TEST(Values, UnitsFromTheCatalogue) {
    EXPECT_EQ(fieldUnit("prot"), Unit::Gram);
    EXPECT_EQ(fieldUnit("NA"), Unit::Milligram);
    EXPECT_EQ(fieldUnit("se"), Unit::Microgram);
    EXPECT_EQ(fieldUnit("kj"), Unit::KiloJoule);
    EXPECT_EQ(fieldUnit("kcals"), Unit::KiloCalorie);
    EXPECT_EQ(fieldUnit("edpor"), Unit::None);
    EXPECT_FALSE(fieldUnit("name"));
    EXPECT_FALSE(fieldUnit("protein"));
    EXPECT_EQ(parseUnit("\xC2\xB5g"), Unit::Microgram);
    EXPECT_EQ(parseUnit("\xCE\xBCg"), Unit::Microgram);
    EXPECT_EQ(parseUnit("KCAL"), Unit::KiloCalorie);
    EXPECT_FALSE(parseUnit("lb"));
    EXPECT_FALSE(convertible(Unit::Gram, Unit::KiloJoule));
    EXPECT_FALSE(convertible(Unit::None, Unit::Gram));
}

TEST(Tagnames, HeadingsThatNameAField) {
    struct Case {
        const char* heading;
        const char* field;  // "" none
        Unit unit;
    };
    const std::vector<Case> cases = {
        {"PROCNT", "prot", Unit::Gram},
        {"PROT", "prot", Unit::Gram},
        {"procnt", "prot", Unit::Gram},
        {"CHOAVL", "cho", Unit::Gram},
        {"ENERC", "kj", Unit::KiloJoule},
        {"ENERC (kcal)", "kj", Unit::KiloCalorie},
        {"ENERC_KCAL", "kcals", Unit::KiloCalorie},
        {"NA", "na", Unit::Milligram},
        {"NA (g)", "na", Unit::Gram},
        {"SE[ug]", "se", Unit::Microgram},
        {" WATER ", "water", Unit::Gram},
        {"KCALS", "kcals", Unit::KiloCalorie},
        {"engfib", "engfib", Unit::Gram},
        {"Protein (g)", "", Unit::None},
        {"NA (kJ)", "", Unit::None},
        {"NA mg", "", Unit::None},
        {"Food Code", "", Unit::None},
        {"", "", Unit::None},
    };
    for (const auto& c : cases) {
        auto f = fieldForHeading(c.heading);
        if (std::string(c.field).empty()) {
            EXPECT_FALSE(f) << c.heading;
            continue;
        }
        ASSERT_TRUE(f) << c.heading;
        EXPECT_EQ(f->field, c.field) << c.heading;
        EXPECT_EQ(f->unit, c.unit) << c.heading;
    }
}
