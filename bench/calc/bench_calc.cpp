// Recalculation speed of the recipe engine on a recipe of 40 lines whose
// sub-recipes nest four levels deep and are reused, so that one calcValues
// visits over 2,000 lines. Compared with its floor, measured in the same run on
// the same source: the same lines summed with each distinct ingredient parsed
// once, each sub-recipe summed once and one multiply-add per field per line.
//
// Then a shared chain: each recipe has two lines of the next, 20 levels deep,
// one ingredient at the bottom, about a million visited lines; its time and the
// most memory held at once during one calculation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "../bench_support.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "calc/value_text.h"
#include "reused_recipe.h"

namespace {

// Bytes held on the heap now and at most since the last reset.
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now = heapNow += malloc_usable_size(p);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) noexcept {
    if (p != nullptr) {
        heapNow -= malloc_usable_size(p);
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t /*size*/) noexcept {
    release(p);
}

namespace {

using almanor::calc::Int128;
using almanor::calc::kFieldCount;
using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;

constexpr std::int64_t kTop = almanor::bench::ReusedRecipe::kTop;
// The summary takes the median of the repetitions.
constexpr int kRepetitions = 9;

struct Fixture : almanor::bench::ReusedRecipe {};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::size_t visitedLines() {
    static const std::size_t count = [] {
        Recipe recipe(fixture().source);
        static_cast<void>(recipe.calcValues(kTop, true));
        return recipe.tempList().size();
    }();
    return count;
}

// The distinct lines the calculation keeps and the distinct ingredients it reads.
std::size_t distinctLines() {
    Recipe recipe(fixture().source);
    static_cast<void>(recipe.calcValues(kTop, true));
    return recipe.tempList().rows().size();
}

void BM_CalcValues(benchmark::State& state) {
    Recipe recipe(fixture().source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipe.calcValues(kTop, true).size());
        benchmark::DoNotOptimize(recipe.fieldTotals().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(visitedLines()));
    state.counters["lines"] = static_cast<double>(recipe.tempList().size());
}
BENCHMARK(BM_CalcValues)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The whole recalculation the recipe editor runs: totals, then the percentages.
void BM_CalcValuesAndPercents(benchmark::State& state) {
    Recipe recipe(fixture().source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipe.calcValues(kTop, true).size());
        benchmark::DoNotOptimize(recipe.calcPercents(kTop, false).size());
    }
    state.counters["lines"] = static_cast<double>(recipe.tempList().size());
}
BENCHMARK(BM_CalcValuesAndPercents)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Forced expansion walks every line of the tree again, as the full report does.
void BM_CalcPercents(benchmark::State& state) {
    Recipe recipe(fixture().source);
    static_cast<void>(recipe.calcValues(kTop, true));
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipe.calcPercents(kTop, true).size());
        benchmark::DoNotOptimize(recipe.tempWeights().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(visitedLines()));
    state.counters["lines"] = static_cast<double>(visitedLines());
    state.counters["components"] = static_cast<double>(recipe.tempWeights().size());
}
BENCHMARK(BM_CalcPercents)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The floor: what any calculation of these totals has to do. The lines are
// read from the same source, each distinct ingredient is fetched and its value
// texts parsed once, each sub-recipe is summed once, and every distinct line
// costs one multiply-add per field (a sub-recipe line scales the sub-recipe's
// sums by its factor). Nothing else: no value types, checks, record or texts.
class Floor {
  public:
    explicit Floor(MemoryDataSource& source) : source_(source) {}

    const std::array<Int128, kFieldCount>& run() {
        ingredients_.clear();
        recipes_.clear();
        source_.editorLines(top_);
        total_ = sum(top_);
        return total_.amount;
    }
    std::size_t ingredientCount() const { return ingredients_.size(); }

  private:
    struct Sums {
        std::array<Int128, kFieldCount> amount{};
        Int128 weight = 0;  // hundredths of a gram
    };

    const std::array<std::uint64_t, kFieldCount>& ingredient(std::int64_t id) {
        const auto [it, added] = ingredients_.try_emplace(id);
        if (added) {
            const auto* row = source_.ingredient(id);
            for (std::size_t x = 0; x < kFieldCount; ++x) {
                almanor::calc::detail::valueAmountNano(row->values[x], it->second[x]);
            }
        }
        return it->second;
    }

    const Sums& recipe(std::int64_t id) {
        const auto found = recipes_.find(id);
        if (found != recipes_.end()) {
            return found->second;
        }
        std::vector<RecipeLine> lines;
        source_.recipeLines(id, lines);
        return recipes_.emplace(id, sum(lines)).first->second;
    }

    Sums sum(const std::vector<RecipeLine>& lines) {
        Sums sums;
        for (const RecipeLine& line : lines) {
            if (line.deleted) {
                continue;
            }
            if (!line.itemisrecipe) {
                const auto& nano = ingredient(line.itemid);
                for (std::size_t x = 0; x < kFieldCount; ++x) {
                    sums.amount[x] += static_cast<Int128>(nano[x]) * line.quan;
                }
                sums.weight += line.quan;
                continue;
            }
            const Sums& sub = recipe(line.itemid);
            // Portions: quan / 100 of the sub-recipe; grams: quan of its weight.
            const Int128 div = line.portion ? 100 : sub.weight;
            if (div <= 0) {
                continue;
            }
            for (std::size_t x = 0; x < kFieldCount; ++x) {
                sums.amount[x] += sub.amount[x] * line.quan / div;
            }
            sums.weight += line.portion ? sub.weight * line.quan / div : line.quan;
        }
        return sums;
    }

    MemoryDataSource& source_;
    std::vector<RecipeLine> top_;
    Sums total_;
    std::unordered_map<std::int64_t, std::array<std::uint64_t, kFieldCount>> ingredients_;
    std::unordered_map<std::int64_t, Sums> recipes_;
};

std::size_t distinctIngredients() {
    Floor floor(fixture().source);
    static_cast<void>(floor.run());
    return floor.ingredientCount();
}

void BM_Floor(benchmark::State& state) {
    Floor floor(fixture().source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.run().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(visitedLines()));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The shared chain: the loaded recipe and each recipe below it have two lines
// of the next (one portion each, or 50 g of a 100 g recipe), `levels` levels
// in all; the last has one line of 100 g of one ingredient.
void buildSharedChain(MemoryDataSource& source, int levels, bool grams) {
    source.addIngredient(1, "Flour", {{"prot", "10.3"}, {"fat", "1.2"}, {"edpor", "1"}}, "flour",
                         "wheat flour");
    std::int64_t nextLine = 1;
    const auto subLine = [&](std::int64_t recipe, std::int64_t sub) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = sub;
        l.itemisrecipe = true;
        l.portion = !grams;
        l.quan = grams ? 5000 : 100;
        return l;
    };
    std::vector<RecipeLine> top{subLine(kTop, kTop + 1), subLine(kTop, kTop + 1)};
    for (int level = 2; level <= levels; ++level) {
        const std::int64_t id = kTop + level - 1;
        source.addRecipe(id, "Level " + std::to_string(level), "short", "full");
        if (level < levels) {
            source.addRecipeLine(subLine(id, id + 1));
            source.addRecipeLine(subLine(id, id + 1));
        } else {
            RecipeLine l;
            l.id = nextLine++;
            l.recipeid = id;
            l.itemid = 1;
            l.quan = 10000;
            source.addRecipeLine(l);
        }
    }
    source.setEditorLines(std::move(top));
}

struct ChainFigures {
    double ms = 0;
    double mib = 0;
};

// One whole calculation of the chain (totals, then percentages with every
// sub-recipe expanded): the fastest of a few runs, and the most heap memory
// held at once during one, the engine's data source included.
ChainFigures measureSharedChain(int levels, bool grams) {
    const std::size_t before = heapNow.load();
    heapPeak = before;
    ChainFigures figures;
    figures.ms = 1e300;
    {
        MemoryDataSource source;
        buildSharedChain(source, levels, grams);
        Recipe recipe(source);
        double spent = 0;
        for (int run = 0; run < 20 && (run < 3 || spent < 0.5); ++run) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(recipe.calcValues(kTop, true).size());
            benchmark::DoNotOptimize(recipe.calcPercents(kTop, true).size());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            spent += took.count();
            figures.ms = std::min(figures.ms, took.count() * 1e3);
            if (took.count() > 1.0) {
                break;  // the engine walks every path: one run says enough
            }
        }
    }
    figures.mib = static_cast<double>(heapPeak.load() - before) / (1024.0 * 1024.0);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const ChainFigures portions = measureSharedChain(20, false);
    const ChainFigures grams = measureSharedChain(20, true);

    // Medians over the repetitions, in seconds (the benchmarks report microseconds).
    const auto seconds = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second * 1e-6;
    };
    const double calc = seconds("BM_CalcValues");
    const double percents = seconds("BM_CalcPercents");
    const double whole = seconds("BM_CalcValuesAndPercents");
    const double floor = seconds("BM_Floor");
    const auto lines = static_cast<double>(visitedLines());
    std::printf(
        "\nRecipe of 40 lines, 4 levels of reused sub-recipes: %.0f lines visited, "
        "%zu distinct lines, %zu distinct ingredients\n",
        lines, distinctLines(), distinctIngredients());
    if (calc > 0) {
        std::printf("CalcValues:   %12.0f lines/s  (%.3f ms per calculation)\n", lines / calc,
                    calc * 1e3);
    }
    if (floor > 0) {
        std::printf("floor:        %12.0f lines/s  (%.3f ms)\n", lines / floor, floor * 1e3);
    }
    if (percents > 0) {
        std::printf("CalcPercents: %12.0f lines/s  (%.3f ms, forced expansion)\n", lines / percents,
                    percents * 1e3);
    }
    std::printf("shared chain n=20, two 50 g lines: %.3f ms, %.2f MiB (goal: under 5 ms, 20 MiB)\n",
                grams.ms, grams.mib);
    std::printf("shared chain n=20: %.3f ms, %.2f MiB (goal: under 5 ms, 20 MiB)\n", portions.ms,
                portions.mib);
    if (whole > 0) {
        std::printf("recalculation (CalcValues + CalcPercents): %.3f ms (goal: under 1 ms)\n",
                    whole * 1e3);
    }
    if (calc > 0 && floor > 0) {
        std::printf("CalcValues / floor: %.2f (goal: at most 1.5)\n", calc / floor);
    }
    return 0;
}
