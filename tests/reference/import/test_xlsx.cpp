/*
 * Writes small workbooks and zip archives into a temporary folder, opens them with Workbook and
 * compares the sheets read, or the error message, with what was written. Ordinary books come from
 * writeXlsx, while unusual or broken ones are put together part by part with writeZip. Opening and
 * reading a sheet are separate steps that can each fail, so several tests expect open to succeed
 * and the later sheet call to report the fault. Numbers get special attention, because the text a
 * cell shows differs from the one stored.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../data/testdir.h"
#include "reference/import/xlsx.h"
#include "xlsx_writer.h"

using namespace almanor::reference;
using almanor::testing::TempDir;
namespace t = almanor::testing;

TEST(Xlsx, ReadsStringsNumbersAndGapsOfSheetsByName) {
    TempDir dir;
    auto file = dir.path() / "book.xlsx";
    // The empty list still writes a row element numbered 3, without cells. The bare braces in the
    // fourth row make a cell with empty text, which is not written at all, so B4 is a true gap in
    // the file.
    t::writeXlsx(file, {{"First",
                         {{t::shared("Code"), t::inlineText("Name & more"), t::shared("Value")},
                          {t::number("1"), t::shared("Cr\xC3\xA8me"), t::number("0.1")},
                          {},
                          {t::number("2"), {}, t::number("2.0000000000000001E-2")}}},
                        {"Second", {{t::shared("Code"), {t::XlsxCell::Formula, "Tr"}}}}});
    auto book = Workbook::open(file);
    ASSERT_TRUE(book) << book.error().message;
    EXPECT_EQ((*book)->sheetNames(), (std::vector<std::string>{"First", "Second"}));

    auto first = (*book)->sheet("First");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_TRUE(first->lettered);
    ASSERT_EQ(first->rows.size(), 3u);  // the empty row 3 is not there
    EXPECT_EQ(first->rows[0].cells, (std::vector<std::string>{"Code", "Name & more", "Value"}));
    EXPECT_EQ(first->rows[1].cells, (std::vector<std::string>{"1", "Cr\xC3\xA8me", "0.1"}));
    // The third row kept is row 4 of the sheet: number follows the sheet, not the position in
    // rows.
    EXPECT_EQ(first->rows[2].number, 4u);
    // The gap at B4 comes back as an empty text, which keeps the value in the third column. The
    // stored 2.0000000000000001E-2 is floating-point noise around 0.02.
    EXPECT_EQ(first->rows[2].cells, (std::vector<std::string>{"2", "", "0.02"}));

    auto second = (*book)->sheet("Second");
    ASSERT_TRUE(second);
    // A formula cell gives its saved result, Tr, and not the formula text A1 that the writer puts
    // beside it.
    EXPECT_EQ(second->rows[0].cells, (std::vector<std::string>{"Code", "Tr"}));

    auto missing = (*book)->sheet("Third");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("has no sheet \"Third\""), std::string::npos);
}

TEST(Xlsx, NumbersAsTheirFormatShowsThem) {
    TempDir dir;
    auto file = dir.path() / "formats.xlsx";
    t::writeXlsx(file, {{"S",
                         {{t::number("14", 1), t::number("0.35", 1), t::number("9.96", 1),
                           t::number("1234.5", 2), t::number("0.1", 3), t::number("45000", 4),
                           t::number("2.5", 0), t::number("0.30000000000000004", 2)}}}});
    auto book = Workbook::open(file);
    ASSERT_TRUE(book) << book.error().message;
    auto s = (*book)->sheet("S");
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->rows[0].cells, (std::vector<std::string>{"14.0", "0.4", "10.0", "1234.50", "0.10",
                                                          "45000", "2.5", "0.30"}));
}

TEST(Xlsx, RichTextAndPhoneticRunsOfSharedStrings) {
    TempDir dir;
    auto file = dir.path() / "rich.xlsx";
    // Only B1 exists, so the reader has to supply the empty A1 itself. Its value 0 is an index
    // into the shared strings, not a number.
    std::string sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
        "</sheetData></worksheet>";
    // Built by hand because writeXlsx cannot write text runs. The relation's target begins with a
    // slash and so counts from the root of the archive, unlike the relative targets elsewhere.
    // There is no styles part, and the book must open without one.
    t::writeZip(file, {{"xl/workbook.xml",
                        "<workbook xmlns:r=\"x\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets>"
                        "</workbook>"},
                       {"xl/_rels/workbook.xml.rels",
                        "<Relationships><Relationship Id=\"rId1\" Target=\"/xl/worksheets/s.xml\"/>"
                        "</Relationships>"},
                       {"xl/sharedStrings.xml",
                        "<sst><si><r><t>Whole</t></r><r><t xml:space=\"preserve\"> milk</t></r>"
                        "<rPh><t>ignored</t></rPh></si></sst>"},
                       {"xl/worksheets/s.xml", sheet}});
    auto book = Workbook::open(file);
    ASSERT_TRUE(book) << book.error().message;
    auto s = (*book)->sheet("S");
    ASSERT_TRUE(s) << s.error().message;
    // The two runs are joined, with the leading blank of the second kept, and the phonetic text in
    // rPh is left out.
    EXPECT_EQ(s->rows[0].cells, (std::vector<std::string>{"", "Whole milk"}));
}

TEST(Xlsx, PlainNumbers) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Numbers are cut to 15 significant digits and written without an exponent. That turns
    // 0.30000000000000004 into 0.3, and 123456789012345678 into 123456789012346 followed by three
    // zeros that hold the place of the lost digits.
    for (const auto& c : std::vector<Case>{{"12.5", "12.5"},
                                           {"0", "0"},
                                           {"0.30000000000000004", "0.3"},
                                           {"1.2E-3", "0.0012"},
                                           {"1.5E+3", "1500"},
                                           {"2.0000000000000001E-2", "0.02"},
                                           {"123456789012345678", "123456789012346000"}}) {
        EXPECT_EQ(plainNumber(c.stored), c.shown) << c.stored;
    }
}

TEST(Xlsx, RefusesFilesThatAreNotWorkbooks) {
    TempDir dir;
    auto text = dir.path() / "table.xlsx";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before open reads it.
    std::ofstream(text) << "Code,Name\n";
    auto notZip = Workbook::open(text);
    ASSERT_FALSE(notZip);
    EXPECT_NE(notZip.error().message.find("it is not a zip archive"), std::string::npos)
        << notZip.error().message;

    auto otherZip = dir.path() / "other.xlsx";
    t::writeZip(otherZip, {{"readme.txt", "hello"}});
    auto notBook = Workbook::open(otherZip);
    ASSERT_FALSE(notBook);
    EXPECT_NE(notBook.error().message.find("has no xl/workbook.xml"), std::string::npos);

    auto badXml = dir.path() / "bad.xlsx";
    // The relations part is present and well formed, so the unclosed workbook element alone causes
    // the refusal.
    t::writeZip(badXml, {{"xl/workbook.xml", "<workbook><sheets>"},
                         {"xl/_rels/workbook.xml.rels", "<Relationships/>"}});
    auto damaged = Workbook::open(badXml);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().message.find("not well-formed XML"), std::string::npos);

    // C3 asks for shared string 7 in an archive without a shared strings part. The book still
    // opens, and the fault shows only when the sheet is read, with row and column named.
    auto wrongString = dir.path() / "strings.xlsx";
    t::writeZip(wrongString,
                {{"xl/workbook.xml",
                  "<workbook><sheets><sheet name=\"S\" id=\"r1\"/></sheets>"
                  "</workbook>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/></Relationships>"},
                 {"xl/s.xml",
                  "<worksheet><sheetData><row r=\"3\"><c r=\"C3\" t=\"s\"><v>7</v>"
                  "</c></row></sheetData></worksheet>"}});
    auto book = Workbook::open(wrongString);
    ASSERT_TRUE(book) << book.error().message;
    auto sheet = (*book)->sheet("S");
    ASSERT_FALSE(sheet);
    EXPECT_NE(sheet.error().message.find("row 3, column C names a shared string"),
              std::string::npos)
        << sheet.error().message;
}

TEST(Xlsx, RefusesAPartThatUnpacksBeyondTheLimit) {
    TempDir dir;
    auto bomb = dir.path() / "bomb.xlsx";
    // Two MiB of blanks pack into a few kilobytes.
    std::string sheet =
        "<worksheet><sheetData>" + std::string(2 << 20, ' ') + "</sheetData></worksheet>";
    t::writeZip(bomb,
                {{"xl/workbook.xml",
                  "<workbook><sheets><sheet name=\"S\" id=\"r1\"/></sheets>"
                  "</workbook>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/></Relationships>"},
                 {"xl/s.xml", sheet}});
    // The sheet unpacks to a little over 2 MiB against a limit of 1 MiB for a part. The workbook
    // and its relations are tiny, so open succeeds and the limit is met only when the sheet is
    // unpacked.
    XlsxLimits limits;
    limits.maxPartBytes = 1 << 20;
    auto book = Workbook::open(bomb, limits);
    ASSERT_TRUE(book) << book.error().message;
    auto s = (*book)->sheet("S");
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find("xl/s.xml unpacks to more than 1 MiB"), std::string::npos)
        << s.error().message;
}
