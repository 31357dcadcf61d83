// Store benchmarks on a generated, enciphered directory (as users' data is)
// of 10,000 ingredients in 500 groups with every value field filled; the
// raw sqlite3 floor reads the same enciphered file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../sample_rows.h"
#include "../user_cipher.h"
#include "data/database.h"
#include "data/keys.h"
#include "data/nutrients.h"
#include "data/workspace.h"

using namespace almanor::data;
using almanor::bench::check;
using almanor::bench::residentKiB;
using almanor::bench::userCipher;

namespace {

// The stored ids run from 1 to this count. The seek and store benchmarks wrap their ids with it,
// so a changed count carries over to them.
constexpr int kIngredients = 10000;
constexpr int kGroups = 500;

std::filesystem::path benchDirectory() {
    // The directory is built on the first call and shared by every benchmark here, so changes one
    // of them stores are still there for the next. The database closes when the lambda returns,
    // before a caller opens it again.
    static const std::filesystem::path dir = [] {
        auto path = almanor::bench::freshTempDirectory("almanor-bench");
        auto db = Database::create(path, userCipher());
        check(db, "cannot create");
        Connection& c = (*db)->connection();
        // One transaction holds all the inserts, so the set-up commits once instead of once for
        // each row.
        auto tx = Transaction::begin(c);
        auto groups =
            c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?,?,?,5)");
        // Groups 1 to 50 get parent 0. The others hang under one of these 50: group 51 gets 51 %
        // 50 + 1 = 2 and group 100 gets 1, so a parent is inserted before its children.
        for (int g = 1; g <= kGroups; ++g) {
            (void)groups->reset();
            (void)groups->bind(1, std::int64_t{g});
            (void)groups->bind(2, static_cast<double>(g > 50 ? (g % 50) + 1 : 0));
            (void)groups->bind(3, std::string_view("Group " + std::to_string(g)));
            (void)groups->run();
        }
        auto items = c.prepare(almanor::bench::nutridatInsertSql(
            "id, parentid, name, image, shortdec, fulldec", "?,?,?,3,?,?"));
        // The fixed seed repeats the same sequence in each run, which keeps the figures of two
        // runs comparable.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> amount(0, 99999);
        // Each group receives 20 ingredients: number 1 goes to group 2, number 500 to group 1. The
        // random number early in the name makes name order differ from id order, and the id at its
        // end keeps names distinct.
        for (int i = 1; i <= kIngredients; ++i) {
            (void)items->reset();
            (void)items->bind(1, std::int64_t{i});
            (void)items->bind(2, static_cast<double>((i % kGroups) + 1));
            (void)items->bind(
                3, std::string_view("Ingredient " + std::to_string(random() % 100000) + " " +
                                    std::to_string(i)));
            (void)items->bind(4, std::string_view("Short declaration"));
            (void)items->bind(5, std::string_view("Full declaration with ^milk^"));
            // Parameters 1 to 5 are the fixed columns bound above, so the nutrient values start at
            // 6 and follow the order of kNutrientFields.
            int index = 6;
            for (std::size_t f = 0; f < kNutrientFields.size(); ++f) {
                int v = amount(random);
                // The text has one decimal, cut and not rounded: 12345 gives "123.4". The range is
                // "0.0" to "999.9".
                std::string text = std::to_string(v / 100) + "." + std::to_string(v % 100 / 10);
                // Some values are not plain numbers. The test for 17 comes first, so 221, a
                // multiple of both 17 and 13, becomes "N", while 26 becomes "(0.2)".
                if (v % 17 == 0) {
                    text = "N";
                } else if (v % 13 == 0) {
                    text = "(" + text + ")";
                }
                (void)items->bind(index++, std::string_view(text));
            }
            (void)items->run();
        }
        (void)tx->commit();
        return path;
    }();
    return dir;
}

// Raw sqlite3: the same rows into vectors of strings, the floor for loading.
void BM_RawSqliteLoad(benchmark::State& state) {
    auto dir = benchDirectory();
    for (auto _ : state) {
        // The file is opened anew in each pass, inside the timing, because the workspace benchmark
        // it is compared with opens its directory in each pass too.
        auto c = Connection::open(dir / kDatabaseFileName, almanor::bench::userOpenOptions());
        std::string sql = "SELECT _recno, _deleted";
        for (const auto& field : kNutrientFields) {
            sql += ", \"" + std::string(field.name) + "\"";
        }
        sql +=
            ", id, parentid, name, image, shortdec, fulldec, expandthis FROM nutridat ORDER BY "
            "_recno";
        auto s = c->prepare(sql);
        // The index counts from 0: _recno and _deleted are 0 and 1, the nutrient fields start at
        // 2, then come id, parentid and name. Name is therefore at the field count plus 4, and a
        // change to the SELECT must keep this in step.
        auto raw = almanor::bench::readRawRows(*s, kNutrientFields.size() + 4);  // by name
        benchmark::DoNotOptimize(raw.rows.data());
        benchmark::DoNotOptimize(raw.order.data());
    }
    state.counters["rows"] = kIngredients;
}
BENCHMARK(BM_RawSqliteLoad)->Unit(benchmark::kMillisecond);

void BM_WorkspaceLoadOrderedByName(benchmark::State& state) {
    auto dir = benchDirectory();
    long peak = 0;
    for (auto _ : state) {
        // The reading is taken before the workspace opens and again while workspace and cursor are
        // still alive, so the difference includes the loaded rows. The largest growth is kept,
        // because a later pass may reuse memory the process already holds and show less.
        long before = residentKiB();
        auto ws = Workspace::open(dir, userCipher());
        auto c = (*ws)->use("nutridat", "", {false, Buffering::OptimisticTable, "name"});
        benchmark::DoNotOptimize((*c)->goTop());
        peak = std::max(peak, residentKiB() - before);
    }
    state.counters["rows"] = kIngredients;
    state.counters["loaded_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_WorkspaceLoadOrderedByName)->Unit(benchmark::kMillisecond);

void BM_NextId(benchmark::State& state) {
    auto dir = benchDirectory();
    // The database is opened once outside the loop, so the cost of opening stays out of the time
    // for an id.
    auto db = Database::open(dir, userCipher());
    for (auto _ : state) {
        benchmark::DoNotOptimize(nextId(**db, "nutridat"));
    }
}
BENCHMARK(BM_NextId)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreOneChangedRow(benchmark::State& state) {
    auto dir = benchDirectory();
    auto ws = Workspace::open(dir, userCipher());
    auto c = (*ws)->use("nutridat", "", {false, Buffering::OptimisticTable, "id"});
    Cursor& items = **c;
    // Counts across repetitions, and every value differs from the one stored
    // before, so that each iteration really writes.
    static int n = 0;
    // With n = 0 row 1 gets "0.0", and with n = 10000 it is row 1 again, now with "0.1". The whole
    // part for a row stays the same from pass to pass; the digit after the point is what changes.
    for (auto _ : state) {
        items.seek(Value(std::int64_t{1 + (n % kIngredients)}));
        (void)items.replace("prot",
                            std::to_string(n % 1000) + "." + std::to_string(n / kIngredients % 10));
        auto stored = items.tableUpdate();
        if (!stored) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError(stored.error().describe().c_str());
            break;
        }
        ++n;
    }
}
BENCHMARK(BM_StoreOneChangedRow)->Unit(benchmark::kMicrosecond);

// Renames 1,000 rows one after another in name order, each moving to the end
// of the order (as a bulk rename or import does), then reverts them.
void BM_RenameInNameOrder(benchmark::State& state) {
    auto dir = benchDirectory();
    auto ws = Workspace::open(dir, userCipher());
    auto c = (*ws)->use("nutridat", "", {false, Buffering::OptimisticTable, "name"});
    Cursor& items = **c;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // A renamed row sorts behind all the "Ingredient" names, so going to the top again
            // finds the next row not yet renamed. This holds as long as the renames are fewer than
            // the rows.
            items.goTop();
            (void)items.replace("name", std::string("Renamed ") + std::to_string(i));
        }
        // Without the revert the next pass would start from names already changed. It is part of
        // the measured time.
        items.revert(true);
    }
}
BENCHMARK(BM_RenameInNameOrder)->Unit(benchmark::kMillisecond);

void BM_SeekById(benchmark::State& state) {
    auto dir = benchDirectory();
    auto ws = Workspace::open(dir, userCipher());
    auto c = (*ws)->use("nutridat", "", {false, Buffering::OptimisticTable, "id"});
    Cursor& items = **c;
    std::int64_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(items.seek(Value(id)));
        // Steps of 7 (1, 8, 15) keep successive seeks off the same row, and the remainder brings
        // the id back to the low ones after the end.
        id = id % kIngredients + 7;
    }
}
BENCHMARK(BM_SeekById)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto raw = reporter.times.find("BM_RawSqliteLoad");
    auto loaded = reporter.times.find("BM_WorkspaceLoadOrderedByName");
    // A run with a filter may leave out either benchmark; the ratio is printed only when both have
    // a time and the divisor is above zero.
    if (raw != reporter.times.end() && loaded != reporter.times.end() && raw->second > 0) {
        std::printf(
            "\nLoad nutridat buffered by name: %.1f ms; raw sqlite3 into vectors: %.1f ms;"
            " ratio %.2f (goal <= 1.5)\n",
            loaded->second, raw->second, loaded->second / raw->second);
    }
    // This comes after the last benchmark, since the directory is not built a second time within
    // the process.
    std::filesystem::remove_all(benchDirectory());
    return 0;
}
