// Tables made to hurt the importer: each is refused (or imported) with a
// message naming the place, in a child process whose memory and processor
// time are bounded by resource limits, and leaves no folder behind.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "reference/import/xlsx.h"
#include "xlsx_writer.h"

using namespace almanor;
using namespace almanor::reference;

namespace {

constexpr rlim_t kMemoryLimit = rlim_t{768} << 20;  // address space of the child
constexpr rlim_t kProcessorSeconds = 20;

// What a run in the child came to: refused (with its message), imported, or
// ended by a signal or a limit (a crash, memory or time exhausted).
struct ChildOutcome {
    enum Kind { Refused, Imported, Died } kind = Died;
    std::string message;
};

// Runs `work` in a forked child under the limits; `work` writes its message
// into the file it is given and returns true when it imported.
ChildOutcome inLimitedChild(const std::filesystem::path& messageFile,
                            const std::function<bool(const std::filesystem::path&)>& work) {
    std::filesystem::remove(messageFile);
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit memory{kMemoryLimit, kMemoryLimit};
        rlimit processor{kProcessorSeconds, kProcessorSeconds};
        setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CPU, &processor);
        bool imported = false;
        try {
            imported = work(messageFile);
        } catch (...) {
            _exit(3);
        }
        _exit(imported ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildOutcome outcome;
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 1) {
        outcome.kind = WEXITSTATUS(status) == 0 ? ChildOutcome::Refused : ChildOutcome::Imported;
    }
    std::ifstream in(messageFile);
    std::getline(in, outcome.message, '\0');
    return outcome;
}

// A workbook of one sheet "S" with the given sheet and shared strings parts.
void writeOneSheetBook(const std::filesystem::path& file, const std::string& sheet,
                       const std::string& strings = {}) {
    std::vector<std::pair<std::string, std::string>> entries = {
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" id=\"r1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/></Relationships>"},
        {"xl/s.xml", sheet}};
    if (!strings.empty()) {
        entries.emplace_back("xl/sharedStrings.xml", strings);
    }
    almanor::testing::writeZip(file, entries);
}

std::string sheetOf(const std::string& rows) {
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

const char* kHeading =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c>"
    "<c r=\"B1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>";

class HostileTables : public almanor::testing::ImportFixture {
  protected:
    // Imports `table` in a limited child: its outcome and message.
    ChildOutcome importLimited(const std::filesystem::path& table) {
        const auto m = map(R"({"code": "Code", "name": "Name"})");
        return inLimitedChild(folder() / "message.txt", [&](const std::filesystem::path& out) {
            auto r = reference::importReference(table, target(), m, {});
            std::ofstream(out) << (r ? std::to_string(r->foods) + " foods" : r.error().message);
            return r && r->written;
        });
    }
};

struct HostileCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* expected;  // in the refusal
};

}  // namespace

TEST_F(HostileTables, AreRefusedNamingThePlaceWithinBoundedMemoryAndTime) {
    const std::vector<HostileCase> cases = {
        {"entities declared and expanded",
         [](const std::filesystem::path& f) {
             std::string laughs = "<!DOCTYPE sst [<!ENTITY a \"lol\">";
             for (int i = 1; i < 10; ++i) {
                 const std::string p(1, static_cast<char>('a' + i - 1));
                 const std::string n(1, static_cast<char>('a' + i));
                 laughs += "<!ENTITY " + n + " \"" + std::string() + "&" + p + ";&" + p + ";&" + p +
                           ";&" + p + ";&" + p + ";&" + p + ";&" + p + ";&" + p + ";\">";
             }
             laughs += "]><sst><si><t>&j;</t></si></sst>";
             writeOneSheetBook(f, sheetOf(kHeading), laughs);
         },
         "xl/sharedStrings.xml has a document type declaration"},
        {"an external entity",
         [](const std::filesystem::path& f) {
             writeOneSheetBook(f,
                               "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                   sheetOf(std::string(kHeading) +
                                           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>1</t>"
                                           "</is></c><c r=\"B2\" t=\"inlineStr\"><is><t>&x;</t>"
                                           "</is></c></row>"));
         },
         "xl/s.xml has a document type declaration"},
        {"a shared string nesting 300,000 runs",
         [](const std::filesystem::path& f) {
             std::string deep = "<sst><si>";
             for (int i = 0; i < 300000; ++i) {
                 deep += "<r>";
             }
             writeOneSheetBook(f, sheetOf(kHeading), deep);
         },
         "xl/sharedStrings.xml nests elements more than 64 deep"},
        {"a cell of 100 MB",
         [](const std::filesystem::path& f) {
             std::ofstream(f, std::ios::binary)
                 << "Code,Name\n1," << std::string(100'000'000, 'x') << "\n";
         },
         "row 2, column 2: the cell holds more than 1 MiB of text"},
        {"a million columns",
         [](const std::filesystem::path& f) {
             std::string heading = "Code,Name";
             for (int i = 0; i < 1'000'000; ++i) {
                 heading += ",c";
             }
             std::ofstream(f, std::ios::binary) << heading << "\n1,Oats\n";
         },
         "row 1, column 16385: the row has more than 16384 columns"},
        {"a name that is not UTF-8",
         [](const std::filesystem::path& f) {
             std::ofstream(f, std::ios::binary) << "Code,Name\n1,Cr\xE8me\n";
         },
         "row 2, column 2 \"Name\": not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool csv = std::string(c.expected).find("xl/") == std::string::npos;
        const auto table = folder() / (csv ? "hostile.csv" : "hostile.xlsx");
        c.make(table);
        auto outcome = importLimited(table);
        EXPECT_EQ(outcome.kind, ChildOutcome::Refused) << outcome.message;
        EXPECT_NE(outcome.message.find(c.expected), std::string::npos) << outcome.message;
        EXPECT_NE(outcome.message.find(table.string()), std::string::npos) << outcome.message;
        EXPECT_TRUE(leftovers().empty());
        std::filesystem::remove(table);
    }
}

TEST_F(HostileTables, AZipBombIsRefusedAsItUnpacksNotHeldInMemory) {
    const auto table = folder() / "bomb.xlsx";
    // 64 MiB of blanks pack into a few hundred kilobytes; a limit of 16 MiB on the part.
    writeOneSheetBook(table, sheetOf(std::string(kHeading) + std::string(64 << 20, ' ')));
    auto outcome = inLimitedChild(folder() / "message.txt", [&](const std::filesystem::path& out) {
        XlsxLimits limits;
        limits.maxPartBytes = std::size_t{16} << 20;
        auto book = Workbook::open(table, limits);
        auto sheet = book ? (*book)->sheet("S") : data::Result<Table>(book.error());
        std::ofstream(out) << (sheet ? "read" : sheet.error().message);
        return static_cast<bool>(sheet);
    });
    EXPECT_EQ(outcome.kind, ChildOutcome::Refused) << outcome.message;
    EXPECT_NE(outcome.message.find("xl/s.xml unpacks to more than 16 MiB"), std::string::npos)
        << outcome.message;
}

// Sparse rows cost the cells they hold: a cell at the last column (XFD) of
// every row is one cell, not 16,384.
TEST_F(HostileTables, RowsWithACellAtTheLastColumnImportInBoundedMemory) {
    std::string rows = kHeading;
    for (int r = 2; r <= 10001; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                "\" t=\"inlineStr\"><is><t>Food " + n + "</t></is></c><c r=\"XFD" + n +
                "\"><v>1</v></c></row>";
    }
    const auto table = folder() / "wide.xlsx";
    writeOneSheetBook(table, sheetOf(rows));
    auto outcome = importLimited(table);
    EXPECT_EQ(outcome.kind, ChildOutcome::Imported) << outcome.message;
    EXPECT_EQ(outcome.message, "10000 foods");
}

TEST_F(HostileTables, ACsvOfNothingButCommasTakesNoMoreThanItsCells) {
    const auto table = folder() / "commas.csv";
    {
        std::ofstream out(table, std::ios::binary);
        out << "Code,Name\n";
        const std::string line = std::string(16000, ',') + "\n";
        for (int i = 0; i < 4000; ++i) {  // 64 MB of commas: 64 million empty cells
            out << line;
        }
    }
    // Read to the end (not refused as too large for memory): no food in it, nothing written.
    auto outcome = importLimited(table);
    EXPECT_EQ(outcome.kind, ChildOutcome::Refused) << outcome.message;
    EXPECT_EQ(outcome.message, "0 foods");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(HostileTables, ACsvOfShortRowsOfCommasTakesNoMoreThanItsCount) {
    const auto table = folder() / "comma-rows.csv";
    {
        std::ofstream out(table, std::ios::binary);
        out << "Code,Name\n";
        const std::string lines = [] {
            std::string block;
            for (int i = 0; i < 4096; ++i) {
                block += ",\n";
            }
            return block;
        }();
        for (int i = 0; i < 8192; ++i) {  // 64 MB: 33 million rows of two empty cells
            out << lines;
        }
        out << "F1,Flour\n";
    }
    auto outcome = importLimited(table);
    EXPECT_EQ(outcome.kind, ChildOutcome::Imported) << outcome.message;
    EXPECT_EQ(outcome.message, "1 foods");
    // Those rows are data rows without a code, checked in their place.
    auto summary = reference::importReference(
        write("few.csv", "Code,Name,Note\nA,Apple,x\n,,\n,,\n,,\nB,Pear,y\n"), folder() / "few",
        map(R"({"code": "Code", "name": "Name"})"), {});
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(summary->foods, 2u);
    EXPECT_EQ(summary->rowsWithoutCode, 3u);
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"Code,Name,Note\nA,Apple,x\n,,\n,\n,\nB,Pear\n",
         "row 4: the row has 2 cells, the heading row 3"},
        {"Code,Name,Note\nA,Apple\n,\n", "row 2: the row has 2 cells"},
    };
    for (const auto& [text, expected] : refused) {
        auto r = reference::importReference(write("short.csv", text), folder() / "other",
                                            map(R"({"code": "Code", "name": "Name"})"), {});
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.error().message.find(expected), std::string::npos) << r.error().message;
    }
}
