// Backup and restore of a 50 MB data directory (an enciphered database
// beside a few small files) against Info-ZIP's zip -r and unzip on the same
// folder, in the same run. The backup's and restore's safety steps (read-back,
// flushing to disk, staging, the database check, the swap) are included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "data/archive.h"
#include "data/database.h"

using namespace almanor::data;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kTargetBytes = 50u << 20;

CipherSettings cipher() {
    CipherSettings c;
    c.passPhrase = "benchmark pass phrase";
    return c;
}

const fs::path& workFolder() {
    static const fs::path dir = [] {
        fs::path path =
            fs::temp_directory_path() / ("almanor-bench-archive-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path / "data");
        auto db = Database::create(path / "data", cipher());
        if (!db) {
            std::fprintf(stderr, "cannot create: %s\n", db.error().describe().c_str());
            std::exit(1);
        }
        Connection& c = (*db)->connection();
        auto insert = c.prepare(
            "INSERT INTO nutridat (id, parentid, name, image, shortdec, fulldec) VALUES "
            "(?, 1, ?, 3, ?, ?)");
        std::mt19937 random(7);
        std::uniform_int_distribution<int> letter('a', 'z');
        std::int64_t id = 0;
        while (fs::file_size(path / "data" / kDatabaseFileName) < kTargetBytes) {
            auto tx = Transaction::begin(c);
            for (int i = 0; i < 2000; ++i) {
                std::string text(400, ' ');
                for (char& ch : text) {
                    ch = static_cast<char>(letter(random));
                }
                (void)insert->reset();
                (void)insert->bind(1, ++id);
                (void)insert->bind(2, std::string_view("Ingredient " + std::to_string(id)));
                (void)insert->bind(3, std::string_view(text.substr(0, 120)));
                (void)insert->bind(4, std::string_view(text));
                (void)insert->run();
            }
            (void)tx->commit();
        }
        std::ofstream(path / "data" / "notes.txt") << "Data notes\n";
        std::ofstream(path / "data" / "SampleMap.dbf") << std::string(4096, 'm');
        return path;
    }();
    return dir;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

double meanSeconds(benchmark::State& state, double total) {
    return total / static_cast<double>(state.iterations());
}

double gBackup = 0;
double gZip = 0;
double gRestore = 0;
double gUnzip = 0;

template <typename Body>
double timed(Body body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Backup(benchmark::State& state) {
    const fs::path& dir = workFolder();
    double total = 0;
    for (auto _ : state) {
        BackupOptions options;
        options.passPhrase = cipher().passPhrase;
        options.cipher = cipher();
        const double took = timed([&] {
            auto report = backup(dir / "data", dir / "ours.zip", options);
            if (!report.complete()) {
                std::fprintf(stderr, "backup failed: %s\n", report.message.c_str());
                std::exit(1);
            }
        });
        state.SetIterationTime(took);
        total += took;
    }
    gBackup = meanSeconds(state, total);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ZipR(benchmark::State& state) {
    const fs::path& dir = workFolder();
    double total = 0;
    for (auto _ : state) {
        fs::remove(dir / "info.zip");
        const double took = timed([&] {
            run("cd '" + (dir / "data").string() + "' && zip -q -r '" +
                (dir / "info.zip").string() + "' . -x nutri.lck");
        });
        state.SetIterationTime(took);
        total += took;
    }
    gZip = meanSeconds(state, total);
}
BENCHMARK(BM_ZipR)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Restore(benchmark::State& state) {
    const fs::path& dir = workFolder();
    double total = 0;
    for (auto _ : state) {
        RestoreOptions options;
        options.cipher = cipher();
        const double took = timed([&] {
            auto report = restore(dir / "ours.zip", dir / "restored", options);
            if (!report.complete()) {
                std::fprintf(stderr, "restore failed: %s\n", report.message.c_str());
                std::exit(1);
            }
        });
        state.SetIterationTime(took);
        total += took;
    }
    gRestore = meanSeconds(state, total);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Unzip(benchmark::State& state) {
    const fs::path& dir = workFolder();
    double total = 0;
    for (auto _ : state) {
        fs::remove_all(dir / "unzipped");
        const double took = timed([&] {
            run("unzip -q -o '" + (dir / "ours.zip").string() + "' -d '" +
                (dir / "unzipped").string() + "'");
        });
        state.SetIterationTime(took);
        total += took;
    }
    gUnzip = meanSeconds(state, total);
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gBackup > 0 && gZip > 0) {
        std::printf("backup: %.3f s; zip -r: %.3f s; ratio %.2f\n", gBackup, gZip, gBackup / gZip);
    }
    if (gRestore > 0 && gUnzip > 0) {
        std::printf("restore: %.3f s; unzip: %.3f s; ratio %.2f\n", gRestore, gUnzip,
                    gRestore / gUnzip);
    }
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
