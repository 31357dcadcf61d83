// almanor-cli label --market us --pdf: the Nutrition Facts label written
// through the report companion, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../data/testdir.h"
#include "cli/setup.h"

namespace {

using almanor::testing::TempDir;

// Runs the built command line program as a child process and judges it by its exit code and the
// files it leaves. The test makes a sample data directory, has the label for recipe 213 written as
// a PDF, turns that into text and looks for each expected piece of wording. It then asks for
// servings that must be refused. shell() gives the exit codes and slurp() the contents of the
// redirected output, all inside one temporary directory.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// std::system() returns a wait status, not the exit code, so the code has to be unpacked. A child
// ended by a signal has none and gives -1, which fails a check for 0.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UsLabelPdf, TheStandardFormatReadBack) {
    TempDir tmp;
    const std::filesystem::path data = tmp.path() / "data";
    almanor::cli::InitOptions options;
    options.sample = true;
    ASSERT_TRUE(almanor::cli::initDirectory(data, options));
    const std::filesystem::path pdf = tmp.path() / "tart facts.pdf";
    const std::filesystem::path json = tmp.path() / "label.json";
    const std::filesystem::path err = tmp.path() / "err.txt";
    // Each path stands in single quotes because the PDF's name holds a space. Standard output and
    // standard error go to separate files, so the JSON can be searched alone and the error text
    // shown if the run fails.
    ASSERT_EQ(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                    "' 213 --market us --serving 120 --pdf '" + pdf.string() + "' > '" +
                    json.string() + "' 2> '" + err.string() + "'"),
              0)
        << slurp(err);
    EXPECT_NE(slurp(json).find("\"servings_per_container\""), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::filesystem::path text = tmp.path() / "label.txt";
    ASSERT_EQ(shell("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'"), 0);
    const std::string page = slurp(text);
    for (const char* expected : {"Nutrition Facts",
                                 "servings per container",
                                 "Serving size",
                                 "(120g)",
                                 "Amount per serving",
                                 "Calories",
                                 "% Daily Value*",
                                 "Total Fat",
                                 "Saturated Fat",
                                 "Trans Fat",
                                 "Cholesterol",
                                 "Sodium",
                                 "Total Carbohydrate",
                                 "Dietary Fiber",
                                 "Total Sugars",
                                 "Added Sugars",
                                 "Protein",
                                 "Vitamin D",
                                 "Calcium",
                                 "Iron",
                                 "Potassium",
                                 "2,000",
                                 "(DV)",
                                 "Ingredients:",
                                 "Contains:",
                                 "Strawberry tart - Nutrition Facts"}) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
    // No per cent in the ingredient list (the warnings after it name no per cents either).
    const std::size_t list = page.find("Ingredients:");
    ASSERT_NE(list, std::string::npos);
    const std::size_t listEnd = page.find("Contains:", list);
    // The slice runs from one heading up to the next, so the per cents of the daily values
    // elsewhere on the page do not count.
    EXPECT_EQ(page.substr(list, listEnd - list).find('%'), std::string::npos);
    // A refused serving writes no PDF.
    for (const char* serving : {"0", "-5", "abc", "100000000"}) {
        const std::filesystem::path none = tmp.path() / "none.pdf";
        // Any exit code but 0 counts as the refusal; the output is dropped.
        EXPECT_NE(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                        "' 213 --market us --serving " + serving + " --pdf '" + none.string() +
                        "' > /dev/null 2>&1"),
                  0)
            << serving;
        EXPECT_FALSE(std::filesystem::exists(none)) << serving;
    }
}

}  // namespace
