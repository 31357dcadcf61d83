// Taking one reference food over into the user's ingredient tree by a drop:
// without the preserve choice (the name check over every ingredient, the
// new row and its node) and with it, re-creating a path of four reference
// groups above the food each time. The user's data holds 5,000 ingredients
// in 50 groups; it and the reference folder are enciphered, as users' data
// is. Each drop is reverted before the next one (not timed).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

#include "../bench_support.h"
#include "../user_cipher.h"
#include "data/database.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreerules.h"
#include "reference/referenceimport.h"
#include "referencefixture.h"

using namespace almanor;
using namespace almanor::reference;
using almanor::ingredients::IngredientTreeRules;
using almanor::ingredients::TreeNodes;

namespace {

// Together they give 50 × 100 = 5,000 ingredients, the figure the summary in main prints. The drop
// target A25 in dropOnce needs kGroups to stay at 25 or more.
constexpr int kGroups = 50;
constexpr int kPerGroup = 100;

// Writes both data folders to disk first, then opens them again for the two trees that the drops
// work between. A folder that can't be created or a reference that can't be opened aborts the run,
// as there would be nothing to measure.
struct Fixture {
    Fixture() {
        user = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(user);
        auto db = data::Database::create(std::filesystem::path(user.toStdString()),
                                         almanor::bench::userCipher());
        if (!db) {
            std::fprintf(stderr, "cannot create: %s\n", db.error().describe().c_str());
            std::abort();
        }
        db->reset();
        {
            // This workspace only fills the tables. It lives in its own block, so it is gone
            // before the same folder is opened again below for the user's tree.
            auto ws = data::Workspace::open(std::filesystem::path(user.toStdString()),
                                            almanor::bench::userCipher());
            auto* g = *(*ws)->use("foodgroups", "", testing::kDirect);
            auto* n = *(*ws)->use("nutridat", "", testing::kDirect);
            (void)(*ws)->beginTransaction();
            // Raised before use, so ingredients are numbered 1001 to 6000, clear of the group
            // numbers 1 to 50. Group 1 takes 1001 to 1100, group 2 takes 1101 to 1200.
            std::int64_t id = 1000;
            for (int group = 1; group <= kGroups; ++group) {
                (void)testing::addRow(*g, {{"id", data::Value(std::int64_t{group})},
                                           {"parentid", data::Value(0.0)},
                                           {"name", data::Value("Group " + std::to_string(group))},
                                           {"image", data::Value(5.0)}});
                for (int i = 0; i < kPerGroup; ++i) {
                    (void)testing::addRow(
                        *n, {{"id", data::Value(++id)},
                             {"parentid", data::Value(static_cast<double>(group))},
                             {"name", data::Value("Ingredient " + std::to_string(id))},
                             {"image", data::Value(3.0)},
                             {"prot", data::Value(std::string("1.5"))}});
                }
            }
            (void)(*ws)->endTransaction();
        }
        reference = dir.filePath(QStringLiteral("mw")) + QLatin1Char('/');
        std::vector<testing::RefFood> foods;
        // Foods are numbered 101 to 3100, all in group 4. The 1500 of the dropped key I1500 is
        // therefore "Reference food 1400".
        for (int i = 1; i <= 3000; ++i) {
            foods.push_back({100 + i, 4, "Reference food " + std::to_string(i), "(2.5)"});
        }
        // The second number is the parent, so the groups form one chain, 4 under 3 under 2 under
        // 1. A food in group 4 thus has four groups above it, which is the path the preserve
        // benchmark re-creates.
        if (!testing::makeReferenceFolder(reference,
                                          {{1, 0, "Level one"},
                                           {2, 1, "Level two"},
                                           {3, 2, "Level three"},
                                           {4, 3, "Level four"}},
                                          foods, {}, almanor::bench::userCipher())) {
            std::abort();
        }
        auto opened = data::Workspace::open(std::filesystem::path(reference.toStdString()),
                                            almanor::bench::userCipher());
        if (!opened) {
            std::fprintf(stderr, "cannot open: %s\n", opened.error().describe().c_str());
            std::abort();
        }
        referenceData = std::move(*opened);
        const data::CursorOptions referenceOrder{false, data::Buffering::OptimisticTable, "name"};
        (void)referenceData->use("foodgroups", "foodgroups", referenceOrder);
        (void)referenceData->use("nutridat", "nutridat", referenceOrder);
        source = std::make_unique<ReferenceTreeRules>(*referenceData, referenceNodes);
        source->load();
        // Opens the group that holds all the foods. As this is done while the fixture is built,
        // its cost stays out of the timed drops.
        source->tree().expand(QStringLiteral("A4"));
        auto ws = data::Workspace::open(std::filesystem::path(user.toStdString()),
                                        almanor::bench::userCipher());
        userData = std::move(*ws);
        const data::CursorOptions buffered{false, data::Buffering::OptimisticTable, "name"};
        (void)userData->use("nutridat", "nutridat", buffered);
        (void)userData->use("foodgroups", "foodgroups", buffered);
        (void)userData->use("keys", "keys", {false, data::Buffering::None, "table"});
        tree = std::make_unique<IngredientTreeRules>(*userData, userNodes);
        tree->load();
    }

    // The order of the members matters, since they are destroyed from last to first: the trees go
    // before the workspaces and nodes they were built on, and the temporary folder goes last,
    // after both workspaces are closed.
    QTemporaryDir dir;
    QString user;
    QString reference;
    TreeNodes referenceNodes;
    std::unique_ptr<data::Workspace> referenceData;
    std::unique_ptr<ReferenceTreeRules> source;
    TreeNodes userNodes;
    std::unique_ptr<data::Workspace> userData;
    std::unique_ptr<IngredientTreeRules> tree;
};

// Built on the first call and then shared by both benchmarks and their repetitions, so whatever a
// drop changes must be undone before the next one.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Fetches the fixture before the loop, which keeps its building out of the first measurement. One
// pass of the loop is one drop and its untimed undoing.
void dropOnce(benchmark::State& state, bool preserve) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // dropFood() is told which food to take but not where to put it, so group 25 is marked as
        // the drop's place beforehand, again for each pass.
        f.userNodes.setDropHighlight(QStringLiteral("A25"));
        // Stands in for the question to the user: it answers at once with the fixed choice and the
        // name plus a suffix, so no waiting gets into the time.
        ReferenceImport import(*f.tree, *f.source, [preserve](const QString& name, int, bool) {
            return ImportAnswer{preserve, name + QStringLiteral(" (M&W)")};
        });
        // A drop that reports success but adds no node counts as a failure too. Otherwise the
        // benchmark could report the time of doing nothing.
        if (!import.dropFood(ReferenceTreeRules::kTreeId, QStringLiteral("I1500")) ||
            import.added().isEmpty()) {
            state.SkipWithError("the drop took nothing");
            return;
        }
        state.PauseTiming();
        f.userNodes.remove(import.added());
        f.tree->revertAll();
        // Works on a copy of the list, because remove() changes the root's children while the loop
        // runs. The user's own groups are all called "Group" and a number, so the name finds just
        // the top of a preserved path. Left in place, it would already be there for the next drop.
        for (ingredients::TreeNode* top : std::vector(f.userNodes.root()->children)) {
            if (top->text == QStringLiteral("Level one")) {
                f.userNodes.remove(top->key);
            }
        }
        state.ResumeTiming();
    }
}

void BM_DropOneFood(benchmark::State& state) {
    dropOnce(state, false);
}
void BM_DropWithPreservedFourLevelPath(benchmark::State& state) {
    dropOnce(state, true);
}
// The summary in main prints the times under the label ms without converting them, so it relies on
// the unit set here, and it looks them up by these function names.
BENCHMARK(BM_DropOneFood)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DropWithPreservedFourLevelPath)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ms = [&](const char* name) {
        const auto it = reporter.times.find(name);
        // A benchmark without an entry, for instance one left out by a filter on the command line,
        // is printed as 0.00 and not treated as an error.
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("\n%d ingredients in %d groups; a reference food under a path of 4 groups\n",
                kGroups * kPerGroup, kGroups);
    std::printf(
        "importing one food by drop: %.2f ms (goal: under 50 ms); with the preserve choice and "
        "a 4-level path: %.2f ms (goal: under 100 ms)\n",
        ms("BM_DropOneFood"), ms("BM_DropWithPreservedFourLevelPath"));
    return 0;
}
