// The filter box of the ingredient tree on a user's data sixteen times over
// (40,000 ingredients in 800 groups, enciphered as users' data is): typing a
// text letter by letter into the box, each keystroke timed with all the tree
// does for it (the names matched, the model narrowed, the headings opened)
// and the view laid out and painted (offscreen). The text "ingredient 3999"
// matches every name for its first eleven keystrokes, the heaviest case (all
// 40,800 rows shown), the last four narrow it to a few. The box then empties
// (Escape: the tree as it was).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "../bench_support.h"
#include "../scaled_data.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreerules.h"
#include "ingredients/ingredienttreewindow.h"
#include "tree/treefilterbox.h"

using namespace almanor;
using namespace almanor::ingredients;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kScale = 16;  // 40,000 ingredients
const QString kTyped = QStringLiteral("ingredient 3999");

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct FilteredTree {
    FilteredTree() {
        const bench::ScaledDirectory scaled = bench::scaledDirectory(kScale, true);
        auto opened = data::Workspace::open(scaled.directory, scaled.cipher);
        bench::check(opened, "cannot open the data directory");
        workspace = std::move(*opened);
        const data::CursorOptions buffered{false, data::Buffering::OptimisticTable, "name"};
        (void)workspace->use("nutridat", "nutridat", buffered);
        (void)workspace->use("foodgroups", "foodgroups", buffered);
        (void)workspace->use("keys", "keys", {false, data::Buffering::None, "table"});
        (void)workspace->use("allergens", "Allergens", {false, data::Buffering::None, "name"});
        (void)workspace->use("alookup", "Alookup", {false, data::Buffering::OptimisticTable, ""});
        logic = std::make_unique<IngredientTreeRules>(*workspace, nodes);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        view = new IngredientTreeView(QStringLiteral("AMNT"), *logic, window.get());
        layout->addWidget(view);
        QObject::connect(view, &TreeView::nodeExpanded, view,
                         [this](const QString& key) { logic->expand(key); });
        logic->load();
        box = TreeFilterBox::placeAbove(*view, [this] { logic->loadAllIngredients(); });
        window->resize(440, 900);
        window->show();
        QApplication::processEvents();
    }
    ~FilteredTree() { window.reset(); }

    // One key pressed and released in the box, and the view painted.
    double press(int key, const QString& text) {
        const Clock::time_point start = Clock::now();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &up);
        view->viewport()->repaint();
        return millisecondsSince(start);
    }

    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    std::unique_ptr<IngredientTreeRules> logic;
    std::unique_ptr<QWidget> window;
    IngredientTreeView* view = nullptr;
    TreeFilterBox* box = nullptr;
};

std::unique_ptr<FilteredTree> made;  // goes before the application

FilteredTree& tree() {
    if (made == nullptr) {
        made = std::make_unique<FilteredTree>();
    }
    return *made;
}

double firstKeystroke = 0;      // with the groups' ingredients loading
std::vector<double> slowest;    // the slowest keystroke of each pass
std::vector<double> emptying;   // Escape, the tree given back
std::vector<double> narrowest;  // the last keystroke
int lastMatches = 0;            // what the whole text matches

int keyOf(QChar c) {
    return c == QLatin1Char(' ') ? Qt::Key_Space
           : c.isDigit()         ? Qt::Key_0 + c.digitValue()
                                 : Qt::Key_A + (c.toLatin1() - 'a');
}

void BM_TreeFilterKeystroke(benchmark::State& state) {
    FilteredTree& t = tree();
    bool first = firstKeystroke == 0;
    for (auto _ : state) {
        double typing = 0;
        double worst = 0;
        double last = 0;
        for (QChar c : kTyped) {
            last = t.press(keyOf(c), QString(c));
            if (first) {
                firstKeystroke = last;
                first = false;
                continue;  // the load is reported on its own
            }
            typing += last;
            worst = std::max(worst, last);
        }
        lastMatches = t.box->filter().matchCount();
        if (lastMatches == 0 || lastMatches > 100) {
            state.SkipWithError("the text did not narrow the tree to a few ingredients");
            break;
        }
        state.SetIterationTime(typing / 1000.0 / static_cast<double>(kTyped.size()));
        slowest.push_back(worst);
        narrowest.push_back(last);
        emptying.push_back(t.press(Qt::Key_Escape, {}));
    }
}
BENCHMARK(BM_TreeFilterKeystroke)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    made.reset();
    const auto keystroke = reporter.times.find("BM_TreeFilterKeystroke");
    if (keystroke == reporter.times.end()) {
        for (const auto& [name, time] : reporter.times) {
            std::fprintf(stderr, "measured: %s %.2f\n", name.c_str(), time);
        }
        return 1;
    }
    std::printf("\nfirst keystroke, the 40000 ingredients loading into the tree: %.1f ms\n",
                firstKeystroke);
    std::printf("slowest keystroke (every name matching, 40800 rows shown): %.1f ms\n",
                median(slowest));
    std::printf("last keystroke (%d matches): %.1f ms; Escape, the tree given back: %.1f ms\n",
                lastMatches, median(narrowest), median(emptying));
    std::printf("tree filter 40000 ingredients: %.1f ms per keystroke (goal < 16 ms)\n",
                keystroke->second);
    return 0;
}
