// The label of a recipe that visits over 2,000 lines (40 lines, four levels of
// reused sub-recipes, as the calculation's benchmark builds it), against the
// calculation the label needs on its own (the totals and the percentages).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../calc/reused_recipe.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "reports/label/recipe_label.h"

namespace {

using almanor::calc::Recipe;
namespace label = almanor::reports::label;

constexpr std::int64_t kTop = almanor::bench::ReusedRecipe::kTop;
constexpr int kRepetitions = 5;

// The calculation benchmark's recipe, with declarations that hold a bold run.
struct Fixture : almanor::bench::ReusedRecipe {
    Fixture()
        : ReusedRecipe("short ^dec^",
                       [](int id) { return "full declaration of " + std::to_string(id); }) {}
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const label::LabelRecipe kRow{kTop, "Benchmark bake", label::Exact(8), 1};

void BM_Label(benchmark::State& state) {
    Recipe recipe(fixture().source);
    std::size_t lines = 0;
    for (auto _ : state) {
        const label::LabelOutcome o =
            label::makeLabel(fixture().source, recipe, kRow, label::LabelRequest{});
        if (!o.label) {
            state.SkipWithError(o.refusal.c_str());
            return;
        }
        benchmark::DoNotOptimize(o.label->lines.data());
        lines = recipe.tempList().size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Label)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// What the label asks of the calculation: the totals, then the percentages.
void BM_CalculationAlone(benchmark::State& state) {
    Recipe recipe(fixture().source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipe.calcValues(kTop, true).size());
        benchmark::DoNotOptimize(recipe.calcPercents(kTop, false).size());
    }
    state.counters["lines"] = static_cast<double>(recipe.tempList().size());
}
BENCHMARK(BM_CalculationAlone)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                const auto [it, added] = times.try_emplace(run.run_name.function_name, seconds);
                if (!added && seconds < it->second) {
                    it->second = seconds;
                }
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto time = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double labelTime = time("BM_Label");
    const double calcTime = time("BM_CalculationAlone");
    Recipe recipe(fixture().source);
    static_cast<void>(recipe.calcValues(kTop, true));
    std::printf("\nRecipe of 40 lines, 4 levels of reused sub-recipes: %zu lines visited\n",
                recipe.tempList().size());
    if (labelTime > 0 && calcTime > 0) {
        std::printf("label: %.3f ms; calculation alone: %.3f ms; ratio %.2f (goal: at most 1.5)\n",
                    labelTime * 1e3, calcTime * 1e3, labelTime / calcTime);
    }
    return 0;
}
