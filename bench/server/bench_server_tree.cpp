// The program with its ingredient tree on the scaled directory at four times
// (10,000 ingredients with every value filled): the time to open the tree
// (its workspace, the groups, the view; medians), on a server directory
// holding a copy of that data on a local server the benchmark starts
// (durable, Unix socket), against the same on the encrypted folder, as
// users' data is. Each side is the program as a user starts it on that
// directory, with the ingredient screens only; its first open, at the start,
// is not timed.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "../bench_support.h"
#include "../ingredients/ingredient_tree_program.h"
#include "../scaled_data.h"
#include "throwaway_cluster.h"

using namespace almanor;

namespace {

constexpr int kScale = 4;
constexpr int kRepetitions = 9;

std::filesystem::path embeddedDirectory;
std::filesystem::path serverDirectory;

using Program = bench::IngredientTreeProgram;

// The program of the side being measured; the other side's is closed first.
std::unique_ptr<Program> program;

Program& programOn(const std::filesystem::path& directory) {
    if (!program || program->directory != directory) {
        program.reset();
        program = std::make_unique<Program>(directory);
    }
    return *program;
}

// The benchmark of opening the tree on `directory`.
void registerTreeOpen(const char* name, const std::filesystem::path& directory) {
    benchmark::RegisterBenchmark(
        name, [directory](benchmark::State& state) { programOn(directory).timeTreeOpen(state); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    embeddedDirectory = bench::scaledDirectory(kScale, true).directory;
    bench::ThrowawayCluster cluster("tree");
    serverDirectory = bench::makeServerDirectory(cluster, "almanor_b_tree", &embeddedDirectory);

    registerTreeOpen("BM_EmbeddedIngredientTreeOpen", embeddedDirectory);
    registerTreeOpen("BM_ServerIngredientTreeOpen", serverDirectory);
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    program.reset();
    cluster.stop();
    std::filesystem::remove_all(serverDirectory);

    const double folder = reporter.times["BM_EmbeddedIngredientTreeOpen"];
    const double server = reporter.times["BM_ServerIngredientTreeOpen"];
    if (folder <= 0 || server <= 0) {
        std::fprintf(stderr, "the tree did not open on both sides\n");
        return 1;
    }
    std::printf(
        "\ningredient tree open %dx: server %.1f ms, embedded (encrypted) %.1f ms"
        " (medians)\n",
        kScale, server, folder);
    std::printf("server ingredient tree open / embedded: %.2f (goal <= 2)\n", server / folder);
    return 0;
}
