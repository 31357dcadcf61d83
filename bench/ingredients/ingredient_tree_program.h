// The program of the ingredient tree benchmarks, as a user starts it on a data
// directory (its pass phrase is the default one, as the settings give it),
// with the ingredient screens only, so that the ingredient tree is the one
// screen opened at the start; and the timed reopening of that tree.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../benchprogram.h"
#include "ingredients/ingredienttreewindow.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "ui/screenregister.h"

namespace almanor::bench {

struct IngredientTreeProgram : BenchProgram {
    explicit IngredientTreeProgram(const std::filesystem::path& dataDirectory)
        : BenchProgram(
              [dataDirectory](const QString&) { return dataDirectory; },
              [](app::ScreenRegister& screens) { ingredients::registerScreens(screens); }) {
        QApplication::processEvents();
        if (tree() == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open on %s\n", dataDirectory.c_str());
            std::exit(1);
        }
    }

    ingredients::IngredientTreeWindow* tree() const {
        for (auto* window :
             application->mainWindow()->findChildren<ingredients::IngredientTreeWindow*>()) {
            if (!window->isReleased()) {
                return window;
            }
        }
        return nullptr;
    }

    void closeTree() {
        if (ingredients::IngredientTreeWindow* open = tree()) {
            open->closeClicked();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (tree() != nullptr) {
            std::fprintf(stderr, "the ingredient tree did not close\n");
            std::exit(1);
        }
    }

    // Each iteration closes the tree (not timed) and times opening it again
    // until it shows.
    void timeTreeOpen(benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            closeTree();
            state.ResumeTiming();
            application->openScreen(QString::fromLatin1(app::screens::kIngredientTree));
            QApplication::processEvents();
            state.PauseTiming();
            if (tree() == nullptr) {
                state.SkipWithError("the ingredient tree did not open");
                break;
            }
            state.ResumeTiming();
        }
    }
};

}  // namespace almanor::bench
