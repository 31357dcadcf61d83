// The label of a recipe that visits over 2,000 lines (40 lines, four levels of
// reused sub-recipes, as the calculation's benchmark builds it), against the
// calculation the label needs on its own (the totals and the percentages);
// the label's figures include its notes (the values not determined or
// estimated, in words). Where the program's pages are built, also the whole
// label as a PDF in German: figures, layout in the language, pages, file.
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
#include "reports/label/label_warnings.h"
#include "reports/label/recipe_label.h"
#include "reports/label/us_label.h"

#ifdef ALMANOR_BENCH_LABEL_PDF
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <variant>

#include "reports/label/label_html.h"
#include "reports/reportdocument.h"
#endif

namespace {

using almanor::calc::Recipe;
namespace label = almanor::reports::label;

// The id comes from the shared fixture, so both benchmarks and the line count in main work on the
// same recipe.
constexpr std::int64_t kTop = almanor::bench::ReusedRecipe::kTop;
constexpr int kRepetitions = 5;

// The calculation benchmark's recipe, with declarations that hold a bold run.
struct Fixture : almanor::bench::ReusedRecipe {
    Fixture()
        : ReusedRecipe("short ^dec^",
                       [](int id) { return "full declaration of " + std::to_string(id); }) {}
};

// The recipe is built on the first call and shared from then on. Both benchmarks make that call
// before their timed loop, so building it is not part of a measured time.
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

// The label's notes in words (the calculation's list, a note a nutrient), as
// its page and its JSON show them.
void BM_LabelNotes(benchmark::State& state) {
    Recipe recipe(fixture().source);
    const label::LabelOutcome o =
        label::makeLabel(fixture().source, recipe, kRow, label::LabelRequest{});
    if (!o.label) {
        state.SkipWithError(o.refusal.c_str());
        return;
    }
    std::size_t notes = 0;
    for (auto _ : state) {
        const std::vector<label::LabelWarning> shown = label::shownWarnings(*o.label);
        notes = shown.size();
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_LabelNotes)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The US Nutrition Facts label of the same recipe (a 40 g serving).
void BM_UsLabel(benchmark::State& state) {
    Recipe recipe(fixture().source);
    label::UsLabelRequest request;
    request.servingGrams = label::Exact(40);
    for (auto _ : state) {
        const label::UsLabelOutcome o = label::makeUsLabel(fixture().source, recipe, kRow, request);
        if (!o.label) {
            state.SkipWithError(o.refusal.c_str());
            return;
        }
        benchmark::DoNotOptimize(o.label->lines.data());
    }
}
BENCHMARK(BM_UsLabel)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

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

#ifdef ALMANOR_BENCH_LABEL_PDF
// The label as the window's "Save as PDF..." writes it: the figures, the
// layout (in German, with its notes and their appendix), the pages, the file.
void BM_LabelPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("label.pdf"));
    auto layout = label::loadLabelTemplate({ALMANOR_REPORT_TEMPLATE_DIR});
    if (!std::holds_alternative<std::string>(layout)) {
        state.SkipWithError("no label layout");
        return;
    }
    const std::string& templateText = std::get<std::string>(layout);
    label::LabelLayoutOptions options;
    options.terms = label::labelTerms("de");
    Recipe recipe(fixture().source);
    for (auto _ : state) {
        const label::LabelOutcome o =
            label::makeLabel(fixture().source, recipe, kRow, label::LabelRequest{});
        if (!o.label) {
            state.SkipWithError(o.refusal.c_str());
            return;
        }
        auto html = label::renderLabel(templateText, *o.label, options);
        const almanor::reports::ReportDocument document(
            QString::fromStdString(std::get<std::string>(html)),
            QString::fromStdString(label::labelTitle(*o.label)));
        if (!document.writePdf(pdf, QPageSize(QPageSize::A4)).isEmpty()) {
            state.SkipWithError("the PDF was not written");
            return;
        }
    }
}
BENCHMARK(BM_LabelPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
#endif

// The console report, keeping each benchmark's median over its repetitions,
// in seconds, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred) {
                times[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef ALMANOR_BENCH_LABEL_PDF
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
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
    if (const double notesTime = time("BM_LabelNotes"); notesTime > 0) {
        std::printf("label notes in words (when shown): %.3f ms\n", notesTime * 1e3);
    }
    if (labelTime > 0 && calcTime > 0) {
        std::printf("label: %.3f ms; calculation alone: %.3f ms; ratio %.2f (goal: at most 1.5)\n",
                    labelTime * 1e3, calcTime * 1e3, labelTime / calcTime);
    }
    if (const double pdfTime = time("BM_LabelPdf"); pdfTime > 0) {
        std::printf("label pdf: %.0f ms (goal < 500 ms)\n", pdfTime * 1e3);
    }
    if (const double usTime = time("BM_UsLabel"); usTime > 0 && calcTime > 0) {
        std::printf(
            "us label: %.3f ms; calculation alone: %.3f ms; ratio %.2f (goal: at most 1.5)\n",
            usTime * 1e3, calcTime * 1e3, usTime / calcTime);
    }
    return 0;
}
