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

#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "reports/label/recipe_label.h"

namespace {

using almanor::calc::kEdiblePosition;
using almanor::calc::kFieldCount;
using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
namespace label = almanor::reports::label;

constexpr std::int64_t kTop = 1;
constexpr int kIngredients = 200;
constexpr int kRepetitions = 5;

class Lcg {
  public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint64_t state_ = 42;
};

std::string valueText(Lcg& rng) {
    const int kind = rng.below(100);
    std::string number = std::to_string(rng.below(500)) + "." + std::to_string(rng.below(10));
    if (kind < 8) {
        return "";
    }
    if (kind < 13) {
        return "N";
    }
    if (kind < 18) {
        return "Tr";
    }
    if (kind < 25) {
        return "(" + number + ")";
    }
    if (kind < 28) {
        return "<" + number + ">";
    }
    if (kind < 40) {
        return "0." + std::to_string(rng.below(100));
    }
    return number;
}

struct Fixture {
    MemoryDataSource source;
    std::int64_t nextLine = 1000;

    RecipeLine line(std::int64_t recipe, std::int64_t item, bool isRecipe, std::int64_t quan,
                    bool portion = false, bool expand = false) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = item;
        l.itemisrecipe = isRecipe;
        l.quan = quan;
        l.portion = portion;
        l.expandthis = expand;
        return l;
    }

    Fixture() {
        Lcg rng;
        for (int id = 1; id <= kIngredients; ++id) {
            source.addIngredient(id, "Ingredient " + std::to_string(id), {}, "short ^dec^",
                                 "full declaration of " + std::to_string(id));
            for (std::size_t x = 0; x < kFieldCount; ++x) {
                const std::string text = x == kEdiblePosition
                                             ? "0." + std::to_string(50 + rng.below(50))
                                             : valueText(rng);
                source.setIngredientValue(id, almanor::data::kNutrientFields[x].name, text);
            }
            source.addAllergen(id, "Allergen " + std::to_string(id % 14));
            if (id % 3 == 0) {
                source.linkAllergen(id % 14, id, false);
            }
        }
        const std::array<std::array<int, 2>, 4> shape = {{{6, 2}, {5, 3}, {6, 2}, {8, 0}}};
        for (int level = 4; level >= 1; --level) {
            const auto [ingredients, subs] = shape[static_cast<std::size_t>(level - 1)];
            for (int r = 0; r < 4; ++r) {
                const std::int64_t id = level * 10 + r;
                source.addRecipe(id, "Recipe " + std::to_string(id), "short", "full");
                for (int i = 0; i < ingredients; ++i) {
                    source.addRecipeLine(
                        line(id, 1 + rng.below(kIngredients), false, 100 + rng.below(50000)));
                }
                for (int s = 0; s < subs; ++s) {
                    const std::int64_t sub = (level + 1) * 10 + rng.below(4);
                    const bool portion = s % 2 == 0;
                    source.addRecipeLine(
                        line(id, sub, true, portion ? 50 + rng.below(200) : 1000 + rng.below(50000),
                             portion, s == 0));
                }
            }
        }
        std::vector<RecipeLine> top;
        for (int i = 0; i < 40; ++i) {
            if (i % 10 < 7) {
                top.push_back(
                    line(kTop, 1 + rng.below(kIngredients), false, 100 + rng.below(90000)));
            } else {
                top.push_back(line(kTop, 10 + rng.below(4), true, 100 + rng.below(900), i % 2 == 0,
                                   i % 3 == 0));
            }
        }
        source.setEditorLines(std::move(top));
    }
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
        lines = recipe.TempList().size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Label)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// What the label asks of the calculation: the totals, then the percentages.
void BM_CalculationAlone(benchmark::State& state) {
    Recipe recipe(fixture().source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recipe.CalcValues(kTop, true).size());
        benchmark::DoNotOptimize(recipe.CalcPercents(kTop, false).size());
    }
    state.counters["lines"] = static_cast<double>(recipe.TempList().size());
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
    static_cast<void>(recipe.CalcValues(kTop, true));
    std::printf("\nRecipe of 40 lines, 4 levels of reused sub-recipes: %zu lines visited\n",
                recipe.TempList().size());
    if (labelTime > 0 && calcTime > 0) {
        std::printf("label: %.3f ms; calculation alone: %.3f ms; ratio %.2f (goal: at most 1.5)\n",
                    labelTime * 1e3, calcTime * 1e3, labelTime / calcTime);
    }
    return 0;
}
