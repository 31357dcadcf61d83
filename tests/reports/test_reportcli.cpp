// almanor-cli report: the PDF written through the companion almanor-report,
// read back with poppler's pdftotext and pdffonts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "cli/setup.h"
#include "data/workspace.h"

namespace almanor::reports {
namespace {

using almanor::testing::TempDir;

// Runs the command line program as a separate process on a fresh copy of the sample data and
// judges it by its exit code, its two output streams and the PDF it leaves. SetUp fills the data
// folder, report() or shell() runs a command, and text() and fonts() read the PDF back. Runs of
// one test share the same two capture files, so they must follow one another; an Outcome keeps its
// own copy of the texts. The later tests also call the companion directly or kill its parent, and
// check which files remain.
struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command line of this test (paths it made itself, no user input).
Outcome shell(const std::filesystem::path& dir, const std::string& command) {
    // The redirections are appended to the command text, so they belong to its last simple
    // command: for "printf ... | program" the output of the program is captured, not that of
    // printf. The quotes allow spaces in the folder's path, but not a single quote.
    const std::string line =
        command + " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(line.c_str());
    Outcome run;
    // A shell that did not exit normally gives -1, which matches none of the expected exit codes.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(dir / "out.txt");
    run.err = slurp(dir / "err.txt");
    return run;
}

// GoogleTest builds a new fixture for each test, so no test sees the files of another. A failed
// ASSERT in SetUp also keeps the test body from running.
class ReportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        data = tmp.path() / "data";
        cli::InitOptions options;
        options.sample = true;
        options.cipher = cli::cipherSettings();
        ASSERT_TRUE(cli::initDirectory(data, options));
        auto ws = data::Workspace::open(data, cli::cipherSettings());
        ASSERT_TRUE(ws);
        auto params = (*ws)->use("repparams");
        ASSERT_TRUE(params);
        // The two texts set here are the ones FullReportOfARecipe looks for in the PDF.
        // tableUpdate comes after both replacements, and all of it before the separate program
        // opens the folder.
        ASSERT_TRUE((*params)->goTop());
        ASSERT_TRUE((*params)->replace("codetail", data::Value(std::string("Corvane Bakery Ltd"))));
        ASSERT_TRUE(
            (*params)->replace("disclaimer", data::Value(std::string("Check before serving"))));
        ASSERT_TRUE((*params)->tableUpdate(true, true));
    }

    // The arguments go into the shell line as they are, after the data folder, so callers quote
    // their own paths, as in "213 --full --pdf '...'".
    Outcome report(const std::string& arguments) {
        return shell(tmp.path(), std::string("'") + ALMANOR_CLI_PROGRAM + "' report '" +
                                     data.string() + "' " + arguments);
    }
    // The final "-" makes pdftotext print to its standard output, where shell() can capture it.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    std::string text(const std::filesystem::path& pdf) {
        const Outcome run = shell(tmp.path(), "pdftotext -layout '" + pdf.string() + "' -");
        EXPECT_EQ(run.code, 0) << run.err;
        return run.out;
    }
    // The exit code is not checked here: a failed run simply lacks the font name that the caller
    // looks for.
    std::string fonts(const std::filesystem::path& pdf) {
        return shell(tmp.path(), "pdffonts '" + pdf.string() + "'").out;
    }

    TempDir tmp;
    // Shares its name with the namespace data. data::Workspace still resolves, because name lookup
    // before "::" ignores variables.
    std::filesystem::path data;
};

TEST_F(ReportCli, FullReportOfARecipe) {
    const auto pdf = tmp.path() / "tart.pdf";
    const Outcome run = report("213 --full --pdf '" + pdf.string() + "'");
    // Fatal, since without a PDF the checks below would only add noise.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Wrote"), std::string::npos);
    const std::string t = text(pdf);
    EXPECT_NE(t.find("Strawberry tart"), std::string::npos);
    EXPECT_NE(t.find("Full Recipe Report"), std::string::npos);
    EXPECT_NE(t.find("1139g"), std::string::npos);  // lcTotalWeight
    EXPECT_NE(t.find("Allergens: Cereals containing gluten, Eggs, Milk"), std::string::npos);
    EXPECT_NE(t.find("Strawberries, raw"), std::string::npos);     // the ingredient list
    EXPECT_NE(t.find("34 %"), std::string::npos);                  // its share
    EXPECT_NE(t.find("826kJ"), std::string::npos);                 // energy per 100 g
    EXPECT_NE(t.find("Corvane Bakery Ltd"), std::string::npos);    // Section A
    EXPECT_NE(t.find("Check before serving"), std::string::npos);  // Section B
    EXPECT_NE(t.find("Page 1 of"), std::string::npos);
    // pdffonts lists the fonts by name, so this shows that bold type reached the PDF and was not
    // replaced by the regular face.
    EXPECT_NE(fonts(pdf).find("Bold"), std::string::npos);
    // Qt prefixes its complaints about the runtime directory with this class name; they must not
    // reach the user's terminal.
    EXPECT_EQ(run.err.find("QStandardPaths"), std::string::npos) << run.err;
}

TEST_F(ReportCli, StandardAndIngredientReportsOnLetter) {
    const auto standard = tmp.path() / "standard.pdf";
    ASSERT_EQ(report("216 --page-size Letter --pdf '" + standard.string() + "'").code, 0);
    const std::string s = text(standard);
    EXPECT_NE(s.find("Beef lasagne"), std::string::npos);
    EXPECT_NE(s.find("Grammes"), std::string::npos);
    EXPECT_NE(s.find("Per 100 g"), std::string::npos);
    const Outcome info = shell(tmp.path(), "pdfinfo '" + standard.string() + "'");
    // Page sizes are given in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NE(info.out.find("612 x 792"), std::string::npos) << info.out;  // Letter

    const auto ingredient = tmp.path() / "ingredient.pdf";
    // No page size is passed this time, so the A4 check below covers the default.
    const Outcome run = report("--ingredient 101 --pdf '" + ingredient.string() + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string i = text(ingredient);
    EXPECT_NE(i.find("Ingredient Report"), std::string::npos);
    EXPECT_NE(i.find("Labelling energy"), std::string::npos);
    EXPECT_NE(i.find("Total phytosterols"), std::string::npos);
    const Outcome a4 = shell(tmp.path(), "pdfinfo '" + ingredient.string() + "'");
    EXPECT_NE(a4.out.find("(A4)"), std::string::npos) << a4.out;
}

TEST_F(ReportCli, BadInputWritesNothing) {
    const auto pdf = tmp.path() / "x.pdf";
    struct Case {
        std::string arguments;
        int code;
        std::string says;
    };
    // The cases cover unknown ids, an id that is not a number, options that exclude each other and
    // a target in a folder that does not exist. Text in place of an id counts as not found, not as
    // wrong usage.
    const Case cases[] = {
        {"999 --pdf '" + pdf.string() + "'", cli::kExitNotFound, "no recipe with id 999"},
        {"201 --pdf '" + pdf.string() + "'", cli::kExitNotFound, "no recipe with id 201"},
        {"--ingredient 9999 --pdf '" + pdf.string() + "'", cli::kExitNotFound, "no ingredient"},
        {"abc --pdf '" + pdf.string() + "'", cli::kExitNotFound, "whole number"},
        {"213 --ingredient 101 --pdf '" + pdf.string() + "'", cli::kExitUsage, "either"},
        {"--ingredient 101 --full --pdf '" + pdf.string() + "'", cli::kExitUsage, "either"},
        {"213 --pdf '" + (tmp.path() / "no" / "such" / "x.pdf").string() + "'", cli::kExitFailed,
         "could not be written"},
    };
    for (const Case& c : cases) {
        const Outcome run = report(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << "\n" << run.err;
        // All cases but the last name this same path, so a file left by one of them would show up
        // in the cases after it too.
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.arguments;
    }
    // The last case writes below a missing folder, and the program must not create that folder on
    // the way.
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "no"));
}

TEST_F(ReportCli, BrokenLayoutNamesItsLine) {
    const auto own = tmp.path() / "layouts";
    std::filesystem::create_directories(own);
    std::ofstream(own / "FULLREPORT.html") << "<h1>{{lcRecipeName}}</h1>\n{{#ingredients}}\n";
    const auto pdf = tmp.path() / "x.pdf";
    const Outcome run =
        report("213 --full --templates '" + own.string() + "' --pdf '" + pdf.string() + "'");
    EXPECT_EQ(run.code, cli::kExitFailed);
    EXPECT_NE(run.err.find("FULLREPORT.html, line 2"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The business's own layout is used when it is sound.
    std::ofstream(own / "FULLREPORT.html", std::ios::trunc)
        << "<p>Our own layout for {{lcRecipeName}}</p>";
    ASSERT_EQ(
        report("213 --full --templates '" + own.string() + "' --pdf '" + pdf.string() + "'").code,
        0);
    EXPECT_NE(text(pdf).find("Our own layout for Strawberry tart"), std::string::npos);
}

// Derived from the path of the command line program, so the tests need both programs built into
// the same folder.
const std::filesystem::path kCompanion =
    std::filesystem::path(ALMANOR_CLI_PROGRAM).parent_path() / "almanor-report";

// Tries five targets with both the report and the label command, ten runs in all. Each must fail,
// name the target in its message and not claim to have written anything; the contents are compared
// once at the end.
TEST_F(ReportCli, APdfIsNeverWrittenOntoTheDataFolderOrASpecialFile) {
    namespace fs = std::filesystem;
    const std::string database = slurp(data / "nutri.dbc");
    const fs::path fifo = tmp.path() / "pipe.pdf";
    // Nobody reads from this pipe, so a program that simply opened it for writing would block and
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link lies outside the data folder but leads to the database, so writing through it would
    // destroy the data. The comparison of nutri.dbc at the end covers this target as well.
    fs::create_symlink(data / "nutri.dbc", tmp.path() / "link.pdf");
    fs::create_directory(tmp.path() / "folder.pdf");
    // An ordinary file shows that the rule holds for the data folder's contents in general, not
    // just for the database.
    std::ofstream(data / "notes.txt") << "notes";
    const std::vector<fs::path> targets{data / "nutri.dbc", data / "notes.txt", fifo,
                                        tmp.path() / "link.pdf", tmp.path() / "folder.pdf"};
    const std::vector<std::string> commands{"report '" + data.string() + "' 213 --full",
                                            "label '" + data.string() + "' 213"};
    for (const auto& command : commands) {
        for (const auto& target : targets) {
            const std::string line = std::string("'") + ALMANOR_CLI_PROGRAM + "' " + command +
                                     " --pdf '" + target.string() + "'";
            const Outcome run = shell(tmp.path(), line);
            EXPECT_EQ(run.code, cli::kExitFailed) << line << "\n" << run.err;
            EXPECT_NE(run.err.find(target.filename().string()), std::string::npos) << line << "\n"
                                                                                   << run.err;
            EXPECT_EQ(run.out.find("Wrote"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(slurp(data / "nutri.dbc"), database);
    EXPECT_EQ(slurp(data / "notes.txt"), "notes");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "folder.pdf"));
}

// Feeds the companion directly: the HTML comes on standard input, with its length in bytes and its
// SHA-256 as arguments, so that it can tell a cut or altered report from a whole one.
TEST_F(ReportCli, TheCompanionRefusesAReportThatEndsEarlyOrArrivesDamaged) {
    const auto pdf = tmp.path() / "x.pdf";
    const std::string html = "<p>A whole report</p>";
    // sha256 of the text above
    const Outcome sum = shell(tmp.path(), "printf '%s' '" + html + "' | sha256sum | cut -c1-64");
    ASSERT_EQ(sum.code, 0);
    const std::string checksum = sum.out.substr(0, 64);
    struct Case {
        std::string input;
        std::string length;
        std::string checksum;
        std::string says;
    };
    // The first input stops after 10 of the 21 bytes, at "<p>A whole". The second changes one
    // letter and keeps the length of 21, so only the checksum can reveal it.
    const std::vector<Case> cases{
        {html.substr(0, 10), std::to_string(html.size()), checksum, "ended early"},
        {"<p>A whale report</p>", std::to_string(html.size()), checksum, "damaged"},
    };
    for (const Case& c : cases) {
        const Outcome run = shell(
            tmp.path(), "printf '%s' '" + c.input + "' | '" + kCompanion.string() + "' --pdf '" +
                            pdf.string() + "' --length " + c.length + " --sha256 " + c.checksum);
        EXPECT_EQ(run.code, cli::kExitFailed) << c.input;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    // The same call with matching length and checksum succeeds, which shows that the refusals
    // above came from the input and not from the way the companion was called.
    const Outcome whole =
        shell(tmp.path(), "printf '%s' '" + html + "' | '" + kCompanion.string() + "' --pdf '" +
                              pdf.string() + "' --length " + std::to_string(html.size()) +
                              " --sha256 " + checksum);
    EXPECT_EQ(whole.code, 0) << whole.err;
    EXPECT_NE(text(pdf).find("A whole report"), std::string::npos);
}

TEST_F(ReportCli, AKilledReportLeavesTheOldPdfAndNoCompanion) {
    namespace fs = std::filesystem;
    const fs::path pdf = tmp.path() / "out.pdf";
    const std::string old = "the old report";
    // The second round starts with whatever the first killed run left in the folder.
    for (int round = 0; round < 2; ++round) {
        std::ofstream(pdf, std::ios::trunc) << old;
        // The program runs in the background with its own output discarded, so the captured output
        // holds just the process id that echo prints.
        const Outcome started = shell(
            tmp.path(), std::string("'") + ALMANOR_CLI_PROGRAM + "' report '" + data.string() +
                            "' 211 --full --pdf '" + pdf.string() + "' >/dev/null 2>&1 & echo $!");
        const std::string pid = started.out.substr(0, started.out.find('\n'));
        // Killed as soon as its companion runs, long before the pages are laid out.
        bool companion = false;
        // pgrep -P succeeds once the process has a child. With up to 2000 tries and a pause of 2
        // ms after each failed one, the wait lasts at least 4 seconds before giving up.
        for (int i = 0; i < 2000 && !companion; ++i) {
            companion = shell(tmp.path(), "pgrep -P " + pid + " > /dev/null").code == 0;
            if (!companion) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // Signal 9 cannot be caught, so the program gets no chance to clean up or to stop its
        // companion. The kill comes before the ASSERT so that a failed test does not leave the
        // program running.
        shell(tmp.path(), "kill -9 " + pid);
        ASSERT_TRUE(companion) << "the companion never started";
        // Time enough for an orphaned companion to finish its PDF.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // The old text must survive in full: the target may change only when a finished PDF takes
        // its place.
        EXPECT_EQ(slurp(pdf), old) << "round " << round;
        const Outcome left = shell(tmp.path(), "pgrep -f '" + kCompanion.string() + "' ; true");
        EXPECT_EQ(left.out.find_first_of("0123456789"), std::string::npos) << left.out;
    }
    // What the killed runs left beside the PDF goes with the next run.
    ASSERT_EQ(report("211 --full --pdf '" + pdf.string() + "'").code, 0);
    EXPECT_NE(slurp(pdf), old);
    // Looks through the whole folder, so a leftover from either killed round is found whatever the
    // rest of its name is.
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".almanor-tmp"), std::string::npos)
            << entry.path();
    }
}

TEST_F(ReportCli, ALayoutTakesPicturesAndStyleSheetsOnlyFromItsOwnFolder) {
    namespace fs = std::filesystem;
    const fs::path own = tmp.path() / "layouts";
    fs::create_directories(own);
    // A 1x1 picture, inside the layout's folder and outside it.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
        "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    for (const fs::path& file : {own / "logo.png", tmp.path() / "outside.png"}) {
        ASSERT_EQ(shell(tmp.path(), "echo " + png + " | base64 -d > '" + file.string() + "'").code,
                  0);
    }
    // The outside files really exist, so a refusal is due to where they lie and not to a missing
    // file.
    std::ofstream(tmp.path() / "outside.css") << "p { color: red; }";
    std::ofstream(own / "own.css") << "p { color: navy; }";
    // The link's name is inside the layout's folder but its target is not, so a check of the
    // written path alone would let it through.
    fs::create_symlink(tmp.path() / "outside.png", own / "linked.png");
    const std::string outside = (tmp.path() / "outside.png").string();
    struct Case {
        std::string markup;
        std::string refused;  // "" when the layout is fine
    };
    // A refused reference must appear in the message just as the layout wrote it, so the expected
    // text repeats the markup's own path, for example "../outside.png" and not the resolved one.
    const std::vector<Case> cases{
        {"<img src=\"logo.png\">", ""},
        {"<link rel=\"stylesheet\" href=\"own.css\">", ""},  // and the text after it shows
        {"<img src=\"http://example.invalid/a.png\">", "http://example.invalid/a.png"},
        {"<img src=\"" + outside + "\">", outside},
        {"<img src=\"file://" + outside + "\">", "file://" + outside},
        {"<img src=\"../outside.png\">", "../outside.png"},
        {"<img src=\"linked.png\">", "linked.png"},
        {"<link rel=\"stylesheet\" href=\"../outside.css\">", "../outside.css"},
    };
    const fs::path pdf = tmp.path() / "x.pdf";
    for (const Case& c : cases) {
        // Removes the PDF of an accepted case, which would otherwise look like the output of a
        // refused one. Removing a file that is not there is no error.
        fs::remove(pdf);
        std::ofstream(own / "FULLREPORT.html", std::ios::trunc)
            << c.markup << "<p>Layout for {{lcRecipeName}}</p>";
        const Outcome run =
            report("213 --full --templates '" + own.string() + "' --pdf '" + pdf.string() + "'");
        // An accepted layout must also show the paragraph after the reference, with the recipe's
        // name filled in.
        if (c.refused.empty()) {
            EXPECT_EQ(run.code, 0) << c.markup << "\n" << run.err;
            EXPECT_NE(text(pdf).find("Layout for Strawberry tart"), std::string::npos);
            continue;
        }
        EXPECT_EQ(run.code, cli::kExitFailed) << c.markup;
        EXPECT_NE(run.err.find(c.refused), std::string::npos) << c.markup << "\n" << run.err;
        EXPECT_EQ(run.out.find("Wrote"), std::string::npos) << c.markup;
        // One refused reference stops the whole report; a PDF that merely lacks the picture or the
        // style would not do.
        EXPECT_FALSE(fs::exists(pdf)) << c.markup;
    }
}

}  // namespace
}  // namespace almanor::reports
