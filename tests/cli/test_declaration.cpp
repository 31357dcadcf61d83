/*
 * Checks that the declaration command marks allergens in a given text by the formatting table
 * stored in the data directory, and that it refuses a missing folder or a missing text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "clirun.h"

using namespace almanor;
using almanor::testing::CliRun;
using almanor::testing::EngineDir;
using almanor::testing::runCli;
using almanor::testing::TempDir;

namespace {

TEST(CliDeclaration, PrintsTheTextWithTheDirectorysFormattingTable) {
    TempDir dir;
    const std::string target = (dir.path() / "data").string();
    EngineDir store(target);
    data::InitOptions options;
    // The directory is made with the command's own cipher settings, so that runCli can open it.
    options.cipher = cli::cipherSettings();
    ASSERT_TRUE(store.init(options));

    // Shows four cases: a plain word is marked, casein gains its allergen in brackets, E220 is
    // replaced by a name, and the already marked cream is not marked twice.
    CliRun run =
        runCli({"declaration", target, "Skimmed Milk, Eggs, casein,\r\nE220 and ^cream^ milk"});
    ASSERT_EQ(run.code, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out,
              "Skimmed ^Milk^, ^Eggs^, casein (^milk^),\r\n^sulphur dioxide^ and ^cream^ ^milk^\n");

    // What it printed comes back unchanged.
    std::string once = run.out.substr(0, run.out.size() - 1);
    EXPECT_EQ(runCli({"declaration", target, once}).out, run.out);
    // Lone line feeds come out as pairs, as the preview shows them.
    EXPECT_EQ(runCli({"declaration", target, "milk\nsalt"}).out, "^milk^\r\nsalt\n");
}

TEST(CliDeclaration, AMissingFolderIsNotFound) {
    TempDir dir;
    CliRun run = runCli({"declaration", (dir.path() / "none").string(), "milk"});
    EXPECT_EQ(run.code, cli::kExitNotFound);
    EXPECT_NE(run.err.find("does not exist"), std::string::npos);
    // The folder exists here; it is the text argument that is missing.
    EXPECT_EQ(runCli({"declaration", dir.path().string()}).code, cli::kExitUsage);
}

}  // namespace
