// almanor-cli report: the PDF written through the companion almanor-report,
// read back with poppler's pdftotext and pdffonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "cli/setup.h"
#include "data/workspace.h"

namespace almanor::reports {
namespace {

using almanor::testing::TempDir;

// The code is the program's exit code, or -1 when the command did not end by a normal exit, for
// instance after a signal.
struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error, so a test notices it through
// the text it then fails to find.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command line of this test (paths it made itself, no user input).
Outcome shell(const std::filesystem::path& dir, const std::string& command) {
    // Each run overwrites the same two files, so their contents are read into the Outcome before
    // the next command starts. The single quotes cope with spaces in a path, but not with a quote
    // character in it.
    const std::string line =
        command + " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512
    // and has to be unpacked. A program the shell cannot find, such as a missing pdftotext, shows
    // up as 127.
    const int status = std::system(line.c_str());
    Outcome run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(dir / "out.txt");
    run.err = slurp(dir / "err.txt");
    return run;
}

class ReportCli : public ::testing::Test {
  protected:
    // Makes a fresh sample directory for each test and writes the two footer texts the full report
    // is checked for. The workspace is local, so it is released before the command line program
    // opens the same directory. A failed ASSERT here keeps the test body from running.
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
        ASSERT_TRUE((*params)->goTop());
        ASSERT_TRUE((*params)->replace("codetail", data::Value(std::string("Corvane Bakery Ltd"))));
        ASSERT_TRUE(
            (*params)->replace("disclaimer", data::Value(std::string("Check before serving"))));
        // Follows both replacements, so that one update covers the two fields. Its result is
        // asserted because the reports are made by another process, which sees just what was
        // stored.
        ASSERT_TRUE((*params)->tableUpdate(true, true));
    }

    // The arguments are appended as they are, so each caller quotes the paths it puts in them.
    Outcome report(const std::string& arguments) {
        return shell(tmp.path(), std::string("'") + ALMANOR_CLI_PROGRAM + "' report '" +
                                     data.string() + "' " + arguments);
    }
    // The lone dash sends the text to standard output, where shell() collects it, and -layout
    // keeps the columns side by side. EXPECT is used because ASSERT cannot return from a function
    // that has a result.
    std::string text(const std::filesystem::path& pdf) {
        const Outcome run = shell(tmp.path(), "pdftotext -layout '" + pdf.string() + "' -");
        EXPECT_EQ(run.code, 0) << run.err;
        return run.out;
    }
    std::string fonts(const std::filesystem::path& pdf) {
        return shell(tmp.path(), "pdffonts '" + pdf.string() + "'").out;
    }

    TempDir tmp;
    std::filesystem::path data;
};

TEST_F(ReportCli, FullReportOfARecipe) {
    const auto pdf = tmp.path() / "tart.pdf";
    const Outcome run = report("213 --full --pdf '" + pdf.string() + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Wrote"), std::string::npos);
    const std::string t = text(pdf);
    EXPECT_NE(t.find("Strawberry tart"), std::string::npos);
    EXPECT_NE(t.find("Full Recipe Report"), std::string::npos);
    // Expected figures like this one depend on the sample data that initDirectory writes; changing
    // recipe 213 there means changing them here.
    EXPECT_NE(t.find("1139g"), std::string::npos);  // lcTotalWeight
    EXPECT_NE(t.find("Allergens: Cereals containing gluten, Eggs, Milk"), std::string::npos);
    EXPECT_NE(t.find("Strawberries, raw"), std::string::npos);     // the ingredient list
    EXPECT_NE(t.find("34 %"), std::string::npos);                  // its share
    EXPECT_NE(t.find("826kJ"), std::string::npos);                 // energy per 100 g
    EXPECT_NE(t.find("Corvane Bakery Ltd"), std::string::npos);    // Section A
    EXPECT_NE(t.find("Check before serving"), std::string::npos);  // Section B
    EXPECT_NE(t.find("Page 1 of"), std::string::npos);
    // The extracted text does not show the typeface, so the font list is what tells that bold
    // print reached the PDF.
    EXPECT_NE(fonts(pdf).find("Bold"), std::string::npos);
    // Qt starts some of its warnings with this name; none of them may end up in front of the user.
    EXPECT_EQ(run.err.find("QStandardPaths"), std::string::npos) << run.err;
}

TEST_F(ReportCli, StandardAndIngredientReportsOnLetter) {
    const auto standard = tmp.path() / "standard.pdf";
    // Without --full a recipe id gives the standard report.
    ASSERT_EQ(report("216 --page-size Letter --pdf '" + standard.string() + "'").code, 0);
    const std::string s = text(standard);
    EXPECT_NE(s.find("Beef lasagne"), std::string::npos);
    EXPECT_NE(s.find("Grammes"), std::string::npos);
    EXPECT_NE(s.find("Per 100 g"), std::string::npos);
    const Outcome info = shell(tmp.path(), "pdfinfo '" + standard.string() + "'");
    // pdfinfo gives the size in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NE(info.out.find("612 x 792"), std::string::npos) << info.out;  // Letter

    const auto ingredient = tmp.path() / "ingredient.pdf";
    const Outcome run = report("--ingredient 101 --pdf '" + ingredient.string() + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string i = text(ingredient);
    EXPECT_NE(i.find("Ingredient Report"), std::string::npos);
    EXPECT_NE(i.find("Labelling energy"), std::string::npos);
    EXPECT_NE(i.find("Total phytosterols"), std::string::npos);
    const Outcome a4 = shell(tmp.path(), "pdfinfo '" + ingredient.string() + "'");
    // No page size was asked for in this run, so A4 is the default.
    EXPECT_NE(a4.out.find("(A4)"), std::string::npos) << a4.out;
}

TEST_F(ReportCli, BadInputWritesNothing) {
    const auto pdf = tmp.path() / "x.pdf";
    struct Case {
        std::string arguments;
        int code;
        std::string says;
    };
    // Three kinds of failure are told apart by exit code: an id that leads to nothing, even one
    // that is no number; options that exclude each other; and a file that cannot be written.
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
        // The first six cases share this path and nothing deletes it, so a file written by one
        // would also fail the cases after it. The last case writes elsewhere and is covered after
        // the loop.
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.arguments;
    }
    // The missing folders of the output path must not be created on the way to the error.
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
    // Same folder and file name as before, now with a valid layout, so the earlier failure came
    // from the contents and not from the option.
    ASSERT_EQ(
        report("213 --full --templates '" + own.string() + "' --pdf '" + pdf.string() + "'").code,
        0);
    EXPECT_NE(text(pdf).find("Our own layout for Strawberry tart"), std::string::npos);
}

}  // namespace
}  // namespace almanor::reports
