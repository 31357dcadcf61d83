// `almanor-cli calc` on one recipe (20 lines, sub-recipes four deep) of the
// scaled directory at four times (10,000 ingredients, 4,000 recipes), the
// whole program as a child process from start to exit (medians): on a server
// directory holding a copy of that data on a local server the benchmark
// starts (durable, Unix socket), against the same on the encrypted folder,
// as users' data is. Both give the same results.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../bench_support.h"
#include "../child_process.h"
#include "../scaled_data.h"
#include "throwaway_cluster.h"

using namespace almanor;

namespace {

constexpr int kScale = 4;
constexpr int kRepetitions = 9;

bench::ScaledDirectory embedded;
std::filesystem::path serverDirectory;

std::string outputFile(const char* side) {
    return (std::filesystem::temp_directory_path() / ("almanor-server-calc-" + std::string(side) +
                                                      "-" + std::to_string(::getpid()) + ".json"))
        .string();
}

bench::ChildRun runCalc(const std::filesystem::path& directory, const char* side) {
    std::map<std::string, std::string> environment;
    if (embedded.cipher) {
        environment["ALMANOR_PASS_PHRASE"] = embedded.cipher->passPhrase;
    }
    return bench::runChild(
        {ALMANOR_CLI_PROGRAM, "calc", directory.string(), std::to_string(embedded.recipeId)},
        outputFile(side), environment);
}

void measure(benchmark::State& state, const std::filesystem::path& directory, const char* side) {
    for (auto _ : state) {
        const bench::ChildRun run = runCalc(directory, side);
        if (run.status != 0) {
            state.SkipWithError("almanor-cli calc failed");
            break;
        }
        state.SetIterationTime(run.seconds);
    }
}

// The benchmark of the calculation on `directory`, timed by the child's run.
void registerCalc(const char* name, const std::filesystem::path& directory, const char* side) {
    benchmark::RegisterBenchmark(
        name, [directory, side](benchmark::State& state) { measure(state, directory, side); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    embedded = bench::scaledDirectory(kScale, true);
    bench::ThrowawayCluster cluster("calc");
    serverDirectory = bench::makeServerDirectory(cluster, "almanor_b_calc", &embedded.directory);
    // Warm: each side once before anything is timed.
    for (const auto& [directory, side] :
         {std::pair{embedded.directory, "embedded"}, std::pair{serverDirectory, "server"}}) {
        const bench::ChildRun run = runCalc(directory, side);
        if (run.status != 0) {
            std::fprintf(stderr, "almanor-cli calc on the %s directory failed:\n%s\n", side,
                         bench::readWholeFile(outputFile(side)).c_str());
            return 1;
        }
    }

    registerCalc("BM_EmbeddedCalcOneRecipe", embedded.directory, "embedded");
    registerCalc("BM_ServerCalcOneRecipe", serverDirectory, "server");
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    cluster.stop();
    std::filesystem::remove_all(serverDirectory);

    const std::string onFolder = bench::readWholeFile(outputFile("embedded"));
    const std::string onServer = bench::readWholeFile(outputFile("server"));
    std::filesystem::remove(outputFile("embedded"));
    std::filesystem::remove(outputFile("server"));
    const double folder = reporter.times["BM_EmbeddedCalcOneRecipe"];
    const double server = reporter.times["BM_ServerCalcOneRecipe"];
    if (folder <= 0 || server <= 0) {
        std::fprintf(stderr, "the calculation did not run\n");
        return 1;
    }
    if (onFolder.empty() || onFolder != onServer) {
        std::fprintf(stderr, "the recipe's results differ between the folder and the server\n");
        return 1;
    }
    std::printf("\ncalc one recipe %dx: server %.1f ms, embedded (encrypted) %.1f ms (medians)\n",
                kScale, server, folder);
    std::printf("server calc one recipe / embedded calc one recipe: %.2f (goal <= 2)\n",
                server / folder);
    return 0;
}
