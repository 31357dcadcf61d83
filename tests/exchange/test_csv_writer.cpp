// The CSV text: byte order mark, quoting, CR LF rows and the formula guard.
#include <gtest/gtest.h>

#include <string>

#include "exchange/csv_writer.h"

using namespace almanor::exchange;

TEST(CsvWriter, FieldsAreQuotedAndGuardedAsASpreadsheetNeeds) {
    struct Case {
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"", ""},
        {"Flour", "Flour"},
        {"Salt, fine", "\"Salt, fine\""},
        {"6\" tin", "\"6\"\" tin\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rlf", "\"cr\rlf\""},
        {" leading blank", "\" leading blank\""},
        {"(12.3)", "(12.3)"},
        {"<0.1>", "<0.1>"},
        {"Tr", "Tr"},
        {"12.3*", "12.3*"},
        // Formulas are made harmless with a single quote in front.
        {"=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+cmd", "'+cmd"},
        {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        // A lone sign and a signed text with a unit are not numbers.
        {"-", "'-"},
        {"-1.5g", "'-1.5g"},
        {"--1", "'--1"},
        // Plain signed numbers stay numbers.
        {"-1.5", "-1.5"},
        {"+2", "+2"},
        {"-.5", "-.5"},
        {"12", "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

TEST(CsvWriter, TextStartsWithTheByteOrderMarkAndEndsRowsWithCrLf) {
    CsvWriter sheet;
    EXPECT_EQ(sheet.text(), "\xEF\xBB\xBF");
    sheet.addRow({"Name", "Value"});
    sheet.addRow(std::vector<std::string>{"a,b", ""});
    EXPECT_EQ(sheet.text(), "\xEF\xBB\xBFName,Value\r\n\"a,b\",\r\n");
    EXPECT_EQ(sheet.rowCount(), 2U);
}
