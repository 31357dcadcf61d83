#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/import/csv.h"

using namespace almanor::reference;

namespace {

std::vector<std::vector<std::string>> cellsOf(const Table& t) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : t.rows) {
        out.push_back(r.cells.texts());
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

struct CsvCase {
    const char* what;
    std::string text;
    Rows rows;
};

}  // namespace

TEST(Csv, ReadsTheFormsOfRfc4180) {
    const std::vector<CsvCase> cases = {
        {"plain LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"lone CR", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
        {"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a,b\n1,2\n",
         {{"a", "b"}, {"1", "2"}}},
        {"quoted delimiter", "a,\"x, y\"\n", {{"a", "x, y"}}},
        {"doubled quotes", "\"say \"\"Tr\"\"\",b\n", {{"say \"Tr\"", "b"}}},
        {"quoted line breaks", "\"one\r\ntwo\",\"three\nfour\"\n", {{"one\r\ntwo", "three\nfour"}}},
        {"empty cells", ",,\n", {{"", "", ""}}},
        {"trailing delimiter at the end", "a,b,", {{"a", "b", ""}}},
        {"quoted empty cell", "\"\"\n", {{""}}},
        {"blank lines left out", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
        {"bare quote inside a cell", "12\" pan,b\n", {{"12\" pan", "b"}}},
    };
    for (const auto& c : cases) {
        auto t = parseCsv(c.text, "t.csv");
        ASSERT_TRUE(t) << c.what << ": " << t.error().message;
        EXPECT_EQ(cellsOf(*t), c.rows) << c.what;
    }
}

TEST(Csv, NumbersRowsByTheLineTheyBeginOn) {
    auto t = parseCsv("h1,h2\n\"a\nb\",c\nd,e\n", "t.csv");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->rows[0].number, 1u);
    EXPECT_EQ(t->rows[1].number, 2u);
    EXPECT_EQ(t->rows[2].number, 4u);
}

TEST(Csv, OtherDelimiter) {
    CsvOptions options;
    options.delimiter = ';';
    auto t = parseCsv("a;b,c\n", "t.csv", options);
    ASSERT_TRUE(t);
    EXPECT_EQ(cellsOf(*t), (Rows{{"a", "b,c"}}));
}

TEST(Csv, RefusesMalformedTextNamingRowAndColumn) {
    CsvOptions small;
    small.maxCellBytes = 100;
    struct Bad {
        std::string text;
        std::string expected;
    };
    const std::vector<Bad> cases = {
        {"a,b\n1,\"open\n",
         "t.csv, row 2, column 2: the quoted cell that begins on line 2 is "
         "never closed"},
        {"a,\"b\"x\n", "t.csv, row 1, column 2: text after the closing quote"},
        {"a\n" + std::string(101, 'x') + "\n",
         "t.csv, row 2, column 1: the cell holds more than 100 bytes"},
        {"a\n\"" + std::string(500, 'x') + "\n", "t.csv, row 2, column 1: the cell holds"},
    };
    for (const auto& c : cases) {
        auto t = parseCsv(c.text, "t.csv", small);
        ASSERT_FALSE(t) << c.text.substr(0, 20);
        EXPECT_NE(t.error().message.find(c.expected), std::string::npos) << t.error().message;
    }
}

TEST(Csv, UnicodeAndLongCellsWithinTheLimit) {
    std::string longCell(10000, 'y');
    auto t = parseCsv(
        "Name\n\"Cr\xC3\xA8me fra\xC3\xAE"
        "che\"\n" +
            longCell + "\n",
        "t.csv");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows[1].cells[0],
              "Cr\xC3\xA8me fra\xC3\xAE"
              "che");
    EXPECT_EQ(t->rows[2].cells[0].size(), 10000u);
}
