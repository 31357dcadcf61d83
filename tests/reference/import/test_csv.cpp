/*
 * Feeds small CSV texts to parseCsv and compares the cells, row numbers and refusals that come
 * back; cellsOf turns a Table into plain strings so a whole result can be compared at once. One
 * test drives CsvReader directly, adding pieces and then calling finish, and holds the outcome
 * against the same text parsed whole. Another calls readCsvFile in a forked child so that its peak
 * memory can be measured. Delimiter, cell limit and kept columns are passed with the call, so the
 * tests share no state.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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
        // Stops at the first text that is refused, since the next line dereferences the result.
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
    // The run of 101 bytes below is one over this limit; the quoted run of 500 shows that quoting
    // does not get round it.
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

// Read in pieces of every size, and split at every byte, the text reads as it
// does whole: the same cells, the same row numbers, the same refusals.
TEST(Csv, ReadsTheSameInPiecesSplitAnywhere) {
    CsvOptions small;
    // Low enough for short texts to cross it: the 14 letters do, and so do the 12 quoted letters
    // followed by a doubled quote, which counts as one byte and makes 13.
    small.maxCellBytes = 12;
    const std::vector<std::string> texts = {
        "\xEF\xBB\xBF"
        "a,b\r\n1,2\r\n",
        "h1,h2\n\"a\r\nb\",c\rd,e\n\n\r\n\"x\"\"y\",\n",
        "a,b,",
        "\"\"\n,,\n12\" pan,b",
        "\xEF\xBB",
        "a,\"b\"x\n",
        "a\n\"open\nstill",
        "a\nabcdefghijklmn\n",
        "a\n\"abcdefghijkl\"\"\"\n",
    };
    for (const auto& text : texts) {
        auto whole = parseCsv(text, "t.csv", small);
        // The ASSERTs here leave only this lambda, so a mismatch in one split does not stop the
        // others from being tried.
        auto same = [&](const almanor::data::Result<Table>& pieces, const std::string& how) {
            ASSERT_EQ(static_cast<bool>(whole), static_cast<bool>(pieces)) << how;
            if (!whole) {
                EXPECT_EQ(whole.error().message, pieces.error().message) << how;
                return;
            }
            EXPECT_EQ(cellsOf(*whole), cellsOf(*pieces)) << how;
            ASSERT_EQ(whole->rows.size(), pieces->rows.size()) << how;
            for (std::size_t r = 0; r < whole->rows.size(); ++r) {
                EXPECT_EQ(whole->rows[r].number, pieces->rows[r].number) << how;
            }
        };
        auto read =
            [&](const std::vector<std::string_view>& pieces) -> almanor::data::Result<Table> {
            // A new reader for each split, as it carries its state from one add to the next. Some
            // refusals come only from finish: an open quote is an error only once no more text can
            // follow.
            CsvReader reader("t.csv", small);
            for (auto piece : pieces) {
                ALMANOR_TRY(reader.add(piece));
            }
            return reader.finish();
        };
        const std::string_view all(text);
        // Pieces of 1 and 2 bytes cut through the three-byte mark at the start; 2 to 4 also shift
        // where CRLF pairs and doubled quotes fall.
        for (std::size_t size = 1; size <= 4; ++size) {
            std::vector<std::string_view> pieces;
            for (std::size_t at = 0; at < all.size(); at += size) {
                pieces.push_back(all.substr(at, size));
            }
            same(read(pieces), text + " in pieces of " + std::to_string(size));
        }
        // Both ends are included, so the first and last splits hand over an empty piece, which
        // must change nothing.
        for (std::size_t at = 0; at <= all.size(); ++at) {
            same(read({all.substr(0, at), all.substr(at)}),
                 text + " split at " + std::to_string(at));
        }
    }
}

// A file is read piece by piece: 128 MB of commas (8,000 rows of 16,000 empty
// cells) take no more memory than their rows, not the file's size.
TEST(Csv, AFileOfCommasIsNotHeldWhole) {
    // The process id keeps test programs running at the same time from writing the same file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("almanor-commas-" + std::to_string(getpid()) + ".csv");
    {
        // The stream lives in its own block so that it is flushed and closed before the fork; the
        // child then finds the whole file on disk.
        std::ofstream out(file, std::ios::binary);
        const std::string line = std::string(16000, ',') + "\n";
        for (int i = 0; i < 8000; ++i) {
            out << line;
        }
    }
    const pid_t pid = fork();
    if (pid == 0) {
        auto t = readCsvFile(file);
        // _exit skips the exit handlers and the output buffers copied from the parent, so nothing
        // is printed twice. The row count goes back as the exit status, the child's memory being
        // its own.
        _exit(t && t->rows.size() == 8000 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // Gives the usage of this one child, so memory that earlier tests took at their peak is not
    // counted.
    wait4(pid, &status, 0, &usage);
    // Removed before the assertions, which would otherwise leave the large file behind on failure.
    std::filesystem::remove(file);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The test program itself takes a few MiB; the file would take 128.
    EXPECT_LT(usage.ru_maxrss, 48 * 1024) << usage.ru_maxrss << " KiB";
}

// Columns the first row does not choose keep no text, but the rows keep their
// widths and the first row is kept whole.
TEST(Csv, KeepsOnlyTheColumnsTheFirstRowChooses) {
    CsvOptions options;
    // Called with the first row, it answers with one flag per column: here false, true, false,
    // true.
    options.keepColumns = [](const RowCells& first) {
        std::vector<bool> kept(first.size(), false);
        for (std::size_t i = 0; i < first.size(); ++i) {
            kept[i] = first.view(i) == "food" || first.view(i) == "value";
        }
        return kept;
    };
    // The third row has a fifth cell, beyond the four flags: its text is dropped but the row still
    // counts five cells.
    auto t = parseCsv("id,food,note,value\n1,A,x,2.5\n2,B,\"y\",3,extra\n,,z,\n", "t.csv", options);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(cellsOf(*t), (Rows{{"id", "food", "note", "value"},
                                 {"", "A", "", "2.5"},
                                 {"", "B", "", "3", ""},
                                 {"", "", "", ""}}));
    // Of the four cells in this row only "A" and "2.5" are stored; the dropped ones read as empty.
    EXPECT_EQ(t->rows[1].cells.stored(), 2u);
}
