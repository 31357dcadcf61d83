// Importing a food composition table of 30,000 foods and 250 columns (code,
// name, group path, description and 246 nutrient columns: the catalogue's
// value fields by heading, the rest unmapped) into an encrypted reference
// folder, as CSV and as an XLSX workbook (written here through libzip), each
// import in a child process whose peak resident memory is its own.
//
// The long layout (one row per food and nutrient, as the FoodData Central CSV
// download has it: food.csv, nutrient.csv and a food_nutrient.csv of 650,000
// rows of 11 columns) is imported the same way for its peak memory.
//
// The baseline does what the sqlite3 shell's `.import` does with the CSV: a
// new database keyed as users' data is, a table of the CSV's columns, every
// row inserted through one prepared statement in one transaction, the same
// durability (the engine's defaults, as the store writes).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../user_cipher.h"
#include "data/nutrients.h"
#include "data/sql.h"
#include "reference/import/importer.h"
#include "reference/import/map.h"
#include "reference/import/values.h"

namespace fs = std::filesystem;
using namespace almanor;

namespace {

constexpr int kFoods = 30000;
constexpr int kColumns = 250;
constexpr int kLongFoods = 7800;    // SR Legacy has 7,793
// The exact count is 7,800 × 84 = 655,200 rows, which is what the summary in main prints for the
// long layout.
constexpr int kLongNutrients = 84;  // values per food: 650,000 rows in all
constexpr int kLongMapped = 55;     // nutrients the map takes, as in the shipped map

struct Fixture {
    fs::path dir;
    fs::path csv;
    fs::path xlsx;
    reference::ImportMap map;
    fs::path longFolder;  // food.csv, nutrient.csv, food_nutrient.csv
    reference::ImportMap longMap;
};

// Being noreturn, it lets callers go on to use a result straight after the check that calls it. It
// leaves through std::exit, so the temporary folder stays on disk.
[[noreturn]] void stop(const char* what, const char* why) {
    std::fprintf(stderr, "%s: %s\n", what, why);
    std::exit(1);
}

// The long layout's files and its map: nutrient ids from 1001, the first
// kLongMapped of them mapped to value fields with a unit (nutrient.csv gives
// each its field's unit), the rest left out as unmapped.
void writeLongLayout(Fixture& x) {
    x.longFolder = x.dir / "long";
    fs::create_directories(x.longFolder);
    // Collected before any file is written, because nutrient.csv and the map text must agree on
    // which nutrient id belongs to which field and unit.
    std::vector<std::pair<std::string, std::string>> mapped;  // field, unit
    for (const auto& field : data::kNutrientFields) {
        // Fields without a known unit, or whose unit is None, are passed over. kLongMapped is an
        // upper limit: with fewer suitable fields the list is shorter, which is why the code below
        // asks for mapped.size() and not for the constant.
        auto unit = reference::fieldUnit(field.name);
        if (unit && *unit != reference::Unit::None &&
            static_cast<int>(mapped.size()) < kLongMapped) {
            mapped.emplace_back(field.name, std::string(reference::unitName(*unit)));
        }
    }
    std::string nutrients;
    {
        std::ofstream out(x.longFolder / "nutrient.csv", std::ios::binary);
        out << "\"id\",\"name\",\"unit_name\",\"nutrient_nbr\",\"rank\"\n";
        for (int n = 0; n < kLongNutrients; ++n) {
            const int id = 1001 + n;
            // The position in the list decides the id: n = 0 pairs id 1001 with the first field.
            // With a full list of 55, ids 1001 to 1055 are mapped, and 1056 to 1084 get the unit G
            // and no place in the map.
            const bool isMapped = n < static_cast<int>(mapped.size());
            out << id << ",\"Nutrient " << id << "\",\""
                << (isMapped ? mapped[static_cast<std::size_t>(n)].second : "G") << "\"," << 200 + n
                << "," << 1000 + n * 10 << "\n";
            if (isMapped) {
                // Grows the inside of a JSON object, such as "1001": "x", "1002": "y", with the
                // comma put before all but the first pair. It is spliced into the map text at the
                // end of this function.
                nutrients += (nutrients.empty() ? "" : ", ") + std::string("\"") +
                             std::to_string(id) + "\": \"" +
                             mapped[static_cast<std::size_t>(n)].first + "\"";
            }
        }
    }
    {
        std::ofstream out(x.longFolder / "food.csv", std::ios::binary);
        out << "\"fdc_id\",\"data_type\",\"description\",\"food_category_id\","
               "\"publication_date\"\n";
        for (int f = 1; f <= kLongFoods; ++f) {
            // The codes run from 160001 to 167800, and food_nutrient.csv must build them by the
            // same sum or its rows would belong to no food. The comma before "raw" lies inside
            // quotes, so the importer has to read quoted fields properly to keep the columns in
            // step.
            out << 160000 + f << ",\"sr_legacy_food\",\"Generated food " << f << ", raw\","
                << f % 28 + 1 << ",\"2019-04-01\"\n";
        }
    }
    {
        std::ofstream out(x.longFolder / "food_nutrient.csv", std::ios::binary);
        out << "\"id\",\"fdc_id\",\"nutrient_id\",\"amount\",\"data_points\","
               "\"derivation_id\",\"min\",\"max\",\"median\",\"footnote\","
               "\"min_year_acquired\"\n";
        // The fixed seed makes the amounts the same from run to run with the same standard
        // library, so that times can be compared.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> amount(0, 99999);
        int id = 1000000;
        for (int f = 1; f <= kLongFoods; ++f) {
            for (int n = 0; n < kLongNutrients; ++n) {
                const int a = amount(random);
                out << "\"" << ++id << "\",\"" << 160000 + f << "\",\"" << 1001 + n << "\",\""
                    << a / 100 << "." << a % 100 << "\",\"" << a % 7 << "\",\"" << 1 + a % 3
                    << "\",\"\",\"\",\"\",\"\",\"\"\n";
            }
        }
    }
    // Every generated food has the data type asked for under "only", so the filter drops none and
    // the import must arrive at kLongFoods. The three closing braces end "nutrients", "long" and
    // the map itself.
    auto map = reference::parseMap(
        R"({"files": ["food.csv"], "code": "fdc_id", "name": "description",
            "only": {"data_type": ["sr_legacy_food"]}, "tagnames": false,
            "long": {"file": "food_nutrient.csv", "food": "fdc_id", "nutrient": "nutrient_id",
                     "value": "amount",
                     "units": {"file": "nutrient.csv", "code": "id", "unit": "unit_name"},
                     "nutrients": {)" +
            nutrients + "}}}",
        "bench-long");
    if (!map) {
        stop("the long layout's map", map.error().message.c_str());
    }
    x.longMap = *map;
}

std::vector<std::string> headings() {
    std::vector<std::string> heading = {"Code", "Name", "Group", "Description"};
    for (const auto& field : data::kNutrientFields) {
        if (static_cast<int>(heading.size()) < kColumns) {
            heading.emplace_back(field.name);
        }
    }
    // Fills up to kColumns with headings numbered by their position from 0. If there are more than
    // 246 nutrient fields, the loop above has already left out the surplus and this one adds
    // nothing.
    for (int i = static_cast<int>(heading.size()); i < kColumns; ++i) {
        heading.push_back("Other component " + std::to_string(i));
    }
    return heading;
}

// Each row of the table in turn (the heading first), never all at once.
void eachRow(const std::function<void(const std::vector<std::string>&)>& take) {
    take(headings());
    // Seeded afresh in each call, so the CSV and the workbook, written by two separate calls, hold
    // the same table and their import times can be set side by side.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> amount(0, 99999);
    std::uniform_int_distribution<int> kind(0, 19);
    std::vector<std::string> row;
    for (int f = 1; f <= kFoods; ++f) {
        // As 60 is a multiple of 12, a subgroup falls under one group only: foods 1 and 61 are
        // both in Group 1/Subgroup 1, food 13 is in Group 1/Subgroup 13. That makes 60 different
        // paths. None of these texts holds a comma or a quote, which the plain CSV writing and
        // shellImport() depend on.
        row = {"F" + std::to_string(f), "Generated food number " + std::to_string(f),
               "Group " + std::to_string(f % 12) + "/Subgroup " + std::to_string(f % 60),
               "Description of food " + std::to_string(f)};
        for (int c = 4; c < kColumns; ++c) {
            // One cell in twenty on average is "N", one is "Tr" and one is empty. The other
            // seventeen are numbers with one decimal: 12345 becomes 123.4.
            int k = kind(random);
            if (k == 0) {
                row.emplace_back("N");
            } else if (k == 1) {
                row.emplace_back("Tr");
            } else if (k == 2) {
                row.emplace_back();
            } else {
                int a = amount(random);
                row.push_back(std::to_string(a / 100) + "." + std::to_string(a % 100 / 10));
            }
        }
        take(row);
    }
}

std::string columnName(std::size_t index) {
    std::string letters;
    // Spreadsheet columns have no zero digit, so 1 is taken off before each division. Index 25
    // gives Z, and 26 gives AA: n = 27 yields A and leaves 1, which yields A again. The last of
    // 250 columns, index 249, is IP.
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// The sheet goes to a file of its own first and is then packed, so its whole XML never has to be
// held in memory here.
void writeWorkbook(const fs::path& file, const fs::path& sheetFile) {
    {
        std::ofstream sheet(sheetFile, std::ios::binary);
        sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<sheetData>";
        std::size_t r = 0;
        eachRow([&](const std::vector<std::string>& row) {
            const std::string rn = std::to_string(++r);
            sheet << "<row r=\"" << rn << "\">";
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string& t = row[c];
                // Empty cells are left out altogether. The cells after them still land in the
                // right column because each carries its own reference, such as C7. The check must
                // also come before the number test, which an empty text would pass.
                if (t.empty()) {
                    continue;
                }
                const bool number = t.find_first_not_of("0123456789.") == std::string::npos;
                sheet << "<c r=\"" << columnName(c) << rn << "\"";
                if (number) {
                    sheet << "><v>" << t << "</v></c>";
                } else {
                    // The text is held in the cell itself, so the workbook needs no shared string
                    // table. It is written without escaping, which works for the food rows because
                    // they contain no &, < or >.
                    sheet << " t=\"inlineStr\"><is><t>" << t << "</t></is></c>";
                }
            }
            sheet << "</row>";
        });
        sheet << "</sheetData></worksheet>";
    }
    // Static because libzip is handed a pointer to these bytes and not a copy, and reads them only
    // in zip_close(). They have to live at least that long.
    static const std::string book =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Foods\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    static const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\"/></Relationships>";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        stop("writing the workbook", "cannot create it");
    }
    // Takes a source that may be null, so a failure to make the source and a failure to add it end
    // in the same place. Once added, the source belongs to the archive.
    auto add = [&](const char* name, zip_source_t* source) {
        if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
            stop("writing the workbook", zip_strerror(archive));
        }
    };
    add("xl/workbook.xml", zip_source_buffer(archive, book.data(), book.size(), 0));
    add("xl/_rels/workbook.xml.rels", zip_source_buffer(archive, rels.data(), rels.size(), 0));
    add("xl/worksheets/sheet1.xml", zip_source_file(archive, sheetFile.c_str(), 0, 0));
    // This is where libzip reads the sources and writes the archive. The sheet's file must
    // therefore still exist here and can be removed only afterwards.
    if (zip_close(archive) != 0) {
        stop("writing the workbook", zip_strerror(archive));
    }
    fs::remove(sheetFile);
}

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture x;
        x.dir = bench::freshTempDirectory("almanor-bench-reference-large");
        x.csv = x.dir / "table.csv";
        {
            std::ofstream out(x.csv, std::ios::binary);
            // Fields are joined without quoting and empty ones keep their comma, so a line always
            // has kColumns fields. The lines end in CR LF, and shellImport() takes the CR off
            // again.
            eachRow([&](const std::vector<std::string>& row) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    out << (i ? "," : "") << row[i];
                }
                out << "\r\n";
            });
        }
        x.xlsx = x.dir / "table.xlsx";
        writeWorkbook(x.xlsx, x.dir / "sheet1.xml");
        auto map = reference::parseMap(
            R"({"code": "Code", "name": "Name", "group": {"column": "Group", "kind": "path"},
                "description": "Description"})",
            "bench");
        x.map = *map;
        writeLongLayout(x);
        return x;
    }();
    return f;
}

// Runs `work` in a child; its wall time in seconds and peak resident memory in MiB.
struct ChildFigures {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// The child starts as a copy of this process, so `work` can use the fixture and its captures as
// they are. Nothing it changes in memory comes back: the exit status is the one answer, which is
// why `work` returns a bool.
ChildFigures inChild(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit and not exit, so that the child neither writes out output buffered by the parent a
        // second time nor runs the parent's exit handlers and static destructors.
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildFigures figures;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB, so 524,288 becomes 512 MiB. wait4 reports on this one child,
    // so an earlier, larger import can't raise the figure.
    figures.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A child ended by a signal, for example killed for lack of memory, has not exited normally
    // and counts as failed.
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

// The peaks are kept here because the reporter's times have no place for them. importTable()
// raises them through its `peak` reference, and main prints them after the run.
double gPeakCsv = 0;
double gPeakXlsx = 0;

void importTable(benchmark::State& state, const fs::path& table, double& peak,
                 const reference::ImportMap& map, std::size_t foods = kFoods) {
    const Fixture& f = fixture();
    int run = 0;
    for (auto _ : state) {
        // The number starts at 0 again in each call, so repetitions use the same folder name.
        // Clearing it first removes what a failed import may have left behind.
        const fs::path target = f.dir / ("out-" + std::to_string(run++));
        fs::remove_all(target);
        auto figures = inChild([&] {
            reference::ImportOptions options;
            options.cipher = bench::userCipher();
            auto summary = reference::importReference(table, target, map, options);
            if (!summary) {
                std::fprintf(stderr, "%s\n", summary.error().message.c_str());
            }
            // The count is compared as well, so an import that loses foods fails the benchmark
            // instead of looking fast. The message above goes to stderr, which is unbuffered and
            // so survives the child's _exit.
            return summary && summary->foods == foods;
        });
        if (!figures.ok) {
            state.SkipWithError("the import failed");
            return;
        }
        // Hands over the child's wall time, which leaves the clearing of folders unmeasured. It
        // counts only because the benchmarks are registered with UseManualTime().
        state.SetIterationTime(figures.seconds);
        peak = std::max(peak, figures.peakMiB);
        fs::remove_all(target);
        fs::remove(f.dir / "import-report.txt");
    }
}

double gPeakLong = 0;

void BM_ImportCsv(benchmark::State& state) {
    importTable(state, fixture().csv, gPeakCsv, fixture().map);
}
void BM_ImportXlsx(benchmark::State& state) {
    importTable(state, fixture().xlsx, gPeakXlsx, fixture().map);
}
void BM_ImportLongCsv(benchmark::State& state) {
    importTable(state, fixture().longFolder, gPeakLong, fixture().longMap, kLongFoods);
}

// The sqlite3 shell's `.import`: one prepared insert of every CSV row in one transaction.
bool shellImport(const fs::path& csv, const fs::path& database) {
    data::OpenOptions open = bench::userOpenOptions();
    open.create = true;
    auto c = data::Connection::open(database, open);
    if (!c) {
        return false;
    }
    std::string create = "CREATE TABLE t(";
    std::string insert = "INSERT INTO t VALUES(";
    // Both texts are left open and get their closing bracket where they are used. With two columns
    // they would be "CREATE TABLE t(c0 TEXT, c1 TEXT" and "INSERT INTO t VALUES(?, ?".
    for (int i = 0; i < kColumns; ++i) {
        create += (i ? ", " : "") + std::string("c") + std::to_string(i) + " TEXT";
        insert += i ? ", ?" : "?";
    }
    if (!c->exec(create + ")") || !c->exec("BEGIN")) {
        return false;
    }
    auto s = c->prepare(insert + ")");
    if (!s) {
        return false;
    }
    std::ifstream in(csv, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the heading names the columns
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::size_t start = 0;
        for (int i = 0; i < kColumns; ++i) {
            // The last field has no comma after it, so find() gives npos and the line's length is
            // taken instead. For "a,b" the ends are 1 and 3. A line with too few fields would put
            // `start` past its end and make substr() throw, so the CSV must hold all kColumns
            // fields in each line.
            const std::size_t end = std::min(line.find(',', start), line.size());
            if (!s->bind(i + 1, std::string_view(line).substr(start, end - start))) {
                return false;
            }
            start = end + 1;
        }
        auto stepped = s->step();
        if (!stepped || !s->reset()) {
            return false;
        }
    }
    // The commit is part of the measured work, as its writing to disk belongs to the cost. After
    // an early return above, the rows are never committed.
    return static_cast<bool>(c->exec("COMMIT"));
}

void BM_SqliteShellImport(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // One fixed name, so the file is removed before the run as well as after it: CREATE TABLE
        // would fail on a database that already has the table.
        const fs::path database = f.dir / "shell.db";
        fs::remove(database);
        auto figures = inChild([&] { return shellImport(f.csv, database); });
        if (!figures.ok) {
            state.SkipWithError("the baseline failed");
            return;
        }
        state.SetIterationTime(figures.seconds);
        fs::remove(database);
    }
}

// One iteration is one whole import, and the three repetitions give the reporter several times to
// take its figure from. Without the fixed count the library would choose how often to repeat an
// import that takes seconds.
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SqliteShellImport)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportLongCsv)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    (void)fixture();
    // The fixture is already built at this point, so the input files are written once, before any
    // benchmark starts, and the children find them ready.
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Looking up a name that has no entry adds one with 0, so a benchmark left out by a filter
    // prints as 0.00. The ratio below is therefore worked out only when the baseline has a time.
    const double csv = reporter.times["BM_ImportCsv"];
    const double shell = reporter.times["BM_SqliteShellImport"];
    std::printf("\n%d foods x %d columns, encrypted\n", kFoods, kColumns);
    std::printf("reference import csv 30000x250: %.2f s; sqlite3 .import: %.2f s; ratio %.2f\n",
                csv, shell, shell > 0 ? csv / shell : 0.0);
    std::printf("reference import xlsx 30000x250: %.2f s, %.0f MiB\n",
                reporter.times["BM_ImportXlsx"], gPeakXlsx);
    std::printf("reference import long csv %d rows: %.2f s\n", kLongFoods * kLongNutrients,
                reporter.times["BM_ImportLongCsv"]);
    std::printf("peak memory csv 30000x250: %.0f MiB\n", gPeakCsv);
    std::printf("peak memory long csv 650000 rows: %.0f MiB\n", gPeakLong);
    // With an error code, a folder that can't be removed doesn't throw and leaves the exit status
    // at 0. The removal comes last because all the input files and outputs lie in that folder.
    std::error_code ec;
    fs::remove_all(fixture().dir, ec);
    return 0;
}
