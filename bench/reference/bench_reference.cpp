// Building a reference folder from a generated food composition table of
// 3,000 foods and 200 columns (code, name, group path, description and 196
// nutrient columns: the catalogue's value fields by heading, the rest
// unmapped), as CSV and as an XLSX workbook, into an encrypted folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "data/nutrients.h"
#include "reference/import/importer.h"
#include "reference/import/map.h"
#include "xlsx_writer.h"

namespace fs = std::filesystem;
using namespace almanor;

namespace {

// Also the expected result: importOnce compares the number of imported foods with it.
constexpr int kFoods = 3000;
constexpr int kColumns = 200;

// The input tables and the folders written by the imports all lie under dir, so main can remove
// everything at once.
struct Fixture {
    fs::path dir;
    fs::path csv;
    fs::path xlsx;
    reference::ImportMap map;
};

// Returns the heading row followed by one row for each food, 3,001 rows in all, each 200 cells
// wide. Both file formats are written from this one result.
std::vector<std::vector<std::string>> generate() {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading = {"Code", "Name", "Group", "Description"};
    for (const auto& field : data::kNutrientFields) {
        heading.emplace_back(field.name);
    }
    // Fills the heading up to 200 columns after the nutrient names. The number in each filler name
    // is its column index, so the names differ from each other.
    for (int i = static_cast<int>(heading.size()); i < kColumns; ++i) {
        heading.push_back("Other component " + std::to_string(i));
    }
    rows.push_back(heading);
    // A fixed seed, so that every run imports the same table.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> amount(0, 99999);
    std::uniform_int_distribution<int> kind(0, 19);
    // As 12 divides 60, each subgroup falls under one group only: foods 1 and 61 are both in
    // "Group 1/Subgroup 1", while food 13 is in "Group 1/Subgroup 13". That makes 60 different
    // paths.
    for (int f = 1; f <= kFoods; ++f) {
        std::vector<std::string> row = {
            "F" + std::to_string(f), "Generated food number " + std::to_string(f),
            "Group " + std::to_string(f % 12) + "/Subgroup " + std::to_string(f % 60),
            "Description of food " + std::to_string(f) + ", with a comma"};
        for (int c = 4; c < kColumns; ++c) {
            // Of 20 equally likely kinds, one gives "N", one "Tr" and one an empty cell; the other
            // 17 give a number. The importer thus meets text and gaps among the amounts.
            int k = kind(random);
            if (k == 0) {
                row.emplace_back("N");
            } else if (k == 1) {
                row.emplace_back("Tr");
            } else if (k == 2) {
                row.emplace_back();
            } else {
                int a = amount(random);
                // Keeps one decimal and drops the last digit: 9876 gives "98.7".
                row.push_back(std::to_string(a / 100) + "." + std::to_string(a % 100 / 10));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture x;
        x.dir = almanor::bench::freshTempDirectory("almanor-bench-reference");
        auto rows = generate();
        x.csv = x.dir / "table.csv";
        // Binary mode keeps the line ends written below exactly as CR LF on every platform.
        std::ofstream out(x.csv, std::ios::binary);
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // A field is quoted only if it contains a comma, as every food's description does;
                // unquoted, it would split into two columns.
                const bool quote = row[i].find(',') != std::string::npos;
                out << (i ? "," : "") << (quote ? "\"" : "") << row[i] << (quote ? "\"" : "");
            }
            out << "\r\n";
        }
        // Flushes the CSV to disk before the benchmarks read it.
        out.close();
        almanor::testing::XlsxSheet sheet{"Foods", {}};
        for (const auto& row : rows) {
            sheet.rows.push_back(almanor::testing::cells(row));
        }
        x.xlsx = x.dir / "table.xlsx";
        almanor::testing::writeXlsx(x.xlsx, {sheet});
        // Names only the four text columns; the nutrient columns are left to be matched by their
        // headings.
        auto map = reference::parseMap(
            R"({"code": "Code", "name": "Name", "group": {"column": "Group", "kind": "path"},
                "description": "Description"})",
            "bench");
        x.map = *map;
        return x;
    }();
    return f;
}

void importOnce(benchmark::State& state, const fs::path& table) {
    // Already built at this point, since the callers take the table's path from it.
    const Fixture& f = fixture();
    reference::ImportOptions options;
    data::CipherSettings cipher;
    cipher.passPhrase = "bench pass phrase";
    options.cipher = cipher;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter starts at 0 again on each call, so a folder of the same name may remain from
        // a run that stopped early. It is removed before the timer resumes.
        fs::path target = f.dir / ("out-" + std::to_string(run++));
        fs::remove_all(target);
        state.ResumeTiming();
        auto summary = reference::importReference(table, target, f.map, options);
        // An import that succeeds with the wrong number of foods counts as a failure too. The
        // error message is read only when there is no summary.
        if (!summary || summary->foods != kFoods) {
            state.SkipWithError(summary ? "wrong food count" : summary.error().message.c_str());
            return;
        }
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
}

void BM_ImportCsv(benchmark::State& state) {
    importOnce(state, fixture().csv);
}
void BM_ImportXlsx(benchmark::State& state) {
    importOnce(state, fixture().xlsx);
}
// Three imports are enough for a time in seconds, and the fixed count stops the library from
// choosing its own.
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    almanor::bench::FastestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%d foods x %d columns\n", kFoods, kColumns);
    std::printf("reference import csv: %.2f s; xlsx: %.2f s (goal: under 2 s each)\n",
                reporter.time("BM_ImportCsv"), reporter.time("BM_ImportXlsx"));
    // With an error code the removal does not throw, so leftover files cannot change the exit
    // status.
    std::error_code ec;
    fs::remove_all(fixture().dir, ec);
    return 0;
}
