// almanor-cli label --pdf: the label written through the report companion,
// read back with pdftotext; the JSON still on standard output.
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

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// caller's search or comparison and not here.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command line of this test (paths it made itself, no user input).
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // On POSIX std::system gives a wait status, not the exit code, so the code has to be taken out
    // of it. A command ended by a signal gives -1, which matches no exit code expected here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LabelPdf, WrittenThroughTheCompanionAndReadBack) {
    TempDir tmp;
    const std::filesystem::path data = tmp.path() / "data";
    almanor::cli::InitOptions options;
    options.sample = true;
    ASSERT_TRUE(almanor::cli::initDirectory(data, options));
    // The blank in the name makes the run depend on the quotes round each path in the command.
    const std::filesystem::path pdf = tmp.path() / "tart label.pdf";
    const std::filesystem::path json = tmp.path() / "label.json";
    const std::filesystem::path err = tmp.path() / "err.txt";
    // Standard error goes to its own file, which keeps it out of the JSON and lets a failed run
    // print its message.
    ASSERT_EQ(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                    "' 213 --pdf '" + pdf.string() + "' > '" + json.string() + "' 2> '" +
                    err.string() + "'"),
              0)
        << slurp(err);
    EXPECT_NE(slurp(json).find("\"declaration\""), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::filesystem::path text = tmp.path() / "label.txt";
    ASSERT_EQ(shell("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'"), 0);
    const std::string page = slurp(text);
    for (const char* expected :
         {"Strawberry tart", "Nutrition declaration", "Per portion (142.3 g)", "of which saturates",
          "836 kJ / 200 kcal", "Ingredients: Strawberries (35%)",
          "Contains: Cereals containing gluten, Eggs, Milk",
          "Reference intake of an average adult (8 400 kJ/2 000 kcal)", "High", "Medium", "Low",
          "Strawberry tart - Label"}) {
        // EXPECT rather than ASSERT lets one run report each missing phrase, with the whole page
        // beside it.
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
    // A refused label writes no PDF.
    const std::filesystem::path none = tmp.path() / "none.pdf";
    // A portion of 0 must end with exactly this exit code, so a crash or another kind of failure
    // does not pass for the refusal.
    EXPECT_EQ(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                    "' 213 --portion 0 --pdf '" + none.string() + "' > /dev/null 2>&1"),
              6);
    EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
