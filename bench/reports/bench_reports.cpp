// The full report of a large recipe to PDF: 2,000 visited lines over 300
// distinct ingredients (20 sub-recipes of 15 ingredients, used by 6 middle
// recipes of 20 lines each, and 74 ingredient lines of the recipe itself),
// every ingredient with every value field filled (figures, estimates in
// brackets, traces and "N", as food composition tables give them; the
// estimates and unknowns make the list of unquantified values long).
// The report's calculation (the values, the percentages with every
// sub-recipe expanded, and again as the lines ask) against the whole run:
// calculation, data, layout, pages and the PDF written.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <variant>

#include "../bench_support.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "data/nutrients.h"
#include "reports/core/reportdata.h"
#include "reports/core/reporttemplate.h"
#include "reports/reportdocument.h"

namespace {

using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
using namespace almanor::reports;

// Separate from the ids of the sub-recipes (1000 to 1019) and the middle recipes (2000 to 2005).
constexpr std::int64_t kRecipe = 9000;

// The value text of field `f` of ingredient `i`: the six kinds a food
// composition table gives, in turn: a figure, an estimate in brackets, a
// whole number, a trace, not known ("N"), a small figure.
std::string valueText(int i, int f) {
    switch ((i + f) % 6) {
        case 0:
            return std::to_string(i % 20) + "." + std::to_string(i % 10);
        case 1:
            return "(3.5)";
        case 2:
            return "12";
        case 3:
            return "Tr";
        case 4:
            return "N";
        default:
            return "0.8";
    }
}

// Leaves the name at its default. Only the lines of the large recipe get a name, from the
// constructor of Book.
RecipeLine makeLine(std::int64_t id, std::int64_t recipe, std::int64_t item, std::int64_t quan,
                    bool isRecipe) {
    RecipeLine line;
    line.id = id;
    line.recipeid = recipe;
    line.itemid = item;
    line.quan = quan;
    line.itemisrecipe = isRecipe;
    return line;
}

struct Book {
    Book() {
        for (int i = 0; i < 300; ++i) {
            const std::string name = "Ingredient " + std::to_string(i);
            const std::string dec = i % 7 == 0 ? "^Milk^ " + name : name;
            source.addIngredient(1 + i, name, {}, dec, dec);
            int f = 0;
            for (const auto& field : almanor::data::kNutrientFields) {
                source.setIngredientValue(1 + i, field.name, valueText(i, f++));
            }
        }
        std::int64_t lineId = 1;
        for (int s = 0; s < 20; ++s) {
            source.addRecipe(1000 + s, "Sub-recipe " + std::to_string(s));
            for (int k = 0; k < 15; ++k) {
                source.addRecipeLine(makeLine(lineId++, 1000 + s, 1 + s * 15 + k, 1000, false));
            }
        }
        for (int m = 0; m < 6; ++m) {
            source.addRecipe(2000 + m, "Middle " + std::to_string(m));
            for (int s = 0; s < 20; ++s) {
                source.addRecipeLine(makeLine(lineId++, 2000 + m, 1000 + s, 5000, true));
            }
        }
        source.addRecipe(kRecipe, "Large recipe");
        std::vector<RecipeLine> lines;
        for (int m = 0; m < 6; ++m) {
            RecipeLine line = makeLine(lineId++, kRecipe, 2000 + m, 20000, true);
            line.name = "Middle " + std::to_string(m);
            lines.push_back(line);
        }
        for (int i = 0; i < 74; ++i) {
            RecipeLine line = makeLine(lineId++, kRecipe, 1 + i, 2500, false);
            line.name = "Ingredient " + std::to_string(i);
            lines.push_back(line);
        }
        source.setEditorLines(lines);
        source.addAllergen(1, "Milk");
        source.linkAllergen(1, 1, false);
        auto layout = loadTemplate(ReportKind::Full, {ALMANOR_REPORT_TEMPLATE_DIR});
        templateText = std::get<std::string>(layout);
    }
    MemoryDataSource source;
    std::string templateText;
};

// The page count a PDF states ("/Type /Pages ... /Count n").
int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype pages = bytes.indexOf("/Type /Pages");
    const qsizetype count = pages < 0 ? -1 : bytes.indexOf("/Count ", pages);
    return count < 0 ? 0 : bytes.mid(count + 7, 8).split(' ').front().split('\n').front().toInt();
}

// Built on the first call, which both benchmarks make before their loops.
Book& book() {
    static Book b;
    return b;
}

void BM_Calculation(benchmark::State& state) {
    Recipe recipe(book().source);
    for (auto _ : state) {
        recipe.calcValues(kRecipe, true);
        recipe.calcPercents(kRecipe, true);
        recipe.calcPercents(kRecipe, false);
        benchmark::DoNotOptimize(recipe.tempWeights().size());
    }
    state.counters["visited"] = static_cast<double>(recipe.tempList().size());
}
BENCHMARK(BM_Calculation)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FullReportPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("full.pdf"));
    Recipe recipe(book().source);
    int ingredients = 0;
    for (auto _ : state) {
        const RecipeReportData data =
            buildRecipeReport(recipe, book().source, kRecipe, "Large recipe", ReportKind::Full, {});
        auto html = renderRecipeReport(book().templateText, data, "22/12/2026");
        const ReportDocument document(QString::fromStdString(std::get<std::string>(html)),
                                      QStringLiteral("Large recipe - Full Recipe Report"));
        if (!document.writePdf(pdf, QPageSize(QPageSize::A4)).isEmpty()) {
            state.SkipWithError("the PDF was not written");
        }
        ingredients = static_cast<int>(data.ingredients.size());
    }
    state.counters["ingredients"] = ingredients;
    state.counters["pages"] = pdfPages(pdf);
}
BENCHMARK(BM_FullReportPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto full = reporter.times.find("BM_FullReportPdf");
    const auto calc = reporter.times.find("BM_Calculation");
    if (full != reporter.times.end() && calc != reporter.times.end()) {
        std::printf("\ncalculation alone: %.1f ms\n", calc->second);
        std::printf("full report pdf all fields: %.0f ms (goal < 1,000 ms)\n", full->second);
    }
    return 0;
}
