// Finding and reading the sample book, and refusing a damaged one before
// anything is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/samplebook.h"

using namespace almanor;
using almanor::testing::TempDir;

namespace {

// Parent folders are made first because an output stream creates only the file. Binary mode keeps
// the line ends as given, and the unnamed stream closes at the end of its statement, so the text
// is on disk when the function returns.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A book of one of each entry; `replace` swaps one piece of it for another.
std::string bookText(const std::string& piece = "", const std::string& replacement = "") {
    // The ids tie the entries together: Flour 101 lies in group 1, and recipe 211 under heading
    // 201 uses 101 in its one line. Changing an id here means changing those references and the
    // checks below.
    std::string text = R"({
  "groups": [{"id": 1, "parentid": 0, "name": "Flours"}],
  "ingredients": [{"id": 101, "parentid": 1, "name": "Flour", "values": {"prot": "9.4"},
                   "shortdec": "^Wheat^ flour", "fulldec": "^Wheat^ flour",
                   "allergens": ["Cereals containing gluten"]}],
  "headings": [{"id": 201, "parentid": 0, "name": "Bakery"}],
  "recipes": [{"id": 211, "parentid": 201, "name": "Dough", "servings": 1, "servtext": "batch",
               "prodtype": 1, "shortdec": "", "fulldec": "", "allergens": [],
               "lines": [{"itemid": 101, "itemisrecipe": false, "quan": "200.00",
                          "portion": false, "expandthis": false}]}]
})";
    if (!piece.empty()) {
        // Only the first match is replaced. The text "allergens": [] therefore hits the recipe,
        // because the ingredient's list is not empty.
        const auto at = text.find(piece);
        EXPECT_NE(at, std::string::npos) << piece;
        // The expectation above does not stop the run, so a piece that is not in the text makes
        // replace throw std::out_of_range as well.
        text.replace(at, piece.size(), replacement);
    }
    return text;
}

}  // namespace

TEST(SampleBookPlaces, BesideTheProgramComesBeforeTheInstalledShare) {
    struct Case {
        bool beside;
        bool installed;
        const char* found;  // relative to the prefix; "" none
    };
    const Case cases[] = {
        {true, true, "bin/sample-book.json"},
        {true, false, "bin/sample-book.json"},
        {false, true, "share/almanor/sample-book.json"},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        // A new prefix for each case keeps the files of one case from being found in the next.
        TempDir prefix;
        const auto bin = prefix.path() / "bin";
        // The program folder is made even when no book goes into it, so the search starts from a
        // folder that exists.
        std::filesystem::create_directories(bin);
        if (c.beside) {
            writeFile(bin / "sample-book.json", "{}");
        }
        if (c.installed) {
            writeFile(prefix.path() / "share" / "almanor" / "sample-book.json", "{}");
        }
        auto found = data::findSampleBook(bin);
        SCOPED_TRACE(std::string("beside ") + (c.beside ? "yes" : "no") + ", installed " +
                     (c.installed ? "yes" : "no"));
        // An empty expected path means that neither place holds a book. The error must then name
        // the installed place, so the user learns where one belongs.
        if (*c.found == '\0') {
            ASSERT_FALSE(found);
            EXPECT_EQ(found.error().code, data::ErrorCode::NotFound);
            EXPECT_NE(found.error().message.find("share/almanor/sample-book.json"),
                      std::string::npos)
                << found.error().message;
        } else {
            ASSERT_TRUE(found) << found.error().message;
            // Both sides are normalised because the installed place is reached from the program
            // folder: bin/../share/almanor and share/almanor must compare equal.
            EXPECT_EQ(found->lexically_normal(), (prefix.path() / c.found).lexically_normal());
        }
    }
}

TEST(SampleBookReading, ReadsEveryEntryWithItsValues) {
    TempDir dir;
    writeFile(dir.path() / "book.json", bookText());
    auto book = data::readSampleBook(dir.path() / "book.json");
    ASSERT_TRUE(book) << book.error().message;
    ASSERT_EQ(book->ingredients.size(), 1U);
    // Values stay text in field and value pairs, so "9.4" is compared as written and not as a
    // number.
    EXPECT_EQ(book->ingredients[0].values,
              (std::vector<std::pair<std::string, std::string>>{{"prot", "9.4"}}));
    EXPECT_EQ(book->ingredients[0].allergens,
              std::vector<std::string>{"Cereals containing gluten"});
    ASSERT_EQ(book->recipes.size(), 1U);
    // The recipe's "parentid" in the file arrives as its heading id, here 201.
    EXPECT_EQ(book->recipes[0].headingId, 201);
    ASSERT_EQ(book->recipes[0].lines.size(), 1U);
    EXPECT_EQ(book->recipes[0].lines[0].quan, "200.00");
    EXPECT_EQ(book->headings.size(), 1U);
    EXPECT_EQ(book->groups.size(), 1U);
}

TEST(SampleBookReading, DamagedBooksAreRefusedNamingThePlace) {
    struct Case {
        std::string text;
        std::string place;
    };
    // The first case is not complete JSON, so only the file can be named. The others are
    // well-formed JSON with a missing list or a value of the wrong kind, and the message must give
    // the path to it, with list positions counted from 0.
    const Case cases[] = {
        {"{\"groups\": [", "sample-book.json is damaged"},
        {bookText(R"("headings")", R"("heading")"), R"(no "headings")"},
        {bookText(R"("prot": "9.4")", R"("prot": 9.4)"), "ingredients[0].values.prot: not a text"},
        {bookText(R"("servings": 1)", R"("servings": 1.5)"),
         "recipes[0].servings: not a whole number"},
        {bookText(R"("portion": false)", R"("portion": "no")"),
         "recipes[0].lines[0].portion: not true or false"},
        {bookText(R"("allergens": [])", R"("allergens": "none")"),
         "recipes[0].allergens: not a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        TempDir dir;
        // The file name matters here, because the first case looks for it in the message.
        writeFile(dir.path() / "sample-book.json", c.text);
        auto book = data::readSampleBook(dir.path() / "sample-book.json");
        ASSERT_FALSE(book);
        EXPECT_EQ(book.error().code, data::ErrorCode::InvalidArgument);
        EXPECT_NE(book.error().message.find(c.place), std::string::npos) << book.error().message;
    }
    // The unnamed TempDir lives until the end of this statement, so it outlasts the read. A
    // missing file must give NotFound, unlike a damaged one, which gives InvalidArgument.
    auto missing = data::readSampleBook(TempDir().path() / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, data::ErrorCode::NotFound);
}

TEST(SampleBookWriting, ADamagedBookLeavesTheFolderAsItWas) {
    TempDir dir;
    // The damage sits in the recipe, after valid groups, ingredients and headings. Writing entries
    // while still reading the book would leave something behind and fail the last check.
    writeFile(dir.path() / "book.json", bookText(R"("name": "Dough")", R"("name": 7)"));
    const auto target = dir.path() / "data";
    std::filesystem::create_directories(target);
    auto made = data::initSampleDirectory(target, std::nullopt, dir.path() / "book.json");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, data::ErrorCode::InvalidArgument);
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST(SampleBookWriting, WritesTheBookIntoANewDataDirectory) {
    TempDir dir;
    writeFile(dir.path() / "book.json", bookText());
    // This folder is not created beforehand, unlike in the test above, so the call has to make it.
    const auto target = dir.path() / "data";
    ASSERT_TRUE(data::initSampleDirectory(target, std::nullopt, dir.path() / "book.json"));
    EXPECT_TRUE(std::filesystem::exists(target / data::kSampleMarkerFileName));
    auto db = data::Database::open(target, std::nullopt);
    ASSERT_TRUE(db);
    // One statement fetches the four counts as columns of a single row, so one step is enough. The
    // second count is 2 because heading 201 and recipe 211 are both rows of recipegroup.
    auto stmt = (*db)->connection().prepare(
        "SELECT (SELECT count(*) FROM nutridat), (SELECT count(*) FROM recipegroup), "
        "(SELECT count(*) FROM recipelist), (SELECT count(*) FROM alookup)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->step());
    EXPECT_EQ(stmt->columnInt64(0), 1);
    EXPECT_EQ(stmt->columnInt64(1), 2);
    EXPECT_EQ(stmt->columnInt64(2), 1);
    EXPECT_EQ(stmt->columnInt64(3), 1);
}
