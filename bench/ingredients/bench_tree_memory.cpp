// The program with its ingredient tree open on the shared scaled directory
// at 16 times (40,000 ingredients with every value filled, encrypted as a
// user's data is): the resident memory of the whole process once the tree
// shows, and the time to open the tree again (its workspace, the groups,
// the view), the median of the repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../bench_support.h"
#include "../benchprogram.h"
#include "../scaled_data.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "ui/screenregister.h"

using namespace almanor;
using namespace almanor::ingredients;

namespace {

constexpr int kScale = 16;

const bench::ScaledDirectory& scaled() {
    static const bench::ScaledDirectory directory = bench::scaledDirectory(kScale, true);
    return directory;
}

// The program as a user starts it on the directory (its pass phrase is the
// default one, as the settings give it), with the ingredient screens only,
// so that the ingredient tree is the one screen opened at the start.
struct Program : bench::BenchProgram {
    Program()
        : BenchProgram([](const QString&) { return scaled().directory; },
                       [](app::ScreenRegister& screens) { registerScreens(screens); }) {
        QApplication::processEvents();
        if (tree() == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            std::exit(1);
        }
    }
    IngredientTreeWindow* tree() const {
        for (auto* window : application->mainWindow()->findChildren<IngredientTreeWindow*>()) {
            if (!window->isReleased()) {
                return window;
            }
        }
        return nullptr;
    }
};

std::unique_ptr<Program> theProgram;
long residentWithTreeKiB = 0;

Program& program() {
    if (!theProgram) {
        theProgram = std::make_unique<Program>();
        residentWithTreeKiB = bench::residentKiB();
    }
    return *theProgram;
}

void closeTree(Program& p) {
    if (IngredientTreeWindow* tree = p.tree()) {
        tree->closeClicked();
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (p.tree() != nullptr) {
        std::fprintf(stderr, "the ingredient tree did not close\n");
        std::exit(1);
    }
}

void BM_IngredientTreeOpen16x(benchmark::State& state) {
    Program& p = program();
    for (auto _ : state) {
        state.PauseTiming();
        closeTree(p);
        state.ResumeTiming();
        p.application->openScreen(QString::fromLatin1(app::screens::kIngredientTree));
        QApplication::processEvents();
        state.PauseTiming();
        if (p.tree() == nullptr) {
            state.SkipWithError("the ingredient tree did not open");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IngredientTreeOpen16x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    (void)scaled();  // built once, before anything is measured
    (void)program();
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theProgram.reset();
    const auto open = reporter.times.find("BM_IngredientTreeOpen16x");
    if (open != reporter.times.end()) {
        std::printf("\ningredient tree open 16x: %.1f ms\n", open->second);
    }
    std::printf("ingredient tree resident 16x: %.0f MiB\n",
                static_cast<double>(residentWithTreeKiB) / 1024.0);
    return 0;
}
