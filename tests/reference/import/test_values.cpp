/*
 * Checks how a table's cell becomes the text stored in a reference field, and how a column heading
 * or unit name selects the field, unit and scale used for that. convertValue takes the cell, the
 * two units and the greatest length of the result, here 10 characters, with an optional scale and
 * reading options. It gives either an accepted text or a refusal with a reason. Results are
 * compared as texts, not as numbers, so trailing zeros, brackets and rounding are part of what is
 * fixed. The last tagname test joins the two halves by feeding a heading's unit and scale into a
 * conversion.
 */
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
    // Between mass units the decimal point moves and the digits stay: "0.120" mg becomes
    // "0.000120" g, with its last zero. Energy is multiplied or divided by 4.184 and rounded to
    // the decimals of the cell: 341 kcal gives 1426.7, thus "1427", and "(2.5)" gives 10.46, thus
    // "(10.5)". Brackets survive, and "N", "Tr" and empty cells pass through in any of these
    // units.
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
        // An empty cell is accepted with an empty text, so the text alone cannot tell success from
        // refusal.
        EXPECT_TRUE(r.accepted) << c.cell << ": " << r.reason;
        EXPECT_EQ(r.text, c.stored) << c.cell;
    }
}

TEST(Values, RefusesWhatIsNotAValueText) {
    // Without options a comma is not a decimal sign, "tr" is not "Tr", and brackets must be
    // paired. "12345678901" is one character over the width. The huge exponent and the text of
    // 10000 digits must be refused like the rest.
    for (const std::string& cell : std::vector<std::string>{
             "abc", "1,5", "-3", "1.2.3", "(2.5", "2.5)", "<0.1", "tr", "n/a", "1e", "e3", "1e3.5",
             "-1e3", "1e-999", ".", "()", "12345678901", std::string(10000, '1')}) {
        auto r = convertValue(cell, Unit::Gram, Unit::Gram, 10);
        EXPECT_FALSE(r.accepted) << cell;
        EXPECT_TRUE(r.text.empty()) << cell;
        EXPECT_FALSE(r.reason.empty()) << cell;
    }
    // The cell fits with its 7 characters, but 12345.6 g is 12345600000 ug, which has 11. The
    // width therefore applies to the converted text, and the reason has to say so.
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
    // Unit::None is an answer of its own, for a field whose value has no unit; `name` and
    // `protein` below give no answer at all.
    EXPECT_EQ(fieldUnit("edpor"), Unit::None);
    EXPECT_FALSE(fieldUnit("name"));
    EXPECT_FALSE(fieldUnit("protein"));
    // The micro sign and the Greek letter mu look alike but have different bytes, and tables use
    // both.
    EXPECT_EQ(parseUnit("\xC2\xB5g"), Unit::Microgram);
    EXPECT_EQ(parseUnit("\xCE\xBCg"), Unit::Microgram);
    EXPECT_EQ(parseUnit("KCAL"), Unit::KiloCalorie);
    EXPECT_FALSE(parseUnit("lb"));
    // Mass and energy do not mix, nor does a value without a unit turn into grams.
    EXPECT_FALSE(convertible(Unit::Gram, Unit::KiloJoule));
    EXPECT_FALSE(convertible(Unit::None, Unit::Gram));
}

TEST(Tagnames, HeadingsThatNameAField) {
    struct Case {
        const char* heading;
        const char* field;  // "" none
        Unit unit;
    };
    // A unit in round or square brackets replaces the field's usual one: "ENERC (kcal)" still goes
    // to `kj`, but its values are read as kcal. A unit that cannot be converted to the field's, as
    // in "NA (kJ)", or one without brackets, as in "NA mg", makes the heading name no field.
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
        // Here the unit of the case is not looked at, as there is no field to compare it with.
        if (std::string(c.field).empty()) {
            EXPECT_FALSE(f) << c.heading;
            continue;
        }
        ASSERT_TRUE(f) << c.heading;
        EXPECT_EQ(f->field, c.field) << c.heading;
        EXPECT_EQ(f->unit, c.unit) << c.heading;
    }
}

TEST(Values, NumbersInExponentFormBecomePlainWithinTheWidth) {
    struct Case {
        std::string cell;
        Unit from, to;
        std::string stored;  // "" refused
    };
    // "1.234567e-7" would need 15 characters; with 10 there is room for 8 decimals, which leaves
    // 0.00000012. Rounding can carry into the whole part, as 0.9999999999 becomes 1.00000000. A
    // real zero is kept, whereas 4e-12 is refused rather than stored as zero.
    const std::vector<Case> cases = {
        {"6.4e-7", Unit::Gram, Unit::Gram, "0.00000064"},
        {"6.4E-7", Unit::Gram, Unit::Microgram, "0.64"},
        {"1e3", Unit::Milligram, Unit::Milligram, "1000"},
        {"1.5E+2", Unit::Gram, Unit::Gram, "150"},
        {"2.50e-1", Unit::Gram, Unit::Gram, "0.250"},
        {"(3e-2)", Unit::Gram, Unit::Milligram, "(30)"},
        {"1.234567e-7", Unit::Gram, Unit::Gram, "0.00000012"},  // rounded to fit
        {"9.99999e-1", Unit::Gram, Unit::Gram, "0.999999"},
        {"9.999999999e-1", Unit::Gram, Unit::Gram, "1.00000000"},
        {"0e0", Unit::Gram, Unit::Gram, "0"},
        {"4e-12", Unit::Gram, Unit::Gram, ""},  // nothing of it would be left
        {"1e12", Unit::Gram, Unit::Gram, ""},   // longer than the field even without decimals
    };
    for (const auto& c : cases) {
        auto r = convertValue(c.cell, c.from, c.to, 10);
        // An empty expected text stands for a refusal, which works only because none of these
        // cases is accepted with an empty result.
        EXPECT_EQ(r.accepted, !c.stored.empty()) << c.cell << ": " << r.text << r.reason;
        EXPECT_EQ(r.accepted ? r.text : "", c.stored) << c.cell;
    }
}

TEST(Values, TheTablesOwnWordsDecimalCommaAndLessThan) {
    ValueOptions french;
    french.decimalComma = true;
    french.lessThan = true;
    // Each word of the table is mapped to a text the field knows. The cases below show that case
    // and outer blanks are ignored: " Traces " gives "Tr" and "ND" gives "N".
    french.words = {{"traces", "Tr"}, {"-", ""}, {"nd", "N"}, {"zero", "0"}};
    struct Case {
        std::string cell;
        // Points at one of the two option sets above, which must outlive the cases.
        const ValueOptions* options;
        bool accepted;
        std::string stored;
    };
    const ValueOptions plain;
    // With the decimal comma on, a point is not taken as a thousands separator, so "1.234,5" is
    // refused, yet "N" keeps its meaning. "<0,5" gains the closing bracket of the stored form.
    const std::vector<Case> cases = {
        {"12,3", &french, true, "12.3"},   {"12,3", &plain, false, ""},
        {"< 0,5", &french, true, "<0.5>"}, {"<0,5", &french, true, "<0.5>"},
        {"< 0,5", &plain, false, ""},      {"traces", &french, true, "Tr"},
        {" Traces ", &french, true, "Tr"}, {"traces", &plain, false, ""},
        {"-", &french, true, ""},          {"ND", &french, true, "N"},
        {"zero", &french, true, "0"},      {"6,4e-7", &french, true, "0.00000064"},
        {"1.234,5", &french, false, ""},   {"1,2,3", &french, false, ""},
        {"(1,5)", &french, true, "(1.5)"}, {"<", &french, false, ""},
        {"< abc", &french, false, ""},     {"N", &french, true, "N"},
    };
    for (const auto& c : cases) {
        auto r = convertValue(c.cell, Unit::Gram, Unit::Gram, 10, Scale{}, *c.options);
        EXPECT_EQ(r.accepted, c.accepted) << c.cell << ": " << r.reason;
        EXPECT_EQ(r.text, c.stored) << c.cell;
    }
}

TEST(Values, ScaleFactorsAndInternationalUnits) {
    // The size of an IU depends on the nutrient, so the field has to be given too; sodium has none
    // and is refused.
    auto retinol = parseFieldUnit("ret", "IU");
    ASSERT_TRUE(retinol);
    EXPECT_EQ(retinol->unit, Unit::Microgram);
    auto vitaminD = parseFieldUnit("VITD", "iu");
    ASSERT_TRUE(vitaminD);
    EXPECT_FALSE(parseFieldUnit("na", "IU"));
    EXPECT_EQ(parseFieldUnit("na", "mg")->unit, Unit::Milligram);
    auto sixtieth = parseScale("1/60");
    ASSERT_TRUE(sixtieth);
    // A scale must be above zero and have at most one divisor, itself not zero. The ten-digit
    // number is refused as well.
    for (const char* bad : {"", "0", "-1", "1/0", "a", "1/60/2", "1234567890"}) {
        EXPECT_FALSE(parseScale(bad)) << bad;
    }
    struct Case {
        std::string cell;
        Scale scale;
        Unit from, to;
        std::string stored;
    };
    // One IU counts as 0.3 ug of retinol and 0.025 ug of vitamin D, so 5 IU gives 0.125, rounded
    // up to "0.13". Scale and unit work together: 0.25 g is 250 mg, and 250 / 60 gives "4.17".
    // "Tr" has no number to scale.
    const std::vector<Case> cases = {
        {"100", retinol->scale, Unit::Microgram, Unit::Microgram, "30.0"},
        {"333", retinol->scale, Unit::Microgram, Unit::Microgram, "99.9"},
        {"400", vitaminD->scale, Unit::Microgram, Unit::Microgram, "10.00"},
        {"5", vitaminD->scale, Unit::Microgram, Unit::Microgram, "0.13"},
        {"(40)", vitaminD->scale, Unit::Microgram, Unit::Microgram, "(1.00)"},
        {"250", *sixtieth, Unit::Milligram, Unit::Milligram, "4.17"},
        {"0.25", *sixtieth, Unit::Gram, Unit::Milligram, "4.17"},
        {"Tr", *sixtieth, Unit::Gram, Unit::Milligram, "Tr"},
        {"2.5", *parseScale("2"), Unit::Gram, Unit::Gram, "5.0"},
        {"123456.7", *parseScale("0.3"), Unit::Gram, Unit::Gram, "37037.01"},
    };
    for (const auto& c : cases) {
        auto r = convertValue(c.cell, c.from, c.to, 10, c.scale, ValueOptions{});
        EXPECT_TRUE(r.accepted) << c.cell << ": " << r.reason;
        EXPECT_EQ(r.text, c.stored) << c.cell;
    }
}

TEST(Tagnames, CaptionAndTagHeadingsAndTheFurtherTagnames) {
    struct Case {
        const char* heading;
        const char* field;
        Unit unit;
    };
    // The tag after the semicolon decides, not the caption before it. Several tags may share a
    // field, as VITB6A and VITB6C do.
    const std::vector<Case> cases = {
        {"Vitamin B6, determined; VITB6A", "vitb6", Unit::Milligram},
        {"VITB6C", "vitb6", Unit::Milligram},
        {"Cryptoxanthin; CRYPX", "crypt", Unit::Microgram},
        {"FOLSUM", "folt", Unit::Microgram},
        {"Folate DFE; FOLDFE (ug)", "folt", Unit::Microgram},
        {"CHOLC", "chol", Unit::Milligram},
        {"Protein; PROCNT", "prot", Unit::Gram},
        {"Sodium; NA (g)", "na", Unit::Gram},
    };
    for (const auto& c : cases) {
        auto f = fieldForHeading(c.heading);
        ASSERT_TRUE(f) << c.heading;
        EXPECT_EQ(f->field, c.field) << c.heading;
        EXPECT_EQ(f->unit, c.unit) << c.heading;
    }
    // When the part after the semicolon is no tag, the caption is not tried in its place.
    EXPECT_FALSE(fieldForHeading("Protein; total"));
    auto tryptophan = fieldForHeading("TRP (g)");
    ASSERT_TRUE(tryptophan);
    EXPECT_EQ(tryptophan->field, "tryp60");
    EXPECT_TRUE(tryptophan->stated);
    // The heading's scale has to be passed on with its unit: 0.3 g is 300 mg, and 300 / 60 gives
    // "5.00". Without it the result would be sixty times too large.
    auto r = convertValue("0.3", tryptophan->unit, Unit::Milligram, 10, tryptophan->scale, {});
    EXPECT_EQ(r.text, "5.00");
}
