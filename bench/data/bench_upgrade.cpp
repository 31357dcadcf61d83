// The upgrade of a 4.0-structure data directory with 10,000 ingredients and
// 2,000 recipes of 20 lines, against a plain copy of its database file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "../bench_support.h"
#include "../sample_rows.h"
#include "../user_cipher.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "data/upgrade.h"

using namespace almanor::data;
using almanor::bench::check;

namespace {

constexpr int kIngredients = 10000;
constexpr int kRecipes = 2000;
// With 2,000 recipes this makes 40,000 recipe lines.
constexpr int kLinesPerRecipe = 20;

// The template and all working copies lie under this one folder, so main clears everything with a
// single removal.
std::filesystem::path root() {
    static const std::filesystem::path dir = [] {
        auto path = almanor::bench::freshTempDirectory("almanor-bench-upgrade");
        std::filesystem::create_directories(path / "template");
        return path;
    }();
    return dir;
}

// The 4.0 database, made once.
std::filesystem::path templateDirectory() {
    // The database object is closed when the lambda returns, before freshCopy copies its file. The
    // template itself is not upgraded; the benchmarks work on copies.
    static const std::filesystem::path dir = [] {
        auto path = root() / "template";
        // Structure version 40 is the starting point; the upgrade benchmarks expect 42 at the end.
        auto db = Database::create(path, almanor::bench::userCipher(), structureAtVersion(40));
        check(db, "cannot create");
        Connection& c = (*db)->connection();
        auto tx = Transaction::begin(c);
        check(c.exec("INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'All', 5)"),
              "group");
        // The parent, group 1, and the image are literals in the SQL, so only four placeholders
        // come before the nutrient values.
        auto items = c.prepare(almanor::bench::nutridatInsertSql(
            "id, parentid, name, image, shortdec, fulldec", "?,1,?,3,?,?"));
        std::mt19937 random(42);
        std::uniform_int_distribution<int> amount(0, 99999);
        for (int i = 1; i <= kIngredients; ++i) {
            check(items->reset(), "reset");
            check(items->bind(1, std::int64_t{i}), "bind");
            check(items->bind(2, std::string_view("Ingredient " + std::to_string(i))), "bind");
            check(items->bind(3, std::string_view("Ingredient")), "bind");
            check(items->bind(4, std::string_view("Ingredient " + std::to_string(i) + " (milk)")),
                  "bind");
            // Parameters 1 to 4 are bound above, so the nutrient values begin at 5.
            int column = 5;
            for (std::size_t f = 0; f < kNutrientFields.size(); ++f) {
                // Two draws make one value: 12345 for the whole part and 678 for the decimal give
                // "123.8".
                check(items->bind(column++,
                                  std::string_view(std::to_string(amount(random) / 100) + "." +
                                                   std::to_string(amount(random) % 10))),
                      "bind");
            }
            check(items->run(), "ingredient");
        }
        auto recipes = c.prepare(
            "INSERT INTO recipegroup (id, parentid, name, image, servings) VALUES (?, 0, ?, 2, 4)");
        auto lines = c.prepare(
            "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan, portion)"
            " VALUES (?, ?, ?, 0, ?, 0)");
        // The id counts on across recipes, from 1 to 40000, so no two lines share one.
        std::int64_t lineId = 0;
        for (int r = 1; r <= kRecipes; ++r) {
            check(recipes->reset(), "reset");
            check(recipes->bind(1, std::int64_t{r}), "bind");
            check(recipes->bind(2, std::string_view("Recipe " + std::to_string(r))), "bind");
            check(recipes->run(), "recipe");
            for (int l = 0; l < kLinesPerRecipe; ++l) {
                check(lines->reset(), "reset");
                check(lines->bind(1, ++lineId), "bind");
                check(lines->bind(2, std::int64_t{r}), "bind");
                // Each recipe takes 20 ingredients in a row: recipe 1 starts at 21, and recipe 500
                // wraps round to 1. The result stays within 1 to 10000, so each line points to an
                // ingredient that exists, and each ingredient is used four times.
                check(lines->bind(3, std::int64_t{1 + (r * kLinesPerRecipe + l) % kIngredients}),
                      "bind");
                check(lines->bind(4, amount(random) / 100.0), "bind");
                check(lines->run(), "line");
            }
        }
        check(tx->commit(), "commit");
        return path;
    }();
    return dir;
}

std::filesystem::path freshCopy(const char* name) {
    auto target = root() / name;
    // The old folder must go first: copy_file without options fails if the target file is already
    // there, and an upgraded database would not do for another upgrade.
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(templateDirectory() / kDatabaseFileName, target / kDatabaseFileName);
    return target;
}

void BM_CopyDatabaseFile(benchmark::State& state) {
    // This builds the template before the loop, so that the first timed pass does not include it.
    templateDirectory();
    for (auto _ : state) {
        // The time covers clearing the previous copy and creating the folder as well as copying
        // the file.
        freshCopy("copy");
    }
}
BENCHMARK(BM_CopyDatabaseFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Upgrade40To42(benchmark::State& state) {
    templateDirectory();
    for (auto _ : state) {
        // Each pass needs a database still at version 40, and making that copy is kept out of the
        // time.
        state.PauseTiming();
        auto dir = freshCopy("upgrade");
        state.ResumeTiming();
        // Given a directory and a cipher, the call also has to open the database, so the key
        // derivation counts here. BM_UpgradeOpenDatabase measures the work without it.
        auto report = verifyStructures(dir, almanor::bench::userCipher());
        // The version is checked too, so that a pass which left the database at the old structure
        // is not taken for a measurement.
        if (!report || !report->ok || report->versionAfter != 42) {
            state.SkipWithError("the upgrade failed");
            return;
        }
    }
}
BENCHMARK(BM_Upgrade40To42)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenDatabase(benchmark::State& state) {
    // One copy serves all passes, since they only open it. The database closes at the end of each
    // pass, within the time.
    auto dir = freshCopy("open");
    for (auto _ : state) {
        auto db = Database::open(dir, almanor::bench::userCipher());
        benchmark::DoNotOptimize(db.ok());
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

void BM_UpgradeOpenDatabase(benchmark::State& state) {
    for (auto _ : state) {
        // Copying and opening happen while the timer is stopped, which leaves the verification
        // and, at the end of the pass, the closing of the database. The first copy also builds the
        // template here if no earlier benchmark did.
        state.PauseTiming();
        auto dir = freshCopy("upgrade");
        auto db = Database::open(dir, almanor::bench::userCipher());
        state.ResumeTiming();
        auto report = verifyStructures(**db);
        if (!report || !report->ok || report->versionAfter != 42) {
            state.SkipWithError("the upgrade failed");
            return;
        }
    }
}
BENCHMARK(BM_UpgradeOpenDatabase)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto upgrade = reporter.times.find("BM_Upgrade40To42");
    auto copy = reporter.times.find("BM_CopyDatabaseFile");
    // Either benchmark can be missing in a filtered run, and the copy's time is the divisor, so
    // both are checked before printing.
    if (upgrade != reporter.times.end() && copy != reporter.times.end() && copy->second > 0) {
        std::printf(
            "\nupgrade 4.0\u21924.2: %.1f ms; copy of the database file: %.1f ms; ratio %.2f"
            " (goal <= 5)\n",
            upgrade->second, copy->second, upgrade->second / copy->second);
    }
    auto open = reporter.times.find("BM_OpenDatabase");
    auto steps = reporter.times.find("BM_UpgradeOpenDatabase");
    // Three results are needed: the opening time and the steps are printed on their own, and the
    // copy is the divisor of the ratio.
    if (open != reporter.times.end() && steps != reporter.times.end() &&
        copy != reporter.times.end() && copy->second > 0) {
        std::printf(
            "of which opening the encrypted database (key derivation): %.1f ms; utilities and"
            " steps on the open database: %.1f ms; ratio of these to the copy %.2f\n",
            open->second, steps->second, steps->second / copy->second);
    }
    std::error_code ec;
    // With the error code a failed size query only drops this line instead of throwing. The size
    // is read before the folder is removed below.
    auto size = std::filesystem::file_size(templateDirectory() / kDatabaseFileName, ec);
    if (!ec) {
        std::printf("database file: %.1f MB\n", static_cast<double>(size) / 1e6);
    }
    std::filesystem::remove_all(root());
    return 0;
}
