// Backup and restore of a 50 MB data directory (an enciphered database
// beside a few small files) against Info-ZIP's zip and unzip on the same
// folder, measured in turn in the same rounds; an enciphered database (the
// program's own kind) and, side by side, a plain one.
//
// The baselines do the work a sound backup and restore must do, as the
// program does it: zip with the backup's compression choice for each file
// (an enciphered database stored, "-n .dbc", since it does not shrink; the
// other files deflated at level 3), the written archive tested ("zip -T")
// and flushed to disk ("sync" of the archive); unzip into a fresh folder and
// every extracted file and the folder flushed. The backup's and restore's
// own safety steps (read-back, flushing to disk, staging, the database
// check with every page read, the swap) are included, and the restore is
// followed by the structure verification, as the program and almanor-cli run
// it; the restore without the page check is measured beside it.
//
// Last, a restore of an archive with as many entries as a restore takes (the
// database and empty files) into a folder, the whole run timed once per round.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/upgrade.h"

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

template <typename Body>
double timed(Body body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The medians of one kind of folder (0 enciphered, 1 plain), in seconds.
struct Figures {
    double backup = 0;
    double zip = 0;
    double restore = 0;
    double unzip = 0;
    double restoreWithoutPageCheck = 0;
    double unzipBesideIt = 0;
};
Figures gFigures[2];

constexpr int kRounds = 7;

void ourBackup(const fs::path& dir, bool plain) {
    BackupOptions options;
    options.passPhrase = cipher().passPhrase;
    if (!plain) {
        options.cipher = cipher();
    }
    auto report = backup(dir / "data", dir / "ours.zip", options);
    if (!report.complete()) {
        std::fprintf(stderr, "backup failed: %s\n", report.message.c_str());
        std::exit(1);
    }
}

// zip with the backup's choice per file, the archive tested and flushed.
void zipBaseline(const fs::path& dir, bool plain) {
    fs::remove(dir / "info.zip");
    run("cd " + quoted(dir / "data") + " && zip -q -X -3 " + (plain ? "" : "-n .dbc ") +
        quoted(dir / "info.zip") + " * -x nutri.lck && zip -q -T " + quoted(dir / "info.zip") +
        " && sync " + quoted(dir / "info.zip"));
}

void ourRestore(const fs::path& dir, bool plain, bool checkPages = true) {
    RestoreOptions options;
    options.checkPages = checkPages;
    if (!plain) {
        options.cipher = cipher();
    }
    options.verify = [&options](const fs::path& directory) {
        auto report = verifyStructures(directory, options.cipher);
        return report && report->ok;
    };
    auto report = restore(dir / "ours.zip", dir / "restored", options);
    if (!report.complete() || report.structureValid != true) {
        std::fprintf(stderr, "restore failed: %s\n", report.message.c_str());
        std::exit(1);
    }
}

// unzip into a fresh folder; every file and the folder flushed.
void unzipBaseline(const fs::path& dir) {
    run("unzip -q -o " + quoted(dir / "ours.zip") + " -d " + quoted(dir / "unzipped") +
        " && sync " + quoted(dir / "unzipped") + " " + quoted(dir / "unzipped") + "/*");
}

// Each round one of ours and one baseline, in alternating order, so that a
// slow patch of the disk falls on both alike.
void BM_BackupAgainstZip(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    const fs::path& dir = workFolder(state.range(0));
    ourBackup(dir, plain);  // the first backup writes "ZSF.TXT" and "BFLoc.txt"
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        double a = 0;
        double b = 0;
        if (ours.size() % 2 == 0) {
            a = timed([&] { ourBackup(dir, plain); });
            b = timed([&] { zipBaseline(dir, plain); });
        } else {
            b = timed([&] { zipBaseline(dir, plain); });
            a = timed([&] { ourBackup(dir, plain); });
        }
        ours.push_back(a);
        theirs.push_back(b);
        state.SetIterationTime(a);
    }
    gFigures[state.range(0)].backup = median(ours);
    gFigures[state.range(0)].zip = median(theirs);
    state.counters["backup_ms"] = median(ours) * 1e3;
    state.counters["zip_ms"] = median(theirs) * 1e3;
}
BENCHMARK(BM_BackupAgainstZip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Arg(1)
    ->Arg(0);

void BM_RestoreAgainstUnzip(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    const bool checkPages = state.range(1) != 0;
    const fs::path& dir = workFolder(state.range(0));
    ourBackup(dir, plain);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir / "unzipped");
        state.ResumeTiming();
        double a = 0;
        double b = 0;
        if (ours.size() % 2 == 0) {
            a = timed([&] { ourRestore(dir, plain, checkPages); });
            b = timed([&] { unzipBaseline(dir); });
        } else {
            b = timed([&] { unzipBaseline(dir); });
            a = timed([&] { ourRestore(dir, plain, checkPages); });
        }
        ours.push_back(a);
        theirs.push_back(b);
        state.SetIterationTime(a);
    }
    Figures& figures = gFigures[state.range(0)];
    (checkPages ? figures.restore : figures.restoreWithoutPageCheck) = median(ours);
    (checkPages ? figures.unzip : figures.unzipBesideIt) = median(theirs);
    state.counters["restore_ms"] = median(ours) * 1e3;
    state.counters["unzip_ms"] = median(theirs) * 1e3;
}
BENCHMARK(BM_RestoreAgainstUnzip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({0, 0});

// An archive of the database and empty files, as many entries as a restore
// takes, written once.
// ALMANOR_BENCH_ENTRIES sets fewer (to measure a build whose time grows faster).
const int kManyEntries = [] {
    const char* set = std::getenv("ALMANOR_BENCH_ENTRIES");
    return set != nullptr && std::atoi(set) > 2 ? std::atoi(set) : 100000;
}();
constexpr int kManyRounds = 3;
double gManyEntries = 0;

fs::path manyEntriesArchive() {
    const fs::path dir = workFolder(0) / "many";
    const fs::path archive = workFolder(0) / "many.zip";
    if (fs::exists(archive)) {
        return archive;
    }
    fs::create_directories(dir);
    {
        auto db = Database::create(dir, cipher());
        check(db, "cannot create");
    }
    // The database, ZSF.TXT from the backup and the empty files.
    for (int i = 0; i < kManyEntries - 2; ++i) {
        std::ofstream(dir / ("e" + std::to_string(i)));
    }
    BackupOptions options;
    options.passPhrase = cipher().passPhrase;
    options.cipher = cipher();
    auto report = backup(dir, archive, options);
    if (!report.complete() || report.files.size() != static_cast<std::size_t>(kManyEntries)) {
        std::fprintf(stderr, "backup of many entries failed (%zu): %s\n", report.files.size(),
                     report.message.c_str());
        std::exit(1);
    }
    fs::remove_all(dir);
    return archive;
}

void BM_RestoreManyEntries(benchmark::State& state) {
    const fs::path archive = manyEntriesArchive();
    const fs::path target = workFolder(0) / "many-restored";
    std::vector<double> rounds;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        const double took = timed([&] {
            RestoreOptions options;
            options.cipher = cipher();
            options.verify = [&options](const fs::path& directory) {
                auto report = verifyStructures(directory, options.cipher);
                return report && report->ok;
            };
            auto report = restore(archive, target, options);
            if (!report.complete() || report.structureValid != true) {
                std::fprintf(stderr, "restore failed: %s\n", report.message.c_str());
                std::exit(1);
            }
        });
        rounds.push_back(took);
        state.SetIterationTime(took);
    }
    gManyEntries = median(rounds);
    fs::remove_all(target);
}
BENCHMARK(BM_RestoreManyEntries)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kManyRounds);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmedians of %d rounds, each one of ours and one baseline in turn:\n", kRounds);
    for (int plain = 1; plain >= 0; --plain) {
        const Figures& f = gFigures[plain];
        const char* kind = plain == 0 ? "enciphered database" : "plain database";
        if (f.zip > 0) {
            std::printf("%s: backup %.3f s; zip same compression + test + sync %.3f s\n", kind,
                        f.backup, f.zip);
        }
        if (f.unzip > 0) {
            std::printf("%s: restore with check %.3f s; unzip + sync %.3f s\n", kind, f.restore,
                        f.unzip);
        }
    }
    const Figures& plainFigures = gFigures[1];
    if (plainFigures.zip > 0 && plainFigures.unzip > 0) {
        std::printf(
            "plain database: backup / zip same compression + test + sync: %.2f; restore with "
            "check / unzip + sync: %.2f\n",
            plainFigures.backup / plainFigures.zip, plainFigures.restore / plainFigures.unzip);
    }
    const Figures& f = gFigures[0];
    if (f.zip > 0) {
        std::printf("backup / zip same compression + test + sync: %.2f (goal <= 1.2)\n",
                    f.backup / f.zip);
    }
    if (f.unzipBesideIt > 0) {
        std::printf("restore without page check / unzip + sync: %.2f\n",
                    f.restoreWithoutPageCheck / f.unzipBesideIt);
    }
    if (f.unzip > 0) {
        std::printf("restore with check / unzip + sync: %.2f (goal <= 1.2)\n", f.restore / f.unzip);
    }
    if (gManyEntries > 0) {
        std::printf("restore %d entries: %.1f s (goal < 30 s)\n", kManyEntries, gManyEntries);
    }
    std::error_code ec;
    fs::remove_all(workFolder(0), ec);
    fs::remove_all(workFolder(1), ec);
    return 0;
}
