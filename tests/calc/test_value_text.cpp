/*
 * Checks the functions that turn nutrient texts such as "(2.5)" or "Tr" into amounts and back.
 * leadingNumber and valueAmount read a text, and detail::valueAmountNano must agree with
 * valueAmount on the same inputs. nextValueType carries a one-character type through a running
 * sum, and writeAmount combines that type, the amount and a unit into the text shown.
 * checkNutriValue stands before all this and decides which typed entries are accepted. Most tests
 * loop over a table of inputs and expected results, so a new rule usually means a new row.
 */
#include "calc/value_text.h"

#include <gtest/gtest.h>

#include "calc/messages.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::decimal;

struct TextAmount {
    std::string_view text;
    std::string_view amount;
};

TEST(ValueTextTest, LeadingNumber) {
    // Reading begins after blanks and stops at the first character that cannot continue the
    // number. "1.2.3" therefore gives 1.2, while "(2.5)" gives 0 because the bracket comes before
    // any digit.
    const TextAmount cases[] = {
        {"12.3", "12.3"}, {"0.4", "0.4"}, {"2.5)", "2.5"}, {"12.3g*", "12.3"},
        {"1.2.3", "1.2"}, {"r", "0"},     {"", "0"},       {"  7", "7"},
        {".5", "0.5"},    {".", "0"},     {"12.", "12"},   {"(2.5)", "0"},
    };
    for (const TextAmount& c : cases) {
        EXPECT_EQ(leadingNumber(c.text), decimal(c.amount)) << '"' << c.text << '"';
    }
}

TEST(ValueTextTest, ValueAmount) {
    // Unlike leadingNumber, this reading passes over one leading character that is not part of a
    // number: "(2.5)" gives 2.5 and "x1.5" gives 1.5. Only one is passed over, so "((3))" still
    // meets a bracket and gives 0.
    const TextAmount cases[] = {
        {"N", "0"},       {"Tr", "0"},      {"", "0"},        {"()", "0"},
        {"<>", "0"},      {"(0.3)", "0.3"}, {"0", "0"},       {".5", "0.5"},
        {"(2.5)", "2.5"}, {"<0.1>", "0.1"}, {"12.3", "12.3"}, {"12.3*", "12.3"},
        {"0.0", "0"},     {" 5", "5"},      {"((3))", "0"},   {"x1.5", "1.5"},
    };
    for (const TextAmount& c : cases) {
        EXPECT_EQ(valueAmount(c.text), decimal(c.amount)) << '"' << c.text << '"';
        // The calculation's fast reader agrees.
        std::uint64_t nano = 0;
        ASSERT_TRUE(detail::valueAmountNano(c.text, nano)) << c.text;
        // The fast reader counts billionths, and the raw Decimal value is 10,000 times finer.
        // "(0.3)" is 300,000,000 nano and 3,000,000,000,000 raw. The cast comes before the
        // multiplication because large amounts would overflow 64 bits.
        EXPECT_EQ(Decimal::fromRaw(static_cast<Int128>(nano) * 10'000), decimal(c.amount))
            << c.text;
    }
}

TEST(ValueTextTest, FastReaderLimits) {
    std::uint64_t nano = 0;
    ASSERT_TRUE(
        detail::valueAmountNano("9999999999", nano));  // widest text of a 10-character field
    // Ten digits times 10^9 is just under 10^19 and fits an unsigned 64-bit number, whose limit is
    // about 1.8 x 10^19. The eleven digits tried below would need about 10^20, so the reader must
    // return false instead of wrapping round.
    EXPECT_EQ(nano, 9'999'999'999'000'000'000U);
    ASSERT_TRUE(detail::valueAmountNano(".1234567895", nano));  // tenth decimal rounds
    EXPECT_EQ(nano, 123'456'790U);
    EXPECT_FALSE(detail::valueAmountNano("99999999999", nano));
}

TEST(ValueTextTest, SetTypeFollowsTheFirstRuleThatApplies) {
    struct Case {
        char current;
        std::string_view added;
        // Passed separately from the text and not derived from it: the row with 'T' and "5" sets
        // it to true and keeps the trace.
        bool zero;
        char expected;
    };
    // An added N, "(" or "<" replaces whatever type was there. Anything else leaves those three
    // types standing. The zero flag matters only between plain and trace: "Tr" turns plain into
    // 'T' only while it is true, and 'T' falls back to plain once it is false.
    const Case cases[] = {
        {' ', "Tr", true, 'T'},
        {' ', "Tr", false, ' '},
        {'T', "1.4", false, ' '},
        {'T', "0.4", false, 'T'},
        {'N', "(2)", false, '('},
        {'(', "N", false, 'N'},
        {'N', "Tr", true, 'N'},
        {'<', "12", false, '<'},
        {' ', "N", true, 'N'},
        {' ', "<0.1>", false, '<'},
        {'(', "(3)", false, '('},
        {'T', "Tr", true, 'T'},
        {' ', "", true, ' '},
        {'T', "", false, ' '},
        {'T', "", true, 'T'},
        {'(', "12", false, '('},
        {'N', "0.5", false, 'N'},
        {'T', "5", true, 'T'},
        // A sub-recipe's one-character type in place of a text.
        {' ', "T", true, 'T'},
        {'T', " ", false, ' '},
        {'(', "<", false, '<'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextValueType(c.current, c.added, c.zero), c.expected)
            << "'" << c.current << "' + \"" << c.added << "\" zero=" << c.zero;
    }
}

// The same two texts in opposite order end in different types, so the type of a sum depends on the
// order in which its lines are added.
TEST(ValueTextTest, LastOfNEstimateAndBracketWins) {
    char type = kTypePlain;
    type = nextValueType(type, "N", false);
    type = nextValueType(type, "(2.0)", false);
    EXPECT_EQ(type, kTypeEstimated);
    type = kTypePlain;
    type = nextValueType(type, "(2.0)", false);
    type = nextValueType(type, "N", false);
    EXPECT_EQ(type, kTypeNotDetermined);
    // A plain number never removes them.
    EXPECT_EQ(nextValueType(type, "12", false), kTypeNotDetermined);
}

TEST(ValueTextTest, WritesComputedAmounts) {
    struct Case {
        std::string_view amount;
        char type;
        std::string_view unit;
        std::string_view text;
    };
    // kJ and kcal are written without decimals, the other rows with one. Halves round up: 12.25
    // becomes 12.3 and 2.5 kcal becomes 3. The star of 'N' follows the unit, a trace drops the
    // number altogether, and -0.04 must not come out as "-0.0".
    const Case cases[] = {
        {"12.25", ' ', "", "12.3"},
        {"3", 'N', "", "3.0*"},
        {"0", 'T', "", "Tr"},
        {"1.04", '(', "", "(1.0)"},
        {"5", '<', "", "<5.0>"},
        {"1234.4", ' ', "kJ", "1234kJ"},
        {"12.3", 'T', "g", "Tr"},
        {"0.35", ' ', "", "0.4"},
        {"2.5", '(', "kcal", "(3kcal)"},
        {"0.05", 'N', "mg", "0.1mg*"},
        {"7", '<', "g", "<7.0g>"},
        {"-0.04", ' ', "", "0.0"},
        {"9999999999.9", ' ', "", "9999999999.9"},
        {"999999999999", ' ', "kJ", "999999999999kJ"},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so the check below fails if writeAmount
        // leaves it unset.
        bool fits = false;
        EXPECT_EQ(writeAmount(decimal(c.amount), c.type, c.unit, &fits), c.text) << c.amount;
        EXPECT_TRUE(fits);
    }
}

TEST(ValueTextTest, NumberWiderThanTheFieldIsShownAsOverflow) {
    bool fits = true;
    // The number alone may take twelve characters, unit and marks not counted: 9999999999.9 and
    // 999999999999 still fit in the test above. Here "10000000000.0" and the thirteen-digit kJ
    // value are one character too wide.
    EXPECT_EQ(writeAmount(decimal("10000000000"), ' ', "", &fits), kOverflowText);
    EXPECT_FALSE(fits);
    EXPECT_EQ(writeAmount(decimal("1000000000000"), 'N', "kJ", &fits), kOverflowText);
    EXPECT_FALSE(fits);
    // A trace shows no number, so it always fits.
    EXPECT_EQ(writeAmount(decimal("10000000000"), 'T', "", &fits), "Tr");
    EXPECT_TRUE(fits);
}

TEST(ValueTextTest, EntryCheckAccepts) {
    for (std::string_view entry : {"N", "Tr", "12", "12.5", "(3)", "<0.1>", "()", "", "<>", ".5",
                                   "  ", " N ", "12.", ".", "(.5)", "<1.>",
                                   // As wide as the box, also with blanks around it.
                                   "1234567890", "(12345678)", "<1234.678>", "  1234567890  "}) {
        const NutriValueCheck check = checkNutriValue(entry, "Protein");
        EXPECT_TRUE(check.accepted) << '"' << entry << '"';
        EXPECT_TRUE(check.message.empty());
    }
}

TEST(ValueTextTest, EntryCheckRefusesWithTheCaption) {
    // Letters must match in case, and a closing bracket must be the partner of the opening one.
    // Length is judged by characters and not by value, so "00000000001" is refused although it is
    // only 1.
    for (std::string_view entry :
         {"n", "tr", "Trace", "(3", "<3", "-1", "1,5", "12g", "(", "<", "(3>", "(1 2)", "3)",
          "\u00bd", "\uff11\uff12", "1\t2",  // a half sign, full-width digits, a tab
          // A second point: the leading-number reading would take 12, 1.2, 0.
          "12..5", "1.2.3", "..", "(1.2.3)", "<1..>", "(..)", " 1.2.3 ",
          // Longer than the box: refused, not cut to fit.
          "12345678901", "(123456789)", "<123456.89>", "  12345678901", "00000000001"}) {
        const NutriValueCheck check = checkNutriValue(entry, "Total Fat");
        EXPECT_FALSE(check.accepted) << '"' << entry << '"';
        EXPECT_EQ(check.message,
                  "Invalid Value for Total Fat\nA value is a number, \"N\", \"Tr\", or a "
                  "number in brackets such as \"(2.5)\" or \"<0.5>\".")
            << entry;
    }
}

TEST(ValueTextTest, EntryCheckMeasuresAgainstTheFieldItIsGiven) {
    // A wider field takes more; the text is kept whole either way.
    EXPECT_FALSE(checkNutriValue("123456789012", "Protein").accepted);
    // The third argument is the field's width; without it ten characters are the limit. Brackets
    // count towards it, so "(12)" does not fit 3, but outer blanks do not, so " Tr " fits 2.
    const NutriValueCheck wide = checkNutriValue("123456789012", "Protein", 12);
    EXPECT_TRUE(wide.accepted);
    EXPECT_EQ(wide.text, "123456789012");
    EXPECT_FALSE(checkNutriValue("1234567890123", "Protein", 12).accepted);
    EXPECT_FALSE(checkNutriValue("(12)", "Protein", 3).accepted);
    EXPECT_TRUE(checkNutriValue(" Tr ", "Protein", 2).accepted);
    // A refused entry is left as typed (leading blanks aside), never cut.
    EXPECT_EQ(checkNutriValue("  12345678901", "Protein").text, "12345678901");
}

TEST(ValueTextTest, EntryCheckRemovesLeadingBlanksOnly) {
    EXPECT_EQ(checkNutriValue("   12.5", "Protein").text, "12.5");
    // The trailing blank survives in the returned text, so whoever uses it must expect one there.
    EXPECT_EQ(checkNutriValue("  (3) ", "Protein").text, "(3) ");
    EXPECT_EQ(checkNutriValue("    ", "Protein").text, "");
    EXPECT_EQ(checkNutriValue("Tr", "Protein").text, "Tr");
}

}  // namespace
}  // namespace almanor::calc
