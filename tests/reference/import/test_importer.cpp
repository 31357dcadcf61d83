/*
 * Runs the importer on tables written to disk and checks the outcome at both ends: the summary it
 * returns and the rows it stored. A typical test writes a CSV or XLSX file, parses a JSON map,
 * calls import() and then reads the database with query() or one(), or compares parts of the error
 * message. Two kinds of trouble are kept apart: a bad cell is listed in the summary and the import
 * goes on, while a malformed table refuses the whole import and leaves no folder. The target
 * folder is state shared by the imports of one test, so it has to be removed before the next
 * import that should not meet a filled folder.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/sql.h"
#include "import_fixture.h"
#include "xlsx_writer.h"

using namespace almanor;
using namespace almanor::reference;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Adds nothing to ImportFixture; it gives these tests their suite name. The helpers used below
// (write, map, import, query, one, folder, target, leftovers) come from that base.
class Importer : public almanor::testing::ImportFixture {};

// Each row carries an edge case: F1 is complete, F2 has a bracketed value and a trace, F3 has a
// description with a comma and a line break inside quotes, and F4 has neither group nor
// description. No rule of kMap takes the Extra column, so it must turn up as skipped.
const char* kTable =
    "Code,Name,Group,Description,Notes on sodium,PROCNT,FAT (g),Salt,Energy,Extra\r\n"
    "F1,White bread,Cereals/Breads,Sliced white loaf.,Varies by brand,7.9,1.6,1.1,221,x\r\n"
    "F2,Wholemeal flour,Cereals/Flours,,,(12.7),2.2,Tr,310,\r\n"
    "F3,Butter,Fats,\"Salted,\r\nblock\",,0.6,82.2,N,742,\r\n"
    "F4,Sugar,,,,Tr,0,,394,\r\n";

// PROCNT and FAT (g) are not named here, yet their values are expected in prot and fat, because
// those columns are recognised by their headings. Energy is named twice on purpose: one column may
// feed two fields.
const char* kMap = R"({
    "code": "Code", "name": "Name",
    "group": {"column": "Group", "kind": "path"},
    "description": "Description",
    "fields": {"na": {"column": "Salt", "unit": "g"},
               "kcals": {"column": "Energy", "unit": "kcal"},
               "kj": {"column": "Energy", "unit": "kcal"}},
    "notes": {"na": "Notes on sodium"}
})";

}  // namespace

TEST_F(Importer, BuildsTheReferenceTablesFromACsvTable) {
    // With a byte order mark, CRLF line ends and a quoted line break.
    auto summary = import(write("t.csv", std::string("\xEF\xBB\xBF") + kTable), map(kMap));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_TRUE(summary->written);
    EXPECT_EQ(summary->foods, 4u);
    EXPECT_EQ(summary->groups, 5u);  // Cereals, Breads, Flours, Fats, Other foods
    // Two descriptions (F1 and F3) and one sodium note (F1). Empty cells make no note.
    EXPECT_EQ(summary->notes, 3u);
    EXPECT_TRUE(summary->rejected.empty());
    // The heading is reported within quotes, so the expected text contains them.
    EXPECT_EQ(summary->skippedColumns, (std::vector<std::string>{"\"Extra\""}));

    EXPECT_EQ(query("SELECT g.name, coalesce(p.name, '') FROM foodgroups g LEFT JOIN foodgroups "
                    "p ON p.id = g.parentid ORDER BY g.id"),
              (Rows{{"Cereals", ""},
                    {"Breads", "Cereals"},
                    {"Flours", "Cereals"},
                    {"Fats", ""},
                    {"Other foods", ""}}));
    EXPECT_EQ(one("SELECT group_concat(image) FROM foodgroups"), "4.0,4.0,4.0,4.0,4.0");
    // Value texts as published; sodium converted from grams of the Salt column
    // (as the map says); energy in kcal into both energy fields.
    EXPECT_EQ(
        query("SELECT n.id, n.name, g.name, prot, fat, na, kcals, kj, n.image FROM nutridat n "
              "JOIN foodgroups g ON g.id = n.parentid ORDER BY n.id"),
        (Rows{{"1", "White bread", "Breads", "7.9", "1.6", "1100", "221", "925", "1.0"},
              {"2", "Wholemeal flour", "Flours", "(12.7)", "2.2", "Tr", "310", "1297", "1.0"},
              {"3", "Butter", "Fats", "0.6", "82.2", "N", "742", "3105", "1.0"},
              {"4", "Sugar", "Other foods", "Tr", "0", "", "394", "1648", "1.0"}}));
    // Notes follow the order of the foods, with the description before the nutrient note. Food 2
    // has neither, so no row is written for it, and the line break within the quotes of F3
    // survives as CRLF.
    EXPECT_EQ(query("SELECT ndid, ndacro, content FROM ndnotes ORDER BY id"),
              (Rows{{"1", "DESC", "Sliced white loaf."},
                    {"1", "na", "Varies by brand"},
                    {"3", "DESC", "Salted,\r\nblock"}}));
    EXPECT_EQ(one("SELECT name FROM nlookup WHERE acro = 'na'"), "Sodium");
    // The lookup table does not shrink to the columns of the import: this table fills five
    // nutrient fields, and 71 rows are still written.
    EXPECT_EQ(one("SELECT count(*) FROM nlookup"), "71");
    // leftovers() passes over the input file of the test, so a finished import must show the new
    // folder and nothing else, in particular no work folder.
    EXPECT_TRUE(leftovers() == std::vector<std::string>{"reference"});
}

// Builds the reference with a cipher, then opens it both ways: with the same settings it must be
// readable, without any it must fail.
TEST_F(Importer, TheFolderIsEncryptedUnlessAskedOtherwise) {
    ImportOptions options;
    data::CipherSettings cipher;
    cipher.passPhrase = "a pass phrase";
    options.cipher = cipher;
    auto summary = import(write("t.csv", kTable), map(kMap), options);
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_FALSE(data::isPlainDatabaseFile(target() / data::kDatabaseFileName));
    auto db = data::Database::open(target(), cipher);
    ASSERT_TRUE(db) << db.error().message;
    // Two dereferences: the inner one reaches the database held by the result of open(), the outer
    // one takes the value out of the result of kind().
    EXPECT_EQ(*(*db)->kind(), data::kReferenceKind);
    EXPECT_TRUE((*db)->hasTable("ndnotes"));
    // A reference database has the nutrient notes but not the recipe tables of other databases.
    EXPECT_FALSE((*db)->hasTable("recipegroup"));
    EXPECT_FALSE(data::Database::open(target(), std::nullopt));
}

TEST_F(Importer, RejectedCellsAreReportedWithRowAndColumnAndLeftEmpty) {
    // Both exceed a limit, with different results: the name of 100 characters is cut to 70 and
    // listed as shortened, while the value of 10000 digits is rejected and its cell left empty.
    std::string longName(100, 'n');
    std::string longValue(10000, '9');
    std::string table =
        "Code,Name,PROT,NA\n"
        "A,Apple,abc,1.5\n"
        "B," +
        longName + "," + longValue +
        ",(3)\n"
        "C,,1,1\n"
        ",Orphan row,1,1\n";
    // Rows are counted from 1 with the heading included, so Apple is row 2, the long name row 3,
    // the food without a name row 4 and the orphan row 5.
    auto summary = import(write("t.csv", table), map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(summary->foods, 2u);
    // A row without a code is only counted. It adds nothing to the rejected list, whose three
    // entries are two cells and the nameless food C.
    EXPECT_EQ(summary->rowsWithoutCode, 1u);
    ASSERT_EQ(summary->rejected.size(), 3u);
    EXPECT_NE(summary->rejected[0].where.find("t.csv, row 2, column 3 \"PROT\""), std::string::npos)
        << summary->rejected[0].where;
    EXPECT_EQ(summary->rejected[0].text, "abc");
    EXPECT_NE(summary->rejected[1].where.find("row 3, column 3"), std::string::npos);
    // The report quotes only the start of a long cell, at most 40 bytes of the 10000 here.
    EXPECT_LE(summary->rejected[1].text.size(), 40u);
    EXPECT_NE(summary->rejected[2].reason.find("has no name"), std::string::npos);
    ASSERT_EQ(summary->shortened.size(), 1u);
    EXPECT_NE(summary->shortened[0].where.find("row 3, column 2 \"Name\""), std::string::npos);
    // A rejected value costs neither the food nor its other values: Apple keeps its sodium of 1.5
    // and the second food its (3).
    EXPECT_EQ(query("SELECT length(name), prot, na FROM nutridat ORDER BY id"),
              (Rows{{"5", "", "1.5"}, {"70", "", "(3)"}}));
    // Without a group column every food is in one group.
    EXPECT_EQ(one("SELECT group_concat(name) FROM foodgroups"), "Other foods");
}

// Faults in the structure of a table stop the import altogether, since no single cell could be
// left out to mend them. Each message has to lead the user to the place.
TEST_F(Importer, MalformedTablesAreRefusedNamingFileRowAndColumn) {
    struct Bad {
        const char* what;
        std::string table;
        std::string map;
        std::string expected;
    };
    const std::string plain = R"({"code": "Code", "name": "Name"})";
    // In the duplicate case the second A stands in row 4 and the message also points back to row
    // 2. In the UTF-8 case the byte E8 announces a sequence of three bytes, but the letter m that
    // follows cannot continue it.
    const std::vector<Bad> cases = {
        {"missing column", "Code,Name\nA,B\n", R"({"code": "Code", "name": "Name",
            "fields": {"prot": "Protein"}})",
         "has no column \"Protein\" (named by \"fields.prot\" of the map map.json); its columns "
         "are \"Code\", \"Name\""},
        {"missing code column", "Id,Name\nA,B\n", plain, "has no column \"Code\""},
        {"duplicate food code", "Code,Name\nA,x\nB,y\nA,z\n", plain,
         "row 4, column 1 \"Code\": the food code \"A\" is also the code of row 2"},
        {"too few cells", "Code,Name,PROT\nA,x,1\nB,y\n", plain,
         "t.csv, row 3: the row has 2 cells, the heading row 3"},
        {"too many cells", "Code,Name\nA,x,1\n", plain,
         "t.csv, row 2, column 3: a cell beyond the last heading"},
        {"not UTF-8", "Code,Name\nA,Cr\xE8me\n", plain, "row 2, column 2 \"Name\": not UTF-8 text"},
        {"quote never closed", "Code,Name\nA,\"x\n", plain, "is never closed"},
        {"no heading row", "", plain, "has no heading row (row 1"},
    };
    // The same t.csv is overwritten each time. The target needs no clearing between cases, because
    // a refused import must not have created it, which the last check of the loop confirms.
    for (const auto& c : cases) {
        auto summary = import(write("t.csv", c.table), map(c.map));
        // An ASSERT, because error() may only be read from a failed result.
        ASSERT_FALSE(summary) << c.what;
        EXPECT_NE(summary.error().message.find(c.expected), std::string::npos)
            << c.what << ": " << summary.error().message;
        EXPECT_TRUE(leftovers().empty()) << c.what;
    }
}

// Having nothing to import is not an error: the only row lacks a code, so the call succeeds with
// written false and no folder appears.
TEST_F(Importer, NothingImportableWritesNoFolder) {
    auto summary =
        import(write("t.csv", "Code,Name\n,x\n"), map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_FALSE(summary->written);
    EXPECT_EQ(summary->foods, 0u);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Importer, TakesOnlyANewOrEmptyFolderAndLeavesNoHalfBuiltOne) {
    auto table = write("t.csv", kTable);
    std::filesystem::create_directories(target());
    ASSERT_TRUE(import(table, map(kMap)));  // an empty folder is taken

    // The very same import now fails, as the first one has filled the folder.
    auto again = import(table, map(kMap));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, data::ErrorCode::AlreadyExists);
    EXPECT_NE(again.error().message.find("is not empty"), std::string::npos);

    // Filled by someone else while the import was building: nothing is replaced,
    // and the work folder is gone.
    std::filesystem::remove_all(target());
    // The hook runs when the database is built but not yet in place, which is the moment at which
    // another program could fill the target. The check for an empty folder at the start cannot
    // catch that, so the final step has to refuse as well.
    ImportOptions racing;
    racing.onStep = [this](std::string_view step) {
        if (step == "built") {
            std::filesystem::create_directories(target());
            // The temporary stream closes at the end of the statement, so the file is on disk
            // before the import goes on.
            std::ofstream(target() / "theirs.txt") << "theirs";
        }
    };
    auto raced = import(table, map(kMap), racing);
    ASSERT_FALSE(raced);
    EXPECT_EQ(raced.error().code, data::ErrorCode::AlreadyExists);
    EXPECT_TRUE(std::filesystem::exists(target() / "theirs.txt"));
    EXPECT_FALSE(std::filesystem::exists(target() / data::kDatabaseFileName));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"reference"});
}

// Imitates a run that died halfway by leaving a work folder with a partial database in it. The
// next import has to delete it with all its contents and still succeed.
TEST_F(Importer, RemovesTheWorkFolderOfAnInterruptedRun) {
    auto stale = folder() / ".almanor-reference-1-2";
    std::filesystem::create_directories(stale / "reference");
    std::ofstream(stale / "reference" / "nutri.dbc") << "half";
    ASSERT_TRUE(import(write("t.csv", kTable), map(kMap)));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"reference"});
}

TEST_F(Importer, GroupCodesMakeTheTreeByTheirNamedPrefixes) {
    const char* table =
        "Code,Name,Group\n1,Flour,AA\n2,Rice,AB\n3,Milk,BA\n4,Cake,AAX\n5,Mystery,Z9\n";
    auto summary = import(write("t.csv", table), map(R"({"code": "Code", "name": "Name",
        "group": {"column": "Group", "kind": "code",
                  "names": {"A": "Cereals", "AA": "Flours", "B": "Milk products"}}})"));
    // A food goes to the group of the longest prefix of its code that has a name: AAX has none, so
    // Cake falls back to AA (Flours), whose parent is A (Cereals). AB falls back to A. Z9 has no
    // named prefix at all and becomes a group named by its own code.
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(
        query("SELECT n.name, g.name, coalesce(p.name, '') FROM nutridat n JOIN foodgroups g "
              "ON g.id = n.parentid LEFT JOIN foodgroups p ON p.id = g.parentid ORDER BY n.id"),
        (Rows{{"Flour", "Flours", "Cereals"},
              {"Rice", "Cereals", ""},
              {"Milk", "Milk products", ""},
              {"Cake", "Flours", "Cereals"},
              {"Mystery", "Z9", ""}}));
    // Lists, in sorted order, each code that has no name of its own, even where a shorter prefix
    // supplied the group.
    EXPECT_EQ(summary->unnamedGroupCodes, (std::vector<std::string>{"AAX", "AB", "BA", "Z9"}));
}

// Food 11 is in both sheets and gets values from each, while food 12 is only in the second and is
// still imported, since that sheet has a Name column too.
TEST_F(Importer, JoinsTheSheetsOfAWorkbookByFoodCode) {
    namespace t = almanor::testing;
    auto file = folder() / "book.xlsx";
    t::writeXlsx(
        file,
        {{"Main",
          {t::cells({"Code", "Name", "Group", "PROCNT"}),
           t::cells({"10", "Oats", "Cereals", "11.2"}), t::cells({"11", "Milk", "Dairy", "3.3"})}},
         {"Minerals",
          {t::cells({"Code", "Name", "NA", "CA"}), t::cells({"11", "Milk", "43", "120"}),
           t::cells({"12", "Salt", "39300", "29"})}}});
    auto summary = import(file, map(R"({"sheets": ["Main", "Minerals"],
        "code": "Code", "name": "Name", "group": "Group"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(summary->foods, 3u);
    // The repeated Code and Name columns of the second sheet count as used, not as skipped.
    EXPECT_TRUE(summary->skippedColumns.empty());
    EXPECT_EQ(
        query("SELECT name, prot, na, ca FROM nutridat ORDER BY id"),
        (Rows{
            {"Oats", "11.2", "", ""}, {"Milk", "3.3", "43", "120"}, {"Salt", "", "39300", "29"}}));

    // Cleared so that the missing sheet is what gets refused, not the filled folder.
    std::filesystem::remove_all(target());
    auto missing = import(file, map(R"({"sheets": ["Main", "Vitamins"],
        "code": "Code", "name": "Name"})"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("has no sheet \"Vitamins\""), std::string::npos);
    EXPECT_NE(missing.error().message.find("its sheets are \"Main\", \"Minerals\""),
              std::string::npos);
}

TEST_F(Importer, RefusesZipsThatAreNotWorkbooksAndOldSpreadsheets) {
    namespace t = almanor::testing;
    // A sound zip archive with the right extension, but with no workbook inside.
    auto zip = folder() / "t.xlsx";
    t::writeZip(zip, {{"word/document.xml", "<document/>"}});
    auto summary = import(zip, map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(summary);
    EXPECT_NE(summary.error().message.find("is not an XLSX workbook"), std::string::npos);

    // Plain text under an .xlsx name is not read as CSV; the name decides what is expected of the
    // content.
    auto text = write("table.xlsx", "Code,Name\n1,x\n");
    auto named = import(text, map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(named);
    EXPECT_NE(named.error().message.find("it is not a zip archive"), std::string::npos);

    // The old format gets a refusal of its own, which tells the user what to save the file as.
    auto xls = write("t.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest");
    auto old = import(xls, map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(old);
    EXPECT_NE(old.error().message.find("save it as XLSX or CSV"), std::string::npos);

    auto absent = import(folder() / "none.csv", map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().code, data::ErrorCode::NotFound);
    EXPECT_TRUE(leftovers().empty());
}

// Feeds the reader many broken variants of one valid workbook. Most of the point is that each call
// returns; the checks only bound what it may return.
TEST_F(Importer, DamagedWorkbooksAndTablesAreRefusedNeverCrash) {
    namespace t = almanor::testing;
    auto whole = folder() / "whole.xlsx";
    t::writeXlsx(whole, {{"Foods",
                          {t::cells({"Code", "Name", "PROCNT"}), t::cells({"1", "Oats", "11.2"}),
                           t::cells({"2", "Milk", "3.3"})}}});
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        // Reads the bytes unformatted, and the enclosing block closes the file before the copies
        // are made.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto m = map(R"({"code": "Code", "name": "Name"})");
    std::size_t refused = 0;
    // Cut short, and with bytes overwritten, at many places.
    for (std::size_t at = 4; at < bytes.size(); at += 97) {
        auto cut = write("cut.xlsx", bytes.substr(0, at));
        auto r = import(cut, m);
        refused += r ? 0U : 1U;
        // A damaged file may still import, so the target is cleared after each attempt, or later
        // ones would fail for being late rather than for being damaged.
        std::filesystem::remove_all(target());
        std::string spoilt = bytes;
        for (std::size_t i = at; i < std::min(at + 8, spoilt.size()); ++i) {
            // XOR with a value other than zero changes the byte whatever it was, so the damage is
            // real at each position.
            spoilt[i] = static_cast<char>(spoilt[i] ^ 0x5A);
        }
        auto damaged = write("spoilt.xlsx", spoilt);
        auto d = import(damaged, m);
        // Success is allowed here, as the changed bytes may not matter to the data, but it must
        // not yield more foods than the two in the original.
        if (d) {
            EXPECT_LE(d->foods, 2u);
        }
        std::filesystem::remove_all(target());
    }
    // Counts the cut files only, and guards against a loop that never met a refusal.
    EXPECT_GT(refused, 0u);
    EXPECT_TRUE(leftovers().empty());
}

// Messages travel in two forms: the finished English text, and a template with its arguments that
// can be translated. Both must say the same.
TEST_F(Importer, RejectionsAndRefusalsCarryTheirTranslatableText) {
    auto summary = import(write("t.csv", "Code,Name,PROT\nA,Apple,abc\nB,,1\n"),
                          map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    ASSERT_EQ(summary->rejected.size(), 2u);
    for (const auto& cell : summary->rejected) {
        EXPECT_STREQ(cell.wording.source.scope, "almanor::reference");
        EXPECT_EQ(cell.wording.english(), cell.reason);
    }
    // The template keeps its %1, and the food code B is held apart as the argument; english() puts
    // the two together.
    EXPECT_STREQ(summary->rejected[1].wording.source.text,
                 "the food \"%1\" has no name; it is left out");
    EXPECT_EQ(summary->rejected[1].wording.arguments, (std::vector<std::string>{"B"}));

    // The first import stored Apple and so filled the target.
    std::filesystem::remove_all(target());
    auto refused =
        import(write("t.csv", "Code,Name\nA,x\nA,y\n"), map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().wording.source.scope, "almanor::reference");
    EXPECT_EQ(refused.error().wording.english(), refused.error().message);
}
