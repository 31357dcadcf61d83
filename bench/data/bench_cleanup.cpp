// The data cleanup as almanor-cli's "cleanup DIR" and the Clean Up screen run
// it: open (with the exclusive use of its tables), the orphan search and its
// report, then "Clean Up" (the repairs in one transaction, the removal of the
// deleted rows, VACUUM), on the 1x and 4x scaled encrypted directories. Every
// repetition of the full cleanup works on a fresh copy of the directory (the
// copy is not timed), to which the set-up added orphans of every kind and
// deleted rows; the dry run ("cleanup --dry-run": open, search, report) is
// measured too, on the directory itself, which it leaves as it is. The last
// two lines are the full cleanup's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "../bench_support.h"
#include "../scaled_data.h"
#include "data/cleanup.h"
#include "data/database.h"

using namespace almanor::data;
using almanor::bench::check;
namespace fs = std::filesystem;

namespace {

void exec(Connection& c, const std::string& sql) {
    check(c.exec(sql), sql.c_str());
}

// The scaled directory with, on a copy, what a cleanup finds: about one in a
// hundred groups, ingredients, recipes and lines made orphans (their parent,
// recipe or item gone) and as many rows of each of the six tables deleted.
struct Prepared {
    fs::path directory;
    std::optional<CipherSettings> cipher;
};

std::map<int, Prepared> gPrepared;

const Prepared& prepared(int scale) {
    if (auto it = gPrepared.find(scale); it != gPrepared.end()) {
        return it->second;
    }
    const auto scaled = almanor::bench::scaledDirectory(scale, true);
    const fs::path base =
        almanor::bench::freshTempDirectory("almanor-bench-cleanup-" + std::to_string(scale)) /
        "data";
    fs::create_directories(base);
    fs::copy(scaled.directory, base, fs::copy_options::recursive);
    {
        auto db = Database::open(base, scaled.cipher);
        check(db, "open the copy");
        Connection& c = (*db)->connection();
        auto tx = Transaction::begin(c);
        check(tx, "begin");
        // Orphans: parents and items that do not exist.
        exec(c,
             "UPDATE foodgroups SET parentid = 900000000 + id WHERE parentid <> 0 AND "
             "id % 97 = 5");
        exec(c, "UPDATE nutridat SET parentid = 910000000 + id WHERE id % 101 = 7");
        exec(c,
             "UPDATE recipegroup SET parentid = 920000000 + id WHERE parentid <> 0 AND "
             "id % 103 = 11");
        exec(c, "UPDATE recipelist SET recipeid = 930000000 + id WHERE id % 211 = 13");
        exec(c,
             "UPDATE recipelist SET itemid = 940000000 + id WHERE itemisrecipe <> 0 AND "
             "id % 107 = 17");
        exec(c,
             "UPDATE recipelist SET itemid = 950000000 + id WHERE itemisrecipe = 0 AND "
             "id % 109 = 19");
        // Deleted rows of each table: their rows' children become orphans too.
        for (const char* table :
             {"foodgroups", "nutridat", "recipegroup", "recipelist", "allergens", "alookup"}) {
            exec(c, "UPDATE " + std::string(table) + " SET _deleted = 1 WHERE id % 113 = 23");
        }
        check(tx->commit(), "commit");
    }
    return gPrepared[scale] = Prepared{base, scaled.cipher};
}

// A fresh copy of the prepared directory for one run.
fs::path freshCopy(int scale) {
    const Prepared& from = prepared(scale);
    const fs::path run = from.directory.parent_path() / "run";
    fs::remove_all(run);
    fs::copy(from.directory, run, fs::copy_options::recursive);
    return run;
}

// What "almanor-cli cleanup DIR" does: open, search, the report, Clean Up.
std::size_t cleanUp(const fs::path& directory, const std::optional<CipherSettings>& cipher) {
    auto cleanup = Cleanup::open(directory, cipher);
    check(cleanup, "open the cleanup");
    auto report = (*cleanup)->findOrphans();
    check(report, "find the orphans");
    const std::string text = report->text();
    auto result = (*cleanup)->run();
    check(result, "clean up");
    if (!result->compacted) {
        std::fprintf(stderr, "the file was not compacted\n");
        std::exit(1);
    }
    return text.size() + static_cast<std::size_t>(result->removedRows);
}

// What "almanor-cli cleanup --dry-run DIR" does: open, search, the report.
std::size_t dryRun(const fs::path& directory, const std::optional<CipherSettings>& cipher) {
    auto cleanup = Cleanup::open(directory, cipher);
    check(cleanup, "open the cleanup");
    auto report = (*cleanup)->findOrphans();
    check(report, "find the orphans");
    return report->text().size();
}

void dryRunAtScale(benchmark::State& state, int scale) {
    const Prepared& from = prepared(scale);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dryRun(from.directory, from.cipher));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void cleanupAtScale(benchmark::State& state, int scale) {
    const auto cipher = prepared(scale).cipher;
    for (auto _ : state) {
        const fs::path directory = freshCopy(scale);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cleanUp(directory, cipher));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // ALMANOR_BENCH_REPETITIONS=1 for a single, quick look.
    const char* asked = std::getenv("ALMANOR_BENCH_REPETITIONS");
    const int repetitions = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 5;
    for (int scale : {1, 4}) {
        benchmark::RegisterBenchmark(("dry_run_" + std::to_string(scale) + "x").c_str(),
                                     dryRunAtScale, scale)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions);
    }
    for (int scale : {1, 4}) {
        benchmark::RegisterBenchmark(("cleanup_" + std::to_string(scale) + "x").c_str(),
                                     cleanupAtScale, scale)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions);
    }
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int scale : {1, 4}) {
        const double seconds = reporter.times["dry_run_" + std::to_string(scale) + "x"] / 1000.0;
        if (seconds > 0) {
            std::printf("cleanup --dry-run %dx: %.3f s\n", scale, seconds);
        }
    }
    const double one = reporter.times["cleanup_1x"] / 1000.0;
    const double four = reporter.times["cleanup_4x"] / 1000.0;
    if (one > 0 && four > 0) {
        std::printf("cleanup 4x / 1x: %.2f\n", four / one);
    }
    if (one > 0) {
        std::printf("cleanup 1x: %.3f s\n", one);
    }
    for (const auto& entry : gPrepared) {
        std::error_code ignored;
        fs::remove_all(entry.second.directory.parent_path(), ignored);
    }
    return 0;
}
