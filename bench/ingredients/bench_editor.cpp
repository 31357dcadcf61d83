// The ingredient editor in the program on a generated, enciphered directory
// (as users' data is, under the default pass phrase) of 2,000 ingredients (every value field
// filled): opening the editor from the tree with one ingredient loaded (all pages filled), and
// moving from one ingredient to the next with a save, against a bare single-row update of the same
// fields in a transaction, both measured in turn on the program's own connection (medians of wall
// and CPU time).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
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
#include "data/workspace.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/interaction.h"
#include "ui/storegateway.h"

using namespace almanor;
using namespace almanor::ingredients;

namespace {

// Runs the real program without a display and times its ingredient editor. makeDirectory generates
// the data, and Program starts the application on it, answers its questions with YesInteraction
// and opens the ingredient tree. The benchmarks share one Program: two drive the tree and editor
// through their click handlers, and the third updates the same database through a connection of
// its own. TimesReporter collects the times that main compares, and main destroys the Program
// before the QApplication.
constexpr int kIngredients = 2000;
constexpr int kGroups = 20;

std::filesystem::path makeDirectory(const QString& folder) {
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::create_directories(path);
    auto db = data::Database::create(path, almanor::bench::userCipher());
    almanor::bench::check(db, "cannot create");
    data::Connection& c = (*db)->connection();
    auto tx = data::Transaction::begin(c);
    auto groups = c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,0,?,5)");
    for (int g = 1; g <= kGroups; ++g) {
        (void)groups->reset();
        (void)groups->bind(1, std::int64_t{g});
        (void)groups->bind(2, std::string_view("Group " + std::to_string(g)));
        (void)groups->run();
    }
    auto items =
        c.prepare(almanor::bench::nutridatInsertSql("id, parentid, name, image", "?,?,?,3"));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> amount(0, 99999);
    for (int i = 1; i <= kIngredients; ++i) {
        (void)items->reset();
        (void)items->bind(1, std::int64_t{i});
        (void)items->bind(2, static_cast<double>(1 + i % kGroups));
        (void)items->bind(3, std::string_view("Ingredient " + std::to_string(i)));
        almanor::bench::bindValueFields(*items, 4, random, amount);
        (void)items->run();
    }
    (void)tx->commit();
    return path;
}

// The program on the directory, with its ingredient tree open and the first
// group's ingredients loaded.
struct Program : almanor::bench::BenchProgram {
    Program()
        : BenchProgram(makeDirectory,
                       [](app::ScreenRegister& screens) { registerScreens(screens); }) {
        tree = application->mainWindow()->findChild<IngredientTreeWindow*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            std::exit(1);
        }
        tree->logic()->expand(IngredientTreeRules::groupKey(1));
        QApplication::processEvents();
    }
    // Ingredients of group 1 have ids that leave 0 when divided by kGroups.
    static std::int64_t ingredient(int n) { return std::int64_t{kGroups} * (n + 1); }
    // Those of group 2 leave 1.
    static std::int64_t otherIngredient(int n) { return std::int64_t{kGroups} * n + 1; }

    IngredientTreeWindow* tree = nullptr;
};

std::unique_ptr<Program> theProgram;

// Built on first use, when main has already created the QApplication that its windows need.
Program& program() {
    if (!theProgram) {
        theProgram = std::make_unique<Program>();
    }
    return *theProgram;
}

void BM_EditorLoad(benchmark::State& state) {
    Program& p = program();
    const QString key = IngredientTreeRules::ingredientKey(Program::ingredient(0));
    for (auto _ : state) {
        p.tree->nodes().setSelected(key);
        p.tree->editClicked();
        QApplication::processEvents();
        state.PauseTiming();
        IngredientEditorWindow* editor = p.tree->ownEditor();
        if (editor == nullptr || editor->box("prot")->text().isEmpty()) {
            state.SkipWithError("the editor did not open on the ingredient");
            break;
        }
        editor->closeClicked();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMillisecond);

// The time of one piece of work on the wall clock and on this thread's CPU
// clock (the store and its disk writes run on this thread).
struct Sample {
    double wall = 0;  // ms
    double cpu = 0;   // ms
};

double cpuNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Work>
Sample timed(Work&& work) {
    const double cpu = cpuNow();
    const auto wall = std::chrono::steady_clock::now();
    work();
    Sample sample;
    sample.wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    sample.cpu = cpuNow() - cpu;
    return sample;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The medians of the move and of the bare update, filled by the benchmark.
struct MoveFigures {
    double moveWall = 0;
    double moveCpu = 0;
    double bareWall = 0;
    double bareCpu = 0;
    std::size_t rounds = 0;
    std::string journalMode;
    std::int64_t synchronous = -1;
};
MoveFigures moveFigures;

std::string pragmaText(data::Connection& c, const char* sql) {
    auto stmt = c.prepare(sql);
    if (!stmt) {
        return {};
    }
    auto row = stmt->step();
    return row && *row ? stmt->columnText(0) : std::string();
}

constexpr int kWarmUpRounds = 20;
constexpr int kRounds = 400;

// Both sides on the same database, through the program's own connection
// (the same journal, synchronous setting and page cache), each a committed
// transaction that reaches the disk. Every round does one of each, in
// alternating order, so that a slow patch of the disk falls on both alike;
// the figures are the medians of the rounds.
//
// The move: a value typed into the editor (not timed), then a click on the
// next ingredient: the save question (Yes), the store of the row with its
// energy texts and phytosterol total, and the next ingredient shown.
// The bare update: the fields that move writes (the value, both energy
// texts and the total) in one prepared UPDATE of a row of the same table,
// by its indexed id, in a transaction. Its rows are another group's, so
// that it never touches a row the editor's cursor holds.
void BM_MoveWithSave(benchmark::State& state) {
    Program& p = program();
    p.tree->nodes().setSelected(IngredientTreeRules::ingredientKey(Program::ingredient(0)));
    p.tree->editClicked();
    QApplication::processEvents();
    IngredientEditorWindow* editor = p.tree->ownEditor();
    data::Workspace* workspace = p.tree->dataWorkspace();
    if (editor == nullptr || workspace == nullptr) {
        state.SkipWithError("the editor did not open");
        return;
    }
    data::Connection& c = workspace->database().connection();
    moveFigures.journalMode = pragmaText(c, "PRAGMA journal_mode");
    const std::string synchronous = pragmaText(c, "PRAGMA synchronous");
    moveFigures.synchronous = synchronous.empty() ? -1 : std::stoll(synchronous);
    auto update = c.prepare(
        "UPDATE nutridat SET prot = ?1, kj = ?2, kcals = ?3, totalphyto = ?4 WHERE id = ?5");
    if (!update) {
        state.SkipWithError("the bare update did not prepare");
        return;
    }

    int n = 0;
    int value = 1;
    bool failed = false;
    auto move = [&] {
        ++n;
        const QString next = IngredientTreeRules::ingredientKey(Program::ingredient(n % 100));
        p.tree->nodeClicked(next);
        benchmark::DoNotOptimize(editor->kjBox()->text());
    };
    auto bare = [&] {
        const std::string prot = std::to_string(value % 90) + ".5";
        const std::string kj = std::to_string(1000 + value % 900);
        const std::string kcals = std::to_string(200 + value % 300);
        auto tx = data::Transaction::begin(c);
        bool ok = static_cast<bool>(tx);
        ok = ok && update->reset() && update->bind(1, std::string_view(prot)) &&
             update->bind(2, std::string_view(kj)) && update->bind(3, std::string_view(kcals)) &&
             update->bind(4, std::string_view("12")) &&
             update->bind(5, Program::otherIngredient(value % 100)) && update->run() &&
             tx->commit();
        failed = failed || !ok;
    };

    std::vector<double> moveWall, moveCpu, bareWall, bareCpu;
    int round = 0;
    for (auto _ : state) {
        for (int warmUp = 0; round == 0 && warmUp < kWarmUpRounds; ++warmUp) {
            editor->logic()->enter("prot", QString::number(value++ % 90) + QStringLiteral(".5"));
            move();
            bare();
        }
        // The typing is the user's, not the move's.
        editor->logic()->enter("prot", QString::number(value++ % 90) + QStringLiteral(".5"));
        if (!editor->logic()->valuesChanged()) {
            state.SkipWithError("the typed value did not reach the row");
            break;
        }
        Sample m;
        Sample b;
        if (round++ % 2 == 0) {
            m = timed(move);
            b = timed(bare);
        } else {
            b = timed(bare);
            m = timed(move);
        }
        if (failed || editor->logic()->valuesChanged()) {
            state.SkipWithError("a store failed");
            break;
        }
        moveWall.push_back(m.wall);
        moveCpu.push_back(m.cpu);
        bareWall.push_back(b.wall);
        bareCpu.push_back(b.cpu);
    }
    editor->closeClicked();
    QApplication::processEvents();

    moveFigures.moveWall = median(moveWall);
    moveFigures.moveCpu = median(moveCpu);
    moveFigures.bareWall = median(bareWall);
    moveFigures.bareCpu = median(bareCpu);
    moveFigures.rounds = moveWall.size();
    state.counters["move_wall_ms"] = moveFigures.moveWall;
    state.counters["bare_wall_ms"] = moveFigures.bareWall;
    state.counters["move_cpu_ms"] = moveFigures.moveCpu;
    state.counters["bare_cpu_ms"] = moveFigures.bareCpu;
}
BENCHMARK(BM_MoveWithSave)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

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
    const auto load = reporter.times.find("BM_EditorLoad");
    if (load != reporter.times.end()) {
        std::printf("\neditor load: %.2f ms (goal < 30 ms)\n", load->second);
    }
    const MoveFigures& f = moveFigures;
    if (f.rounds > 0 && f.bareWall > 0 && f.bareCpu > 0) {
        std::printf(
            "medians of %zu rounds, each one move and one bare update in turn, on the program's "
            "connection (journal_mode %s, synchronous %lld):\n",
            f.rounds, f.journalMode.c_str(), static_cast<long long>(f.synchronous));
        std::printf(
            "CPU: move with save: %.3f ms; bare single-row update in a transaction: %.3f ms; "
            "ratio %.2f\n",
            f.moveCpu, f.bareCpu, f.moveCpu / f.bareCpu);
        std::printf(
            "move with save: %.2f ms; bare single-row update in a transaction: %.2f ms; ratio "
            "%.2f (goal <= 2)\n",
            f.moveWall, f.bareWall, f.moveWall / f.bareWall);
    }
    return 0;
}
