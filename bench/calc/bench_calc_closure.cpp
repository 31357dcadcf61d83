// `almanor-cli calc` on one recipe (20 lines, sub-recipes four deep, the same
// rows at every scale) in the encrypted data directory of a user's size (1x:
// 2,500 ingredients, 1,000 recipes) and in the one sixteen times as large:
// the real program as a child process, its wall time from start to exit
// (medians), and at 16x the most memory it held (the child's peak resident
// set). A calculation that reads only the recipe's closure costs the same at
// every scale.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../child_process.h"
#include "../scaled_data.h"

namespace {

using almanor::bench::ChildRun;
using almanor::bench::ScaledDirectory;

constexpr int kRepetitions = 9;

// Runs almanor-cli calc DIR ID with its output into `output` (its errors
// where this process's go).
ChildRun runCalc(const ScaledDirectory& data, const std::string& output) {
    std::map<std::string, std::string> environment;
    if (data.cipher) {
        environment["ALMANOR_PASS_PHRASE"] = data.cipher->passPhrase;
    }
    return almanor::bench::runChild(
        {ALMANOR_CLI_PROGRAM, "calc", data.directory.string(), std::to_string(data.recipeId)},
        output, environment, std::nullopt);
}

std::string outputFile(int scale) {
    return (std::filesystem::temp_directory_path() /
            ("almanor-calc-closure-" + std::to_string(scale) + "-" + std::to_string(::getpid()) +
             ".json"))
        .string();
}

std::vector<long> peaks16;

void BM_CalcOneRecipe(benchmark::State& state, int scale) {
    const ScaledDirectory data = almanor::bench::scaledDirectory(scale, true);
    const std::string output = outputFile(scale);
    for (auto _ : state) {
        const ChildRun run = runCalc(data, output);
        if (run.status != 0) {
            state.SkipWithError("almanor-cli calc failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        if (scale == 16) {
            peaks16.push_back(run.peakKiB);
        }
    }
}
BENCHMARK_CAPTURE(BM_CalcOneRecipe, x1, 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalcOneRecipe, x16, 16)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both directories exist before anything is timed.
    almanor::bench::scaledDirectory(1, true);
    almanor::bench::scaledDirectory(16, true);
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double one = reporter.times["BM_CalcOneRecipe/x1"];
    const double sixteen = reporter.times["BM_CalcOneRecipe/x16"];
    const std::string at1 = almanor::bench::readWholeFile(outputFile(1));
    const std::string at16 = almanor::bench::readWholeFile(outputFile(16));
    std::filesystem::remove(outputFile(1));
    std::filesystem::remove(outputFile(16));
    if (one <= 0 || sixteen <= 0 || peaks16.empty()) {
        std::fprintf(stderr, "the calculation did not run\n");
        return 1;
    }
    if (at1.empty() || at1 != at16) {
        std::fprintf(stderr, "the recipe's results differ between the scales\n");
        return 1;
    }
    const long peak = *std::max_element(peaks16.begin(), peaks16.end());
    std::printf("\ncalc one recipe 1x: %.1f ms, 16x: %.1f ms (medians)\n", one, sixteen);
    std::printf("calc one recipe 16x / 1x: %.2f (goal <= 1.3)\n", sixteen / one);
    std::printf("calc one recipe 16x: %.1f MiB (goal < 40)\n", static_cast<double>(peak) / 1024.0);
    return 0;
}
