/*
 * Runs the declaration command on a folder made by init and checks how allergens in the text are
 * marked. The helper cli hands the words to cli::run and returns the exit code with both streams
 * as text. The folder must be made first, since the wording comes from its tables.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "cli/commands.h"

using namespace almanor;
using almanor::testing::TempDir;

namespace {

struct CliResult {
    int code = 0;
    std::string out;
    std::string err;
};

CliResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), "almanor-cli");
    std::vector<char*> argv;
    for (auto& a : args) {
        // These point into args, so args must not change again before run returns.
        argv.push_back(a.data());
    }
    std::ostringstream out;
    std::ostringstream err;
    CliResult run;
    // The function cli does not hide the namespace here: before :: a function name is passed over.
    run.code = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(CliDeclaration, PrintsTheTextWithTheDirectorysFormattingTable) {
    TempDir dir;
    const std::string target = (dir.path() / "data").string();
    ASSERT_EQ(cli({"init", target}).code, cli::kExitOk);

    CliResult run =
        cli({"declaration", target, "Skimmed Milk, Eggs, casein,\r\nE220 and ^cream^ milk"});
    ASSERT_EQ(run.code, cli::kExitOk) << run.err;
    // casein gains (^milk^), E220 is replaced by ^sulphur dioxide^, cream keeps its own carets,
    // and the last line feed is the command's own.
    EXPECT_EQ(run.out,
              "Skimmed ^Milk^, ^Eggs^, casein (^milk^),\r\n^sulphur dioxide^ and ^cream^ ^milk^\n");

    // What it printed comes back unchanged.
    std::string once = run.out.substr(0, run.out.size() - 1);
    EXPECT_EQ(cli({"declaration", target, once}).out, run.out);
    // Lone line feeds come out as pairs, as the preview shows them.
    EXPECT_EQ(cli({"declaration", target, "milk\nsalt"}).out, "^milk^\r\nsalt\n");
}

TEST(CliDeclaration, AMissingFolderIsNotFound) {
    TempDir dir;
    CliResult run = cli({"declaration", (dir.path() / "none").string(), "milk"});
    EXPECT_EQ(run.code, cli::kExitNotFound);
    EXPECT_NE(run.err.find("does not exist"), std::string::npos);
    EXPECT_EQ(cli({"declaration", dir.path().string()}).code, cli::kExitUsage);
}

}  // namespace
