// The ingredient editor in the program on a generated directory of 2,000
// ingredients (every value field filled): opening the editor from the tree
// with one ingredient loaded (all pages filled), and moving from one
// ingredient to the next with a save, against a bare single-row update of
// the same fields in a transaction.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/cvnapplication.h"
#include "app/cvnmain.h"
#include "app/interaction.h"
#include "app/startup.h"
#include "app/storegateway.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "ingredients/ndataedit.h"
#include "ingredients/ndatatree.h"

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

// Answers every question Yes and shows nothing.
class YesInteraction : public app::DesktopInteraction {
  public:
    // A message with only an Ok button has no Yes to give, so it gets Ok. The other button sets
    // get Yes, which lets the save question in BM_MoveWithSave pass without a user.
    app::Answer ask(const app::Message& message) override {
        return message.buttons == app::MessageButtons::Ok ? app::Answer::Ok : app::Answer::Yes;
    }
    void beep() override {}
};

std::filesystem::path makeDirectory(const QString& folder) {
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::create_directories(path);
    auto db = data::Database::create(path, std::nullopt);
    if (!db) {
        std::fprintf(stderr, "cannot create: %s\n", db.error().describe().c_str());
        std::exit(1);
    }
    data::Connection& c = (*db)->connection();
    auto tx = data::Transaction::begin(c);
    auto groups = c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,0,?,5)");
    for (int g = 1; g <= kGroups; ++g) {
        (void)groups->reset();
        (void)groups->bind(1, std::int64_t{g});
        (void)groups->bind(2, std::string_view("Group " + std::to_string(g)));
        (void)groups->run();
    }
    std::string sql = "INSERT INTO nutridat (id, parentid, name, image";
    std::string marks = "?,?,?,3";
    // Column names and placeholders grow together, so each value field has its own mark.
    for (const auto& field : data::kNutrientFields) {
        sql += ", \"" + std::string(field.name) + "\"";
        marks += ",?";
    }
    sql += ") VALUES (" + marks + ")";
    auto items = c.prepare(sql);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> amount(0, 99999);
    // The parent is 1 + i % 20, so ingredient 20 lands in group 1 and ingredient 21 in group 2,
    // with 100 in each group.
    for (int i = 1; i <= kIngredients; ++i) {
        (void)items->reset();
        (void)items->bind(1, std::int64_t{i});
        (void)items->bind(2, static_cast<double>(1 + i % kGroups));
        (void)items->bind(3, std::string_view("Ingredient " + std::to_string(i)));
        int index = 4;
        for (std::size_t f = 0; f < data::kNutrientFields.size(); ++f) {
            const int v = amount(random);
            (void)items->bind(index++, std::string_view(std::to_string(v / 100) + "." +
                                                        std::to_string(v % 100 / 10)));
        }
        (void)items->run();
    }
    (void)tx->commit();
    return path;
}

// The program on the directory, with its ingredient tree open and the first
// group's ingredients loaded.
struct Program {
    Program() {
        directory = makeDirectory(dir.filePath(QStringLiteral("data")));
        where = {dir.filePath(QStringLiteral("settings.ini")), dir.path()};
        // Installed before the program starts, so a question asked during start-up is already
        // answered. The earlier handler is kept for the destructor to put back.
        previous = app::Interaction::install(&yes);
        if (!app::TakeDataDirectoryArgument(QString::fromStdString(directory.string()), where,
                                            gateway)) {
            std::fprintf(stderr, "the data directory was refused\n");
            std::exit(1);
        }
        application = std::make_unique<app::CVNApplication>(gateway, where);
        RegisterScreens(*application);
        application->OpenMainForm();
        application->MainForm()->Activate();
        // The tree belongs to the main form; the pointer is only borrowed and must not be used
        // once application is reset.
        tree = application->MainForm()->findChild<ndatatree*>();
        if (tree == nullptr) {
            std::fprintf(stderr, "the ingredient tree did not open\n");
            std::exit(1);
        }
        tree->logic()->expand(IngredientTree::groupKey(1));
        QApplication::processEvents();
    }
    ~Program() {
        if (application->CleanupDue() && application->Cleanup()) {
            application->Cleanup2();
        }
        // The application goes while yes is still installed, so questions asked as it is destroyed
        // reach it too.
        application.reset();
        app::Interaction::install(previous);
    }
    // Ingredients of group 1 have ids that leave 0 when divided by kGroups.
    static std::int64_t ingredient(int n) { return std::int64_t{kGroups} * (n + 1); }

    // Members are destroyed in reverse order, so the temporary directory, declared first, is
    // removed after the gateway and the application.
    QTemporaryDir dir;
    std::filesystem::path directory;
    settings::SettingsLocation where;
    YesInteraction yes;
    app::Interaction* previous = nullptr;
    app::StoreGateway gateway;
    std::unique_ptr<app::CVNApplication> application;
    ndatatree* tree = nullptr;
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
    const QString key = IngredientTree::ingredientKey(Program::ingredient(0));
    for (auto _ : state) {
        p.tree->nodes().setSelected(key);
        p.tree->editClicked();
        QApplication::processEvents();
        state.PauseTiming();
        ndataedit* editor = p.tree->contentform();
        // The generated rows have a text in each value field, so an empty prot box means the
        // ingredient did not load.
        if (editor == nullptr || editor->box("prot")->text().isEmpty()) {
            state.SkipWithError("the editor did not open on the ingredient");
            break;
        }
        editor->closeClicked();
        QApplication::processEvents();
        // processEvents does not deliver deferred deletes when no event loop is running, so they
        // are sent by hand. An object closed through deleteLater would otherwise stay alive and
        // pile up over the passes.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMillisecond);

void BM_MoveWithSave(benchmark::State& state) {
    Program& p = program();
    p.tree->nodes().setSelected(IngredientTree::ingredientKey(Program::ingredient(0)));
    p.tree->editClicked();
    // The editor stays open across the moves, so the pointer is fetched once.
    ndataedit* editor = p.tree->contentform();
    int n = 0;
    int value = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Entering the change is not timed; it gives the move something to save. Coming back to an
        // ingredient 100 moves later brings another value: 1.5 on the first visit, then 101 % 90 =
        // 11, so 11.5.
        editor->logic()->enter("prot", QString::number(value++ % 90) + QStringLiteral(".5"));
        ++n;
        // n % 100 keeps the walk inside group 1, from id 20 for 0 to id 2000 for 99.
        const QString next = IngredientTree::ingredientKey(Program::ingredient(n % 100));
        state.ResumeTiming();
        // A click on the next ingredient: the save question (Yes), the
        // store of the row, then the next one shown.
        p.tree->nodeClicked(next);
        benchmark::DoNotOptimize(editor->kjBox()->text());
    }
    editor->closeClicked();
    QApplication::processEvents();
}
BENCHMARK(BM_MoveWithSave)->Unit(benchmark::kMillisecond);

void BM_BareSingleRowUpdate(benchmark::State& state) {
    Program& p = program();
    auto c = data::Connection::open(p.directory / data::kDatabaseFileName, {});
    auto update = c->prepare(
        "UPDATE nutridat SET prot = ?1, kj = ?2, kcals = ?3, totalphyto = ?4 WHERE id = ?5");
    int value = 1;
    for (auto _ : state) {
        // The transaction is inside the loop, so each pass pays for its own commit. value has
        // already moved on when the id is bound: the first pass stores 1.5 in ingredient(2), id
        // 60.
        auto tx = data::Transaction::begin(*c);
        (void)update->reset();
        (void)update->bind(1, std::string_view(std::to_string(value++ % 90) + ".5"));
        (void)update->bind(2, std::string_view("1234"));
        (void)update->bind(3, std::string_view("295"));
        (void)update->bind(4, std::string_view("12"));
        (void)update->bind(5, Program::ingredient(value % 100));
        (void)update->run();
        (void)tx->commit();
    }
}
BENCHMARK(BM_BareSingleRowUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

class TimesReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Takes single runs and, with repetitions, the median, but not the mean or the
            // deviation. The median is reported after its runs and so replaces them under the same
            // name.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                // The time is in the unit the benchmark was registered with. main prints it as ms,
                // so the benchmarks have to keep kMillisecond.
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::ReadVersion();
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The windows must be gone before application is destroyed at the end of main; the global
    // pointer would otherwise outlive it.
    theProgram.reset();
    const auto load = reporter.times.find("BM_EditorLoad");
    const auto move = reporter.times.find("BM_MoveWithSave");
    const auto bare = reporter.times.find("BM_BareSingleRowUpdate");
    if (load != reporter.times.end()) {
        std::printf("\neditor load: %.2f ms (goal < 30 ms)\n", load->second);
    }
    if (move != reporter.times.end() && bare != reporter.times.end() && bare->second > 0) {
        std::printf(
            "move with save: %.2f ms; bare single-row update in a transaction: %.2f ms; ratio "
            "%.2f (goal <= 2)\n",
            move->second, bare->second, move->second / bare->second);
    }
    return 0;
}
