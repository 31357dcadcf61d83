#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../data/testdir.h"
#include "cli/commands.h"
#include "cli/setup.h"
#include "data/database.h"
#include "data/workspace.h"

using namespace almanor;
using almanor::testing::TempDir;

namespace {

struct Run {
    int code = 0;
    std::string out;
    std::string err;
};

Run runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "almanor-cli");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    std::ostringstream out;
    std::ostringstream err;
    Run run;
    run.code = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::int64_t count(const std::filesystem::path& dir, const char* table) {
    auto ws = data::Workspace::open(dir, cli::cipherSettings());
    EXPECT_TRUE(ws);
    auto c = (*ws)->use(table);
    EXPECT_TRUE(c);
    return static_cast<std::int64_t>((*c)->visibleCount());
}

}  // namespace

TEST(CliInit, CreatesAnEncryptedDirectoryWithReferenceRows) {
    TempDir dir;
    auto target = dir.path() / "data";
    Run init = runCli({"init", target.string()});
    ASSERT_EQ(init.code, cli::kExitOk) << init.err;
    EXPECT_FALSE(data::isPlainDatabaseFile(target / data::kDatabaseFileName));
    EXPECT_EQ(count(target, "allergens"), 14);
    EXPECT_EQ(count(target, "nutridat"), 0);
    EXPECT_EQ(count(target, "nlookup"), data::NUTRIDATFIELDCOUNT);
    EXPECT_EQ(count(target, "repparams"), 1);
    EXPECT_FALSE(std::filesystem::exists(target / cli::kSampleMarkerFile));

    auto ws = data::Workspace::open(target, cli::cipherSettings());
    ASSERT_TRUE(ws);
    auto fields = (*ws)->use("pfields");
    ASSERT_TRUE(fields && (*fields)->goTop());
    EXPECT_EQ((*fields)->text("code"), "NUTRIINGR");
    auto allergens = (*ws)->use("allergens");
    ASSERT_TRUE(allergens);
    for (bool more = (*allergens)->goTop(); more; more = (*allergens)->skip()) {
        EXPECT_TRUE((*allergens)->logical("mandated")) << (*allergens)->text("name");
    }
    EXPECT_GT(count(target, "allergenlookup"), 0);

    Run again = runCli({"init", target.string()});
    EXPECT_EQ(again.code, cli::kExitExists);
    EXPECT_NE(again.err.find("already exists"), std::string::npos);
}

TEST(CliInit, SampleDataIsCompleteAndMarked) {
    TempDir dir;
    Run init = runCli({"init", dir.path().string(), "--sample", "--no-encrypt"});
    ASSERT_EQ(init.code, cli::kExitOk) << init.err;
    EXPECT_TRUE(data::isPlainDatabaseFile(dir.path() / data::kDatabaseFileName));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / cli::kSampleMarkerFile));
    EXPECT_GE(count(dir.path(), "nutridat"), 30);
    EXPECT_GE(count(dir.path(), "recipelist"), 10);
    EXPECT_GT(count(dir.path(), "alookup"), 0);

    Run info = runCli({"info", dir.path().string()});
    ASSERT_EQ(info.code, cli::kExitOk) << info.err;
    EXPECT_NE(info.out.find("Database version: 4.2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Encryption: plain"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("nutridat"), std::string::npos);
}

TEST(CliErrors, BadInputGivesAClearMessageAndExitCode) {
    TempDir dir;
    Run missing = runCli({"info", (dir.path() / "nowhere").string()});
    EXPECT_EQ(missing.code, cli::kExitNotFound);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos);

    Run noDatabase = runCli({"info", dir.path().string()});
    EXPECT_EQ(noDatabase.code, cli::kExitNotFound);

    {
        std::ofstream damaged(dir.path() / data::kDatabaseFileName, std::ios::binary);
        damaged << std::string(8192, '\x5a');
    }
    Run damaged = runCli({"info", dir.path().string()});
    EXPECT_NE(damaged.code, cli::kExitOk);
    EXPECT_FALSE(damaged.err.empty());

    TempDir other;
    ASSERT_EQ(runCli({"init", other.path().string()}).code, cli::kExitOk);
    setenv("ALMANOR_PASS_PHRASE", "not the pass phrase", 1);
    Run wrongKey = runCli({"info", other.path().string()});
    unsetenv("ALMANOR_PASS_PHRASE");
    EXPECT_EQ(wrongKey.code, cli::kExitWrongKey);
    EXPECT_EQ(wrongKey.err.find("not the pass phrase"), std::string::npos);

    Run usage = runCli({"frobnicate"});
    EXPECT_EQ(usage.code, cli::kExitUsage);
}
