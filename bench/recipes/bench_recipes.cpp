// The recipe screens in the program on generated, enciphered directories (as
// users' data is, under the default pass phrase):
// - a change of one amount in a recipe of 2,000 visited lines with both
//   result windows open (the totals in the ingredient editor's recipe mode,
//   the percentages), from leaving the cell until both windows and the
//   grid are laid out and painted by the event loop, against the
//   calculation alone (calcValues and calcPercents);
// - opening the recipe tree on 5,000 recipes in 300 headings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../benchprogram.h"
#include "../sample_rows.h"
#include "../user_cipher.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipegrid.h"
#include "recipes/recipetreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/interaction.h"
#include "ui/storegateway.h"
#include "ui/widgets/autotext.h"

using namespace almanor;
using namespace almanor::recipes;

namespace {

// Serves as the number of ingredients and of recipe lines: line i uses ingredient i. The checks on
// the editor's rows and on the visited lines compare against it too.
constexpr int kLines = 2000;
constexpr int kRecipes = 5000;
constexpr int kHeadings = 300;
// Lies above the other generated ids in recipegroup: headings take 10 to 309 and the small recipes
// 1000 to 5999.
constexpr std::int64_t kBigRecipe = 100000;

// Ends the whole process, because the program is set up outside any benchmark loop and the later
// steps cannot work without it.
void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// 2,000 ingredients with every value filled; one heading holding the recipe
// of 2,000 lines; `recipes` more recipes spread over `headings` headings.
std::filesystem::path makeDirectory(const QString& folder, int recipes, int headings) {
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::create_directories(path);
    auto db = data::Database::create(path, almanor::bench::userCipher());
    if (!db) {
        fail("cannot create the directory");
    }
    data::Connection& c = (*db)->connection();
    auto tx = data::Transaction::begin(c);
    (void)c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (1,0,'Group',5)")
        ->run();
    auto items =
        c.prepare(almanor::bench::nutridatInsertSql("id, parentid, name, image", "?,1,?,3"));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> amount(0, 99999);
    for (int i = 1; i <= kLines; ++i) {
        (void)items->reset();
        (void)items->bind(1, std::int64_t{i});
        (void)items->bind(2, std::string_view("Ingredient " + std::to_string(i)));
        almanor::bench::bindValueFields(*items, 3, random, amount);
        (void)items->run();
    }
    auto group = c.prepare("INSERT INTO recipegroup (id, parentid, name, image) VALUES (?,?,?,?)");
    auto add = [&group](std::int64_t id, std::int64_t parent, const std::string& name, int image) {
        (void)group->reset();
        (void)group->bind(1, id);
        (void)group->bind(2, parent);
        (void)group->bind(3, std::string_view(name));
        (void)group->bind(4, static_cast<double>(image));
        (void)group->run();
    };
    add(1, 0, " Big", 1);
    add(kBigRecipe, 1, "Big recipe", 2);
    for (int h = 0; h < headings; ++h) {
        add(10 + h, 0, " Heading " + std::to_string(h), 1);
    }
    for (int r = 0; r < recipes; ++r) {
        add(1000 + r, 10 + r % headings, "Recipe " + std::to_string(r), 2);
    }
    auto line = c.prepare(
        "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan) VALUES (?,?,?,0,?)");
    for (int i = 1; i <= kLines; ++i) {
        (void)line->reset();
        (void)line->bind(1, std::int64_t{i});
        (void)line->bind(2, kBigRecipe);
        (void)line->bind(3, std::int64_t{i});
        (void)line->bind(4, static_cast<double>(1 + i % 250));
        (void)line->run();
    }
    (void)tx->commit();
    return path;
}

struct Program : almanor::bench::BenchProgram {
    Program()
        : BenchProgram(
              [](const QString& folder) { return makeDirectory(folder, kRecipes, kHeadings); },
              [](app::ScreenRegister& shell) {
                  ingredients::registerScreens(shell);
                  registerScreens(shell);
              }) {
        tree = application->mainWindow()->findChild<RecipeTreeWindow*>();
        if (tree == nullptr) {
            fail("the recipe tree did not open");
        }
        QApplication::processEvents();
    }
    // The editor on the big recipe with both result windows open.
    RecipeEditorWindow* openEditor() {
        tree->nodeDoubleClicked(RecipeTreeRules::recipeKey(kBigRecipe));
        RecipeEditorWindow* editor = tree->ownEditor();
        if (editor == nullptr || editor->model()->rowCount() != kLines) {
            fail("the editor did not open on the recipe");
        }
        editor->showValueClicked();
        editor->showPercentClicked();
        if (editor->totals() == nullptr || editor->percents() == nullptr) {
            fail("the result windows did not open");
        }
        QApplication::processEvents();
        return editor;
    }

    RecipeTreeWindow* tree = nullptr;
};

// A global pointer instead of a function's static, so that main can destroy the program while the
// QApplication still exists.
std::unique_ptr<Program> theProgram;

// Creates the program on first use, so the 5,000 recipes are generated once whichever benchmarks
// are selected.
Program& program() {
    if (!theProgram) {
        theProgram = std::make_unique<Program>();
    }
    return *theProgram;
}

// Counts, over the whole application, the events of laying out and
// painting: layout requests, resizes, update requests and paints.
class LayoutWatch : public QObject {
  public:
    LayoutWatch() { QApplication::instance()->installEventFilter(this); }
    ~LayoutWatch() override { QApplication::instance()->removeEventFilter(this); }
    int paints = 0;
    int work = 0;
    bool eventFilter(QObject* /*object*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                ++paints;
                ++work;
                break;
            case QEvent::LayoutRequest:
            case QEvent::Resize:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
                ++work;
                break;
            default:
                break;
        }
        return false;
    }
};

// Runs the event loop until the windows are laid out and painted: until a
// round of it lays out and paints nothing more, after at least one paint.
// False when that does not happen within a bound.
bool processUntilPainted(LayoutWatch& watch) {
    watch.paints = 0;
    for (int round = 0; round < 100; ++round) {
        watch.work = 0;
        QApplication::processEvents();
        if (watch.work == 0 && watch.paints > 0) {
            return true;
        }
    }
    return false;
}

void BM_RecipeEditRefresh(benchmark::State& state) {
    RecipeEditorWindow* editor = program().openEditor();
    RecipeGridModel* model = editor->model();
    const QModelIndex cell = model->index(kLines / 2, RecipeGridModel::kAmount);
    // The edited cell shows, as where a user types.
    editor->grid()->scrollTo(cell);
    LayoutWatch watch;
    processUntilPainted(watch);
    // Counts across the runs of the benchmark, so that every amount typed
    // differs from the one before.
    static int n = 0;
    for (auto _ : state) {
        // What the grid does when the user leaves the cell: the typed text
        // goes to the model; the rules recalculate, both windows follow, and
        // the event loop lays them out and paints them.
        const QString typed = QString::number(100 + (n++ % 2)) + QStringLiteral(".5");
        if (!model->setData(cell, typed, Qt::EditRole)) {
            state.SkipWithError("the amount was refused");
            break;
        }
        if (!processUntilPainted(watch)) {
            state.SkipWithError("the result windows were not painted");
            break;
        }
    }
    if (editor->percents()->view()->display()->text().isEmpty()) {
        state.SkipWithError("the percentage window shows nothing");
    }
}
BENCHMARK(BM_RecipeEditRefresh)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_CalculationAlone(benchmark::State& state) {
    RecipeEditorWindow* editor = program().tree != nullptr ? program().tree->ownEditor() : nullptr;
    if (editor == nullptr) {
        editor = program().openEditor();
    }
    calc::Recipe& recipe = editor->logic()->recipe();
    for (auto _ : state) {
        recipe.calcValues(kBigRecipe, true);
        recipe.calcPercents(kBigRecipe, false);
        benchmark::DoNotOptimize(recipe.tempWeights().size());
    }
    if (recipe.tempList().size() != kLines) {
        state.SkipWithError("not 2,000 visited lines");
    }
}
BENCHMARK(BM_CalculationAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_RecipeTreeOpen(benchmark::State& state) {
    Program& p = program();
    // The tree (and editor) opened at the start go first; the benchmark's
    // own runs close theirs.
    if (auto* first = p.application->mainWindow()->findChild<RecipeTreeWindow*>()) {
        if (RecipeEditorWindow* editor = first->ownEditor()) {
            editor->closeDiscarding();
        }
        first->cancelClicked();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    p.tree = nullptr;
    for (auto _ : state) {
        app::BaseForm* form = p.application->openScreen(app::screens::kRecipeTree);
        auto* tree = qobject_cast<RecipeTreeWindow*>(form);
        QApplication::processEvents();
        state.PauseTiming();
        if (tree == nullptr || tree->nodes().count() != kRecipes + kHeadings + 2) {
            state.SkipWithError("the tree did not show every recipe");
            break;
        }
        tree->cancelClicked();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecipeTreeOpen)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::readVersion();
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theProgram.reset();
    const auto edit = reporter.times.find("BM_RecipeEditRefresh");
    const auto alone = reporter.times.find("BM_CalculationAlone");
    const auto open = reporter.times.find("BM_RecipeTreeOpen");
    if (open != reporter.times.end()) {
        std::printf("\nrecipe tree open (5,000 recipes in 300 headings): %.2f ms (goal < 200 ms)\n",
                    open->second);
    }
    if (edit != reporter.times.end() && alone != reporter.times.end() && alone->second > 0) {
        std::printf(
            "recipe edit refresh with layout and paint: %.2f ms; calculation alone: %.2f ms "
            "(goal < 10 ms)\n",
            edit->second, alone->second);
        std::printf("recipe edit refresh with layout / calculation: %.2f (goal <= 1.5)\n",
                    edit->second / alone->second);
    }
    return 0;
}
