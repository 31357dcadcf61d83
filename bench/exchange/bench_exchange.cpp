// The exchange document of a large book (10,000 ingredients, 4,000 recipes,
// encrypted as users' data is): its export against the sqlite3 API's dump of
// the same database as the sqlite3 shell's .dump writes it (every table's
// CREATE statement and an INSERT per row, each value quoted, into a file
// flushed to disk), and its import into an empty data directory against the
// export.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/sqlcipher_keys.h"
#include "data/workspace.h"
#include "exchange/exchange.h"
#include "scaled_data.h"

namespace fs = std::filesystem;
using namespace almanor;

namespace {

// Times three jobs on one enciphered book: exporting it, dumping it through the plain sqlite3 API,
// and importing the export into an empty directory. The book and the work folder are made on first
// use and then shared. Each benchmark collects its own wall times, reports them as manual time and
// leaves a median in a global. Once the benchmarks have run, main turns those globals into ratios,
// then returns.
constexpr int kScale = 4;  // 10,000 ingredients, 4,000 recipes
// Odd, so that the median is a measured round: index 5 / 2 = 2 of the sorted five.
constexpr int kRounds = 5;

// Built on the first call, which main makes before any timing starts.
bench::ScaledDirectory& book() {
    static bench::ScaledDirectory made = bench::scaledDirectory(kScale, true);
    return made;
}

fs::path work() {
    static fs::path folder = bench::freshTempDirectory("almanor-bench-exchange");
    return folder;
}

// Inside this function work is the parameter, which hides the folder function of the same name.
double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens the workspace anew and closes it on return, so a timed call includes both, as the dump
// includes opening and closing its connection.
void exportOnce(const fs::path& target) {
    auto ws = data::Workspace::open(book().directory, book().cipher);
    bench::check(ws, "open the book");
    bench::check(exchange::exportToFile(**ws, {}, target), "export");
}

// sqlite3's .dump: the schema and an INSERT per row, values quoted as the
// shell quotes them.
void dumpOnce(const fs::path& target) {
    const fs::path file = book().directory / "nutri.dbc";
    auto salt = data::readFileSalt(file);
    bool derived = false;
    auto key = data::rawKeyFor(*salt, *book().cipher, derived);
    bench::check(key, "the raw key");
    static const char* kHex = "0123456789abcdef";
    // SQLCipher takes a key written as x'...' as raw bytes and skips the pass phrase derivation.
    // The salt's digits follow the key's within the same quotes.
    std::string pragma = "PRAGMA key = \"x'";
    for (std::size_t i = 0; i < data::kRawKeySize; ++i) {
        pragma += kHex[key->data()[i] >> 4];
        pragma += kHex[key->data()[i] & 15];
    }
    // The byte is unsigned, so that one above 127 does not shift to a negative index: 0xA7 gives
    // 167 >> 4 = 10, "a", and 167 & 15 = 7, "7".
    for (unsigned char byte : *salt) {
        pragma += kHex[byte >> 4];
        pragma += kHex[byte & 15];
    }
    pragma += "'\"";
    sqlite3* db = nullptr;
    // The key has to be set before anything reads the file, since the first page is already
    // enciphered.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the database: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    std::FILE* out = std::fopen(target.c_str(), "wb");
    std::fputs("PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n", out);
    // One read transaction around all the queries, so that the tables come from the same state of
    // the database.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* tables = nullptr;
    // Leaves out SQLite's own tables, such as sqlite_sequence, whose names are reserved and cannot
    // be created by a plain CREATE statement.
    sqlite3_prepare_v2(db,
                       "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql NOT "
                       "NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                       -1, &tables, nullptr);
    std::string line;
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        std::fprintf(out, "%s;\n", reinterpret_cast<const char*>(sqlite3_column_text(tables, 1)));
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &rows, nullptr);
        const int columns = sqlite3_column_count(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            line = "INSERT INTO " + name + " VALUES(";
            for (int c = 0; c < columns; ++c) {
                if (c > 0) {
                    line += ',';
                }
                // SQLite stores a type with each value, not just with the column, so the choice is
                // made afresh for every cell.
                switch (sqlite3_column_type(rows, c)) {
                    case SQLITE_INTEGER:
                        line += std::to_string(sqlite3_column_int64(rows, c));
                        break;
                    case SQLITE_FLOAT: {
                        char number[40];
                        std::snprintf(number, sizeof number, "%!.15g",
                                      sqlite3_column_double(rows, c));
                        line += number;
                        break;
                    }
                    case SQLITE_NULL:
                        line += "NULL";
                        break;
                    default: {
                        const char* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
                        line += '\'';
                        for (const char* p = text; *p != '\0'; ++p) {
                            line += *p;
                            // A quote inside the text is doubled, as SQL wants: it's becomes
                            // 'it''s'.
                            if (*p == '\'') {
                                line += '\'';
                            }
                        }
                        line += '\'';
                    }
                }
            }
            line += ");\n";
            std::fwrite(line.data(), 1, line.size(), out);
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    sqlite3_stmt* indexes = nullptr;
    // The indexes SQLite makes itself for UNIQUE and PRIMARY KEY have no SQL text; their table's
    // CREATE statement brings them back.
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql NOT NULL",
                       -1, &indexes, nullptr);
    while (sqlite3_step(indexes) == SQLITE_ROW) {
        std::fprintf(out, "%s;\n", reinterpret_cast<const char*>(sqlite3_column_text(indexes, 0)));
    }
    sqlite3_finalize(indexes);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::fputs("COMMIT;\n", out);
    // The flush must come before fsync: it hands the C library's buffer to the system, and fsync
    // writes out only what the system already has.
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
    // Comes after the statements are finalized, because sqlite3_close refuses a connection that
    // still has open ones.
    sqlite3_close(db);
}

// Each round has its own directory, emptied first so that a leftover cannot turn the import into a
// merge. The data is enciphered with the book's settings, which keeps the work comparable with the
// export.
void importOnce(const fs::path& document, int round) {
    const fs::path target = work() / ("imported-" + std::to_string(round));
    fs::remove_all(target);
    fs::create_directories(target);
    exchange::ImportOptions options;
    options.cipher = book().cipher;
    auto report = exchange::importFile(document, target, options);
    bench::check(report, "import");
}

// Medians in seconds. Zero means that the benchmark did not run, for example because a filter left
// it out, and main then skips the lines that need it.
double gExport = 0, gDump = 0, gImport = 0;

// Sorts its own copy. The list must not be empty; the fixed iteration count of both benchmarks
// sees to that.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ExportAndDump(benchmark::State& state) {
    // Warm: the key derived once and the file in the cache for both.
    exportOnce(work() / "export.json");
    dumpOnce(work() / "dump.sql");
    std::vector<double> exports, dumps;
    // Export and dump take turns within a round, so that a slow spell of the machine falls on
    // both.
    for (auto _ : state) {
        const double ours = seconds([] { exportOnce(work() / "export.json"); });
        const double theirs = seconds([] { dumpOnce(work() / "dump.sql"); });
        exports.push_back(ours);
        dumps.push_back(theirs);
        // Only the export counts as the iteration's time; the dump shows up through gDump alone.
        state.SetIterationTime(ours);
    }
    gExport = median(exports);
    gDump = median(dumps);
}
BENCHMARK(BM_ExportAndDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

void BM_ImportIntoEmpty(benchmark::State& state) {
    const fs::path document = work() / "export.json";
    // Writes the document itself, so that this benchmark also works when a filter leaves the
    // export benchmark out.
    exportOnce(document);
    std::vector<double> imports;
    int round = 0;
    for (auto _ : state) {
        const double took = seconds([&] { importOnce(document, round); });
        // Removed outside the timed call, and before round moves on, as the folder's name is made
        // from it.
        fs::remove_all(work() / ("imported-" + std::to_string(round)));
        ++round;
        imports.push_back(took);
        state.SetIterationTime(took);
    }
    gImport = median(imports);
}
BENCHMARK(BM_ImportIntoEmpty)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
    book();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, file_size and remove_all report a missing file through it and do not
    // throw, so the summary still prints after a filtered run.
    std::error_code ec;
    std::printf("\ndocument %ju bytes; dump %ju bytes; medians of %d rounds\n",
                static_cast<std::uintmax_t>(fs::file_size(work() / "export.json", ec)),
                static_cast<std::uintmax_t>(fs::file_size(work() / "dump.sql", ec)), kRounds);
    // Has to wait until the two sizes have been read. The book's own directory is not removed
    // here.
    fs::remove_all(work(), ec);
    // A ratio above 1 means that the export is slower: 0.9 s against 0.6 s prints 1.50.
    if (gExport > 0 && gDump > 0) {
        std::printf(
            "export 10000 ingredients 4000 recipes: %.3f s; sqlite3 .dump: %.3f s; ratio %.2f\n",
            gExport, gDump, gExport / gDump);
    }
    if (gImport > 0 && gExport > 0) {
        std::printf("import into empty: %.3f s; ratio to export %.2f\n", gImport,
                    gImport / gExport);
    }
    return 0;
}
