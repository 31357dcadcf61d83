// The ingredient tree on a generated, enciphered directory (as users' data
// is) of 10,000 ingredients (every value field filled) in 500 groups three levels deep: opening the
// tree (its workspace, the groups, the view) against a raw sqlite3 read of the same rows, and
// expanding one group of 500 ingredients.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../sample_rows.h"
#include "../user_cipher.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreerules.h"
#include "ingredients/ingredienttreewindow.h"
#include "tree/treeview.h"

using namespace almanor;
using namespace almanor::ingredients;
using almanor::bench::check;
using almanor::bench::residentKiB;

namespace {

// Measures opening the ingredient tree and expanding one large group, with a raw read of the same
// two tables as the yardstick. The directory is generated once, on the first call of
// benchDirectory, and shared by the benchmarks until main deletes it. OpenTree stands for the open
// window: a workspace feeds the rules, the rules fill the nodes, and the view shows them. Times
// reach main through the reporter, while the memory figures go through two globals that the open
// benchmark fills.
constexpr int kIngredients = 10000;
constexpr int kTop = 10;                       // groups at the top
constexpr int kSecond = 90;                    // under them, nine each
constexpr int kThird = 400;                    // under those
// Ids run level by level, 1 to 10, 11 to 100 and 101 to 500, so this is 101, the first group of
// the third level.
constexpr int kBigGroup = kTop + kSecond + 1;  // the third-level group of 500
constexpr int kBigGroupSize = 500;

// The static local runs the generator once. The connection closes when the lambda returns, before
// a benchmark opens the file.
std::filesystem::path benchDirectory() {
    static const std::filesystem::path dir = [] {
        auto path = almanor::bench::freshTempDirectory("almanor-bench-tree");
        auto db = data::Database::create(path, almanor::bench::userCipher());
        check(db, "cannot create");
        data::Connection& c = (*db)->connection();
        auto tx = data::Transaction::begin(c);
        auto groups =
            c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,?,?,5)");
        // The names and the value fields draw from this one generator, so an added draw changes
        // all the data after it.
        std::mt19937 random(7);
        for (int g = 1; g <= kTop + kSecond + kThird; ++g) {
            int parent = 0;
            if (g > kTop + kSecond) {
                // Groups 101 to 190 go under 11 to 100 in turn, and 191 starts again at 11. With
                // 400 groups over 90 parents, the first 40 parents get five and the rest four.
                parent = kTop + 1 + (g - kTop - kSecond - 1) % kSecond;
            } else if (g > kTop) {
                // Group 11 goes under 1, 20 under 10 and 21 under 1 again.
                parent = 1 + (g - kTop - 1) % kTop;
            }
            (void)groups->reset();
            (void)groups->bind(1, std::int64_t{g});
            (void)groups->bind(2, static_cast<double>(parent));
            (void)groups->bind(3, std::string_view("Group " + std::to_string(random() % 100000) +
                                                   " " + std::to_string(g)));
            (void)groups->run();
        }
        auto items = c.prepare(almanor::bench::nutridatInsertSql(
            "id, parentid, name, image, shortdec, fulldec", "?,?,?,3,?,?"));
        std::uniform_int_distribution<int> amount(0, 99999);
        // The same id as kBigGroup. The spread below starts one past it, at 102, and i % 399 adds
        // at most 398, so it ends at 500 and never adds to the big group. Ingredient 501 lands in
        // 102 + 102 = 204.
        constexpr int kFirstThird = kTop + kSecond + 1;
        for (int i = 1; i <= kIngredients; ++i) {
            // The first 500 go into the big group, the rest over the others
            // of the third level.
            const int parent =
                i <= kBigGroupSize ? kBigGroup : kFirstThird + 1 + (i % (kThird - 1));
            (void)items->reset();
            (void)items->bind(1, std::int64_t{i});
            (void)items->bind(2, static_cast<double>(parent));
            (void)items->bind(
                3, std::string_view("Ingredient " + std::to_string(random() % 100000) + " " +
                                    std::to_string(i)));
            (void)items->bind(4, std::string_view("Short declaration"));
            (void)items->bind(5, std::string_view("Full declaration with ^milk^"));
            // Five placeholders come before the value fields, the image being a literal, hence 6.
            almanor::bench::bindValueFields(*items, 6, random, amount);
            (void)items->run();
        }
        (void)tx->commit();
        return path;
    }();
    return dir;
}

// What the tree window holds open: its workspace, the rules, the nodes and
// the view, shown.
struct OpenTree {
    OpenTree() {
        auto opened = data::Workspace::open(benchDirectory(), almanor::bench::userCipher());
        workspace = std::move(*opened);
        const data::CursorOptions buffered{false, data::Buffering::OptimisticTable, "name"};
        (void)workspace->use("nutridat", "nutridat", buffered);
        (void)workspace->use("foodgroups", "foodgroups", buffered);
        (void)workspace->use("keys", "keys", {false, data::Buffering::None, "table"});
        (void)workspace->use("allergens", "Allergens", {false, data::Buffering::None, "name"});
        (void)workspace->use("alookup", "Alookup", {false, data::Buffering::OptimisticTable, ""});
        logic = std::make_unique<IngredientTreeRules>(*workspace, nodes);
        // The nodes are filled before the view is made on them.
        logic->load();
        view = std::make_unique<IngredientTreeView>(QStringLiteral("AMNT"), *logic);
        view->resize(400, 600);
        view->show();
        // Lets Qt handle the events that showing the view has queued, so that this work counts as
        // part of opening.
        QApplication::processEvents();
    }
    // The view goes first, while the rules and nodes it was built on still exist.
    ~OpenTree() { view.reset(); }
    // The order of these members matters: the rules are built from the workspace and the nodes,
    // the view from the rules, and destruction runs the other way round.
    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    std::unique_ptr<IngredientTreeRules> logic;
    std::unique_ptr<IngredientTreeView> view;
};

// The largest figures seen, in KiB. They live outside the benchmark because the library may call
// its function several times while it settles the number of iterations.
long openResidentKiB = 0;
long processResidentKiB = 0;

void BM_RawSqliteReadOfTheTreeRows(benchmark::State& state) {
    const auto dir = benchDirectory();
    for (auto _ : state) {
        // A new connection each time, because opening the tree also opens its workspace anew.
        auto c = data::Connection::open(dir / data::kDatabaseFileName,
                                        almanor::bench::userOpenOptions());
        std::size_t total = 0;
        for (const char* table : {"nutridat", "foodgroups"}) {
            auto s = c->prepare(std::string("SELECT * FROM ") + table + " ORDER BY _recno");
            // SELECT * gives no fixed position for the name, so it is looked up among the columns.
            int nameColumn = 0;
            for (int i = 0; i < s->columnCount(); ++i) {
                if (s->columnName(i) == "name") {
                    nameColumn = i;
                }
            }
            auto raw = almanor::bench::readRawRows(*s, static_cast<std::size_t>(nameColumn));
            total += raw.rows.size();
            // Keeps the compiler from dropping a result that nothing else uses.
            benchmark::DoNotOptimize(raw.order.data());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawSqliteReadOfTheTreeRows)->Unit(benchmark::kMillisecond);

void BM_IngredientTreeOpen(benchmark::State& state) {
    (void)benchDirectory();
    for (auto _ : state) {
        const long before = residentKiB();
        OpenTree tree;
        // The maximum is kept because later rounds can reuse memory the process already holds and
        // so show less growth: 50000 KiB and then 3000 KiB leaves 50000.
        openResidentKiB = std::max(openResidentKiB, residentKiB() - before);
        processResidentKiB = std::max(processResidentKiB, residentKiB());
        benchmark::DoNotOptimize(tree.nodes.count());
        // Only the view's destruction is kept off the clock; the rules, nodes and workspace go at
        // the end of the scope, after timing resumes.
        state.PauseTiming();
        tree.view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IngredientTreeOpen)->Unit(benchmark::kMillisecond);

void BM_Expand500(benchmark::State& state) {
    OpenTree tree;
    const QString key = IngredientTreeRules::groupKey(kBigGroup);
    // The group shows, so that its rows are laid out when it opens.
    for (TreeNode* n = tree.nodes.node(key)->parent; n != tree.nodes.root(); n = n->parent) {
        // Walks up from the big group's parent, so 11 and then 1 are opened; the root itself is
        // not.
        tree.view->expand(tree.view->treeModel()->indexOf(n));
    }
    QApplication::processEvents();
    for (auto _ : state) {
        tree.logic->expand(key);
        QApplication::processEvents();
        state.PauseTiming();
        // Guards the figure: a round that loaded fewer rows would look fast, so it ends the
        // benchmark with an error.
        if (tree.nodes.node(key)->children.size() != std::size_t{kBigGroupSize}) {
            state.SkipWithError("the group did not load its 500 ingredients");
            break;
        }
        tree.logic->collapse(key);
        // The keys are copied first, so that the removal does not walk the same list of children
        // it is emptying.
        std::vector<QString> children;
        for (const TreeNode* child : tree.nodes.node(key)->children) {
            children.push_back(child->key);
        }
        for (const QString& child : children) {
            tree.nodes.remove(child);
        }
        // Marks the group as not loaded again, so that the next round's expand has its 500
        // ingredients to fetch.
        tree.nodes.setUnloaded(key, true);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Expand500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is made, which picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The trees and connections are local to the benchmarks, so they are closed by now.
    std::filesystem::remove_all(benchDirectory());
    // The keys are the benchmarks' function names, so renaming one means changing it here too. One
    // left out by a filter is not found, and its line is skipped.
    const auto raw = reporter.times.find("BM_RawSqliteReadOfTheTreeRows");
    const auto open = reporter.times.find("BM_IngredientTreeOpen");
    const auto expand = reporter.times.find("BM_Expand500");
    if (open != reporter.times.end()) {
        std::printf(
            "\nmemory of the open tree: %.1f MB resident added, %.1f MB resident in all"
            " (goal < 80 MB)\n",
            static_cast<double>(openResidentKiB) / 1024.0,
            static_cast<double>(processResidentKiB) / 1024.0);
    }
    if (raw != reporter.times.end() && open != reporter.times.end() && raw->second > 0) {
        std::printf(
            "ingredient tree open: %.1f ms; raw sqlite3 read of the same rows: %.1f ms;"
            " ratio %.2f\n",
            open->second, raw->second, open->second / raw->second);
    }
    if (expand != reporter.times.end()) {
        std::printf("expand 500: %.2f ms\n", expand->second);
    }
    return 0;
}
