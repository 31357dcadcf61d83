// Backup and restore of a 50 MB data directory (an enciphered database
// beside a few small files) against Info-ZIP's zip -r and unzip on the same
// folder, in the same run; an enciphered database (the program's own kind)
// and, for comparison, a plain one. The backup's and restore's safety steps (read-back,
// flushing to disk, staging, the database check, the swap) are included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../bench_support.h"
#include "data/archive.h"
#include "data/database.h"

using namespace almanor::data;
using almanor::bench::check;
namespace fs = std::filesystem;

namespace {

// Builds one enciphered and one plain data directory of at least this database size, then times
// the program's backup and restore and the zip and unzip commands on each. The benchmark argument,
// 0 for enciphered and 1 for plain, selects both the directory and the slot of the result arrays.
// BM_Backup has to come first, because BM_Restore and BM_Unzip read the archive it leaves beside
// the data. Each benchmark stores its mean in seconds, and main prints the ratios and removes the
// directories.
constexpr std::uintmax_t kTargetBytes = 50u << 20;

// Creation, backup and restore all take their settings from here, so the pass phrase that
// enciphers the database is also the one that opens it.
CipherSettings cipher() {
    CipherSettings c;
    c.passPhrase = "benchmark pass phrase";
    return c;
}

// The process id keeps simultaneous runs apart, and the suffix does the same for the two
// directories of one run.
fs::path makeFolder(bool plain) {
    fs::path path =
        fs::temp_directory_path() / ("almanor-bench-archive-" + std::to_string(::getpid()) +
                                     (plain ? "-plain" : "-enciphered"));
    {
        fs::remove_all(path);
        fs::create_directories(path / "data");
        // The database and its prepared statement live only inside this block. The statement,
        // declared later, is destroyed first, and both are gone before a benchmark gets the
        // folder.
        auto db = Database::create(path / "data",
                                   plain ? std::nullopt : std::optional<CipherSettings>(cipher()));
        check(db, "cannot create");
        Connection& c = (*db)->connection();
        auto insert = c.prepare(
            "INSERT INTO nutridat (id, parentid, name, image, shortdec, fulldec) VALUES "
            "(?, 1, ?, 3, ?, ?)");
        std::mt19937 random(7);
        // The distribution is over int because the standard does not allow char as its type. Even
        // random letters carry only about 4.7 bits per byte, so the plain text remains
        // compressible.
        std::uniform_int_distribution<int> letter('a', 'z');
        std::int64_t id = 0;
        // The size is looked at only between batches, so the file can end up somewhat over the
        // target. A batch of 2,000 rows brings at least 2,000 × 520 characters of text, and one
        // transaction per batch avoids a commit for every row.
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
    }
    return path;
}

// The enciphered directory (the program's own kind) and a plain one.
const fs::path& workFolder(std::int64_t plain) {
    // Each folder is built once, on the first request for it, and then shared by all benchmarks.
    // They ask for it before their timed part, so the building is not measured.
    static const fs::path enciphered = makeFolder(false);
    if (plain == 0) {
        return enciphered;
    }
    static const fs::path unenciphered = makeFolder(true);
    return unenciphered;
}

void run(const std::string& command) {
    // A non-zero status ends the program, so a command that failed early cannot pass for a fast
    // one.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

double meanSeconds(benchmark::State& state, double total) {
    return total / static_cast<double>(state.iterations());
}

// Mean seconds by benchmark argument; 0 means that the benchmark did not run.
double gBackup[2] = {0, 0};
double gZip[2] = {0, 0};
double gRestore[2] = {0, 0};
double gUnzip[2] = {0, 0};

template <typename Body>
double timed(Body body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Backup(benchmark::State& state) {
    const fs::path& dir = workFolder(state.range(0));
    double total = 0;
    for (auto _ : state) {
        BackupOptions options;
        options.passPhrase = cipher().passPhrase;
        options.cipher = cipher();
        const double took = timed([&] {
            // The archive is written next to the data folder, not into it, so it never becomes
            // part of what is backed up.
            auto report = backup(dir / "data", dir / "ours.zip", options);
            if (!report.complete()) {
                std::fprintf(stderr, "backup failed: %s\n", report.message.c_str());
                std::exit(1);
            }
        });
        // With UseManualTime the library reports just the time handed over here, which leaves out
        // the preparation of the options.
        state.SetIterationTime(took);
        total += took;
    }
    gBackup[state.range(0)] = meanSeconds(state, total);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(0)->Arg(1);

void BM_ZipR(benchmark::State& state) {
    const fs::path& dir = workFolder(state.range(0));
    double total = 0;
    for (auto _ : state) {
        // zip updates an archive that already exists, so the old one is removed, untimed, to make
        // each iteration write a new one.
        fs::remove(dir / "info.zip");
        const double took = timed([&] {
            // Changing into the folder first makes the stored names relative to it.
            run("cd '" + (dir / "data").string() + "' && zip -q -r '" +
                (dir / "info.zip").string() + "' . -x nutri.lck");
        });
        state.SetIterationTime(took);
        total += took;
    }
    gZip[state.range(0)] = meanSeconds(state, total);
}
BENCHMARK(BM_ZipR)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(0)->Arg(1);

void BM_Restore(benchmark::State& state) {
    const fs::path& dir = workFolder(state.range(0));
    double total = 0;
    for (auto _ : state) {
        RestoreOptions options;
        options.cipher = cipher();
        const double took = timed([&] {
            // The target is not cleared between iterations: from the second on, restore meets the
            // directory that the previous one left.
            auto report = restore(dir / "ours.zip", dir / "restored", options);
            if (!report.complete()) {
                std::fprintf(stderr, "restore failed: %s\n", report.message.c_str());
                std::exit(1);
            }
        });
        state.SetIterationTime(took);
        total += took;
    }
    gRestore[state.range(0)] = meanSeconds(state, total);
}
BENCHMARK(BM_Restore)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Arg(0)
    ->Arg(1);

void BM_Unzip(benchmark::State& state) {
    const fs::path& dir = workFolder(state.range(0));
    double total = 0;
    for (auto _ : state) {
        // Clearing the target outside the timed part lets unzip create every file anew each time.
        fs::remove_all(dir / "unzipped");
        const double took = timed([&] {
            // This unpacks the program's own archive, not the one from zip, so restore and unzip
            // read the same input.
            run("unzip -q -o '" + (dir / "ours.zip").string() + "' -d '" +
                (dir / "unzipped").string() + "'");
        });
        state.SetIterationTime(took);
        total += took;
    }
    gUnzip[state.range(0)] = meanSeconds(state, total);
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int plain = 0; plain < 2; ++plain) {
        const char* kind = plain == 0 ? "" : " (plain database)";
        // The ratio is printed only when both sides ran. Above 1 the program is the slower one:
        // 0.6 s against 0.4 s gives 1.50.
        if (gBackup[plain] > 0 && gZip[plain] > 0) {
            std::printf("backup%s: %.3f s; zip -r: %.3f s; ratio %.2f\n", kind, gBackup[plain],
                        gZip[plain], gBackup[plain] / gZip[plain]);
        }
        if (gRestore[plain] > 0 && gUnzip[plain] > 0) {
            std::printf("restore%s: %.3f s; unzip: %.3f s; ratio %.2f\n", kind, gRestore[plain],
                        gUnzip[plain], gRestore[plain] / gUnzip[plain]);
        }
    }
    // With an error code the removal does not throw on a file system error, so a failed clean-up
    // leaves the exit status at 0.
    std::error_code ec;
    fs::remove_all(workFolder(0), ec);
    fs::remove_all(workFolder(1), ec);
    return 0;
}
