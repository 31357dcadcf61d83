// The recipe editor's recalculation in the program, on an encrypted data
// directory of 2,500 ingredients (every value filled) and 1,000 recipes of 20
// lines, with a recipe of 2,360 lines that name 882 distinct ingredients open
// and its totals shown: what the editor does when another window announces a
// save (suggestUpdate), from the call to the totals refreshed,
// - after a save in another connection that touched no row of the recipe
//   (the change mark moved), and
// - with nothing saved since the last refresh;
// against the floor measured in the same run: each distinct ingredient's value
// texts parsed once, and one multiply-add per nutrient per line.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../benchprogram.h"
#include "../sample_rows.h"
#include "../user_cipher.h"
#include "calc/decimal.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipegrid.h"
#include "recipes/recipetreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

using namespace almanor;
using namespace almanor::recipes;

namespace {

constexpr int kIngredients = 2500;
// Upper limit for the ingredient ids in the big recipe. lineIngredient, the update in
// saveElsewhere and the rows of BM_Floor all rest on it, and it must stay below kIngredients so
// that at least one ingredient remains outside the recipe.
constexpr int kDistinct = 882;
constexpr int kLines = 2360;
constexpr int kOtherRecipes = 1000;
constexpr int kOtherLines = 20;
// Recipes share one id column with the headings 1 and 2 and the small recipes, which run from 1000
// to 1999; this id lies clear of them, and must still do so if kOtherRecipes grows.
constexpr std::int64_t kBigRecipe = 100000;
constexpr int kRepetitions = 7;

// Leaves through std::exit, so callers may use the pointer they have just tested without a further
// branch. Locals on the stack are not destroyed on this way out.
void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The quantity of the big recipe's line `i` in hundredths of a gram.
std::int64_t lineHundredths(int i) {
    return 100 * (1 + i % 250) + 50 * (i % 2);
}

std::int64_t lineIngredient(int i) {
    return 1 + (i * 7) % kDistinct;
}

// Fills the directory that Program opens. The random seed is fixed and the other values follow
// from the loop counters, so each run measures the same data.
std::filesystem::path makeDirectory(const QString& folder) {
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::create_directories(path);
    // Owns the connection that the transaction and the statements below work on. Declared before
    // them, it is destroyed after them when the function returns.
    auto db = data::Database::create(path, bench::userCipher());
    bench::check(db, "create the directory");
    data::Connection& c = (*db)->connection();
    // One transaction spans about 26,000 inserts, which spares a commit for each row; the rows are
    // there for other connections only after the commit at the end.
    auto tx = data::Transaction::begin(c);
    bench::check(tx, "begin");
    bench::check(
        c.exec("INSERT INTO foodgroups (id, parentid, name, image) VALUES (1,0,'Group',5)"),
        "group");
    auto items = c.prepare(bench::nutridatInsertSql("id, parentid, name, image", "?,1,?,3"));
    bench::check(items, "prepare ingredients");
    std::mt19937 random(11);
    std::uniform_int_distribution<int> amount(0, 99999);
    for (int i = 1; i <= kIngredients; ++i) {
        (void)items->reset();
        (void)items->bind(1, std::int64_t{i});
        (void)items->bind(2, std::string_view("Ingredient " + std::to_string(i)));
        // Parameters 1 and 2 are the id and the name, since the parent and the image are literals
        // in the statement; the value fields therefore start at 3.
        bench::bindValueFields(*items, 3, random, amount);
        bench::check(items->run(), "ingredient");
    }
    bench::check(c.exec("INSERT INTO allergens (id, name, mandated) VALUES (1,'Gluten',1),"
                        "(2,'Milk',1),(3,'Egg',1)"),
                 "allergens");
    auto link =
        c.prepare("INSERT INTO alookup (id, allergen, itemid, itemisrecipe) VALUES (?,?,?,0)");
    bench::check(link, "prepare links");
    for (int i = 1; i <= kIngredients; i += 9) {
        (void)link->reset();
        (void)link->bind(1, std::int64_t{i});
        (void)link->bind(2, std::int64_t{1 + i % 3});
        (void)link->bind(3, std::int64_t{i});
        bench::check(link->run(), "link");
    }
    auto group = c.prepare("INSERT INTO recipegroup (id, parentid, name, image) VALUES (?,?,?,?)");
    bench::check(group, "prepare recipes");
    // Headings and recipes go into the same table: a heading has parent 0 and image 1, a recipe
    // has its heading's id as parent and image 2.
    auto add = [&group](std::int64_t id, std::int64_t parent, const std::string& name, int image) {
        (void)group->reset();
        (void)group->bind(1, id);
        (void)group->bind(2, parent);
        (void)group->bind(3, std::string_view(name));
        (void)group->bind(4, static_cast<double>(image));
        bench::check(group->run(), "recipe");
    };
    add(1, 0, " Big", 1);
    add(kBigRecipe, 1, "Big recipe", 2);
    add(2, 0, " Others", 1);
    for (int r = 0; r < kOtherRecipes; ++r) {
        add(1000 + r, 2, "Recipe " + std::to_string(r), 2);
    }
    auto line = c.prepare(
        "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan) VALUES (?,?,?,0,?)");
    bench::check(line, "prepare lines");
    // Runs on through both loops below, because the id belongs to the table and not to a recipe:
    // the big recipe takes 1 to 2360, the small ones 2361 to 22360.
    std::int64_t lineId = 1;
    auto addLine = [&](std::int64_t recipe, std::int64_t item, std::int64_t hundredths) {
        (void)line->reset();
        (void)line->bind(1, lineId++);
        (void)line->bind(2, recipe);
        (void)line->bind(3, item);
        (void)line->bind(4, static_cast<double>(hundredths) / 100.0);
        bench::check(line->run(), "line");
    };
    for (int i = 0; i < kLines; ++i) {
        addLine(kBigRecipe, lineIngredient(i), lineHundredths(i));
    }
    for (int r = 0; r < kOtherRecipes; ++r) {
        for (int l = 0; l < kOtherLines; ++l) {
            addLine(1000 + r, 1 + (r * 31 + l * 17) % kIngredients, 100 * (1 + l));
        }
    }
    bench::check(tx->commit(), "commit");
    return path;
}

// Brings the program to the state the recalculation benchmarks start from: tree, then editor, then
// totals window, each step needing the one before. Any step that fails ends the process, so later
// code uses `editor` and `writer` without testing them.
struct Program : bench::BenchProgram {
    Program()
        : BenchProgram([](const QString& folder) { return makeDirectory(folder); },
                       [](app::ScreenRegister& shell) {
                           ingredients::registerScreens(shell);
                           registerScreens(shell);
                       }) {
        tree = application->mainWindow()->findChild<RecipeTreeWindow*>();
        if (tree == nullptr) {
            fail("the recipe tree did not open");
        }
        QApplication::processEvents();
        tree->nodeDoubleClicked(RecipeTreeRules::recipeKey(kBigRecipe));
        editor = tree->ownEditor();
        // The row count shows that the whole recipe was loaded, not just that a window came up.
        if (editor == nullptr || editor->model()->rowCount() != kLines) {
            fail("the editor did not open on the recipe");
        }
        editor->showValueClicked();
        if (editor->totals() == nullptr) {
            fail("the totals window did not open");
        }
        QApplication::processEvents();
        // A connection of its own, so that its saves reach the editor's connection as a stranger's
        // would. It is opened last, once the totals stand.
        auto other = data::Database::open(directory, bench::userCipher());
        bench::check(other, "open a second connection");
        writer = std::move(*other);
    }

    // A save by another program's connection that touches no row of the
    // recipe: an unrelated ingredient's name.
    void saveElsewhere() {
        // Only ingredient 2500 can match, and the second condition makes the update match nothing
        // if the constants ever put that id among the recipe's. The counter gives a new name each
        // time, so no save writes the value already there.
        auto stmt =
            writer->connection().prepare("UPDATE nutridat SET name = ? WHERE id = ? AND id > ?");
        bench::check(stmt, "prepare the save");
        (void)stmt->bind(1, std::string_view("Renamed " + std::to_string(++saves)));
        (void)stmt->bind(2, std::int64_t{kIngredients});
        (void)stmt->bind(3, std::int64_t{kDistinct});
        bench::check(stmt->run(), "save elsewhere");
    }

    RecipeTreeWindow* tree = nullptr;
    RecipeEditorWindow* editor = nullptr;
    // As a member of the derived struct it is destroyed before the BenchProgram base, so the
    // second connection goes before the program does.
    std::unique_ptr<data::Database> writer;
    int saves = 0;
};

std::unique_ptr<Program> theProgram;

Program& program() {
    // Built at the first call and shared by both recalculation benchmarks. They call it ahead of
    // their timed loops, so the set-up is not measured, and a run of BM_Floor alone never builds
    // it. A QApplication must exist by then.
    if (!theProgram) {
        theProgram = std::make_unique<Program>();
    }
    return *theProgram;
}

// Returns a copy, so the text taken before the loop can be compared after recalculations have
// replaced the totals. An empty result means there are no totals.
std::string firstTotal(Program& p) {
    return p.editor->logic()->recipe().fieldTotals().empty()
               ? std::string()
               : p.editor->logic()->recipe().fieldTotals()[0];
}

void recalculate(benchmark::State& state, bool savedElsewhere) {
    Program& p = program();
    const std::string before = firstTotal(p);
    for (auto _ : state) {
        if (savedElsewhere) {
            // The save itself stays out of the figure; only the editor's answer to it is timed.
            state.PauseTiming();
            p.saveElsewhere();
            state.ResumeTiming();
        }
        p.editor->suggestUpdate();
        benchmark::DoNotOptimize(p.editor->logic()->recipe().fieldTotals().data());
    }
    // Neither case alters the recipe or its ingredients, so the first total must read the same as
    // before. Without the test for empty, two missing totals would pass as equal.
    if (before.empty() || firstTotal(p) != before) {
        state.SkipWithError("the totals changed");
    }
    // No line is a sub-recipe, so the calculation visits exactly one entry for each line.
    if (p.editor->logic()->recipe().tempList().size() != kLines) {
        state.SkipWithError("not 2,360 visited lines");
    }
}

void BM_RecalcAfterSaveElsewhere(benchmark::State& state) {
    recalculate(state, true);
}
BENCHMARK(BM_RecalcAfterSaveElsewhere)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_RecalcNothingSaved(benchmark::State& state) {
    recalculate(state, false);
}
// With aggregates only, the reporter gets the mean, median and the like over the seven repetitions
// and not the single runs.
BENCHMARK(BM_RecalcNothingSaved)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The floor: each distinct ingredient's value texts parsed once (from texts in
// memory), then one multiply-add per nutrient per line.
void BM_Floor(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> amount(0, 99999);
    std::vector<std::array<std::string, data::kNutrientFields.size()>> texts(kDistinct);
    for (auto& row : texts) {
        for (auto& text : row) {
            const int v = amount(random);
            // One decimal, cut and not rounded: 12345 becomes "123.4", and 99999 the largest text,
            // "999.9".
            text = std::to_string(v / 100) + "." + std::to_string(v % 100 / 10);
        }
    }
    std::vector<std::pair<int, std::int64_t>> lines;
    for (int i = 0; i < kLines; ++i) {
        // Ids count from 1, the rows of `texts` and `values` from 0.
        lines.emplace_back(static_cast<int>(lineIngredient(i) - 1), lineHundredths(i));
    }
    std::vector<std::array<calc::Int128, data::kNutrientFields.size()>> values(kDistinct);
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t f = 0; f < texts[i].size(); ++f) {
                const auto parsed = calc::Decimal::parse(texts[i][f]);
                // A text that does not parse counts as 0, so the loop does the same number of
                // multiply-adds whatever the texts hold.
                values[i][f] = parsed ? parsed->raw() : 0;
            }
        }
        std::array<calc::Int128, data::kNutrientFields.size()> sums{};
        for (const auto& [item, hundredths] : lines) {
            for (std::size_t f = 0; f < sums.size(); ++f) {
                // The products stay a hundred times too large, as the quantity is in hundredths;
                // nothing reads the sums as amounts, so no division is added to the floor.
                sums[f] += values[static_cast<std::size_t>(item)][f] * hundredths;
            }
        }
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_Floor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::readVersion();
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The windows must go while `application` still lives. Left to static destruction, they would
    // outlast it.
    theProgram.reset();
    const double saved = reporter.times["BM_RecalcAfterSaveElsewhere"];
    const double nothing = reporter.times["BM_RecalcNothingSaved"];
    const double floor = reporter.times["BM_Floor"];
    // A benchmark left out by a filter reads as 0 here. For the floor that would mean dividing by
    // zero below, so the run ends with a failure status instead.
    if (floor <= 0) {
        return 1;
    }
    std::printf(
        "\neditor recalculation after a save elsewhere: %.2f ms, nothing saved: %.2f ms, "
        "floor %.2f ms\n",
        saved, nothing, floor);
    std::printf("editor recalculation after a save elsewhere / floor: %.2f\n", saved / floor);
    std::printf("editor recalculation 882 distinct / floor: %.2f (goal <= 2)\n", nothing / floor);
    return 0;
}
