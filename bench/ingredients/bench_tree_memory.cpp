// The program with its ingredient tree open on the shared scaled directory
// at 16 times (40,000 ingredients with every value filled, encrypted as a
// user's data is): the resident memory of the whole process once the tree
// shows, and the time to open the tree again (its workspace, the groups,
// the view), the median of the repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <memory>

#include "../bench_support.h"
#include "../scaled_data.h"
#include "ingredient_tree_program.h"

using namespace almanor;

namespace {

constexpr int kScale = 16;

const bench::ScaledDirectory& scaled() {
    static const bench::ScaledDirectory directory = bench::scaledDirectory(kScale, true);
    return directory;
}

using Program = bench::IngredientTreeProgram;

std::unique_ptr<Program> theProgram;
long residentWithTreeKiB = 0;

Program& program() {
    if (!theProgram) {
        theProgram = std::make_unique<Program>(scaled().directory);
        residentWithTreeKiB = bench::residentKiB();
    }
    return *theProgram;
}

void BM_IngredientTreeOpen16x(benchmark::State& state) {
    program().timeTreeOpen(state);
}
BENCHMARK(BM_IngredientTreeOpen16x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    (void)scaled();  // built once, before anything is measured
    (void)program();
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theProgram.reset();
    const auto open = reporter.times.find("BM_IngredientTreeOpen16x");
    if (open != reporter.times.end()) {
        std::printf("\ningredient tree open 16x: %.1f ms\n", open->second);
    }
    std::printf("ingredient tree resident 16x: %.0f MiB\n",
                static_cast<double>(residentWithTreeKiB) / 1024.0);
    return 0;
}
