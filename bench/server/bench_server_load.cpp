// The ingredient table of the scaled directory at four times (10,000
// ingredients with every value filled) on a local server that the benchmark
// starts (durable), over its Unix socket: the store reading the whole table
// as the ingredient screens load it (a workspace cursor over nutridat in name
// order, every field), against bare libpq reading the same rows and columns
// with the same statement in one PQexecParams on a connection of the same
// kind, each value taken as text and the rows put in name order as the
// cursor does (as the embedded benchmarks' raw sqlite3 reads do). Both warm:
// each is run once before the timed repetitions.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../scaled_data.h"
#include "data/schema.h"
#include "data/workspace.h"
#include "throwaway_cluster.h"

using namespace almanor;

namespace {

constexpr int kScale = 4;
constexpr int kRepetitions = 9;

std::unique_ptr<bench::ThrowawayCluster> cluster;
std::filesystem::path serverDirectory;
std::unique_ptr<data::Workspace> workspace;
PGconn* bare = nullptr;
std::string statement;  // the cursor's statement, as the store sends it

// The store's read of the table: SELECT _recno, _deleted, every field in
// the table's order FROM nutridat ORDER BY _recno.
std::string cursorStatement() {
    const data::TableDef* table = data::currentSchema().table("nutridat");
    std::string sql = "SELECT _recno, _deleted";
    for (const data::FieldDef& field : table->fields) {
        sql += ", " + *data::quoteIdentifier(field.name);
    }
    return sql + " FROM nutridat ORDER BY _recno";
}

std::size_t storeLoad() {
    const data::CursorOptions options{false, data::Buffering::OptimisticTable, "name"};
    auto cursor = workspace->use("nutridat", "nutridat", options);
    bench::check(cursor, "cannot open nutridat on the server");
    const std::size_t rows = (*cursor)->visibleCount();
    workspace->close("nutridat");
    return rows;
}

std::size_t bareLoad() {
    PGresult* result =
        PQexecParams(bare, statement.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "bare read: %s\n", PQerrorMessage(bare));
        std::exit(1);
    }
    const int rowCount = PQntuples(result);
    const int columnCount = PQnfields(result);
    const int nameColumn = PQfnumber(result, "name");
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        auto& row = rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            row.emplace_back(PQgetvalue(result, r, c),
                             static_cast<std::size_t>(PQgetlength(result, r, c)));
        }
    }
    PQclear(result);
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto name = static_cast<std::size_t>(nameColumn);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a][name] < rows[b][name]; });
    benchmark::DoNotOptimize(order.data());
    return rows.size();
}

void measure(benchmark::State& state, std::size_t (*load)()) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(load());
    }
}

// A benchmark of `load`, three reads an iteration.
void registerLoad(const char* name, std::size_t (*load)()) {
    benchmark::RegisterBenchmark(name, [load](benchmark::State& state) { measure(state, load); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ScaledDirectory scaled = bench::scaledDirectory(kScale, true);
    cluster = std::make_unique<bench::ThrowawayCluster>("load");
    serverDirectory = bench::makeServerDirectory(*cluster, "almanor_b_load", &scaled.directory);
    auto opened = data::Workspace::open(serverDirectory, std::nullopt);
    bench::check(opened, "cannot open the server directory");
    workspace = std::move(*opened);
    bare = PQconnectdb(cluster->conninfo("almanor_b_load").c_str());
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "bare connection: %s\n", PQerrorMessage(bare));
        return 1;
    }
    statement = cursorStatement();
    // Warm, and the same rows on both sides.
    const std::size_t storeRows = storeLoad();
    const std::size_t bareRows = bareLoad();
    if (storeRows != bareRows ||
        storeRows != static_cast<std::size_t>(bench::kScaledIngredients * kScale)) {
        std::fprintf(stderr, "the store read %zu rows, libpq %zu\n", storeRows, bareRows);
        return 1;
    }

    registerLoad("BM_ServerStoreLoadNutridat", storeLoad);
    registerLoad("BM_BareLibpqNutridat", bareLoad);
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    workspace.reset();
    PQfinish(bare);
    cluster->stop();
    std::filesystem::remove_all(serverDirectory);

    const double store = reporter.times["BM_ServerStoreLoadNutridat"];
    const double raw = reporter.times["BM_BareLibpqNutridat"];
    if (store <= 0 || raw <= 0) {
        std::fprintf(stderr, "the reads did not run\n");
        return 1;
    }
    std::printf(
        "\nserver load nutridat %dx (%zu rows): store %.1f ms, bare libpq %.1f ms"
        " (medians)\n",
        kScale, storeRows, store, raw);
    std::printf("server load nutridat / bare libpq read: %.2f (goal <= 1.5)\n", store / raw);
    return 0;
}
