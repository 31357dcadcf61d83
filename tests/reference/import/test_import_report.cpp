// What an import tells its user: the full report beside the folder, formula
// cells without a result, names cleaned of control characters and told apart
// by their codes, group codes said where their foods went.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "xlsx_writer.h"

using namespace almanor;
using namespace almanor::reference;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Helpers for checking both forms in which an import reports: the file it leaves in the folder and
// the text printed from its summary.
class ImportReport : public almanor::testing::ImportFixture {
  protected:
    // Opened as binary so the bytes come back unchanged. A file that cannot be opened gives an
    // empty string, so a missing report shows up as a failed search in the caller.
    std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string printed(const ImportSummary& s) {
        std::ostringstream out;
        printSummary(out, s);
        return out.str();
    }
};

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST_F(ImportReport, EveryRejectedCellSkippedColumnAndShortNameIsInTheReportFile) {
    std::string table = "Code,Name";
    for (int c = 0; c < 60; ++c) {
        table += ",Unknown " + std::to_string(c);
    }
    table += ",PROCNT\n";
    for (int f = 1; f <= 80; ++f) {
        // 75 letters and a number of one or two digits make 76 or 77 characters, over the 70 that
        // are kept, so each of the 80 names is cut.
        table += "F" + std::to_string(f) + "," + std::string(75, 'n') + std::to_string(f);
        // The 60 commas open the unknown columns, left empty, and the last one opens PROCNT, where
        // "bad" is no number. A change in the number of unknown columns must be made here too, or
        // "bad" lands under another heading.
        table += std::string(60, ',') + ",bad\n";
    }
    auto summary = import(write("t.csv", table), map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    const auto report = folder() / "import-report.txt";
    EXPECT_EQ(summary->reportFile, report.string());
    const std::string text = readFile(report);
    EXPECT_EQ(count(text, "not a value"), 80u) << text.substr(0, 2000);
    EXPECT_EQ(count(text, "\"Unknown "), 60u);
    EXPECT_EQ(count(text, "cut to 70 characters"), 80u);
    // The file must not shorten its lists as the printed summary does with "... and 30 more".
    EXPECT_EQ(text.find("more"), std::string::npos);

    const std::string shown = printed(*summary);
    EXPECT_NE(shown.find("... and 30 more (every one is in " + report.string() + ")"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Full report: " + report.string()), std::string::npos);
}

TEST_F(ImportReport, FoodsKeepTheirCodeWhichTellsApartNamesCutToTheSameText) {
    // With the digit added the names have 73 characters and differ only in the last, so cutting
    // both to 70 would make them equal.
    const std::string stem(72, 'x');
    auto summary = import(
        write("t.csv", "Code,Name\nA1," + stem + "1\nA2," + stem + "2\nA3,Plain\nA4,Plain\n"),
        map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    // The second name gives up five more letters for " (A2)", so 65 + 5 is again 70. The first
    // keeps its plain cut, and the two "Plain" foods are not marked because no cut made them
    // alike.
    EXPECT_EQ(query("SELECT name, foodcode FROM nutridat ORDER BY id"),
              (Rows{{std::string(70, 'x'), "A1"},
                    {std::string(65, 'x') + " (A2)", "A2"},
                    {"Plain", "A3"},
                    {"Plain", "A4"}}));  // the same in the table: kept as it is
}

TEST_F(ImportReport, CodesLongerThanTheirFieldAreCutAndReported) {
    const std::string longCode = "LONG-" + std::string(30, '9');     // 35 characters
    const std::string exact(30, 'E');                                // fits
    const std::string accented = "\xC3\xA9" + std::string(30, 'u');  // 31 characters
    auto summary = import(write("t.csv", "Code,Name\n" + longCode + ",Flour\n" + exact +
                                             ",Sugar\n" + accented + ",Salt\n"),
                          map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    // The limit counts characters, not bytes: the accented letter takes two bytes but counts once,
    // so 29 letters follow it and 31 bytes are kept. A cut by bytes would lose one letter more.
    EXPECT_EQ(query("SELECT foodcode FROM nutridat ORDER BY id"),
              (Rows{{longCode.substr(0, 30)}, {exact}, {"\xC3\xA9" + std::string(29, 'u')}}));
    // The code of exactly 30 characters is not reported. An ASSERT, because the entries are
    // indexed below.
    ASSERT_EQ(summary->shortenedCodes.size(), 2u);
    EXPECT_NE(summary->shortenedCodes[0].where.find("row 2, column 1 \"Code\""), std::string::npos)
        << summary->shortenedCodes[0].where;
    EXPECT_EQ(summary->shortenedCodes[0].reason, "cut to 30 characters");
    const std::string shown = printed(*summary);
    EXPECT_NE(shown.find("Food codes shortened: 2"), std::string::npos) << shown;
    const std::string report = readFile(folder() / "import-report.txt");
    EXPECT_NE(report.find("Food codes shortened: 2"), std::string::npos) << report;
    // The report gives the code in full, so the user can still find the digits that the table
    // lost.
    EXPECT_NE(report.find(longCode), std::string::npos) << report;
}

TEST_F(ImportReport, ControlCharactersInNamesBecomeBlanksAndAreReported) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal as a string with its length; as a plain C string it
    // would end at the zero byte in "Oat\0s". The line break is inside quotes and so belongs to
    // the name rather than ending the row.
    auto summary = import(write("t.csv",
                                "Code,Name,Group\n"
                                "1,\"Whole\nmilk\",\"Milk\tproducts\"\n"
                                "2,\"Oat\0s\",Cereals\n"s),
                          map(R"({"code": "Code", "name": "Name", "group": "Group"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(query("SELECT n.name, g.name FROM nutridat n JOIN foodgroups g ON g.id = "
                    "n.parentid ORDER BY n.id"),
              (Rows{{"Whole milk", "Milk products"}, {"Oat s", "Cereals"}}));
    ASSERT_EQ(summary->cleaned.size(), 3u);
    // The reported text shows the original characters in visible form, a line break as backslash
    // and n, while the database holds a blank in their place.
    EXPECT_EQ(summary->cleaned[0].text, "Whole\\nmilk");
    EXPECT_NE(summary->cleaned[0].where.find("row 2, column 2"), std::string::npos);
    EXPECT_EQ(summary->cleaned[1].text, "Milk\\tproducts");
    // The zero byte is shown as backslash and x; the s after it is the last letter of the name.
    EXPECT_EQ(summary->cleaned[2].text, "Oat\\xs");
}

TEST_F(ImportReport, FormulaCellsWithoutAStoredResultAreReportedWithTheirPlace) {
    namespace t = almanor::testing;
    auto book = folder() / "f.xlsx";
    // Inline strings keep the book to three parts, with no shared strings needed. C2 has a formula
    // alone, C3 a formula with the stored value 9.5.
    t::writeZip(
        book,
        {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" id=\"r1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/></Relationships>"},
         {"xl/s.xml",
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code"
          "</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"C1\" "
          "t=\"inlineStr\"><is><t>PROCNT</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1"
          "</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>Oats</t></is></c><c r=\"C2\"><f>"
          "D2*2</f></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\" "
          "t=\"inlineStr\"><is><t>Rye</t></is></c><c r=\"C3\"><f>D3*2</f><v>9.5</v></c>"
          "</row></sheetData></worksheet>"}});
    auto summary = import(book, map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    // Only C2 is listed: a formula with a stored result is read as that value, not worked out or
    // reported.
    EXPECT_EQ(summary->formulasWithoutResult,
              std::vector<std::string>{book.string() + ", sheet \"S\", row 2, column C"});
    EXPECT_NE(printed(*summary).find("Formula cells without a stored result, left empty: 1"),
              std::string::npos);
    // The missing result stays empty rather than becoming 0, which would pass for a measured
    // value.
    EXPECT_EQ(query("SELECT prot FROM nutridat ORDER BY id"), (Rows{{""}, {"9.5"}}));
}

TEST_F(ImportReport, GroupCodesAreSaidToBeWhereTheirFoodsWent) {
    // The map names only "A". AAX begins with it and goes to that group, while Z9 has no named
    // code to fall back on and gets a group of its own.
    auto summary = import(write("t.csv", "Code,Name,Group\n1,Flour,AAX\n2,Mystery,Z9\n"),
                          map(R"({"code": "Code", "name": "Name",
                "group": {"column": "Group", "kind": "code", "names": {"A": "Cereals"}}})"));
    ASSERT_TRUE(summary) << summary.error().message;
    const std::string shown = printed(*summary);
    EXPECT_NE(shown.find("Group codes without a name in the map (their foods are in the nearest "
                         "named group): AAX\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("(their foods are in new top-level groups named by their codes): Z9\n"),
              std::string::npos)
        << shown;
}

TEST_F(ImportReport, AnImportThatIsRefusedStillRemovesLeftoversOfKilledRuns) {
    auto stale = folder() / ".almanor-reference-3-4";
    // The inner folder makes the leftover non-empty, so removing it has to take its contents as
    // well.
    std::filesystem::create_directories(stale / "reference");
    // The open quote makes the table itself unreadable, so the cleanup cannot depend on the import
    // succeeding.
    auto refused = import(write("t.csv", "Code,Name\n1,\"never closed\n"),
                          map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(std::filesystem::exists(stale));
}
